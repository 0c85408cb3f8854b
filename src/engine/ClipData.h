#pragma once

#include "SampleLocation.h"
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

class TapeTrack;
class CrateKitRegistry;

/**
    Keeps one track's clip and its "Sample" node of the session state tree in step, both ways.

    The binder listens to the whole tree and picks out the changes of its own track's node (the
    "Sample" child of the "Track" whose "number" is the track's, under "Tracks"): each changed
    property goes to the track, and a changed "location" opens the sample's input (a file, an entry
    under "Samples/" of a cassette, or a pack sample through the registry) and starts its load. The
    processor's clip edits write through the property setters here, optionally through the undo
    manager, and the tree's callback then brings them to the track, so whatever reaches the tree
    reaches the track: edits, undo and redo, patch and state loads.

    Numbers from the tree that are not finite never reach the track. Everything runs on the thread
    that changes the tree (the message thread); only the decoding runs on the track's loader thread.
*/
class ClipData : private juce::ValueTree::Listener
{
public:
    /** No tree, no links. */
    ClipData();

    /** Leaves the tree. */
    ~ClipData() override;

    /** Links the track, the undo manager for undoable writes and the pack registry (each may be
        null). The processor calls it once, before binding a tree. */
    void setTargets (TapeTrack* track, juce::UndoManager* undoManager, CrateKitRegistry* registry);

    /** Binds the root of the session state tree and listens to it. The processor calls it whenever
        it builds a new tree. */
    void setTree (const juce::ValueTree& root);

    /** Opens the location's input and hands it to the track: kind 0 clears the track's sample; a
        location whose input cannot be opened reaches the track without a stream, which reports a
        failed load. */
    void loadSample (const SampleLocation& location);

    /** Writes "location" as its text form, through the undo manager when undoable. */
    void setLocation (const SampleLocation& location, bool undoable);

    /** Write the property of the same name as a number, through the undo manager when undoable. */
    void setStart (float value, bool undoable);
    void setEnd (float value, bool undoable);
    void setOffset (float value, bool undoable);
    void setSourceLoopStart (float value, bool undoable);
    void setSourceLoopEnd (float value, bool undoable);
    void setFadeIn (float value, bool undoable);
    void setFadeOut (float value, bool undoable);
    void setFadeInCurve (float value, bool undoable);
    void setFadeOutCurve (float value, bool undoable);
    void setPitch (float value, bool undoable);

    /** Writes "reversed", through the undo manager when undoable. */
    void setReversed (bool value, bool undoable);

    /** Writes the empty clip, each property through the undo manager (into the caller's
        transaction): no location, start, end, offset, loop and fades 0, curves 0.5, forward,
        pitch 1. */
    void resetToDefaults();

    /** Opens the input of a location: the file at path (kind 1); the entry "Samples/" + path of
        the cassette at base (kind 2; the stream keeps the archive open); the pack sample at path,
        a leading "Samples/" dropped, of the pack base found through the registry (kind 3). Null
        when the input is missing or cannot be read, and for kind 0. Any thread. */
    static std::unique_ptr<juce::InputStream> openInput (const SampleLocation& location, CrateKitRegistry* registry);

    /** Why openInput gave nothing for a location, in words for the user: empty when nothing is
        there (a file, cassette, entry or pack that is missing), else what is wrong with the file
        that is there (a folder, not a regular file, not readable). Any thread. */
    static juce::String describeOpenFailure (const SampleLocation& location);

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    juce::ValueTree findSampleNode (const juce::ValueTree& tracks) const;
    void setSampleProperty (const juce::Identifier& property, const juce::var& value, bool undoable);
    void applyProperty (const juce::ValueTree& node, const juce::Identifier& property);
    void restoreClip (const juce::ValueTree& node);

    juce::ValueTree tree;
    TapeTrack* track = nullptr;
    juce::UndoManager* undoManager = nullptr;
    CrateKitRegistry* registry = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ClipData)
};
