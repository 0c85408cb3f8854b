/*
 * Drives ParameterInteractionController on one level parameter while a gesture log counts the
 * host's gesture begins and ends. Holders are identified by address. When acquire's second
 * argument is true the holder is weak: a strong request displaces a weak holder, ending its
 * gesture and beginning a new one, and every other request against a current holder is refused.
 * Releases nest, and a release by anyone other than the current holder is ignored.
 */
#include "ui/kit/ParameterInteractionController.h"
#include "KitTestSupport.h"
#include <gtest/gtest.h>

using namespace KitTestSupport;

namespace
{
    class ParameterInteractionControllerTest : public ::testing::Test
    {
    protected:
        TestPlugin plugin;
        GestureLog gestures { plugin };
        juce::RangedAudioParameter& level = plugin.parameter ("level_2");
        ParameterInteractionController controller { level };
        // Only the addresses of these ints matter; each distinct object counts as a separate
        // holder.
        const int fader = 0, crossfade = 0, otherFader = 0;
    };
}

TEST_F (ParameterInteractionControllerTest, NestedAcquiresShareOneHostGesture)
{
    EXPECT_TRUE (controller.acquire (&fader, false));
    // The same holder acquiring twice nests, so the first release leaves the gesture open.
    EXPECT_TRUE (controller.acquire (&fader, false));
    controller.release (&fader);
    EXPECT_TRUE (gestures.isOpen (level));
    EXPECT_TRUE (controller.isOwner (&fader));

    controller.release (&fader);
    EXPECT_FALSE (gestures.isOpen (level));
    EXPECT_FALSE (controller.isOwner (&fader));
    EXPECT_EQ (gestures.begins (level), 1);
    EXPECT_EQ (gestures.ends (level), 1);
}

TEST_F (ParameterInteractionControllerTest, AStrongHandTakesOverFromAWeakHolder)
{
    ASSERT_TRUE (controller.acquire (&crossfade, true));
    // The strong request succeeds over the weak holder, which is why two begins and one end
    // follow.
    EXPECT_TRUE (controller.acquire (&fader, false));

    EXPECT_TRUE (controller.isOwner (&fader));
    EXPECT_FALSE (controller.isOwner (&crossfade));
    EXPECT_EQ (gestures.begins (level), 2);
    EXPECT_EQ (gestures.ends (level), 1) << "the crossfade's gesture ended before the hand's began";

    controller.release (&crossfade);
    EXPECT_TRUE (controller.isOwner (&fader)) << "a release by a former holder is ignored";

    controller.release (&fader);
    EXPECT_EQ (gestures.ends (level), 2);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (ParameterInteractionControllerTest, RequestsThatWouldDisplaceAnotherHandAreRefused)
{
    ASSERT_TRUE (controller.acquire (&fader, false));
    EXPECT_FALSE (controller.acquire (&otherFader, false)) << "strong against strong";
    EXPECT_FALSE (controller.acquire (&crossfade, true)) << "weak against anyone";
    controller.release (&fader);

    ASSERT_TRUE (controller.acquire (&crossfade, true));
    // A second weak holder can't displace the first either.
    EXPECT_FALSE (controller.acquire (&otherFader, true)) << "weak against weak";
    controller.release (&crossfade);

    EXPECT_EQ (gestures.begins (level), 2);
    EXPECT_EQ (gestures.ends (level), 2);
    EXPECT_EQ (gestures.mismatches(), 0);
}
