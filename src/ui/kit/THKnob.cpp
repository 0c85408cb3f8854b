#include "THKnob.h"
#include "GUIHelpers.h"
#include <cmath>

namespace
{
    constexpr int repaintHz = 30;

    // A step of a discrete parameter, sent as a normalised float and mapped back, may land a hair
    // below its whole number; within this much of the next whole number it counts as that number.
    constexpr float wholeNumberTolerance = 1.0e-4f;

    // The angle step between two events, brought into -pi..pi so that crossing straight down
    // (where atan2 jumps from pi to -pi) turns on smoothly.
    double wrapAngle (double delta)
    {
        while (delta > juce::MathConstants<double>::pi)   delta -= juce::MathConstants<double>::twoPi;
        while (delta < -juce::MathConstants<double>::pi)  delta += juce::MathConstants<double>::twoPi;
        return delta;
    }
}

THKnob::THKnob (Filmstrip filmstripToUse, juce::AudioProcessorParameter& parameterToUse, EditHistory* historyToUse)
    : PressableWidget (Tooltip::left | Tooltip::right),
      filmstrip (std::move (filmstripToUse)),
      parameter (parameterToUse),
      rangedParameter (dynamic_cast<const juce::RangedAudioParameter*> (&parameterToUse)),
      value (parameterToUse.getValue()),
      history (historyToUse)
{
    filmstrip.numFrames = juce::jmax (1, filmstrip.numFrames);

    if (filmstrip.image.isValid())
        setSize (filmstrip.getDisplayBounds().getWidth(), filmstrip.getDisplayBounds().getHeight());

    shownFrame = getCurrentFrame();
    parameter.addListener (this);
    startTimerHz (repaintHz);
}

THKnob::~THKnob()
{
    cancelPress();
    parameter.removeListener (this);
    stopTimer();
}

void THKnob::addSnapValue (double snapValue)
{
    snapSpace.addSnapValue (snapValue);
}

int THKnob::getCurrentFrame() const
{
    auto v = (float) value.load();

    if (parameter.isDiscrete() && rangedParameter != nullptr)
    {
        const auto& range = rangedParameter->getNormalisableRange();
        v = range.convertTo0to1 (std::floor (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v)) + wholeNumberTolerance));
    }

    return (int) std::lround ((double) juce::jlimit (0.0f, 1.0f, v) * (filmstrip.numFrames - 1));
}

juce::String THKnob::getPopupText()
{
    return getParameterPopupText (parameter);
}

void THKnob::paint (juce::Graphics& g)
{
    // A neighbour's repaint paints the part of the knob it covers: that part shows the frame asked
    // for last, like the rest of the knob, never a newer one that the timer has not yet asked to
    // paint over the whole knob.
    filmstrip.drawFrame (g, shownFrame, getLocalBounds().toFloat());
}

//==================================================================================================
double THKnob::angleOf (juce::Point<float> position) const
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    return std::atan2 ((double) (position.x - centre.x), (double) -(position.y - centre.y));
}

void THKnob::setParameter (float newValue)
{
    parameter.setValueNotifyingHost (newValue);
    showValueHud (*this, getPopupText());
}

void THKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || activeSourceIndex != -1)
        return;

    activeSourceIndex = e.source.getIndex();
    hidePopupDisplay();
    isCommandClick = e.mods.isCommandDown();

    parameter.beginChangeGesture();
    gestureActive = true;

    if (history != nullptr)
        history->beginParameterEdit (parameter);

    if (isCommandClick)
        parameter.setValueNotifyingHost (parameter.getDefaultValue());

    showPopupForPress();
    showValueHud (*this, getPopupText());

    if (isCommandClick)
        return;

    lastMousePosition = e.position;
    lastAngle = angleOf (e.position);
    isCircularMode = isCircularKnobModeEnabled();
    dragPosition = snapSpace.valueToPosition (value.load());

    if (! isCircularMode)
        unboundedDrag.begin (e.source);
}

void THKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (activeSourceIndex == -1 || e.source.getIndex() != activeSourceIndex || isCommandClick)
        return;

    double delta;

    if (isCircularMode)
    {
        const auto angle = angleOf (e.position);
        delta = wrapAngle (angle - lastAngle) / circularRangeRadians;
        lastAngle = angle;
    }
    else
    {
        delta = (double) (lastMousePosition.y - e.position.y) / (double) juce::jmax (1, dragSensitivity);
    }

    if (e.mods.isShiftDown())
        delta /= fineDragDivisor;

    setParameter ((float) snapSpace.moveBy (dragPosition, delta));
    lastMousePosition = e.position;
}

void THKnob::mouseUp (const juce::MouseEvent& e)
{
    if (activeSourceIndex == -1 || e.source.getIndex() != activeSourceIndex)
        return;

    hideValueHud (*this);

    if (gestureActive)
        parameter.endChangeGesture();

    gestureActive = false;
    activeSourceIndex = -1;
    unboundedDrag.end();
}

void THKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    parameter.beginChangeGesture();

    if (history != nullptr)
        history->beginParameterEdit (parameter);

    parameter.setValueNotifyingHost (parameter.getDefaultValue());
    parameter.endChangeGesture();

    showValueHud (*this, getPopupText());
    hideValueHud (*this);
}

void THKnob::cancelPress()
{
    if (! gestureActive)
        return;

    isCommandClick = false;
    hideValueHud (*this);
    parameter.endChangeGesture();
    gestureActive = false;
    activeSourceIndex = -1;
    unboundedDrag.cancel();
    hidePopupUnlessInUse (false);
    dirty.set();
}

//==================================================================================================
void THKnob::mouseExit (const juce::MouseEvent&)
{
    // The bubble stays with the knob while it is turned.
    if (! gestureActive)
        hidePopupDisplay();
}

//==================================================================================================
void THKnob::parameterValueChanged (int, float newValue)
{
    value.store (newValue);
    dirty.set();
}

void THKnob::timerCallback()
{
    cancelPressIfHidden();

    hidePopupUnlessInUse (isDragging());

    if (! dirty.take())
        return;

    refreshPopupText();

    // Each repaint renders the window again through the OpenGL context; a value change that lands
    // on the frame already shown is not painted again.
    if (const auto frame = getCurrentFrame(); frame != shownFrame)
    {
        shownFrame = frame;
        repaint();
    }
}
