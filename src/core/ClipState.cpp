/*
 * Converts a track's clip between its "Sample" node and a ClipState value, and provides undo
 * actions that write whole snapshots. fromValueTree reads each of the thirteen properties with a
 * default, applyTo writes all of them back, and the actions keep a before and an after snapshot
 * and apply one or the other to the node, so every step replaces the clip in full rather than a
 * single property.
 */
#include "ClipState.h"
#include <cmath>

namespace
{
    // Missing properties and values that convert to NaN or infinity give the fallback, so a node
    // without "pitch" reads as 1.0 and one with an infinite "start" reads as 0.0.
    float readNumber (const juce::ValueTree& node, const char* property, float fallback)
    {
        if (! node.hasProperty (property))
            return fallback;

        const auto value = (double) node.getProperty (property);
        return std::isfinite (value) ? (float) value : fallback;
    }
}

ClipState ClipState::fromValueTree (const juce::ValueTree& sample)
{
    ClipState state;
    state.location = SampleLocation::fromString (sample.getProperty ("location").toString());
    state.start = readNumber (sample, "start", 0.0f);
    state.end = readNumber (sample, "end", 0.0f);
    state.offset = readNumber (sample, "offset", 0.0f);
    state.sourceLoopStart = readNumber (sample, "sourceLoopStart", 0.0f);
    state.sourceLoopEnd = readNumber (sample, "sourceLoopEnd", 0.0f);
    state.fadeIn = readNumber (sample, "fadeIn", 0.0f);
    state.fadeOut = readNumber (sample, "fadeOut", 0.0f);
    state.fadeInCurve = readNumber (sample, "fadeInCurve", 0.5f);
    state.fadeOutCurve = readNumber (sample, "fadeOutCurve", 0.5f);
    // "reversed" gets no finiteness check; it goes through the value's boolean conversion, with
    // false when the property is absent.
    state.reversed = (bool) sample.getProperty ("reversed", false);
    state.pitch = readNumber (sample, "pitch", 1.0f);
    state.displayNameOverride = sample.getProperty ("displayNameOverride").toString();
    return state;
}

void ClipState::applyTo (juce::ValueTree sample, juce::UndoManager* undo) const
{
    sample.setProperty ("location", location.toString(), undo);
    sample.setProperty ("start", start, undo);
    sample.setProperty ("end", end, undo);
    sample.setProperty ("offset", offset, undo);
    sample.setProperty ("sourceLoopStart", sourceLoopStart, undo);
    sample.setProperty ("sourceLoopEnd", sourceLoopEnd, undo);
    sample.setProperty ("fadeIn", fadeIn, undo);
    sample.setProperty ("fadeOut", fadeOut, undo);
    sample.setProperty ("fadeInCurve", fadeInCurve, undo);
    sample.setProperty ("fadeOutCurve", fadeOutCurve, undo);
    sample.setProperty ("reversed", reversed, undo);
    sample.setProperty ("pitch", pitch, undo);
    sample.setProperty ("displayNameOverride", displayNameOverride, undo);
}

bool ClipState::operator== (const ClipState& other) const
{
    // Floats compare exactly, with no tolerance.
    return location == other.location && start == other.start && end == other.end && offset == other.offset
        && sourceLoopStart == other.sourceLoopStart && sourceLoopEnd == other.sourceLoopEnd
        && fadeIn == other.fadeIn && fadeOut == other.fadeOut && fadeInCurve == other.fadeInCurve
        && fadeOutCurve == other.fadeOutCurve && reversed == other.reversed && pitch == other.pitch
        && displayNameOverride == other.displayNameOverride;
}

//==================================================================================================
ReplaceClipStateAction::ReplaceClipStateAction (juce::ValueTree node, ClipState beforeState, ClipState afterState)
    : sample (std::move (node)), before (std::move (beforeState)), after (std::move (afterState))
{
}

bool ReplaceClipStateAction::perform()
{
    // No undo manager is passed: this action is itself the recorded step, so the writes inside it
    // must not be recorded again.
    after.applyTo (sample, nullptr);
    return true;
}

bool ReplaceClipStateAction::undo()
{
    before.applyTo (sample, nullptr);
    return true;
}

ReplaceMultipleClipStatesAction::ReplaceMultipleClipStatesAction (std::vector<Entry> list)
    : entries (std::move (list))
{
}

bool ReplaceMultipleClipStatesAction::perform()
{
    // Entries are applied in list order, in perform and in undo alike, and every node is written
    // in full.
    for (auto& entry : entries)
        entry.after.applyTo (entry.sample, nullptr);
    return true;
}

bool ReplaceMultipleClipStatesAction::undo()
{
    for (auto& entry : entries)
        entry.before.applyTo (entry.sample, nullptr);
    return true;
}
