/*
 * Checks that a ScopedHardwareOff guard moves DesktopInput off the hardware for its scope. While
 * it is active, modifiers come from the framework's recorded state and unbounded drags are
 * refused. Both behaviours return once the guard goes out of scope.
 */
#include "ui/kit/DesktopInput.h"
#include <gtest/gtest.h>

TEST (DesktopInputTest, SwitchedOffDragsStayBoundedAndModifiersComeFromEvents)
{
    ASSERT_TRUE (DesktopInput::isHardwareAccessEnabled());
    // The recorded modifiers are process-wide, so they are saved here and put back after the loop
    // below overwrites them.
    const auto savedModifiers = juce::ModifierKeys::currentModifiers;

    {
        const DesktopInput::ScopedHardwareOff off;
        EXPECT_FALSE (DesktopInput::isHardwareAccessEnabled());
        EXPECT_FALSE (DesktopInput::allowsUnboundedDrag());

        for (const int flags : { (int) juce::ModifierKeys::shiftModifier, (int) juce::ModifierKeys::commandModifier, 0 })
        {
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
            EXPECT_EQ (DesktopInput::getRealtimeModifiers(), juce::ModifierKeys (flags));
        }

        // Asking for an unbounded drag changes nothing while switched off.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        DesktopInput::setUnboundedDrag (source, true);
        EXPECT_FALSE (source.isUnboundedMouseMovementEnabled());
    }

    juce::ModifierKeys::currentModifiers = savedModifiers;
    EXPECT_TRUE (DesktopInput::isHardwareAccessEnabled());
    EXPECT_TRUE (DesktopInput::allowsUnboundedDrag()) << "this test program is not a host that refuses it";
}
