#include "THButton.h"
#include <vector>

namespace
{
    constexpr int repaintHz = 30;

    constexpr int offFrame = 0;
    constexpr int pressedFrame = 1;
    constexpr int onFrame = 2;              // strips of fewer frames show their last one
    constexpr int highlightFrame = 3;
    constexpr int framesForHighlight = 4;
    constexpr int framesForReleaseOff = 3;  // strips of this many frames switch off at the release
    constexpr int toggleFrames = 2;

    constexpr float disabledOpacity = 0.5f;
    constexpr int maximumTooltipLength = 256;
}

THButton::THButton (Filmstrip filmstripToUse, juce::AudioProcessorParameter* parameterToUse, EditHistory* historyToUse)
    : PressableWidget (Tooltip::below),
      filmstrip (std::move (filmstripToUse)),
      parameter (parameterToUse),
      history (historyToUse)
{
    filmstrip.numFrames = juce::jmax (1, filmstrip.numFrames);

    if (filmstrip.image.isValid())
        setSize (filmstrip.getDisplayBounds().getWidth(), filmstrip.getDisplayBounds().getHeight());

    if (parameter != nullptr)
    {
        parameter->addListener (this);
        isOn = parameter->getValue() > 0.5f;
    }

    startTimerHz (repaintHz);
}

THButton::~THButton()
{
    isPressed = false;
    endGesture();
    activeSourceIndex = -1;

    if (parameter != nullptr)
        parameter->removeListener (this);

    stopTimer();
}

void THButton::setImage (Filmstrip newFilmstrip)
{
    if (newFilmstrip.numFrames != filmstrip.numFrames
        || newFilmstrip.image.getWidth() != filmstrip.image.getWidth()
        || newFilmstrip.image.getHeight() != filmstrip.image.getHeight())
        return;

    // Another picture of the same look: repainted whole at once, not left to the timer, which
    // only sees a change of the look.
    filmstrip = std::move (newFilmstrip);
    repaintLook();
}

void THButton::repaintLook()
{
    shownLook = getCurrentLook();
    repaint();
}

void THButton::addListener (Listener* listener)    { listeners.insert (listener); }
void THButton::removeListener (Listener* listener) { listeners.erase (listener); }

bool THButton::getToggleState() const
{
    return isOn.load();
}

void THButton::setToggleState (bool shouldBeOn)
{
    if (parameter != nullptr)
        return;

    isOn.store (shouldBeOn);
}

int THButton::getCurrentFrame() const
{
    if (isPressed)
        return pressedFrame;

    if (isHighlighted && filmstrip.numFrames >= framesForHighlight)
        return highlightFrame;

    if (getToggleState())
        return juce::jmin (filmstrip.numFrames - 1, onFrame);

    return offFrame;
}

//==================================================================================================
float THButton::getOpacity() const
{
    return isEnabled() || isPressed ? 1.0f : disabledOpacity;
}

void THButton::paint (juce::Graphics& g)
{
    // A neighbour's repaint paints the part of the button it covers: that part shows the look
    // asked for last, like the rest of the button, never a newer one that the timer has not yet
    // asked to paint over the whole button.
    const auto look = shownLook.value_or (getCurrentLook());
    filmstrip.drawFrame (g, look.frame, imageInsets.subtractedFrom (getLocalBounds()).toFloat(), look.opacity);
}

void THButton::enablementChanged()
{
    // The new opacity is painted over the whole button at once.
    PressableWidget::enablementChanged();
    repaintLook();
}

void THButton::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || activeSourceIndex != -1)
        return;

    activeSourceIndex = e.source.getIndex();
    hidePopupDisplay();
    isPressed = true;

    if (parameter != nullptr)
    {
        wasOnAtPress = parameter->getValue() > 0.5f;
        parameter->beginChangeGesture();
        gestureActive = true;

        if (isMomentary)
        {
            parameter->setValueNotifyingHost (1.0f);
        }
        else
        {
            if (history != nullptr)
                history->beginParameterEdit (*parameter);

            if (filmstrip.numFrames == toggleFrames)
                parameter->setValueNotifyingHost (wasOnAtPress ? 0.0f : 1.0f);
            else if (! wasOnAtPress)
                parameter->setValueNotifyingHost (1.0f);
        }
    }
    else if (! isMomentary && clickTogglesState)
    {
        isOn.store (! isOn.load());
    }

    showPopupForPress();
    tellListeners (&Listener::buttonClicked);
}

void THButton::mouseUp (const juce::MouseEvent& e)
{
    if (activeSourceIndex == -1 || e.source.getIndex() != activeSourceIndex)
        return;

    isPressed = false;

    if (parameter != nullptr && (isMomentary || (filmstrip.numFrames >= framesForReleaseOff && wasOnAtPress)))
        parameter->setValueNotifyingHost (0.0f);

    endGesture();
    activeSourceIndex = -1;
    tellListeners (&Listener::buttonReleased);
}

void THButton::tellListeners (void (Listener::*callback) (THButton*))
{
    // A listener may remove itself, or close the page that owns this button, while it is told.
    const juce::Component::SafePointer<THButton> alive (this);
    const std::vector<Listener*> toTell (listeners.begin(), listeners.end());

    for (auto* listener : toTell)
    {
        if (listeners.count (listener) != 0)
            (listener->*callback) (this);

        if (alive == nullptr)
            return;
    }
}

void THButton::cancelPress()
{
    // The host's gesture is closed, but the value stays where the press left it: a momentary
    // button hidden while held stays at 1, as the user never let go of it.
    if (! gestureActive)
        return;

    isPressed = false;
    endGesture();
    activeSourceIndex = -1;
}

void THButton::endGesture()
{
    if (gestureActive && parameter != nullptr)
        parameter->endChangeGesture();

    gestureActive = false;
}

//==================================================================================================
void THButton::mouseExit (const juce::MouseEvent&) { hidePopupDisplay(); }

bool THButton::acceptsHoverPopup() const { return isEnabled(); }

// The bubble waits for a posted call; by then the mouse may have left or another bubble come.
bool THButton::wantsPopupNow() const { return getPopupDisplay() == nullptr && isMouseOver (false); }

juce::String THButton::getPopupText()
{
    if (tooltipText.isNotEmpty())
        return tooltipText;

    return parameter != nullptr ? parameter->getName (maximumTooltipLength) : juce::String();
}

//==================================================================================================
void THButton::parameterValueChanged (int, float newValue)
{
    isOn.store (newValue > 0.5f);
}

void THButton::timerCallback()
{
    cancelPressIfHidden();

    // Each repaint renders the window again through the OpenGL context; a change that leaves the
    // same frame at the same opacity is not painted again. The look is read at every tick, as
    // owners also change it directly (the highlight).
    const auto look = getCurrentLook();

    if (shownLook != look)
    {
        shownLook = look;
        repaint();
    }
}
