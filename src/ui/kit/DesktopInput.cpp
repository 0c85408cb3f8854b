#include "DesktopInput.h"
#include "GUIHelpers.h"
#include <atomic>

namespace
{
    // Written by tests (any thread), read by widgets on the message thread.
    std::atomic<bool> hardwareAccessEnabled { true };
}

void DesktopInput::setHardwareAccessEnabled (bool enabled) { hardwareAccessEnabled.store (enabled); }
bool DesktopInput::isHardwareAccessEnabled()                { return hardwareAccessEnabled.load(); }

bool DesktopInput::allowsUnboundedDrag()
{
    return isHardwareAccessEnabled() && hostAllowsUnboundedMouseMovement();
}

void DesktopInput::setUnboundedDrag (const juce::MouseInputSource& source, bool unbounded)
{
    // Ending always goes through, so a drag started before the hardware path was switched off
    // still gets its cursor back.
    if (! unbounded)
    {
        if (source.isUnboundedMouseMovementEnabled())
            source.enableUnboundedMouseMovement (false);
        return;
    }

    if (allowsUnboundedDrag() && source.canDoUnboundedMovement())
        source.enableUnboundedMouseMovement (true);
}

void DesktopInput::moveCursor (const juce::MouseInputSource& source, juce::Point<float> screenPosition)
{
    if (isHardwareAccessEnabled())
        juce::MouseInputSource (source).setScreenPosition (screenPosition);
}

juce::ModifierKeys DesktopInput::getRealtimeModifiers()
{
    return isHardwareAccessEnabled() ? juce::ModifierKeys::getCurrentModifiersRealtime()
                                     : juce::ModifierKeys::currentModifiers;
}

DesktopInput::ScopedHardwareOff::ScopedHardwareOff() : previous (isHardwareAccessEnabled())
{
    setHardwareAccessEnabled (false);
}

DesktopInput::ScopedHardwareOff::~ScopedHardwareOff()
{
    setHardwareAccessEnabled (previous);
}
