#include "THFader.h"
#include "DesktopInput.h"
#include "GUIHelpers.h"
#include <cmath>
#include <utility>
#include <vector>

namespace
{
    constexpr int repaintHz = 30;

    juce::ModifierKeys keysOf (juce::ModifierKeys modifiers)
    {
        return modifiers.withoutMouseButtons();
    }
}

THFader::THFader (Handler& handlerToUse, Cap cap, int travelPixels)
    : PressableWidget (Tooltip::below),
      handler (handlerToUse),
      capImage (std::move (cap.image)),
      travel (travelPixels),
      grabOffset (cap.grabOffset),
      grabHeight (cap.grabHeight)
{
    if (capImage.isValid())
    {
        capHeight = capImage.getHeight() / 2;
        capWidth = capImage.getWidth() / 2;
        setSize (capWidth, travel + capHeight);

        if (grabHeight < 1)
            grabHeight = capHeight;
    }

    // The owner gives the first value after this; the first tick asks for it to be painted.
    dirty.set();
    startTimerHz (repaintHz);
}

THFader::~THFader()
{
    cancelPress();
    stopTimer();
}

void THFader::setValue (double newValue)
{
    value.store (juce::jlimit (0.0, 1.0, newValue));
    dirty.set();
}

void THFader::addSnapValue (double snapValue)
{
    snapSpace.addSnapValue (snapValue);
}

int THFader::capTopFor (double valueToShow) const
{
    return getHeight() - capHeight - (int) std::lround (travel * valueToShow);
}

juce::Rectangle<int> THFader::getCapBounds() const
{
    return { 0, capTopFor (value.load()), capWidth, capHeight };
}

void THFader::paint (juce::Graphics& g)
{
    // A neighbour's repaint paints the part of the fader it covers: that part shows the cap where
    // it was asked for last, like the rest of the fader, never where the timer has not yet asked
    // to paint the whole fader.
    const juce::Rectangle<int> bounds { 0, capTopFor (shownValue.value_or (value.load())), capWidth, capHeight };

    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0 || ! capImage.isValid())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (capImage, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
}

//==================================================================================================
template <typename Callback>
void THFader::tellListeners (Callback&& callback)
{
    // A listener may remove itself while it is told.
    const std::vector<Listener*> toTell (listeners.begin(), listeners.end());

    for (auto* listener : toTell)
        if (listeners.count (listener) != 0)
            callback (*listener);
}

void THFader::moveTo (double newValue, juce::ModifierKeys modifiers)
{
    setValue (newValue);
    handler.faderValueChanged (this, keysOf (modifiers), (float) getValue());
}

void THFader::reportModifiers (juce::ModifierKeys modifiers)
{
    const auto keys = keysOf (modifiers);

    if (keys == lastModifiers)
        return;

    lastModifiers = keys;
    handler.faderModifiersChanged (this, keys);
    tellListeners ([this, keys] (Listener& l) { l.faderTouchModifiersChanged (this, keys); });
}

void THFader::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || activeSourceIndex != -1)
        return;

    activeSourceIndex = e.source.getIndex();
    isDragging = false;
    hidePopupDisplay();
    isCommandClick = e.mods.isCommandDown();

    // The keys of the press are the ones the handler and the listeners start with, so holding one
    // through the press is not reported again as a change at the first move.
    lastModifiers = keysOf (e.mods);
    handler.faderPressed (this, lastModifiers);
    tellListeners ([this] (Listener& l) { l.faderTouchStarted (this, lastModifiers); });

    if (isCommandClick)
        return;

    showPopupForPress();
    lastMousePosition = e.position;

    const auto grabTop = capTopFor (getValue()) + grabOffset;
    const auto grabbed = e.y >= grabTop && e.y <= grabTop + grabHeight;

    if (! grabbed && travel > 0)
        moveTo (1.0 - (double) (e.y - capHeight / 2) / (double) travel, e.mods);

    showValueHud (*this, getPopupText());
    dragPosition = snapSpace.valueToPosition (getValue());
    unboundedDrag.begin (e.source);
}

void THFader::mouseDrag (const juce::MouseEvent& e)
{
    if (activeSourceIndex == -1 || e.source.getIndex() != activeSourceIndex || isCommandClick || travel <= 0)
        return;

    auto delta = (double) (lastMousePosition.y - e.position.y) / (double) travel;
    isDragging = true;

    if (e.mods.isShiftDown())
        delta /= fineDragDivisor;

    moveTo (snapSpace.moveBy (dragPosition, delta), e.mods);
    showValueHud (*this, getPopupText());
    lastMousePosition = e.position;

    reportModifiers (e.mods);
}

void THFader::mouseUp (const juce::MouseEvent& e)
{
    if (activeSourceIndex == -1 || e.source.getIndex() != activeSourceIndex)
        return;

    release (true);
}

void THFader::cancelPress()
{
    if (activeSourceIndex == -1)
        return;

    release (false);
    hidePopupUnlessInUse (false);
}

void THFader::release (bool putCursorOnCap)
{
    // Idle first: a handler or listener that hides this fader while told must not end it twice.
    activeSourceIndex = -1;
    const auto wasCommandClick = std::exchange (isCommandClick, false);
    const auto moved = std::exchange (isDragging, false);

    handler.faderReleased (this);
    hideValueHud (*this);
    tellListeners ([this] (Listener& l) { l.faderTouchEnded (this); });

    // After a drag the cursor comes back on the cap, not where the drag began; a Command-click
    // never hid it.
    if (putCursorOnCap && moved && ! wasCommandClick)
    {
        const auto capCentre = juce::Point<int> (capWidth / 2, getHeight() - capHeight / 2 - (int) std::lround (travel * getValue()));
        unboundedDrag.end (localPointToGlobal (capCentre).toFloat());
    }
    else
    {
        unboundedDrag.cancel();
    }

    dirty.set();
}

void THFader::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto keys = keysOf (e.mods);
    tellListeners ([this, keys] (Listener& l) { l.faderDoubleClickStarted (this, keys); });
    handler.faderDoubleClicked (this);
    showValueHud (*this, getPopupText());
    hideValueHud (*this);
    tellListeners ([this] (Listener& l) { l.faderDoubleClickEnded (this); });
}

//==================================================================================================
void THFader::mouseExit (const juce::MouseEvent&)
{
    // The bubble stays with the cap while it is dragged.
    if (! isDragging)
        hidePopupDisplay();
}

juce::String THFader::getPopupText()
{
    return handler.getFaderPopupText (this);
}

void THFader::timerCallback()
{
    cancelPressIfHidden();

    hidePopupUnlessInUse (isPressed());

    // Modifier keys pressed or let go while the mouse rests reach the handler too.
    if (isBeingDragged())
        reportModifiers (DesktopInput::getRealtimeModifiers());

    if (! dirty.take())
        return;

    refreshPopupText();

    // Each repaint renders the window again through the OpenGL context; a value change that leaves
    // the cap on the same pixel is not painted again.
    const auto now = value.load();

    if (! shownValue.has_value() || capTopFor (now) != capTopFor (*shownValue))
    {
        shownValue = now;
        repaint();
    }
}
