#pragma once

#include "ui/kit/EditHistory.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

/** Helpers of the widget tests: a small plug-in with parameters of every kind, an edit history
    over it, a host's view of gestures and mouse events as the framework sends them. */
namespace KitTestSupport
{
    /** A plug-in whose parameter state records into its own undo history. Parameters: "gain"
        ("Gain", 0 to 1, default 0.25), "toggle" ("Toggle", a switch), "steps" ("Steps", 0 to 2 in
        whole steps, default 0), "long" (a name of more than 30 characters), and per track 1 to 4
        "level_" ("Channel n Level", default -3 dB) and "auto_fader_" (a switch, on). */
    class TestPlugin : public juce::AudioProcessor
    {
    public:
        TestPlugin();
        ~TestPlugin() override;

        /** The parameter of that ID; the test fails at once when it is missing. */
        juce::RangedAudioParameter& parameter (const juce::String& id);

        /** The names of the undo steps, most recent first, after pending parameter changes were
            written into the history. */
        juce::StringArray undoSteps();

        /** Sets the parameter as a session would have it before a test's edits: outside any undo
            step, with the history empty. */
        void setUndoneValue (const juce::String& id, float value);

        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState state;

        const juce::String getName() const override { return "Kit Test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    /** An edit history as the processor keeps it: pending parameter changes are written into the
        open step before the next one begins. */
    class TestEditHistory : public EditHistory
    {
    public:
        explicit TestEditHistory (juce::AudioProcessorValueTreeState& state);
        void beginUndoableEdit (const juce::String& transactionName) override;

    private:
        juce::AudioProcessorValueTreeState& state;
    };

    /** What a host sees of the gestures of a set of parameters: begins and ends per parameter, and
        any begin of a gesture already open or end of one not open. */
    class GestureLog : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureLog (juce::AudioProcessor& processor);
        ~GestureLog() override;

        int begins (const juce::AudioProcessorParameter& p) const;
        int ends (const juce::AudioProcessorParameter& p) const;
        bool isOpen (const juce::AudioProcessorParameter& p) const;
        int mismatches() const noexcept { return mismatched; }

    private:
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

        juce::AudioProcessor& processor;
        std::map<int, int> beginCount, endCount;
        std::map<int, bool> open;
        int mismatched = 0;
    };

    /** A mouse event of the main mouse source on the component, as the framework would send it;
        the framework's record of the current modifiers follows the event's. */
    juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys keys = {}, int clicks = 1, bool down = true);

    /** Press, drag and release of the left button at local positions, with those keys. */
    void press (juce::Component& component, juce::Point<float> position, juce::ModifierKeys keys = {});
    void drag (juce::Component& component, juce::Point<float> position, juce::ModifierKeys keys = {});
    void release (juce::Component& component, juce::Point<float> position, juce::ModifierKeys keys = {});

    /** A whole double-click as the framework sends it: two presses and releases, then the
        double-click itself. */
    void doubleClick (juce::Component& component, juce::Point<float> position);
}
