/*
 * Stores MIDI mappings as "Map" children of a "MidiMappings" node inside a state tree supplied by
 * the owner, and reads them back as MidiMapping values while skipping malformed children. Every
 * edit (set, clear, clear all, replace) can be wrapped in a named undo transaction and ends with
 * exactly one change notice to listeners. Tree callbacks from undo, redo or any other writer also
 * produce notices. While ownEditDepth is above zero these callbacks are dropped, so each of the
 * store's own edits is reported once, after it finishes. Free functions turn a mapping into long
 * or short display text.
 */
#include "MidiMappingStore.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

namespace
{
    const juce::Identifier mappingsType { "MidiMappings" };
    const juce::Identifier mapType { "Map" };
    const juce::Identifier parameterIDProperty { "parameterID" };
    const juce::Identifier sourceTypeProperty { "sourceType" };
    const juce::Identifier channelProperty { "channel" };
    const juce::Identifier numberProperty { "number" };

    const juce::String setTransactionName { "Set MIDI Mapping" };
    const juce::String clearTransactionName { "Clear MIDI Mapping" };
    const juce::String clearAllTransactionName { "Clear All MIDI Mappings" };
    const juce::String replaceTransactionName { "Replace MIDI Mappings" };

    // Note names as the overlay shows them: middle C (60) is C3.
    constexpr int middleCOctave = 3;

    // A whole number from the tree, or none when it is not finite or outside lowest..highest. A
    // missing property reads as 0. The double is checked before it becomes an int, since converting
    // NaN or a huge value to int is undefined.
    std::optional<int> readWholeNumber (const juce::var& value, int lowest, int highest)
    {
        const auto number = (double) value;

        // The upper bound is highest + 1, exclusive, so fractions below it still pass and are
        // floored. With the range 1 to 16, 16.7 gives 16, 17.0 is refused and 0.5 is refused.
        if (! std::isfinite (number) || number < (double) lowest || number >= (double) highest + 1.0)
            return {};

        return (int) std::floor (number);
    }

    std::optional<MidiMapping> readMapping (const juce::ValueTree& child)
    {
        if (! child.hasType (mapType))
            return {};

        // An unrecognised type string yields none, so the whole child is skipped rather than read
        // as a controller.
        const auto sourceType = MidiMappingStore::sourceTypeFromString (child[sourceTypeProperty].toString());
        const auto parameterID = child[parameterIDProperty].toString();
        const auto channel = readWholeNumber (child[channelProperty], MidiMapping::firstChannel, MidiMapping::lastChannel);
        const auto number = readWholeNumber (child[numberProperty], 0, MidiMapping::lastNumber);

        // A failing child is only left out of the result; it stays in the tree.
        if (! sourceType.has_value() || parameterID.isEmpty() || ! channel.has_value() || ! number.has_value())
            return {};

        return MidiMapping { parameterID, *sourceType, *channel, *number };
    }

    bool holdsExactly (const juce::ValueTree& map, const MidiMapping& mapping)
    {
        // Compares text so that a value stored as an int or as a string counts the same; for
        // example, an int channel 5 reads as "5".
        return map[parameterIDProperty].toString() == mapping.parameterID
            && map[sourceTypeProperty].toString() == MidiMappingStore::sourceTypeToString (mapping.sourceType)
            && map[channelProperty].toString() == juce::String (mapping.channel)
            && map[numberProperty].toString() == juce::String (mapping.number);
    }

    juce::String noteName (int number)
    {
        // The arguments are sharps, octave included, and middle C in octave 3, so note 60 prints
        // as "C3".
        return juce::MidiMessage::getMidiNoteName (number, true, true, middleCOctave);
    }
}

//==================================================================================================
// Folds the tree callbacks of one of our own edits into a single notice, sent when the edit ends.
class MidiMappingStore::ScopedOwnEdit
{
public:
    // A counter rather than a flag, because own edits nest: getOrCreateMappingsNode runs inside
    // setMapping and raises the depth to 2.
    explicit ScopedOwnEdit (MidiMappingStore& s) : store (s) { ++store.ownEditDepth; }
    ~ScopedOwnEdit() { --store.ownEditDepth; }

private:
    MidiMappingStore& store;
};

//==================================================================================================
MidiMappingStore::MidiMappingStore (juce::UndoManager* undo, TransactionStarter beginTransaction)
    : undoManager (undo), transactionStarter (std::move (beginTransaction))
{
}

MidiMappingStore::~MidiMappingStore()
{
    // The tree can outlive the store, so the store stops listening before it goes.
    state.removeListener (this);
}

// The listener moves from the old root to the new one, and the notice is always sent because the
// new tree may hold entirely different mappings. An invalid root simply reads as no mappings.
void MidiMappingStore::setStateTree (juce::ValueTree root)
{
    state.removeListener (this);
    state = std::move (root);
    state.addListener (this);
    sendChangeNotice();
}

juce::ValueTree MidiMappingStore::getMappingsNode() const
{
    return state.getChildWithName (mappingsType);
}

juce::ValueTree MidiMappingStore::getOrCreateMappingsNode()
{
    // Without a root, an invalid node comes back; every caller that writes checks the state first.
    if (! state.isValid())
        return {};

    auto mappings = getMappingsNode();

    if (! mappings.isValid())
    {
        // An empty node holds no mapping, so its arrival is no change worth a notice.
        const ScopedOwnEdit edit (*this);
        mappings = juce::ValueTree (mappingsType);
        // Not recorded for undo, so undoing the first mapping set removes the Map but keeps the
        // node.
        state.appendChild (mappings, nullptr);
    }

    return mappings;
}

std::vector<MidiMapping> MidiMappingStore::getMappings() const
{
    std::vector<MidiMapping> result;
    const auto mappings = getMappingsNode();

    for (const auto& child : mappings)
        if (auto mapping = readMapping (child))
            result.push_back (std::move (*mapping));

    return result;
}

// Returns the first match in tree order. setMapping also edits the first Map with the ID, so both
// look at the same child.
std::optional<MidiMapping> MidiMappingStore::findMappingForTarget (const juce::String& targetID) const
{
    for (auto& mapping : getMappings())
        if (mapping.parameterID == targetID)
            return mapping;

    return {};
}

// Matches the source regardless of target. Pitch-bend mappings are compared on number as well.
std::optional<MidiMapping> MidiMappingStore::findMappingForSource (int sourceType, int channel, int number) const
{
    for (auto& mapping : getMappings())
        if (mapping.sourceType == sourceType && mapping.channel == channel && mapping.number == number)
            return mapping;

    return {};
}

void MidiMappingStore::setMapping (const MidiMapping& mapping, bool undoable)
{
    if (! state.isValid() || mapping.parameterID.isEmpty() || ! mapping.hasValidSource())
        return;

    auto mappings = getOrCreateMappingsNode();
    juce::ValueTree existing;

    // Takes the first Map with this ID even if its other fields are malformed; it is then
    // rewritten with valid values.
    for (const auto& child : mappings)
    {
        if (child.hasType (mapType) && child[parameterIDProperty].toString() == mapping.parameterID)
        {
            existing = child;
            break;
        }
    }

    // Setting what is already there would leave an empty transaction that later changes fall into.
    if (existing.isValid() && holdsExactly (existing, mapping))
        return;

    {
        const ScopedOwnEdit edit (*this);
        // The transaction is opened before any change so that every property write lands in one
        // undo step. When not undoable, undo is null and no transaction is opened.
        beginTransaction (setTransactionName, undoable);
        auto* undo = undoManagerFor (undoable);

        if (! existing.isValid())
        {
            // Filled before it is appended, so the node never holds a half-written mapping.
            juce::ValueTree map (mapType);
            map.setProperty (parameterIDProperty, mapping.parameterID, nullptr);
            map.setProperty (sourceTypeProperty, sourceTypeToString (mapping.sourceType), nullptr);
            map.setProperty (channelProperty, mapping.channel, nullptr);
            map.setProperty (numberProperty, mapping.number, nullptr);
            // The map is added in one undoable step, so undo removes the whole mapping.
            mappings.appendChild (map, undo);
        }
        else
        {
            existing.setProperty (parameterIDProperty, mapping.parameterID, undo);
            existing.setProperty (sourceTypeProperty, sourceTypeToString (mapping.sourceType), undo);
            existing.setProperty (channelProperty, mapping.channel, undo);
            existing.setProperty (numberProperty, mapping.number, undo);
        }
    }

    // Sent after the scope closes, so listeners (such as the learn engine rebuilding its lookup)
    // see the finished edit.
    sendChangeNotice();
}

void MidiMappingStore::clearMapping (const juce::String& targetID, bool undoable)
{
    auto mappings = getMappingsNode();

    if (! mappings.isValid())
        return;

    // Walks from the end and removes only the first match found there, then returns. When no child
    // matches, there is neither a transaction nor a notice.
    for (int i = mappings.getNumChildren(); --i >= 0;)
    {
        const auto child = mappings.getChild (i);

        if (child.hasType (mapType) && child[parameterIDProperty].toString() == targetID)
        {
            {
                const ScopedOwnEdit edit (*this);
                beginTransaction (clearTransactionName, undoable);
                mappings.removeChild (i, undoManagerFor (undoable));
            }

            sendChangeNotice();
            return;
        }
    }
}

void MidiMappingStore::clearAllMappings (bool undoable)
{
    auto mappings = getMappingsNode();

    // An empty or missing node returns early, so no empty transaction is opened.
    if (! mappings.isValid() || mappings.getNumChildren() == 0)
        return;

    {
        const ScopedOwnEdit edit (*this);
        beginTransaction (clearAllTransactionName, undoable);

        // Removing from the last index keeps the indices still to be visited valid.
        for (int i = mappings.getNumChildren(); --i >= 0;)
            mappings.removeChild (i, undoManagerFor (undoable));
    }

    sendChangeNotice();
}

juce::ValueTree MidiMappingStore::getMappingsTreeCopy() const
{
    const auto mappings = getMappingsNode();
    // Always a "MidiMappings" node, empty when none exists. It is a deep copy, so editing it
    // leaves the state untouched.
    return mappings.isValid() ? mappings.createCopy() : juce::ValueTree (mappingsType);
}

void MidiMappingStore::replaceMappings (const juce::ValueTree& replacement, bool undoable)
{
    if (! state.isValid())
        return;

    {
        const ScopedOwnEdit edit (*this);
        beginTransaction (replaceTransactionName, undoable);
        auto* undo = undoManagerFor (undoable);

        // The node itself stays: earlier undo steps act on it, and a swapped-in node would leave
        // them working on a detached copy. Any further "MidiMappings" child goes, since one left
        // behind by a hand-made state would be read after the first and could never be edited.
        auto mappings = getOrCreateMappingsNode();

        // Goes backwards so that removals do not shift unvisited children. The node that is kept
        // is the first one, the one getMappingsNode finds.
        for (int i = state.getNumChildren(); --i >= 0;)
            if (const auto child = state.getChild (i); child.hasType (mappingsType) && child != mappings)
                state.removeChild (i, undo);

        replaceChildren (mappings, replacement, undo);
    }

    sendChangeNotice();
}

void MidiMappingStore::replaceChildren (juce::ValueTree mappings, const juce::ValueTree& replacement, juce::UndoManager* undo)
{
    // Children are deep-copied without checks. Malformed ones stay in the tree and are skipped on
    // read.
    mappings.removeAllChildren (undo);

    // A node of another type carries no mappings.
    if (replacement.hasType (mappingsType))
        for (const auto& child : replacement)
            mappings.appendChild (child.createCopy(), undo);
}

juce::String MidiMappingStore::sourceTypeToString (int sourceType)
{
    switch (sourceType)
    {
        case MidiSourceType::note:      return "note";
        case MidiSourceType::pitchBend: return "pitchBend";
        // Any unknown value is written as "cc".
        default:                        return "cc";
    }
}

std::optional<int> MidiMappingStore::sourceTypeFromString (const juce::String& name)
{
    if (name == "cc")         return MidiSourceType::cc;
    if (name == "note")       return MidiSourceType::note;
    if (name == "pitchBend")  return MidiSourceType::pitchBend;

    return {};
}

void MidiMappingStore::addListener (Listener* listener)     { listeners.add (listener); }
void MidiMappingStore::removeListener (Listener* listener)  { listeners.remove (listener); }

//==================================================================================================
void MidiMappingStore::beginTransaction (const juce::String& name, bool undoable)
{
    // With undoable false or no undo manager there is no transaction, and the edit runs with a
    // null undo manager.
    if (undoManagerFor (undoable) == nullptr)
        return;

    // The owner's starter, when given, opens the transaction in its own way; otherwise the undo
    // manager is used directly.
    if (transactionStarter)
        transactionStarter (name);
    else
        undoManager->beginNewTransaction (name);
}

juce::UndoManager* MidiMappingStore::undoManagerFor (bool undoable) const
{
    return undoable ? undoManager : nullptr;
}

void MidiMappingStore::sendChangeNotice()
{
    // Listeners are called synchronously on whichever thread made the change.
    listeners.call ([] (Listener& l) { l.midiMappingStoreChanged(); });
}

// Undo, redo and any other writer of the node reach the store only through these callbacks. They
// come for every property of the whole state tree, so the cheap type test goes first.
void MidiMappingStore::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Only a Map under the current mappings node counts; the node is looked up on each call
    // because it can be replaced.
    if (tree.hasType (mapType) && tree.getParent() == getMappingsNode())
        noticeOutsideChange();
}

void MidiMappingStore::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Also catches a whole "MidiMappings" node appearing or vanishing under the root, for example
    // when undo restores a node that replaceMappings removed.
    if (parent == getMappingsNode() || (parent == state && child.hasType (mappingsType)))
        noticeOutsideChange();
}

void MidiMappingStore::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent == getMappingsNode() || (parent == state && child.hasType (mappingsType)))
        noticeOutsideChange();
}

void MidiMappingStore::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // Reordering the root can change which "MidiMappings" child comes first and is therefore read.
    if (parent == getMappingsNode() || parent == state)
        noticeOutsideChange();
}

void MidiMappingStore::valueTreeRedirected (juce::ValueTree&)
{
    // A redirect points the tree at another node, so any mapping may differ.
    noticeOutsideChange();
}

void MidiMappingStore::noticeOutsideChange()
{
    // During the store's own edits the depth is above zero and the callback is dropped; the edit
    // sends its single notice when it ends.
    if (ownEditDepth == 0)
        sendChangeNotice();
}

//==================================================================================================
juce::String getMidiMappingDescription (const MidiMapping& mapping)
{
    const auto channel = juce::String (mapping.channel);

    // For example, controller 7 on channel 1 gives "CC 7 / Ch 1", and note 60 on channel 2 gives
    // "Note C3 / Ch 2". An unknown type gives an empty string.
    switch (mapping.sourceType)
    {
        case MidiSourceType::cc:        return "CC " + juce::String (mapping.number) + " / Ch " + channel;
        case MidiSourceType::note:      return "Note " + noteName (mapping.number) + " / Ch " + channel;
        case MidiSourceType::pitchBend: return "Pitch Bend / Ch " + channel;
        default:                        return {};
    }
}

juce::String getMidiMappingShortDescription (const MidiMapping& mapping)
{
    const auto channel = juce::String (mapping.channel);

    // The same cases give "CC7 (1)" and "C3 (2)", and pitch bend on channel 1 gives "PB (1)".
    switch (mapping.sourceType)
    {
        case MidiSourceType::cc:        return "CC" + juce::String (mapping.number) + " (" + channel + ")";
        case MidiSourceType::note:      return noteName (mapping.number) + " (" + channel + ")";
        case MidiSourceType::pitchBend: return "PB (" + channel + ")";
        default:                        return {};
    }
}
