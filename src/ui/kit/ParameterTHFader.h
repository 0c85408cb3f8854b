#pragma once

#include "EditHistory.h"
#include "ParameterInteractionController.h"
#include "THFader.h"
#include <juce_audio_processors/juce_audio_processors.h>

/**
    A fader bound to one parameter: it owns a THFader (a child filling it) and acts as its handler.

    Every press is one host change gesture, taken through the interaction controller when one is
    set (a strong request, which takes a level over from the automatic crossfade) and otherwise
    begun directly, and one undo step "Change " and the parameter's name. A press the controller
    refuses (another hand holds the parameter) changes nothing: no step, no value, and its drag
    leaves the parameter to its holder. Command-click and double-click set the default value. A
    discrete parameter moves only between its steps.

    Parameter changes may arrive on any thread: they only move the cap (THFader::setValue).
    Everything else runs on the message thread.
*/
class ParameterTHFader : public juce::Component,
                         public THFader::Handler,
                         public juce::AudioProcessorParameter::Listener
{
public:
    /** A fader with that cap over travel pixels, driving the parameter and recording its presses in
        the history (may be null). It takes the inner fader's size. */
    ParameterTHFader (THFader::Cap cap, juce::AudioProcessorParameter& parameter, int travel, EditHistory* history);

    /** Ends a press under way first, so the gesture and the controller are released. */
    ~ParameterTHFader() override;

    /** The inner fader, for its snap values, bubble settings and listeners. */
    THFader& getFader() noexcept { return fader; }

    /** The bound parameter. */
    juce::AudioProcessorParameter& getParameter() const noexcept { return parameter; }

    /** Takes gestures through that controller (may be null: direct gestures). Set it while idle. */
    void setInteractionController (ParameterInteractionController* controller) noexcept { interactionController = controller; }

    /** True while this fader holds the parameter's gesture. */
    bool ownsGesture() const noexcept { return gestureOwned; }

    // THFader::Handler ------------------------------------------------------------------------

    void faderPressed (THFader*, juce::ModifierKeys) override;
    void faderDoubleClicked (THFader*) override;
    void faderValueChanged (THFader*, juce::ModifierKeys, float newValue) override;
    void faderReleased (THFader*) override;
    void faderModifiersChanged (THFader*, juce::ModifierKeys) override {}
    juce::String getFaderPopupText (THFader*) override;

    // Parameter callbacks ---------------------------------------------------------------------

    /** Any thread: moves the cap. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void resized() override;

private:
    bool takeGesture();
    void setToDefault();

    THFader fader;
    juce::AudioProcessorParameter& parameter;
    EditHistory* const history;
    bool gestureOwned = false;
    ParameterInteractionController* interactionController = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterTHFader)
};
