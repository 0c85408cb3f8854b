#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The two desktop operations that reach the window system directly: hiding the cursor and warping
    the pointer for unbounded drags, and reading the modifier keys as they are held right now.

    On Linux both need a live X display and change or read its global state, which a test cannot
    control, so tests switch the hardware path off: drags then stay bounded with a visible cursor,
    and the modifiers are the ones of the last input event (juce::ModifierKeys::currentModifiers,
    which a test may set). Widgets that drag knobs, faders or the timeline go through here.
*/
class DesktopInput
{
public:
    /** Switches the hardware path on (the default) or off. Any thread. */
    static void setHardwareAccessEnabled (bool enabled);

    /** Whether the hardware path is on. Any thread. */
    static bool isHardwareAccessEnabled();

    /** Whether a drag may hide the cursor and move without bound: the hardware path is on and the
        host allows it (hostAllowsUnboundedMouseMovement). Message thread. */
    static bool allowsUnboundedDrag();

    /** Starts or ends an unbounded drag on that mouse source when allowsUnboundedDrag; otherwise
        does nothing, and the drag stays bounded. Message thread. */
    static void setUnboundedDrag (const juce::MouseInputSource& source, bool unbounded);

    /** Puts the pointer at that screen position, as a drag with a hidden cursor does at its end;
        nothing while the hardware path is off. Message thread. */
    static void moveCursor (const juce::MouseInputSource& source, juce::Point<float> screenPosition);

    /** The modifier keys held right now, read from the window system when the hardware path is on;
        otherwise those of the last input event. Message thread. */
    static juce::ModifierKeys getRealtimeModifiers();

    /** Switches the hardware path off for one scope and restores the previous setting. */
    class ScopedHardwareOff
    {
    public:
        ScopedHardwareOff();
        ~ScopedHardwareOff();

    private:
        const bool previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedHardwareOff)
    };

    DesktopInput() = delete;
};
