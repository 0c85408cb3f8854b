// Clip edits, each one undoable step; the undo transactions of user edits; sample loads and their commit.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "ParamIDs.h"
#include "engine/SampleLocation.h"

using namespace ReelhouseAudioProcessorInternals;

void ReelhouseAudioProcessor::beginUndoableEdit (const juce::String& transactionName)
{
    // The parameter state writes parameter changes into the tree from a timer, late; copyState
    // writes them now, so they land in the transaction of the edit that made them.
    parameterState.copyState();
    undoManager.beginNewTransaction (transactionName);
}

void ReelhouseAudioProcessor::beginParameterEdit (const juce::String& parameterID)
{
    const auto* parameter = parameterState.getParameter (parameterID);
    // The transaction is named after the parameter's name, up to 256 characters, or after the bare
    // ID when the ID is unknown.
    beginUndoableEdit ("Change " + (parameter != nullptr ? parameter->getName (256) : parameterID));
}

//==================================================================================================
TapeTrack* ReelhouseAudioProcessor::getTrack (int track) const
{
    // Tracks are numbered from 1; 0 or anything above numTracks gives null.
    return track >= 1 && track <= numTracks ? tracks[(size_t) track - 1].get() : nullptr;
}

ClipData* ReelhouseAudioProcessor::getClipData (int track)
{
    return track >= 1 && track <= numTracks ? &clipData[(size_t) track - 1] : nullptr;
}

ClipState ReelhouseAudioProcessor::getTrackClipState (const TapeTrack& track) const
{
    // A snapshot of the track's clip as it plays now, with an empty override when the track has
    // none.
    ClipState state;
    state.location = track.getSampleLocation();
    state.start = track.getStart();
    state.end = track.getEnd();
    state.offset = track.getOffset();
    state.sourceLoopStart = track.getSourceLoopStart();
    state.sourceLoopEnd = track.getSourceLoopEnd();
    state.fadeIn = track.getFadeIn();
    state.fadeOut = track.getFadeOut();
    state.fadeInCurve = track.getFadeInCurve();
    state.fadeOutCurve = track.getFadeOutCurve();
    state.reversed = track.isReversed();
    state.pitch = track.getPitch();
    state.displayNameOverride = track.getDisplayNameOverride().value_or (juce::String());
    return state;
}

// Shared by a finished load, which passes the track's clip, and a failed one, which passes the
// clip from before the load.
ClipState ReelhouseAudioProcessor::PendingSampleLoad::withLoadedLocation (ClipState clip) const
{
    // As the node holds it: its text, without the file's time.
    clip.location = SampleLocation::fromString (location.toString());

    // Pack samples keep their own names, as the track does.
    clip.displayNameOverride = location.kind != SampleLocation::pack ? displayNameOverride.value_or (juce::String()) : juce::String();
    return clip;
}

bool ReelhouseAudioProcessor::setClipState (int track, const ClipState& newState, const juce::String& actionName)
{
    const auto node = getClipNode (track);
    if (! node.isValid())
        return false;

    const auto current = ClipState::fromValueTree (node);
    // An edit that changes nothing opens no transaction, so it leaves no empty undo step.
    if (current == newState)
        return false;

    beginUndoableEdit (actionName);
    // The whole clip is swapped as one action holding the old and the new state, so undo restores
    // every field at once.
    return undoManager.perform (new ReplaceClipStateAction (node, current, newState));
}

void ReelhouseAudioProcessor::loadSample (int track, const SampleLocation& location, std::optional<juce::String> displayNameOverride)
{
    auto* target = getTrack (track);
    if (target == nullptr)
        return;

    // The tape is fitted to the sample only for a load onto a session with no sample on any track,
    // and only in linear tape mode.
    const auto allEmpty = std::all_of (tracks.begin(), tracks.end(), [] (const auto& t)
    {
        return t->getSampleLocation().kind == SampleLocation::none;
    });

    // The node's clip before the load is kept, so clipLoaded or sampleLoadingFailed can record the
    // whole load as one step from it; a newer load on the same track replaces the record.
    pendingSampleLoads[(size_t) track - 1] = PendingSampleLoad { ClipState::fromValueTree (getClipNode (track)), location,
                                                                 allEmpty && isLinearTapeMode(), std::move (displayNameOverride) };
    target->setLoadInitiatedByUser (true);
    // The pending record is read back in clipLoaded or sampleLoadingFailed.
    clipData[(size_t) track - 1].loadSample (location);
}

void ReelhouseAudioProcessor::removeSample (int track)
{
    // A default clip state clears the location and the settings; on an already empty clip no step
    // is made.
    setClipState (track, ClipState(), "Remove Sample");
}

void ReelhouseAudioProcessor::resetSampleSettings (int track)
{
    const auto* target = getTrack (track);
    // Nothing to reset while a load is running, after a failed load or on an empty track.
    if (target == nullptr || target->isLoadingSample() || target->hasSampleLoadingFailed()
        || target->getSampleLocation().kind == SampleLocation::none)
        return;

    auto state = ClipState::fromValueTree (getClipNode (track));
    // Play range and loop span the whole sample: a 12.5 s sample gets start 0, end 12.5 and loop 0
    // to 12.5; the location and override stay.
    const auto length = target->getSampleLength();
    state.start = 0.0f;
    state.end = length;
    state.offset = 0.0f;
    state.sourceLoopStart = 0.0f;
    state.sourceLoopEnd = length;
    state.fadeIn = state.fadeOut = 0.0f;
    state.fadeInCurve = state.fadeOutCurve = 0.5f;
    state.reversed = false;
    state.pitch = 1.0f;
    setClipState (track, state, "Reset Sample Settings");
}

void ReelhouseAudioProcessor::reverseClip (int track)
{
    auto state = ClipState::fromValueTree (getClipNode (track));
    state.reversed = ! state.reversed;
    // The offset keeps its distance, measured from the other end: start 2, end 10, offset 3 gives
    // 10 - (3 - 2) = 9.
    state.offset = state.end - (state.offset - state.start);
    // Fades and their curves swap ends with the audio.
    std::swap (state.fadeIn, state.fadeOut);
    std::swap (state.fadeInCurve, state.fadeOutCurve);
    setClipState (track, state, "Reverse Clip");
}

void ReelhouseAudioProcessor::repitchTrack (int track, float pitch, float offset)
{
    auto state = ClipState::fromValueTree (getClipNode (track));
    state.pitch = pitch;
    state.offset = offset;
    setClipState (track, state, "Repitch Track");
}

void ReelhouseAudioProcessor::setClipSettings (int track, const juce::String& actionName, float start, float end, float offset,
                                               float pitch, float sourceLoopStart, float sourceLoopEnd, float fadeIn,
                                               float fadeOut, float fadeInCurve, float fadeOutCurve)
{
    // Location, reversal and override stay as the node holds them.
    auto state = ClipState::fromValueTree (getClipNode (track));
    state.start = start;
    state.end = end;
    state.offset = offset;
    state.pitch = pitch;
    state.sourceLoopStart = sourceLoopStart;
    state.sourceLoopEnd = sourceLoopEnd;
    state.fadeIn = fadeIn;
    state.fadeOut = fadeOut;
    state.fadeInCurve = fadeInCurve;
    state.fadeOutCurve = fadeOutCurve;
    setClipState (track, state, actionName);
}

void ReelhouseAudioProcessor::setSampleLocation (int track, const SampleLocation& location, bool undoable)
{
    // Out-of-range tracks are ignored.
    if (auto* binder = getClipData (track))
    {
        // Written through the undo manager, a relink is a step of its own rather than a part of
        // whatever edit came before it.
        if (undoable)
            beginUndoableEdit ("Load Sample");
        binder->setLocation (location, undoable);
    }
}

void ReelhouseAudioProcessor::relinkSamples (const std::vector<std::pair<int, SampleLocation>>& relinks)
{
    if (relinks.empty())
        return;

    // All relinks share one transaction, so one undo reverts them together.
    beginUndoableEdit ("Relink Sample");
    for (const auto& [number, location] : relinks)
    {
        auto* binder = getClipData (number);
        auto* track = getTrack (number);
        if (binder == nullptr || track == nullptr)
            continue;

        // When the track already has this location the binder loads it again; otherwise the new
        // location is written through the undo manager in this step.
        if (location == track->getSampleLocation())
            binder->loadSample (location);
        else
            binder->setLocation (location, true);
    }
}

juce::String ReelhouseAudioProcessor::getSamplePath (int track) const
{
    return getClipNode (track).getProperty ("path").toString();
}

//==================================================================================================
void ReelhouseAudioProcessor::clipLoaded (TapeTrack& track, bool initiatedByUser, bool)
{
    const auto number = track.getTrackNumber();
    auto& pending = pendingSampleLoads[(size_t) number - 1];
    auto& binder = clipData[(size_t) number - 1];

    // The pending record is committed only when the track now holds the location it asked for.
    if (pending.has_value() && pending->location == track.getSampleLocation())
    {
        // The state after the load is the track's chosen settings with the requested location and
        // override.
        const auto after = pending->withLoadedLocation (getTrackClipState (track));
        const auto node = getClipNode (number);

        // A load that changes nothing leaves no undo step.
        if (pending->before != after)
        {
            beginUndoableEdit ("Load Sample");
            undoManager.perform (new ReplaceClipStateAction (node, pending->before, after));
        }

        if (pending->fitTapeLength)
        {
            if (auto* tapeLength = parameterState.getParameter (ParamIDs::tapeLength))
                tapeLength->setValueNotifyingHost (tapeLength->convertTo0to1 (juce::jlimit (0.1f, 900.0f, track.getEnd())));
            // The new tape length goes into the tree now, before the mode changes.
            parameterState.copyState();
            setTapeLengthMode (0, true);
            callPatchLoadingListeners (&PatchLoadingListener::tapeLengthFittedToSample);
        }

        // The override is applied to the track only once the load is committed.
        track.setDisplayNameOverride (pending->displayNameOverride);
        pending.reset();
    }
    else if (initiatedByUser)
    {
        // Not a load the user is waiting to see committed: the settings the track chose go into
        // the tree as a step of their own, never into an unrelated earlier one.
        beginUndoableEdit ("Load Sample");
        binder.setStart (track.getStart(), true);
        binder.setEnd (track.getEnd(), true);
        binder.setOffset (track.getOffset(), true);
        binder.setSourceLoopStart (track.getSourceLoopStart(), true);
        binder.setSourceLoopEnd (track.getSourceLoopEnd(), true);
        binder.setReversed (track.isReversed(), true);
        binder.setPitch (track.getPitch(), true);
    }

    constexpr float shortestSeconds = 0.01f;
    const auto node = getClipNode (number);
    // Loop points are written without undo when the sample and its loop each last at least 10 ms
    // and the node does not already hold exactly these points, compared as float; a 5 ms loop is
    // left alone.
    if (track.getSampleLength() >= shortestSeconds && track.getSourceLoopEnd() - track.getSourceLoopStart() >= shortestSeconds
        && ! (node.hasProperty ("sourceLoopStart") && node.hasProperty ("sourceLoopEnd")
              && (float) (double) node["sourceLoopStart"] == track.getSourceLoopStart()
              && (float) (double) node["sourceLoopEnd"] == track.getSourceLoopEnd()))
    {
        binder.setSourceLoopStart (track.getSourceLoopStart(), false);
        binder.setSourceLoopEnd (track.getSourceLoopEnd(), false);
    }

    updateHostDisplay();

    lastLoadedSampleLocation = track.getSampleLocation();
    if (lastLoadedSampleLocation.kind == SampleLocation::patch)
        lastSampleFolder = juce::File (lastLoadedSampleLocation.base).getParentDirectory();
    else if (lastLoadedSampleLocation.kind == SampleLocation::file && juce::File (lastLoadedSampleLocation.path).existsAsFile())
        lastSampleFolder = juce::File (lastLoadedSampleLocation.path).getParentDirectory();

    if (overlayView == EditorView::missingSamples
        && std::none_of (tracks.begin(), tracks.end(), [] (const auto& t) { return t->hasSampleLoadingFailed(); }))
        overlayView.reset();

    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::sampleLoadingFailed (TapeTrack& track, const juce::String&)
{
    const auto number = track.getTrackNumber();
    auto& pending = pendingSampleLoads[(size_t) number - 1];

    // A failed load of the user's is a step like a good one: the node takes the location that
    // failed, so that an undo has the clip it replaced to bring back (the binder loads it again)
    // and a redo the failed location. The failure changed nothing else of the clip. Loads from
    // host states and patches leave no pending record and no step.
    if (pending.has_value() && pending->location == track.getSampleLocation())
    {
        // The state after the failure is the clip from before the load with only the failed
        // location and the requested override.
        const auto after = pending->withLoadedLocation (pending->before);

        if (pending->before != after)
        {
            beginUndoableEdit ("Load Sample");
            undoManager.perform (new ReplaceClipStateAction (getClipNode (number), pending->before, after));
        }
    }

    // The record is dropped whether or not it matched this track's location.
    pending.reset();

    // Any failed track brings up the missing-samples overlay, and only when it is not already
    // showing.
    if (track.hasSampleLoadingFailed() && overlayView != EditorView::missingSamples)
    {
        overlayView = EditorView::missingSamples;
        callUIListeners (&UIListener::viewStateChanged);
    }

    updateHostDisplay();
}
