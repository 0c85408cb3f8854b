/*
 * Tests AutoCrossfadeHandler, which moves other tracks' levels while held tracks change, so the
 * summed power of the tracks taking part stays what it was at the start. The fixture gives a
 * TestPlugin with level_1 to level_4, a GestureLog over it, and one ParameterInteractionController
 * per track. start() builds a handler over the plugin state with the held set and a lookup from a
 * 1-based track to its controller. The tests check the power curve, how power is shared, the
 * gestures the handler opens, and what it ignores.
 */
#include "ui/kit/AutoCrossfadeHandler.h"
#include "KitTestSupport.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <thread>

using namespace KitTestSupport;

namespace
{
    // The level whose power is exactly 1.
    constexpr float unity = AutoCrossfadeHandler::unityPowerLevel;

    class AutoCrossfadeHandlerTest : public ::testing::Test
    {
    protected:
        AutoCrossfadeHandlerTest()
        {
            // Controller of track t sits at index t − 1.
            for (int t = 1; t <= 4; ++t)
                controllers[(size_t) t - 1] = std::make_unique<ParameterInteractionController> (level (t));
        }

        juce::RangedAudioParameter& level (int track) { return plugin.parameter ("level_" + juce::String (track)); }

        void setLevels (std::array<float, 4> values)
        {
            for (int t = 1; t <= 4; ++t)
                level (t).setValueNotifyingHost (values[(size_t) t - 1]);
        }

        // With includeAll, tracks whose auto_fader switch is off take part too.
        std::unique_ptr<AutoCrossfadeHandler> start (std::set<int> held, bool includeAll = false)
        {
            // The lookup captures the fixture, so its controllers outlive any handler a test
            // starts.
            return std::make_unique<AutoCrossfadeHandler> (plugin.state, includeAll, std::move (held),
                                                           [this] (int t) { return controllers[(size_t) t - 1].get(); });
        }

        TestPlugin plugin;
        // Declared after plugin, so it is built over a plugin that already exists.
        GestureLog gestures { plugin };
        std::array<std::unique_ptr<ParameterInteractionController>, 4> controllers;
    };
}

TEST (AutoCrossfadePowerTest, MinusThreeDecibelsHasPowerOne)
{
    // Full level gives about 1.995, about twice the power of unity; zero and negative levels give
    // 0.
    EXPECT_FLOAT_EQ (AutoCrossfadeHandler::powerOf (unity), 1.0f);
    EXPECT_NEAR (AutoCrossfadeHandler::powerOf (1.0f), 1.995f, 1e-3f);
    EXPECT_EQ (AutoCrossfadeHandler::powerOf (0.0f), 0.0f);
    EXPECT_EQ (AutoCrossfadeHandler::powerOf (-0.5f), 0.0f);
}

TEST_F (AutoCrossfadeHandlerTest, RaisingTheHeldTrackTakesThePowerOfTheOthers)
{
    setLevels ({ unity, unity, 0.0f, 0.0f });
    const auto crossfade = start ({ 1 });
    EXPECT_TRUE (crossfade->isFadingTrack (2));
    EXPECT_FALSE (crossfade->isFadingTrack (1));
    EXPECT_FALSE (crossfade->isFadingTrack (3)) << "a silent track takes no part";

    // Total 2; track 1 at 1.0 holds about 1.995, leaving 0.005 for track 2: below 0.05, so 0.
    level (1).setValueNotifyingHost (1.0f);
    EXPECT_EQ (level (2).getValue(), 0.0f);

    // Track 1 at 0 leaves power 2 to track 2: sqrt (2) x 0.708 is 1.0012, clamped to 1.
    level (1).setValueNotifyingHost (0.0f);
    EXPECT_EQ (level (2).getValue(), 1.0f);

    // Back at the start, so are the others.
    level (1).setValueNotifyingHost (unity);
    // Near, not equal, since the level is computed back from power.
    EXPECT_NEAR (level (2).getValue(), unity, 1e-6f);
    // Track 3 was silent at the start, so it stayed out.
    EXPECT_EQ (level (3).getValue(), 0.0f);
}

TEST_F (AutoCrossfadeHandlerTest, FadedTracksShareInProportionToTheirStartPower)
{
    // Tracks 2 and 3 start with powers 1 and 0.25 (half the level is a quarter of the power).
    setLevels ({ unity, unity, unity / 2.0f, 0.0f });
    const auto crossfade = start ({ 1 });

    for (const auto held : { 0.9f, 0.5f, 0.2f })
    {
        level (1).setValueNotifyingHost (held);
        const auto p2 = AutoCrossfadeHandler::powerOf (level (2).getValue());
        const auto p3 = AutoCrossfadeHandler::powerOf (level (3).getValue());
        // Start powers 1 and 0.25 give the ratio 4, which the tracks keep at every held level.
        EXPECT_NEAR (p2 / p3, 4.0f, 1e-3f) << "held at " << held;
        // Total 1 + 1 + 0.25 = 2.25.
        EXPECT_NEAR (AutoCrossfadeHandler::powerOf (held) + p2 + p3, 2.25f, 1e-4f) << "the total stays";
    }
}

TEST_F (AutoCrossfadeHandlerTest, HoldsTheFadedTracksWeaklyAndLetsAHandTakeOneOver)
{
    setLevels ({ unity, unity, unity, 0.0f });
    auto crossfade = start ({ 1 });
    // The handler opens gestures on the faded tracks as soon as it starts.
    EXPECT_TRUE (gestures.isOpen (level (2)));
    EXPECT_TRUE (gestures.isOpen (level (3)));
    EXPECT_FALSE (gestures.isOpen (level (1))) << "the held track's gesture is its fader's";

    // The user grabs track 2: the crossfade's gesture on it ends and the hand's begins.
    const int hand = 0;
    // The hand takes track 2's controller away from the crossfade.
    ASSERT_TRUE (controllers[1]->acquire (&hand, false));
    level (2).setValueNotifyingHost (0.3f);

    level (1).setValueNotifyingHost (0.0f);
    EXPECT_EQ (level (2).getValue(), 0.3f) << "no longer driven";
    // Track 3 now takes all the power that track 1 gave up.
    EXPECT_GT (level (3).getValue(), unity) << "the other entry keeps following";

    crossfade.reset();
    EXPECT_FALSE (gestures.isOpen (level (3)));
    EXPECT_TRUE (controllers[1]->isOwner (&hand));
    controllers[1]->release (&hand);

    // Two gestures on track 2: the crossfade's and the hand's.
    EXPECT_EQ (gestures.begins (level (2)), 2);
    EXPECT_EQ (gestures.ends (level (2)), 2);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (AutoCrossfadeHandlerTest, TracksWithTheirSwitchOffStayUnlessAllAreIncluded)
{
    setLevels ({ unity, unity, unity, unity });
    // Switching auto_fader_2 off keeps track 2 out of an ordinary crossfade.
    plugin.parameter ("auto_fader_2").setValueNotifyingHost (0.0f);

    {
        const auto crossfade = start ({ 1 });
        EXPECT_FALSE (crossfade->isFadingTrack (2));
        level (1).setValueNotifyingHost (0.0f);
        // Track 2 stays at unity while track 3 takes the power.
        EXPECT_EQ (level (2).getValue(), unity);
        EXPECT_GT (level (3).getValue(), unity);
    }

    setLevels ({ unity, unity, unity, unity });
    const auto crossfade = start ({ 1 }, true);
    EXPECT_TRUE (crossfade->isFadingTrack (2));
}

TEST_F (AutoCrossfadeHandlerTest, AHeldTrackThatStartsSilentStillTakesPower)
{
    setLevels ({ 0.0f, unity, 0.0f, 0.0f });
    const auto crossfade = start ({ 1 });

    level (1).setValueNotifyingHost (unity / 2.0f);
    // Total power 1 from track 2; track 1 at half unity holds 0.25, leaving 0.75.
    EXPECT_NEAR (AutoCrossfadeHandler::powerOf (level (2).getValue()), 0.75f, 1e-4f);
}

TEST_F (AutoCrossfadeHandlerTest, ChangesFromOtherThreadsAreIgnored)
{
    setLevels ({ unity, unity, 0.0f, 0.0f });
    const auto crossfade = start ({ 1 });

    std::thread automation ([this] { level (1).setValueNotifyingHost (1.0f); });
    automation.join();

    // The change came from another thread, so track 2 did not follow.
    EXPECT_NEAR (level (2).getValue(), unity, 1e-6f);
}

TEST_F (AutoCrossfadeHandlerTest, WithoutControllersItBeginsAndEndsTheGesturesItself)
{
    setLevels ({ unity, unity, unity, unity });
    {
        // With no lookup, the handler opens and closes the faded tracks' gestures itself; tracks 1
        // and 4 are the faded ones here.
        const AutoCrossfadeHandler crossfade (plugin.state, false, { 2, 3 }, nullptr);
        EXPECT_TRUE (gestures.isOpen (level (1)));
        EXPECT_TRUE (gestures.isOpen (level (4)));

        level (2).setValueNotifyingHost (1.0f);
        EXPECT_LT (level (1).getValue(), unity);
        // Both faded tracks started at unity, so they share equally and stay equal.
        EXPECT_FLOAT_EQ (level (1).getValue(), level (4).getValue());
    }

    // Destroying the handler closed both gestures.
    EXPECT_FALSE (gestures.isOpen (level (1)));
    EXPECT_FALSE (gestures.isOpen (level (4)));
    EXPECT_EQ (gestures.mismatches(), 0);
}
