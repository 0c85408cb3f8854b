#pragma once

#include "MidiMappingStore.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

/**
    What the MIDI learn engine needs from its owner, the processor: whether an ID can be learned,
    driving a target, and hearing that the stored mappings were edited. Every callback is pure.
*/
class MidiLearnEngineHost
{
public:
    virtual ~MidiLearnEngineHost() = default;

    /** True when the ID names a parameter or a command target that a controller may drive.
        Message thread. */
    virtual bool isMidiLearnTarget (const juce::String& targetID) = 0;

    /** Drives the target with a value from 0 to 1. Audio thread (from handleMidiMessage): it must not
        block or allocate, and must not edit the mappings. */
    virtual void applyMidiLearnValue (const juce::String& targetID, float value) = 0;

    /** The stored mappings were edited through the engine (assigned, overwritten or cleared), so the
        host should learn that the plug-in's state changed. Message thread. */
    virtual void midiMappingsChanged() = 0;
};

/**
    Binds MIDI controllers to targets (parameter IDs and command-target IDs). Keeps the learn mode,
    the selected target, the controller captured for it (the pending mapping) and a controller lookup
    built from the mapping store, and sees every host MIDI message first.

    With a target selected, every controller message is captured for it and consumed, and notes and
    pitch bend pass on. With none selected, a controller that the lookup knows drives its target and
    is consumed; learn mode itself is not consulted. Only controller mappings drive targets.

    The lookup follows the store: every mapping edit, undo or redo and every new state tree rebuilds
    it on the message thread and publishes it to the audio thread without a lock.

    Every operation runs on the message thread except handleMidiMessage (the audio thread, one at a
    time). The host and the store must outlive the engine.
*/
class MidiLearnEngine : private MidiMappingStore::Listener
{
public:
    /** Hears the learn flow. Every callback is pure and comes on the message thread. A capture is not
        announced: clients poll hasPendingMapping, getPendingMapping and getPendingValue. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Learn mode was switched on or off. */
        virtual void learnModeChanged (bool isActive) = 0;

        /** A target was selected; any earlier capture is dropped. */
        virtual void targetSelected (const juce::String& targetID) = 0;

        /** The selection was cleared or cancelled. */
        virtual void targetCleared() = 0;

        /** The pending mapping was stored; the selection is cleared and learn mode stays on. */
        virtual void mappingAssigned (const MidiMapping& mapping) = 0;

        /** Every mapping was cleared. */
        virtual void allMappingsCleared() = 0;
    };

    /** Learn mode off, no target, nothing captured; builds the lookup from the store and follows it
        from now on. Message thread. */
    MidiLearnEngine (MidiLearnEngineHost& host, MidiMappingStore& store);

    ~MidiLearnEngine() override;

    /** Switches learn mode; switching off drops the target and the capture without targetCleared.
        Tells listeners learnModeChanged when the mode changes. Message thread. */
    void setLearnMode (bool on);

    /** True while learn mode is on. Message thread. */
    bool isLearnModeActive() const noexcept;

    /** Switches learn mode on if needed, then selects the target when the host accepts the ID (an
        empty ID is never accepted), dropping any capture and telling listeners targetSelected.
        A refused ID leaves the earlier selection as it was. Message thread. */
    void selectTarget (const juce::String& targetID);

    /** True while a target is selected. Message thread. */
    bool hasTarget() const noexcept;

    /** The selected target ID; empty when none. Message thread. */
    const juce::String& getTarget() const noexcept;

    /** Clears the target and the capture; tells listeners targetCleared only when a target was
        selected. Message thread. */
    void clearTarget();

    /** Clears the target and the capture and always tells listeners targetCleared. Message thread. */
    void cancelTarget();

    /** Sees one host MIDI message; true when it was consumed (captured for the selected target, or
        applied to a learned target through the host). Takes no lock and allocates nothing. Audio
        thread. */
    bool handleMidiMessage (const juce::MidiMessage& message);

    /** True when a controller has been captured for the selected target. Message thread. */
    bool hasPendingMapping() const noexcept;

    /** The captured controller as a mapping of the selected target. Message thread. */
    std::optional<MidiMapping> getPendingMapping() const;

    /** The captured controller's value from 0 to 1; 0 when nothing is captured. Message thread. */
    float getPendingValue() const noexcept;

    /** The first stored mapping of another target on the captured controller; none when nothing is
        captured or no other target holds it. Message thread. */
    std::optional<MidiMapping> findConflictingMapping() const;

    /** Stores the pending mapping (replacing the target's earlier one, without a conflict check),
        tells the host midiMappingsChanged, clears the selection and tells listeners mappingAssigned.
        Does nothing without a pending mapping. Transaction "Set MIDI Mapping" when undoable.
        Message thread. */
    void assignPendingMapping (bool undoable);

    /** Clears the conflicting target's mapping (transaction "Clear MIDI Mapping"), then assigns as
        assignPendingMapping does: two undo steps. Does nothing without a pending mapping.
        Message thread. */
    void overwriteConflictingMapping (bool undoable);

    /** The stored mapping of the target, if it has one. Message thread. */
    std::optional<MidiMapping> getMappingForParameter (const juce::String& targetID) const;

    /** The long text of the target's mapping, or "No MIDI mapping". Message thread. */
    juce::String getMappingDescription (const juce::String& targetID) const;

    /** Clears the target's mapping (transaction "Clear MIDI Mapping" when it had one) and tells the
        host midiMappingsChanged; the selection is left alone. Message thread. */
    void clearMapping (const juce::String& targetID, bool undoable);

    /** Clears every mapping (transaction "Clear All MIDI Mappings" when there was one), tells the host
        midiMappingsChanged and listeners allMappingsCleared. Message thread. */
    void clearAllMappings (bool undoable);

    /** Rebuilds the lookup from the store, so the controllers of a state just loaded work at once.
        Message thread. */
    void refreshFromStore();

    /** Adds a listener; it must be removed before it is destroyed. Message thread. */
    void addListener (Listener* listener);

    /** Removes a listener; one removed during a callback is not called. Message thread. */
    void removeListener (Listener* listener);

private:
    //==============================================================================================
    /** The target of each controller on each channel, built on the message thread and read-only
        once published. Strings are shared by reference, so the audio thread copies none. */
    struct ControllerLookup
    {
        static constexpr int numChannels = MidiMapping::lastChannel - MidiMapping::firstChannel + 1;
        static constexpr int numControllers = MidiMapping::lastNumber + 1;

        /** The target of the controller, or null when it has none. Any thread. */
        const juce::String* find (int channel, int controller) const noexcept;

        /** Gives the controller a target, replacing an earlier one. Before publishing only. */
        void set (int channel, int controller, const juce::String& targetID);

        std::array<juce::String, (size_t) (numChannels * numControllers)> targets;
    };

    /** Hands the lookup from the message thread to the audio thread. The audio thread marks each read
        with an odd sequence number and never waits; the message thread swaps the pointer and, before it
        frees the old lookup, waits for a read that may still hold it to end (one step at most). */
    class LookupHandOver
    {
    public:
        LookupHandOver() = default;
        ~LookupHandOver();

        /** Makes the lookup current and frees the one it replaces. Message thread. */
        void publish (std::unique_ptr<ControllerLookup> lookup);

        /** Holds the current lookup while it lives. Audio thread, one reader at a time. */
        class ScopedRead
        {
        public:
            explicit ScopedRead (LookupHandOver& owner) noexcept;
            ~ScopedRead();

            /** The lookup, or null before the first publish. */
            const ControllerLookup* get() const noexcept { return lookup; }

        private:
            LookupHandOver& owner;
            std::uint32_t sequence;
            const ControllerLookup* lookup;

            JUCE_DECLARE_NON_COPYABLE (ScopedRead)
        };

    private:
        std::atomic<const ControllerLookup*> current { nullptr };

        // Written only by the reader: odd while a read runs, even between reads.
        std::atomic<std::uint32_t> readSequence { 0 };

        // Serialises publishers, in case a tree changes off the message thread; never audio thread.
        juce::CriticalSection publishLock;

        JUCE_DECLARE_NON_COPYABLE (LookupHandOver)
    };

    /** Hands the selection to the audio thread and the captured controller back. Each selection gets
        its own generation number; a capture counts only while its generation is the selected one, so
        a capture made just before the message thread moved on is never mistaken for a later one. */
    class CaptureSlot
    {
    public:
        /** A captured controller. */
        struct Capture
        {
            int channel = 0;
            int controller = 0;
            int rawValue = 0;
        };

        /** Starts a new selection; earlier captures stop counting. Message thread. */
        void open() noexcept;

        /** Ends the selection; controllers go to the lookup again. Message thread. */
        void close() noexcept;

        /** Captures the controller when a selection is open; false when none is. Audio thread. */
        bool tryCapture (int channel, int controller, int rawValue) noexcept;

        /** The capture of the open selection, if any. Message thread. */
        std::optional<Capture> read() const noexcept;

    private:
        // Written by the message thread, read by the audio thread: 0 when closed.
        std::atomic<std::uint32_t> selection { 0 };

        // Written by the audio thread, read by the message thread: generation and controller packed.
        std::atomic<std::uint64_t> capture { 0 };

        // Message thread only.
        std::uint32_t lastGeneration = 0;

        static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must never wait on a hidden lock");
    };

    //==============================================================================================
    void midiMappingStoreChanged() override;
    void rebuildControllerLookup();
    void dropTarget();
    void assign (const MidiMapping& pending, bool undoable);
    std::optional<MidiMapping> findConflictFor (const MidiMapping& pending) const;

    CaptureSlot pendingCapture;
    MidiLearnEngineHost& host;
    MidiMappingStore& store;
    bool learnMode = false;
    juce::String target;
    LookupHandOver controllerLookup;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnEngine)
};
