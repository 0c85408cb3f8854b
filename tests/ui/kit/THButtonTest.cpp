/*
 * Drives THButton with simulated presses and releases and checks four things: the frame it shows,
 * how the bound parameter moves at press and at release, that each press opens and closes one host
 * gesture, and how many undo steps result. Each THButtonTest builds a TestPlugin, an edit history
 * over its state and a GestureLog, then sets the toggle parameter to 0 before the test body runs.
 * Parameterised tables cover the frame-count and momentary cases. Single tests cover presses cut
 * short by hiding, disabling or a second press, buttons with no parameter, writes from another
 * thread and image replacement.
 */
#include "ui/kit/THButton.h"
#include "KitTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

using namespace KitTestSupport;

namespace
{
    // Middle of the button's 20 x 20 bounds, so every press lands inside it.
    const juce::Point<float> centre { 10.0f, 10.0f };

    // A strip of opaque frames, 40 x 40 pixels each, shown at 20 x 20.
    Filmstrip strip (int frames)
    {
        // Frames are stacked vertically in one cleared image, e.g. three frames give a 40 x 120
        // image.
        return { juce::Image (juce::Image::ARGB, 40, 40 * frames, true), frames };
    }

    // Fills every frame with one colour so a snapshot pixel shows what the button drew.
    Filmstrip solidStrip (int frames, juce::Colour colour)
    {
        auto s = strip (frames);
        // The temporary Graphics draws straight into the strip's image before it is returned.
        juce::Graphics (s.image).fillAll (colour);
        return s;
    }

    // Counts listener callbacks so tests can tell a click, counted at press, apart from a release.
    struct Recorder : public THButton::Listener
    {
        void buttonClicked (THButton*) override  { ++clicks; }
        void buttonReleased (THButton*) override { ++releases; }
        int clicks = 0, releases = 0;
    };

    // Members are built in declaration order, so plugin must come first: the history, the gesture
    // log and the parameter reference all use it.
    class THButtonTest : public ::testing::Test
    {
    protected:
        TestPlugin plugin;
        TestEditHistory history { plugin.state };
        GestureLog gestures { plugin };
        juce::RangedAudioParameter& toggle = plugin.parameter ("toggle");

        // Every test starts from a toggle value of 0, whatever an earlier test left.
        void SetUp() override { plugin.setUndoneValue ("toggle", 0.0f); }
    };

    //==============================================================================================
    struct PressCase
    {
        const char* name;
        // With three or more frames, turning off waits for the release (see the cases below).
        int frames;
        bool momentary;
        float startValue;
        // Value read after the press and before the release.
        float valueWhilePressed;
        float valueAfterRelease;
        // A momentary press returns to its start value, so it leaves no undo step.
        int undoSteps;
    };

    // Makes gtest print the case's name instead of the struct's raw bytes.
    void PrintTo (const PressCase& c, std::ostream* os) { *os << c.name; }

    class THButtonPressTest : public THButtonTest, public ::testing::WithParamInterface<PressCase> {};
}

TEST_P (THButtonPressTest, SwitchesTheParameterInOneGestureAndOneStep)
{
    const auto& c = GetParam();
    // Overrides the 0 that SetUp wrote with this case's starting value.
    plugin.setUndoneValue ("toggle", c.startValue);

    THButton button (strip (c.frames), &toggle, &history);
    button.isMomentary = c.momentary;
    // The size is half of a 40 x 40 frame.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));

    press (button, centre);
    EXPECT_EQ (toggle.getValue(), c.valueWhilePressed);
    // Frame 1 is the pressed frame in every case.
    EXPECT_EQ (button.getCurrentFrame(), 1);
    EXPECT_TRUE (gestures.isOpen (toggle));

    release (button, centre);
    EXPECT_EQ (toggle.getValue(), c.valueAfterRelease);
    EXPECT_EQ (gestures.begins (toggle), 1);
    EXPECT_EQ (gestures.ends (toggle), 1);
    EXPECT_EQ (gestures.mismatches(), 0);

    const auto steps = plugin.undoSteps();
    ASSERT_EQ (steps.size(), c.undoSteps);

    // Only a press that leaves one step has a label to check and an undo to try.
    if (c.undoSteps == 1)
    {
        EXPECT_EQ (steps[0], "Change Toggle");
        plugin.undoManager.undo();
        EXPECT_EQ (toggle.getValue(), c.startValue);
    }
}

// Two frames switch at the press either way. Three or four frames switch on at the press but off
// only at the release. A momentary button holds 1 while pressed and returns to 0.
INSTANTIATE_TEST_SUITE_P (Cases, THButtonPressTest, ::testing::Values (
    PressCase { "TwoFramesTurnOnAtPress",         2, false, 0.0f, 1.0f, 1.0f, 1 },
    PressCase { "TwoFramesTurnOffAtPress",        2, false, 1.0f, 0.0f, 0.0f, 1 },
    PressCase { "ThreeFramesTurnOnAtPress",       3, false, 0.0f, 1.0f, 1.0f, 1 },
    PressCase { "ThreeFramesTurnOffAtRelease",    3, false, 1.0f, 1.0f, 0.0f, 1 },
    PressCase { "FourFramesTurnOffAtRelease",     4, false, 1.0f, 1.0f, 0.0f, 1 },
    PressCase { "MomentaryHoldsOneWhilePressed",  3, true,  0.0f, 1.0f, 0.0f, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
namespace
{
    struct FrameCase
    {
        const char* name;
        int frames;
        bool on, highlighted, pressed;
        int expectedFrame;
    };

    void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

    class THButtonFrameTest : public ::testing::TestWithParam<FrameCase> {};
}

TEST_P (THButtonFrameTest, ShowsTheFrameOfItsState)
{
    const auto& c = GetParam();
    // No parameter and no history: the on state comes only from setToggleState.
    THButton button (strip (c.frames), nullptr, nullptr);
    // Stops the press from changing the on state, so the pressed case tests only the pressed
    // frame.
    button.clickTogglesState = false;
    button.setToggleState (c.on);
    button.isHighlighted = c.highlighted;

    if (c.pressed)
        press (button, centre);

    EXPECT_EQ (button.getCurrentFrame(), c.expectedFrame);
}

// Frame 0 is off and frame 1 is pressed. The on frame is frame 1 of two strips or frame 2 of
// three, and frame 0 of a one-frame strip. The highlight frame is frame 3 and needs a fourth
// frame; otherwise the on frame shows.
INSTANTIATE_TEST_SUITE_P (Cases, THButtonFrameTest, ::testing::Values (
    FrameCase { "OffIsFrameZero",                   3, false, false, false, 0 },
    FrameCase { "PressedIsFrameOne",                3, true,  true,  true,  1 },
    FrameCase { "OnOfTwoFramesIsFrameOne",          2, true,  false, false, 1 },
    FrameCase { "OnOfThreeFramesIsFrameTwo",        3, true,  false, false, 2 },
    FrameCase { "OnOfOneFrameIsFrameZero",          1, true,  false, false, 0 },
    FrameCase { "HighlightOfFourWinsOverOn",        4, true,  true,  false, 3 },
    FrameCase { "HighlightNeedsFourFrames",         3, true,  true,  false, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
TEST_F (THButtonTest, HidingWhileHeldEndsTheGestureWithoutARelease)
{
    THButton button (strip (3), &toggle, &history);
    // Momentary, so the held press is what sets the value to 1.
    button.isMomentary = true;
    // Made visible first so that the later setVisible (false) is a real change.
    button.setVisible (true);
    Recorder recorder;
    button.addListener (&recorder);

    press (button, centre);
    ASSERT_TRUE (gestures.isOpen (toggle));

    // Hiding mid-press must close the gesture and let go of the button without telling listeners
    // of a release.
    button.setVisible (false);
    EXPECT_FALSE (gestures.isOpen (toggle));
    EXPECT_EQ (gestures.ends (toggle), 1);
    EXPECT_FALSE (button.isDown());
    EXPECT_EQ (toggle.getValue(), 1.0f) << "the value stays where the press left it";
    EXPECT_EQ (recorder.clicks, 1);
    EXPECT_EQ (recorder.releases, 0);

    // The mouse-up that follows belongs to no press any more.
    release (button, centre);
    // The stray mouse-up neither ends a second gesture nor reaches the listener.
    EXPECT_EQ (gestures.ends (toggle), 1);
    EXPECT_EQ (recorder.releases, 0);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (THButtonTest, DisabledButtonIgnoresPressesAndDrawsFaded)
{
    THButton button (strip (2), &toggle, &history);
    button.setEnabled (false);

    press (button, centre);
    release (button, centre);
    EXPECT_EQ (toggle.getValue(), 0.0f);
    EXPECT_EQ (gestures.begins (toggle), 0);

    // Half opacity: an opaque frame draws half covering.
    THButton faded (solidStrip (2, juce::Colours::white), nullptr, nullptr);
    // A second, parameterless button whose strip is solid white, so its drawn pixel shows the
    // opacity.
    faded.setEnabled (false);
    // The tolerance of 0.02 allows for alpha stored in 8 bits, e.g. 128 / 255 is about 0.502.
    EXPECT_NEAR (faded.createComponentSnapshot (faded.getLocalBounds()).getPixelAt (10, 10).getFloatAlpha(), 0.5f, 0.02f);
}

TEST_F (THButtonTest, APressWhileAnotherIsActiveIsIgnored)
{
    THButton button (strip (2), &toggle, &history);
    Recorder recorder;
    button.addListener (&recorder);

    press (button, centre);
    // Sent while the first press is still held; the checks below show it has no effect.
    press (button, centre);
    EXPECT_EQ (toggle.getValue(), 1.0f) << "the second press did not toggle back";
    EXPECT_EQ (recorder.clicks, 1);
    EXPECT_EQ (gestures.begins (toggle), 1);

    release (button, centre);
    EXPECT_EQ (recorder.releases, 1);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (THButtonTest, WithoutParameterItTogglesItsOwnStateAndTellsListeners)
{
    THButton button (strip (2), nullptr, nullptr);
    Recorder recorder;
    button.addListener (&recorder);
    // Added twice on purpose; two clicks must give counts of 2, not 4.
    button.addListener (&recorder);

    press (button, centre);
    EXPECT_TRUE (button.getToggleState());
    release (button, centre);
    press (button, centre);
    release (button, centre);

    // The second click toggled the button's own state back off.
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (recorder.clicks, 2) << "a listener added twice is told once";
    EXPECT_EQ (recorder.releases, 2);
}

TEST_F (THButtonTest, AParameterChangeFromAnotherThreadShowsAtTheNextTick)
{
    THButton button (strip (3), &toggle, &history);
    // The write happens on a thread other than the one running the test.
    std::thread automation ([this] { toggle.setValueNotifyingHost (1.0f); });
    automation.join();

    // Checked right after join with no message pumping, so the new value must already show. Frame
    // 2 is the on frame of a three-frame strip.
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getCurrentFrame(), 2);
}

TEST_F (THButtonTest, SetImageTakesOnlyAStripOfTheSameShape)
{
    THButton button (strip (2), nullptr, nullptr);
    // Snapshots the button and reads its centre pixel.
    const auto drawnColour = [&button] { return button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (10, 10); };

    button.setImage (solidStrip (3, juce::Colours::red));
    // The three-frame strip is refused, so the original cleared strip still draws a transparent
    // pixel.
    EXPECT_EQ (drawnColour().getAlpha(), 0) << "a strip of another shape is ignored";

    // Same frame count as the first strip, so this one replaces it.
    button.setImage (solidStrip (2, juce::Colours::white));
    EXPECT_EQ (drawnColour(), juce::Colours::white);
}
