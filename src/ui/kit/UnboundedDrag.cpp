/*
 * Keeps at most one hidden-cursor drag at a time. A begin first ends any earlier drag, then saves
 * the cursor position and switches the source to unbounded mode. An end restores the cursor to a
 * given point or to the saved one.
 */
#include "UnboundedDrag.h"
#include "DesktopInput.h"

void UnboundedDrag::begin (const juce::MouseInputSource& pressSource)
{
    cancel();

    if (! DesktopInput::allowsUnboundedDrag())
        return;

    savedPosition = pressSource.getScreenPosition();
    DesktopInput::setUnboundedDrag (pressSource, true);
    source = pressSource;
}

void UnboundedDrag::end (std::optional<juce::Point<float>> cursorPosition)
{
    if (! source.has_value())
        return;

    // The source is copied first because cancel resets it.
    const auto dragSource = *source;
    cancel();
    DesktopInput::moveCursor (dragSource, cursorPosition.value_or (savedPosition));
}

void UnboundedDrag::cancel()
{
    if (! source.has_value())
        return;

    DesktopInput::setUnboundedDrag (*source, false);
    source.reset();
}
