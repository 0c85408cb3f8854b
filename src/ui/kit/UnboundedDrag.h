#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/**
    The hidden-cursor part of a knob or fader drag: while the host allows it (and the display seam
    is on, see DesktopInput), the press hides the cursor and lets the mouse move without bound, and
    the release shows the cursor again where the widget wants it. Message thread.
*/
class UnboundedDrag
{
public:
    /** Starts an unbounded drag on the source of a press when allowed, remembering where the
        cursor is; otherwise the drag stays bounded with a visible cursor. */
    void begin (const juce::MouseInputSource& source);

    /** Ends an unbounded drag and puts the cursor at that screen position, or where it was at the
        press when none is given. Nothing when the drag was bounded. */
    void end (std::optional<juce::Point<float>> cursorPosition = std::nullopt);

    /** Ends an unbounded drag and leaves the cursor where the framework puts it (inside the
        widget), for a press that is called off rather than released. */
    void cancel();

    /** True between a begin that went unbounded and its end. */
    bool isActive() const noexcept { return source.has_value(); }

private:
    std::optional<juce::MouseInputSource> source;
    juce::Point<float> savedPosition;
};
