/*
 * Drives THFader, a cap image moving over a vertical travel, with simulated mouse events. A
 * RecordingHandler logs every call the fader makes to its handler, and a RecordingListener logs
 * its touch notifications, so tests check both the value and the exact order of calls. The cases
 * cover geometry, snap values, the cap's grab zone against jumping to the click, Shift fine
 * dragging, Command clicks and double clicks. They also cover presses called off by hiding,
 * disabling, a parent or cancelPress, second presses and destruction mid-drag.
 */
#include "ui/kit/THFader.h"
#include "ui/kit/DesktopInput.h"
#include "KitTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace KitTestSupport;

namespace
{
    // The linear gain of -3 dB, 10 ^ (-3 / 20), used as a snap value.
    constexpr double minus3dB = 0.7079449892044067;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto command = juce::ModifierKeys (juce::ModifierKeys::commandModifier);

    // A cap drawn at 36 x 35, as the level faders' caps are.
    THFader::Cap cap (int grabOffset = 0, int grabHeight = 0)
    {
        // A 72 x 70 image, drawn at half size. Grab offset and height default to 0.
        return { juce::Image (juce::Image::ARGB, 72, 70, true), grabOffset, grabHeight };
    }

    struct RecordingHandler : public THFader::Handler
    {
        void faderPressed (THFader*, juce::ModifierKeys keys) override               { calls.push_back ("pressed"); pressKeys = keys; }
        void faderValueChanged (THFader*, juce::ModifierKeys, float v) override      { values.push_back (v); }
        void faderReleased (THFader*) override                                       { calls.push_back ("released"); }
        void faderDoubleClicked (THFader*) override                                  { calls.push_back ("doubleClicked"); }
        void faderModifiersChanged (THFader*, juce::ModifierKeys keys) override      { modifierChanges.push_back (keys); }
        juce::String getFaderPopupText (THFader*) override                           { return "text"; }

        std::vector<std::string> calls;
        std::vector<float> values;
        std::vector<juce::ModifierKeys> modifierChanges;
        // Keys held at the most recent press.
        juce::ModifierKeys pressKeys;
    };

    struct RecordingListener : public THFader::Listener
    {
        void faderTouchStarted (THFader*, juce::ModifierKeys) override          { calls.push_back ("touchStarted"); }
        void faderTouchEnded (THFader*) override                                { calls.push_back ("touchEnded"); }
        void faderDoubleClickStarted (THFader*, juce::ModifierKeys) override    { calls.push_back ("doubleClickStarted"); }
        void faderDoubleClickEnded (THFader*) override                          { calls.push_back ("doubleClickEnded"); }
        void faderTouchModifiersChanged (THFader*, juce::ModifierKeys) override { calls.push_back ("modifiersChanged"); }

        std::vector<std::string> calls;
    };

    class THFaderTest : public ::testing::Test
    {
    protected:
        // handler and listener are declared before fader, so both exist before it and outlive it.
        THFaderTest() { fader.addListener (&listener); }

        // The y of a point inside the cap at the fader's value.
        float onCap() const { return (float) fader.getCapBounds().getCentreY(); }

        // Declared first so it is in force from before the fader is built until after it is gone.
        const DesktopInput::ScopedHardwareOff noPointer;
        RecordingHandler handler;
        RecordingListener listener;
        THFader fader { handler, cap(), 100 };
    };
}

TEST_F (THFaderTest, TakesTheCapsWidthAndTheTravelPlusTheCap)
{
    // Width is the cap's 36; height is 100 of travel plus the 35 of the cap.
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (0, 0, 36, 135));
    // Value 0 puts the cap's top at the bottom of the travel, y = 100.
    EXPECT_EQ (fader.getCapBounds(), juce::Rectangle<int> (0, 100, 36, 35));

    fader.setValue (1.0);
    EXPECT_EQ (fader.getCapBounds(), juce::Rectangle<int> (0, 0, 36, 35));
    fader.setValue (2.0);
    // Values above 1 are clamped.
    EXPECT_EQ (fader.getValue(), 1.0);
}

TEST_F (THFaderTest, LevelSnapHoldsForTenPixelsAndTheTopComesAfter110)
{
    fader.addSnapValue (minus3dB);
    const auto y = onCap();

    // Pressed on the cap itself, so the value does not jump.
    press (fader, { 18.0f, y });
    const auto valueAfter = [&] (float pixels)
    {
        drag (fader, { 18.0f, y - pixels });
        return fader.getValue();
    };

    // Each pixel of the 100-pixel travel is 0.01, so 50 pixels give 0.5.
    EXPECT_NEAR (valueAfter (50.0f), 0.5, 1e-9);
    EXPECT_NEAR (valueAfter (70.0f), 0.7, 1e-9);
    EXPECT_EQ (valueAfter (70.8f), minus3dB) << "reached at 70.79 pixels";
    EXPECT_EQ (valueAfter (80.7f), minus3dB) << "held to 80.79 pixels";
    // Past the 10-pixel hold the value trails the mouse by 10 pixels: 81 - 10 = 71 pixels gives
    // 0.71.
    EXPECT_NEAR (valueAfter (81.0f), 0.71, 1e-6);
    EXPECT_NEAR (valueAfter (109.0f), 0.99, 1e-6);
    EXPECT_NEAR (valueAfter (110.0f), 1.0, 1e-9) << "the top after 110 pixels";
    EXPECT_EQ (valueAfter (130.0f), 1.0);
    release (fader, { 18.0f, y - 130.0f });

    // Values go to handler.values, so the call list holds only press and release.
    EXPECT_EQ (handler.values.back(), 1.0f);
    EXPECT_EQ (handler.calls, (std::vector<std::string> { "pressed", "released" }));
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "touchStarted", "touchEnded" }));
}

TEST_F (THFaderTest, APressInTheGrabZoneKeepsTheValueAndOneOutsideJumps)
{
    // Cap with grab offset 1 and grab height 33.
    THFader red (handler, cap (1, 33), 100);
    red.setValue (0.5);
    // At 0.5 the cap's top is at 100 - 50 = 50.
    ASSERT_EQ (red.getCapBounds().getY(), 50);

    // The grab zone runs from 51 to 84.
    for (const auto y : { 51.0f, 70.0f, 84.0f })
    {
        // Each of these points lies inside 50 + 1 to 50 + 1 + 33.
        press (red, { 18.0f, y });
        release (red, { 18.0f, y });
        EXPECT_EQ (red.getValue(), 0.5) << "pressed at " << y;
    }
    // A press inside the grab zone reports no value at all.
    EXPECT_TRUE (handler.values.empty());

    // Outside it, the cap's centre goes to the click at once: 1 - (40 - 17) / 100.
    press (red, { 18.0f, 40.0f });
    EXPECT_NEAR (red.getValue(), 0.77, 1e-9);
    ASSERT_EQ (handler.values.size(), 1u);
    EXPECT_NEAR (handler.values[0], 0.77f, 1e-6f);
    release (red, { 18.0f, 40.0f });

    press (red, { 18.0f, 134.0f });
    // 134 would put the cap's top at 117, past the travel's 100, so the value clamps to 0.
    EXPECT_EQ (red.getValue(), 0.0) << "a jump stays within the travel";
    release (red, { 18.0f, 134.0f });
}

TEST_F (THFaderTest, ShiftMidDragIsEightTimesFinerAndIsReported)
{
    const auto y = onCap();
    press (fader, { 18.0f, y });
    drag (fader, { 18.0f, y - 20.0f });
    // 20 pixels at normal speed give 0.2.
    EXPECT_NEAR (fader.getValue(), 0.2, 1e-9);
    EXPECT_TRUE (handler.modifierChanges.empty());

    drag (fader, { 18.0f, y - 60.0f }, shift);
    // The next 40 pixels with Shift count as 40 / 8 = 5, so 0.2 + 0.05 = 0.25.
    EXPECT_NEAR (fader.getValue(), 0.25, 1e-9);
    ASSERT_EQ (handler.modifierChanges.size(), 1u);
    // The first drag with Shift reports the change once.
    EXPECT_TRUE (handler.modifierChanges[0].isShiftDown());

    drag (fader, { 18.0f, y - 100.0f }, shift);
    EXPECT_EQ (handler.modifierChanges.size(), 1u) << "only changes are reported";
    release (fader, { 18.0f, y - 100.0f }, shift);

    // The listener sees the same change between the touch start and end.
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "touchStarted", "modifiersChanged", "touchEnded" }));
}

TEST_F (THFaderTest, KeysHeldFromThePressAreNotReportedAsAChange)
{
    const auto y = onCap();
    press (fader, { 18.0f, y }, shift);
    EXPECT_TRUE (handler.pressKeys.isShiftDown());
    // Shift held from the press is not a change, so nothing is reported, and 40 pixels move the
    // value by 40 / 8 / 100 = 0.05.
    drag (fader, { 18.0f, y - 40.0f }, shift);
    release (fader, { 18.0f, y - 40.0f }, shift);

    EXPECT_NEAR (fader.getValue(), 0.05, 1e-9);
    EXPECT_TRUE (handler.modifierChanges.empty());
}

TEST_F (THFaderTest, CommandClickLeavesTheValueToTheHandlerAndDoesNotDrag)
{
    // y = 10 is far above the cap at 100 to 135, yet with Command the fader neither jumps nor
    // drags.
    press (fader, { 18.0f, 10.0f }, command);
    drag (fader, { 18.0f, 0.0f }, command);
    release (fader, { 18.0f, 0.0f }, command);

    EXPECT_TRUE (handler.pressKeys.isCommandDown());
    EXPECT_TRUE (handler.values.empty()) << "no jump and no drag";
    EXPECT_EQ (handler.calls, (std::vector<std::string> { "pressed", "released" }));
}

TEST_F (THFaderTest, DoubleClickIsFramedForTheListeners)
{
    // Called directly with a click count of 2, so no earlier press reaches the fader.
    fader.mouseDoubleClick (mouseEvent (fader, { 18.0f, onCap() }, {}, 2, false));

    EXPECT_EQ (handler.calls, (std::vector<std::string> { "doubleClicked" }));
    // The listener's start and end enclose the handler's single doubleClicked.
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "doubleClickStarted", "doubleClickEnded" }));
}

//==================================================================================================
namespace
{
    struct CallOffCase
    {
        const char* name;
        // Ends the press in some way, acting on either the fader or its parent panel.
        std::function<void (THFader&, juce::Component& panel)> callOff;
        // True where the fader learns of the call-off only when the message loop runs.
        bool needsTimer;
    };

    void PrintTo (const CallOffCase& c, std::ostream* os) { *os << c.name; }

    class THFaderCallOffTest : public THFaderTest, public ::testing::WithParamInterface<CallOffCase> {};
}

TEST_P (THFaderCallOffTest, APressCalledOffMidDragIsReleasedOnce)
{
    juce::Component panel;
    panel.setVisible (true);
    // Gives the fader a parent so the panel cases can disable or hide it.
    panel.addAndMakeVisible (fader);

    const auto y = onCap();
    press (fader, { 18.0f, y });
    drag (fader, { 18.0f, y - 30.0f });

    GetParam().callOff (fader, panel);
    // Only the hidden-panel case needs messages pumped before the press ends.
    if (GetParam().needsTimer)
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! fader.isPressed(); }));

    EXPECT_FALSE (fader.isPressed());
    EXPECT_EQ (handler.calls, (std::vector<std::string> { "pressed", "released" }));
    EXPECT_EQ (listener.calls, (std::vector<std::string> { "touchStarted", "touchEnded" }));

    // What the mouse still sends belongs to no press.
    const auto valueAtCallOff = fader.getValue();
    // Mouse events after the call-off must change neither the value nor the call logs.
    drag (fader, { 18.0f, y - 60.0f });
    release (fader, { 18.0f, y - 60.0f });
    EXPECT_EQ (fader.getValue(), valueAtCallOff);
    EXPECT_EQ (handler.calls.size(), 2u);
    EXPECT_EQ (listener.calls.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P (Cases, THFaderCallOffTest, ::testing::Values (
    CallOffCase { "Hidden",          [] (THFader& f, juce::Component&) { f.setVisible (false); }, false },
    CallOffCase { "Disabled",        [] (THFader& f, juce::Component&) { f.setEnabled (false); }, false },
    CallOffCase { "PanelDisabled",   [] (THFader&, juce::Component& p) { p.setEnabled (false); }, false },
    CallOffCase { "PanelHidden",     [] (THFader&, juce::Component& p) { p.setVisible (false); }, true },
    CallOffCase { "CalledOff",       [] (THFader& f, juce::Component&) { f.cancelPress(); }, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (THFaderTest, ASecondPressWhileOneIsActiveIsIgnored)
{
    const auto y = onCap();
    press (fader, { 18.0f, y });
    press (fader, { 18.0f, 5.0f });
    // If handled, a press at y = 5 would have jumped near the top; the value stays 0.
    EXPECT_EQ (fader.getValue(), 0.0) << "the second press did not jump";
    release (fader, { 18.0f, y });

    EXPECT_EQ (handler.calls, (std::vector<std::string> { "pressed", "released" }));
}

TEST_F (THFaderTest, DestroyingMidDragReleasesTheHandler)
{
    auto other = std::make_unique<THFader> (handler, cap(), 100);
    // At y = 117 the press lands on the cap's centre at value 0.
    press (*other, { 18.0f, 117.0f });
    other.reset();

    // The handler outlives the fader, so it must still hear the release on destruction.
    EXPECT_EQ (handler.calls, (std::vector<std::string> { "pressed", "released" }));
}
