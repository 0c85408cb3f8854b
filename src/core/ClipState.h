#pragma once

#include "engine/SampleLocation.h"
#include <juce_data_structures/juce_data_structures.h>

/**
    A value snapshot of one track's clip, as its "Sample" node in the state tree holds it. Two
    snapshots are equal when every field is. A value type; any thread, but nodes are read and
    written on the message thread.
*/
struct ClipState
{
    SampleLocation location;
    float start = 0.0f;
    float end = 0.0f;
    float offset = 0.0f;
    float sourceLoopStart = 0.0f;
    float sourceLoopEnd = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float fadeInCurve = 0.5f;
    float fadeOutCurve = 0.5f;
    bool reversed = false;
    float pitch = 1.0f;
    juce::String displayNameOverride;

    /** Reads a "Sample" node; missing properties (and numbers that are not finite) take the defaults. */
    static ClipState fromValueTree (const juce::ValueTree& sample);

    /** Writes all thirteen properties into a "Sample" node, through the undo manager when given. */
    void applyTo (juce::ValueTree sample, juce::UndoManager* undo) const;

    bool operator== (const ClipState& other) const;
    bool operator!= (const ClipState& other) const { return ! operator== (other); }
};

/** Undoably swaps one "Sample" node between two clip states. */
class ReplaceClipStateAction : public juce::UndoableAction
{
public:
    ReplaceClipStateAction (juce::ValueTree sample, ClipState before, ClipState after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

private:
    juce::ValueTree sample;
    ClipState before, after;
};

/** Undoably swaps several "Sample" nodes at once: one step for a recording pass of several tracks. */
class ReplaceMultipleClipStatesAction : public juce::UndoableAction
{
public:
    struct Entry
    {
        juce::ValueTree sample;
        ClipState before, after;
    };

    explicit ReplaceMultipleClipStatesAction (std::vector<Entry> entries);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return (int) entries.size(); }

private:
    std::vector<Entry> entries;
};
