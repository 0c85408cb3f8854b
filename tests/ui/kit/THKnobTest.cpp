/*
 * Drives THKnob, a 127-frame filmstrip knob bound to a parameter and an edit history. It covers
 * vertical and circular dragging, Shift fine dragging, snap values, and setting the default with a
 * Command click or a double click. It also checks gestures and undo steps, the frame shown for a
 * value, and reading the value while another thread writes it. The fixture sets gain to 0 and the
 * sensitivity to 150 pixels per range. Circular mode is switched off after each test because
 * Preferences is a shared instance.
 */
#include "KitTestSupport.h"
#include "base/Preferences.h"
#include "ui/kit/DesktopInput.h"
#include "ui/kit/THKnob.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

using namespace KitTestSupport;

namespace
{
    // Frames run from 0 to 126.
    constexpr int knobFrames = 127;
    const juce::Point<float> centre { 10.0f, 10.0f };
    const auto command = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    Filmstrip knobStrip()
    {
        return { juce::Image (juce::Image::ARGB, 40, 40 * knobFrames, true), knobFrames };
    }

    // A point on a circle around the knob's centre, at an angle in degrees clockwise from straight up.
    juce::Point<float> atAngle (double degrees)
    {
        // Radius 8 around the centre. y uses -cos because screen y grows downward, so 0 degrees is
        // straight up and 90 degrees gives (18, 10).
        const auto radians = juce::degreesToRadians (degrees);
        return centre + juce::Point<float> ((float) (8.0 * std::sin (radians)), (float) (-8.0 * std::cos (radians)));
    }

    class THKnobTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin.setUndoneValue ("gain", 0.0f);
            // 150 pixels of vertical drag sweep the whole range, so 75 pixels give 0.5.
            knob.dragSensitivity = 150;
            // Visible, so hiding during a drag is a real change.
            knob.setVisible (true);
        }

        // The Preferences instance outlives each test, so circular mode must not leak into the
        // next one.
        void TearDown() override { Preferences::getInstance()->setCircularMode (false); }

        // Drags from the centre straight up by the given pixels, in steps of 5, with those keys.
        void dragUp (float pixels, juce::ModifierKeys keys = {})
        {
            // E.g. 75 pixels send drags at 5, 10 … 70, then one at exactly 75.
            press (knob, centre, keys);
            for (float moved = 5.0f; moved < pixels; moved += 5.0f)
                drag (knob, centre.translated (0.0f, -moved), keys);
            drag (knob, centre.translated (0.0f, -pixels), keys);
            release (knob, centre.translated (0.0f, -pixels), keys);
        }

        const DesktopInput::ScopedHardwareOff noPointer;
        // Built before history, gestures, gain and knob, which all depend on it.
        TestPlugin plugin;
        TestEditHistory history { plugin.state };
        GestureLog gestures { plugin };
        juce::RangedAudioParameter& gain = plugin.parameter ("gain");
        THKnob knob { knobStrip(), gain, &history };
    };
}

TEST_F (THKnobTest, TakesHalfAFrameAsItsSize)
{
    // Half of a 40 x 40 frame.
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
}

TEST_F (THKnobTest, VerticalDragOfItsSensitivitySweepsTheRangeInOneStep)
{
    dragUp (75.0f);
    EXPECT_NEAR (gain.getValue(), 0.5f, 1e-5f);

    dragUp (75.0f);
    EXPECT_NEAR (gain.getValue(), 1.0f, 1e-5f);
    // Each drag leaves one undo step and one gesture.
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change Gain", "Change Gain"));
    EXPECT_EQ (gestures.begins (gain), 2);
    EXPECT_EQ (gestures.ends (gain), 2);

    plugin.undoManager.undo();
    EXPECT_NEAR (gain.getValue(), 0.5f, 1e-5f) << "a whole drag undoes as one step";
}

TEST_F (THKnobTest, ShiftMakesTheDragEightTimesFiner)
{
    // 600 / 8 / 150 = 0.5 of the range.
    dragUp (600.0f, shift);
    EXPECT_NEAR (gain.getValue(), 0.5f, 1e-5f);

    dragUp (600.0f, shift);
    EXPECT_NEAR (gain.getValue(), 1.0f, 1e-5f) << "1,200 pixels with Shift sweep the range";
}

namespace
{
    struct TurnCase
    {
        const char* name;
        double fromDegrees, toDegrees;
        float expectedChange;
    };

    void PrintTo (const TurnCase& c, std::ostream* os) { *os << c.name; }

    class THKnobCircularTest : public THKnobTest, public ::testing::WithParamInterface<TurnCase> {};
}

TEST_P (THKnobCircularTest, TurnsBy250DegreesOverTheRange)
{
    const auto& c = GetParam();
    Preferences::getInstance()->setCircularMode (true);
    // Set without the edit history, so each case starts at 0.25.
    gain.setValueNotifyingHost (0.25f);

    // Steps of at most 15 degrees, as a hand turning the knob sends them.
    const auto steps = (int) std::ceil (std::abs (c.toDegrees - c.fromDegrees) / 15.0);
    // E.g. a 125-degree turn gives ceil (125 / 15) = 9 drags.
    press (knob, atAngle (c.fromDegrees));
    for (int i = 1; i <= steps; ++i)
        drag (knob, atAngle (c.fromDegrees + (c.toDegrees - c.fromDegrees) * i / steps));
    release (knob, atAngle (c.toDegrees));

    // 250 degrees span the range, so 125 degrees give 0.5 and 60 degrees give 0.24.
    EXPECT_NEAR (gain.getValue(), 0.25f + c.expectedChange, 1e-4f);
}

// atan2 jumps from +180 to -180 degrees straight down; a turn across it goes on smoothly.
INSTANTIATE_TEST_SUITE_P (Cases, THKnobCircularTest, ::testing::Values (
    TurnCase { "ClockwiseFrom12OClock",          0.0,   125.0,  0.5f },
    TurnCase { "AnticlockwiseFrom12OClock",      0.0,   -50.0, -0.2f },
    TurnCase { "ClockwiseAcrossStraightDown",    150.0, 210.0,  0.24f },
    TurnCase { "AnticlockwiseAcrossStraightDown", 210.0, 150.0, -0.24f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (THKnobTest, SnapValueHoldsUntilTheDragCrossesItsZone)
{
    knob.addSnapValue (0.5);
    gain.setValueNotifyingHost (0.5f);

    // Pressed on the snap value, the position is 0.55: 0.05 of the range either way holds it.
    press (knob, centre);
    // 7 pixels are 7 / 150, about 0.047, inside the 0.05 zone.
    drag (knob, centre.translated (0.0f, -7.0f));
    EXPECT_EQ (gain.getValue(), 0.5f);
    drag (knob, centre.translated (0.0f, 7.0f));
    EXPECT_EQ (gain.getValue(), 0.5f);
    // 9 pixels are 0.06, so the position reaches 0.61, past the zone's edge at 0.6. The value
    // trails by the zone's 0.1: 0.51.
    drag (knob, centre.translated (0.0f, -9.0f));
    EXPECT_NEAR (gain.getValue(), 0.51f, 1e-4f);
    release (knob, centre);

    // From 0 the value passes 0.5 at 75 pixels, rests there for 15 more, then follows 15 behind;
    // the top is reached after 165 pixels.
    gain.setValueNotifyingHost (0.0f);
    press (knob, centre);
    drag (knob, centre.translated (0.0f, -60.0f));
    // 60 / 150 = 0.4, still below the snap value.
    EXPECT_NEAR (gain.getValue(), 0.4f, 1e-4f);
    drag (knob, centre.translated (0.0f, -80.0f));
    EXPECT_EQ (gain.getValue(), 0.5f);
    drag (knob, centre.translated (0.0f, -105.0f));
    // 105 pixels put the position at 0.7, and 0.7 - 0.1 gives 0.6.
    EXPECT_NEAR (gain.getValue(), 0.6f, 1e-4f);
    drag (knob, centre.translated (0.0f, -300.0f));
    EXPECT_EQ (gain.getValue(), 1.0f);
    drag (knob, centre.translated (0.0f, -292.5f));
    // The position stayed at its top of 1.1, so 7.5 pixels back (0.05) give 1.05 - 0.1 = 0.95.
    EXPECT_NEAR (gain.getValue(), 0.95f, 1e-4f) << "the position stopped at the top";
    release (knob, centre);
}

TEST_F (THKnobTest, CommandClickSetsTheDefaultInOneStepAndDoesNotDrag)
{
    plugin.setUndoneValue ("gain", 0.8f);

    press (knob, centre, command);
    // A Command press sets the default and ignores the drag that follows.
    drag (knob, centre.translated (0.0f, -50.0f), command);
    release (knob, centre.translated (0.0f, -50.0f), command);

    // 0.25 is gain's default.
    EXPECT_EQ (gain.getValue(), 0.25f);
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change Gain"));
    EXPECT_EQ (gestures.begins (gain), 1);
    EXPECT_EQ (gestures.ends (gain), 1);

    plugin.undoManager.undo();
    EXPECT_EQ (gain.getValue(), 0.8f);
}

TEST_F (THKnobTest, DoubleClickSetsTheDefaultInOneStep)
{
    plugin.setUndoneValue ("gain", 0.8f);

    // The knob must frame its change as one gesture and leave one undo step.
    doubleClick (knob, centre);

    EXPECT_EQ (gain.getValue(), 0.25f);
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change Gain"));
    EXPECT_EQ (gestures.begins (gain), gestures.ends (gain));
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (THKnobTest, HidingDuringADragEndsTheGesture)
{
    press (knob, centre);
    drag (knob, centre.translated (0.0f, -30.0f));
    ASSERT_TRUE (gestures.isOpen (gain));

    knob.setVisible (false);
    EXPECT_FALSE (gestures.isOpen (gain));
    // Hiding ends the drag itself, not just the gesture.
    EXPECT_FALSE (knob.isDragging());

    const auto valueAtHide = gain.getValue();
    drag (knob, centre.translated (0.0f, -60.0f));
    release (knob, centre.translated (0.0f, -60.0f));
    // Later mouse events belong to no drag and leave the value alone.
    EXPECT_EQ (gain.getValue(), valueAtHide);
    EXPECT_EQ (gestures.ends (gain), 1);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (THKnobTest, DestroyingDuringADragEndsTheGesture)
{
    auto other = std::make_unique<THKnob> (knobStrip(), gain, &history);
    press (*other, centre);
    // Destroyed while the press is held; the gesture it opened must be closed.
    other.reset();

    EXPECT_FALSE (gestures.isOpen (gain));
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (THKnobTest, AWholeDragIsOneStepEvenRightAfterAnotherControl)
{
    // Two knobs touched in one go, with no time for the parameter state to record in between.
    auto& other = plugin.parameter ("long");
    // A second knob on another parameter, sharing the same history.
    THKnob second (knobStrip(), other, &history);
    second.dragSensitivity = 150;

    dragUp (30.0f);
    press (second, centre);
    drag (second, centre.translated (0.0f, -75.0f));
    release (second, centre.translated (0.0f, -75.0f));

    // The newest step is listed first. The single undo below reverts only the second knob's drag
    // and leaves gain at 30 / 150 = 0.2.
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change A Parameter Whose Name Runs Pa", "Change Gain"));
    plugin.undoManager.undo();
    EXPECT_EQ (other.getValue(), 0.0f);
    EXPECT_NEAR (gain.getValue(), 0.2f, 1e-5f);
}

//==================================================================================================
namespace
{
    struct FrameCase
    {
        const char* name;
        const char* parameterID;
        float value;
        int expectedFrame;
    };

    void PrintTo (const FrameCase& c, std::ostream* os) { *os << c.name; }

    class THKnobFrameTest : public ::testing::TestWithParam<FrameCase> {};
}

TEST_P (THKnobFrameTest, ShowsTheFrameOfItsValue)
{
    const auto& c = GetParam();
    TestPlugin plugin;
    auto& parameter = plugin.parameter (c.parameterID);
    THKnob knob (knobStrip(), parameter, nullptr);

    // With 126 as the top frame, 0.5 maps to frame 63.
    parameter.setValueNotifyingHost (c.value);
    EXPECT_EQ (knob.getCurrentFrame(), c.expectedFrame);
}

// A discrete parameter shows the frame of the step at or below its value, as the steps cases show,
// rather than the raw value's frame.
INSTANTIATE_TEST_SUITE_P (Cases, THKnobFrameTest, ::testing::Values (
    FrameCase { "BottomIsFrameZero",                "gain",  0.0f,        0 },
    FrameCase { "MiddleIsFrame63",                  "gain",  0.5f,        63 },
    FrameCase { "TopIsFrame126",                    "gain",  1.0f,        126 },
    FrameCase { "DiscreteShowsItsStepBelow",        "steps", 0.9f,        63 },
    FrameCase { "DiscreteStepReadBackStaysOnIt",    "steps", 0.4999999f,  63 },
    FrameCase { "DiscreteBelowFirstStepIsBottom",   "steps", 0.45f,       0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (THKnobThreadTest, AutomationFromAnotherThreadReachesTheKnob)
{
    TestPlugin plugin;
    auto& gain = plugin.parameter ("gain");
    THKnob knob (knobStrip(), gain, nullptr);

    std::thread automation ([&gain]
    {
        // The last write is 100 / 100 = 1.0, which ends the reading loop below.
        for (int i = 0; i <= 100; ++i)
            gain.setValueNotifyingHost ((float) i / 100.0f);
    });

    // Reading while the other thread writes is what the knob's paint does.
    while (knob.getValue() < 1.0)
        (void) knob.getCurrentFrame();

    // Joined only after the reader has seen 1.0.
    automation.join();
    // The top value shows the last frame.
    EXPECT_EQ (knob.getCurrentFrame(), 126);
}
