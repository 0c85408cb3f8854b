#pragma once

#include "core/StateFormatResult.h"
#include "ui/kit/EditHistory.h"
#include <juce_core/juce_core.h>

class ReelhouseAudioProcessor;

/**
    The processor's operations that the editor window and its menu bar act on: whether the session
    is kept in a newer state format, whether a track records, MIDI-learn mode and opening a cassette.

    Each operation forwards to the processor as far as the processor offers it; where it does not yet
    (recording, MIDI learn and cassette loading live in parts of the core still to come) the answer
    is the one of an idle session: nothing records, learn mode is off. It is also the widgets'
    edit history: their undo steps begin through the processor, which first flushes pending
    parameter changes. Tests derive from it to put the window into the states they need. Message
    thread unless a line says otherwise.
*/
class EditorServices : public EditHistory
{
public:
    explicit EditorServices (ReelhouseAudioProcessor& processor);
    ~EditorServices() override;

    /** True while a host state of a newer format is kept unchanged. Any thread. */
    virtual bool isPluginStateUnsupported() const;

    /** The format version of that kept state; 0 when none. Any thread. */
    virtual int getUnsupportedStateFormatVersion() const;

    /** True while any track records or a finished recording pass is still being committed. */
    virtual bool isAnyTrackRecording() const;

    /** True while MIDI-learn mode is on. */
    virtual bool isMidiLearnModeActive() const;

    /** Switches MIDI-learn mode on or off. */
    virtual void setMidiLearnMode (bool shouldBeOn);

    /** Opens a ".cassette" file as the session: a zip archive with exactly one ".spool" entry.
        Reported as a patch load is: status invalid (1) when the file is missing, empty or holds no
        single patch entry, newerFormat (2) when refused. */
    virtual StateFormatResult loadCassette (const juce::File& file);

    /** The state's cassette artwork location ("location" of its "Artwork" child); "preset://1"
        when it has none. */
    virtual juce::String getCassetteArtworkLocation() const;

    /** Writes the artwork location, creating the "Artwork" child when missing; undoable as one step
        "Change Cassette Artwork", else around the undo history. The window hears of it as
        cassetteArtworkChanged. */
    virtual void setCassetteArtworkLocation (const juce::String& location, bool undoable);

    /** Begins the session's next undo step with that name, after writing pending parameter changes
        into the open one. */
    void beginUndoableEdit (const juce::String& transactionName) override;

protected:
    ReelhouseAudioProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE (EditorServices)
};
