#include "TransportButton.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    constexpr int keyFrames = 3;
    constexpr int pollHz = 30;
    constexpr int bubbleHideMs = 2000;
}

TransportButton::TransportButton (const juce::String& imageName, const juce::String& tooltip)
    : PressableWidget (Tooltip::below),
      tooltipText (tooltip)
{
    showPopupOnHover = true;
    popupTimeoutMs = bubbleHideMs;

    if (imageName.isNotEmpty())
    {
        filmstrip = { GUIAssets::getImage (imageName), keyFrames };
        setSize (filmstrip.getDisplayBounds().getWidth(), filmstrip.getDisplayBounds().getHeight());
    }

    startTimerHz (pollHz);
}

TransportButton::~TransportButton()
{
    stopTimer();
}

void TransportButton::resetInteraction()
{
    if (isHeld())
        release();

    activeSourceIndex = -1;
    hidePopupDisplay();
    markForRepaint();
}

void TransportButton::mouseExit (const juce::MouseEvent&)
{
    hidePopupDisplay();
}

void TransportButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || isHeld())
        return;

    activeSourceIndex = e.source.getIndex();
    press();
    markForRepaint();
    timerCallback();
}

void TransportButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != activeSourceIndex)
        return;

    release();
    activeSourceIndex = -1;
    markForRepaint();
    timerCallback();
}

void TransportButton::paint (juce::Graphics& g)
{
    // A neighbour's repaint paints the part of the key it covers: that part shows the frame asked
    // for last, like the rest of the key, never a newer one that the timer has not yet asked to
    // paint over the whole key.
    filmstrip.drawFrame (g, shownFrame.value_or (getCurrentFrame()), getLocalBounds().toFloat());
}

void TransportButton::timerCallback()
{
    // A key pressed inside a panel that is hidden hears nothing of it; the poll asks.
    if (isHeld())
        cancelPressIfHidden();

    const auto asked = dirty.take();
    const auto frame = getCurrentFrame();

    if (asked || shownFrame != frame)
    {
        shownFrame = frame;
        repaint();
    }
}
