#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Where the widgets open their undo steps: the session's undo history, reached through the
    processor, which first writes parameter changes still pending in the parameter state into the
    open step. The parameter state records changes from a timer, late; without that flush a press on
    one control shortly after a drag of another would land in the other control's step.

    The editor serves it (EditorServices); a widget given none records no undo steps. Message thread.
*/
class EditHistory
{
public:
    virtual ~EditHistory();

    /** Writes pending parameter changes into the open step, then begins a new step with that name;
        every change made afterwards joins the new step until the next one begins. */
    virtual void beginUndoableEdit (const juce::String& transactionName) = 0;

    /** beginUndoableEdit for a widget's edit of one parameter: "Change " and the parameter's name
        as the parameter gives it for at most 30 characters. */
    void beginParameterEdit (const juce::AudioProcessorParameter& parameter);
};
