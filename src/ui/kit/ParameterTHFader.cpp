/*
 * Binds a THFader to one parameter by acting as its handler. A press takes the gesture, through
 * the controller or directly, and opens an undo step. Drags write the parameter only while that
 * gesture is held, and release hands it back. Parameter changes flow the other way through the
 * listener and only move the cap.
 */
#include "ParameterTHFader.h"
#include "GUIHelpers.h"
#include <cmath>

ParameterTHFader::ParameterTHFader (THFader::Cap cap, juce::AudioProcessorParameter& parameterToUse, int travel,
                                    EditHistory* historyToUse)
    : fader (*this, std::move (cap), travel),
      parameter (parameterToUse),
      history (historyToUse)
{
    addAndMakeVisible (fader);
    setSize (fader.getWidth(), fader.getHeight());
    // The listener is registered before the value is read, so a change landing in between still
    // reaches the cap.
    parameter.addListener (this);
    fader.setValue (parameter.getValue());
}

ParameterTHFader::~ParameterTHFader()
{
    fader.cancelPress();
    parameter.removeListener (this);
}

void ParameterTHFader::resized()
{
    fader.setBounds (getLocalBounds());
}

bool ParameterTHFader::takeGesture()
{
    // A gesture already held is reused rather than begun a second time, as when a double-click
    // follows the press that took it.
    if (gestureOwned)
        return true;

    if (interactionController != nullptr)
    {
        // The false argument asks as a strong holder, so the request can take the parameter from a
        // weak one whose gesture is open.
        gestureOwned = interactionController->acquire (this, false);
        return gestureOwned;
    }

    parameter.beginChangeGesture();
    gestureOwned = true;
    return true;
}

void ParameterTHFader::setToDefault()
{
    const auto defaultValue = parameter.getDefaultValue();
    fader.setValue (defaultValue);
    parameter.setValueNotifyingHost (defaultValue);
}

void ParameterTHFader::faderPressed (THFader*, juce::ModifierKeys modifiers)
{
    if (! takeGesture())
        return;

    if (history != nullptr)
        history->beginParameterEdit (parameter);

    if (modifiers.isCommandDown())
        setToDefault();
}

void ParameterTHFader::faderValueChanged (THFader*, juce::ModifierKeys, float newValue)
{
    // A press that another hand refused must not fight that hand for the parameter: the cap stays
    // where the parameter is.
    if (! gestureOwned)
    {
        fader.setValue (parameter.getValue());
        return;
    }

    // Example: with 5 steps, 0.3 becomes round(0.3 × 4) / 4 = 1 / 4 = 0.25.
    if (const auto steps = parameter.getNumSteps(); parameter.isDiscrete() && steps >= 2)
        newValue = (float) std::round ((double) newValue * (steps - 1)) / (float) (steps - 1);

    fader.setValue (newValue);
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, newValue));
}

void ParameterTHFader::faderReleased (THFader*)
{
    if (! gestureOwned)
        return;

    gestureOwned = false;

    if (interactionController != nullptr)
        interactionController->release (this);
    else
        parameter.endChangeGesture();
}

void ParameterTHFader::faderDoubleClicked (THFader*)
{
    // A disabled fader ignores double-clicks, and so does one whose gesture another hand holds.
    if (! isEnabled() || ! takeGesture())
        return;

    if (history != nullptr)
        history->beginParameterEdit (parameter);

    setToDefault();
    // This closes the gesture just taken, so a double-click is one complete gesture and one undo
    // step.
    faderReleased (&fader);
}

juce::String ParameterTHFader::getFaderPopupText (THFader*)
{
    return getParameterPopupText (parameter);
}

void ParameterTHFader::parameterValueChanged (int, float newValue)
{
    fader.setValue (newValue);
}
