#pragma once

#include "MidiMapping.h"
#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <optional>
#include <vector>

/**
    The MIDI mappings of the processor's state: the "MidiMappings" child of the state tree's root,
    one "Map" child per mapping with the properties "parameterID", "sourceType", "channel" and
    "number". The only code that reads or writes that node, so the host state, patches and cassettes
    carry the mappings and every edit can be undone.

    Writing operations with the undoable flag set (and an undo manager given) open one transaction
    named after the edit; an edit that would change nothing opens none. Numbers read from the tree
    come from outside: a "Map" child whose channel is not 1 to 16, whose number is not 0 to 127, whose
    source type is not one of the three names or whose target is empty is ignored by every read (it
    stays in the tree and is saved again).

    Message thread only. The audio thread never reads the store; it reads the learn engine's
    controller lookup, which follows the store through Listener.
*/
class MidiMappingStore : private juce::ValueTree::Listener
{
public:
    /** Told when the mappings that getMappings reads may have changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The mappings changed: through this store (once per edit), through an undo or redo, through
            another writer of the node, or because the store was pointed at another tree. Called on the
            thread that changed the tree, which is the message thread. */
        virtual void midiMappingStoreChanged() = 0;
    };

    /** Opens an undo transaction of the given name; lets the owner flush what it has pending first. */
    using TransactionStarter = std::function<void (const juce::String& transactionName)>;

    /** A store without a state tree: reads find nothing, writes do nothing. The undo manager is not
        owned and may be null (nothing is then undoable). When given, beginTransaction opens every
        transaction in place of the undo manager's own beginNewTransaction. Message thread. */
    explicit MidiMappingStore (juce::UndoManager* undoManager, TransactionStarter beginTransaction = {});

    ~MidiMappingStore() override;

    /** Works on the given root from now on and tells listeners, since its mappings now count.
        Message thread. */
    void setStateTree (juce::ValueTree root);

    /** The root's first "MidiMappings" child; invalid when there is none. Message thread. */
    juce::ValueTree getMappingsNode() const;

    /** The "MidiMappings" child, appended empty (never undoably) when missing; invalid without a
        state tree. Message thread. */
    juce::ValueTree getOrCreateMappingsNode();

    /** Every valid mapping, in child order. Message thread. */
    std::vector<MidiMapping> getMappings() const;

    /** The first valid mapping of the target. Message thread. */
    std::optional<MidiMapping> findMappingForTarget (const juce::String& targetID) const;

    /** The first valid mapping of the source (type, channel 1 to 16, number). Message thread. */
    std::optional<MidiMapping> findMappingForSource (int sourceType, int channel, int number) const;

    /** Gives the mapping's target this source: the target's first "Map" child is rewritten, or a new
        one is appended. Other targets on the same source are left alone (the caller checks for
        conflicts). A mapping with an empty target or a channel or number out of range is refused.
        Transaction "Set MIDI Mapping". Message thread. */
    void setMapping (const MidiMapping& mapping, bool undoable);

    /** Removes the target's last "Map" child, if it has one. Transaction "Clear MIDI Mapping".
        Message thread. */
    void clearMapping (const juce::String& targetID, bool undoable);

    /** Removes every child of the "MidiMappings" node; the empty node stays. Transaction
        "Clear All MIDI Mappings". Message thread. */
    void clearAllMappings (bool undoable);

    /** A deep copy of the "MidiMappings" node, or a new empty one when there is none. Message thread. */
    juce::ValueTree getMappingsTreeCopy() const;

    /** Replaces the mappings by deep copies of the given node's children. The root's "MidiMappings"
        node stays where it is (it is created when missing) and only its children change, so undo
        steps recorded before keep acting on the node in the tree; further "MidiMappings" children
        of the root are removed. A node that is invalid or of another type counts as an empty
        "MidiMappings" node. Transaction "Replace MIDI Mappings". Message thread. */
    void replaceMappings (const juce::ValueTree& mappings, bool undoable);

    /** Makes the mappings node's children deep copies of the replacement's children (none when the
        replacement is not a "MidiMappings" node), through the undo manager when given. Message
        thread. */
    static void replaceChildren (juce::ValueTree mappings, const juce::ValueTree& replacement, juce::UndoManager* undo);

    /** "note" for MidiSourceType::note, "pitchBend" for MidiSourceType::pitchBend, "cc" for any other
        value. Any thread. */
    static juce::String sourceTypeToString (int sourceType);

    /** The source type that the exact (case-sensitive) name stands for; none for anything else.
        Any thread. */
    static std::optional<int> sourceTypeFromString (const juce::String& name);

    /** Adds a listener; it must be removed before it is destroyed. Message thread. */
    void addListener (Listener* listener);

    /** Removes a listener. Message thread. */
    void removeListener (Listener* listener);

private:
    class ScopedOwnEdit;

    void beginTransaction (const juce::String& name, bool undoable);
    juce::UndoManager* undoManagerFor (bool undoable) const;
    void sendChangeNotice();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void noticeOutsideChange();

    juce::ValueTree state;
    juce::UndoManager* undoManager = nullptr;
    TransactionStarter transactionStarter;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    // Above zero while one of our own edits runs: its tree callbacks are folded into one notice.
    int ownEditDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiMappingStore)
};

/** The long text of a mapping, for the learn overlay's popup and conflict question: "CC 7 / Ch 1",
    "Note C3 / Ch 10", "Pitch Bend / Ch 16"; empty for an unknown source type. Any thread. */
juce::String getMidiMappingDescription (const MidiMapping& mapping);

/** The short text of a mapping, for a control's badge: "CC7 (1)", "C3 (10)", "PB (16)"; empty for an
    unknown source type. Any thread. */
juce::String getMidiMappingShortDescription (const MidiMapping& mapping);
