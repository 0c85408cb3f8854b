/*
 * Tests the per-track level fader wrapper. It passes touch, modifier-change and release events to
 * a handler, tagged with its track number. It opens and closes one parameter gesture per touch
 * through a shared interaction controller. When it is hidden or destroyed in the middle of a drag,
 * it closes the open gesture, frees the controller and tells the handler. The fixture builds a
 * test plugin with an edit history, a gesture log and a controller for parameter level_3, then the
 * fader for track 3 with a blank cap.
 */
#include "ui/kit/TrackLevelFader.h"
#include "ui/kit/DesktopInput.h"
#include "KitTestSupport.h"
#include <gtest/gtest.h>
#include <vector>

using namespace KitTestSupport;

namespace
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    // A transparent 72 x 70 cap image with both offsets at 0; nothing is painted on it.
    THFader::Cap cap() { return { juce::Image (juce::Image::ARGB, 72, 70, true), 0, 0 }; }

    struct RecordingHandler : public TrackLevelFaderHandler
    {
        void trackLevelFaderTouched (int track, juce::ModifierKeys) override          { calls.push_back ("touched " + std::to_string (track)); }
        void trackLevelFaderReleased (int track) override                             { calls.push_back ("released " + std::to_string (track)); }
        void trackLevelFaderModifiersChanged (int track, juce::ModifierKeys) override { calls.push_back ("modifiers " + std::to_string (track)); }

        std::vector<std::string> calls;
    };

    class TrackLevelFaderTest : public ::testing::Test
    {
    protected:
        const DesktopInput::ScopedHardwareOff noPointer;
        TestPlugin plugin;
        TestEditHistory history { plugin.state };
        GestureLog gestures { plugin };
        juce::RangedAudioParameter& level = plugin.parameter ("level_3");
        ParameterInteractionController controller { level };
        RecordingHandler handler;
        // Declared last so every object it is given already exists when it is built; the unique
        // pointer lets a test destroy it mid-drag.
        std::unique_ptr<TrackLevelFader> fader = std::make_unique<TrackLevelFader> (3, cap(), level, 100, &history, &handler, &controller);
    };
}

TEST_F (TrackLevelFaderTest, ForwardsTouchesWithTheTrackNumber)
{
    auto& inner = fader->getFader();
    const auto y = (float) inner.getCapBounds().getCentreY();

    press (inner, { 18.0f, y });
    EXPECT_TRUE (controller.isOwner (&fader->getParameterFader()));
    // Holding shift during the drag produces the modifiers call between touched and released.
    drag (inner, { 18.0f, y - 10.0f }, shift);
    release (inner, { 18.0f, y - 10.0f }, shift);
    // A double-click counts as a touch and a release of its own, which gives the second gesture
    // begin and end.
    inner.mouseDoubleClick (mouseEvent (inner, { 18.0f, y }, {}, 2, false));

    EXPECT_EQ (handler.calls, (std::vector<std::string> { "touched 3", "modifiers 3", "released 3", "touched 3", "released 3" }));
    // After the release the controller no longer names this fader as its owner.
    EXPECT_FALSE (controller.isOwner (&fader->getParameterFader()));
    EXPECT_EQ (gestures.begins (level), 2);
    EXPECT_EQ (gestures.ends (level), 2);
}

TEST_F (TrackLevelFaderTest, HidingMidDragClosesTheGestureAndTellsTheHandler)
{
    auto& inner = fader->getFader();
    const auto y = (float) inner.getCapBounds().getCentreY();

    press (inner, { 18.0f, y });
    drag (inner, { 18.0f, y - 30.0f });
    ASSERT_TRUE (gestures.isOpen (level));

    // Hiding the inner fader, not the wrapper, is enough to end the drag.
    inner.setVisible (false);
    EXPECT_FALSE (gestures.isOpen (level));
    EXPECT_FALSE (controller.isOwner (&fader->getParameterFader())) << "the controller is free for the next hand";
    EXPECT_EQ (handler.calls, (std::vector<std::string> { "touched 3", "released 3" })) << "the crossfade stops";

    // The release that comes after hiding must neither report again nor end the gesture a second
    // time; a double end would show up as a mismatch.
    release (inner, { 18.0f, y - 30.0f });
    EXPECT_EQ (handler.calls.size(), 2u);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (TrackLevelFaderTest, DestroyingMidDragClosesTheGestureAndTellsTheHandler)
{
    press (fader->getFader(), { 18.0f, 117.0f });
    fader.reset();

    EXPECT_FALSE (gestures.isOpen (level));
    EXPECT_EQ (handler.calls, (std::vector<std::string> { "touched 3", "released 3" }));

    const int nextHand = 0;
    // Another hand can take the controller at once, so the destroyed fader left nothing held.
    EXPECT_TRUE (controller.acquire (&nextHand, false));
    controller.release (&nextHand);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (TrackLevelFaderTest, PassesSnapValuesAndBubbleOptionsToItsFader)
{
    fader->addSnapValue (0.7079449892044067);
    fader->setPopupOptions (true, true, 2000);

    auto& inner = fader->getFader();
    EXPECT_EQ (inner.getSnapSpace().getSnapValues(), std::vector<double> { 0.7079449892044067 });
    EXPECT_TRUE (inner.showPopupOnClick);
    EXPECT_TRUE (inner.showPopupOnHover);
    EXPECT_EQ (inner.popupTimeoutMs, 2000);
    // The wrapper takes exactly the bounds of its inner fader.
    EXPECT_EQ (fader->getBounds(), inner.getBounds());
}
