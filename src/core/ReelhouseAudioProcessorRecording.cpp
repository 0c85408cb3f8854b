// Recording: record arms, input monitoring, and each pass's takes committed as one undoable step.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "ParamIDs.h"
#include "engine/RecordingTakeFileAllocator.h"

using namespace ReelhouseAudioProcessorInternals;

void ReelhouseAudioProcessor::updateAnyTrackArmed()
{
    bool anyArmed = false;
    for (int track = 1; track <= numTracks; ++track)
        anyArmed = anyArmed || isRecordEnabled (track);

    transport.setAnyTrackArmed (anyArmed);
}

bool ReelhouseAudioProcessor::isRecordEnabled (int track) const
{
    const auto* parameter = getRecordEnabledParameter (track);
    return parameter != nullptr && parameter->getValue() >= 0.5f;
}

void ReelhouseAudioProcessor::setRecordEnabled (int track, bool shouldBeEnabled)
{
    auto* parameter = getRecordEnabledParameter (track);
    if (parameter == nullptr || (parameter->getValue() >= 0.5f) == shouldBeEnabled)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (shouldBeEnabled ? 1.0f : 0.0f);
    parameter->endChangeGesture();

    callUIListeners (&UIListener::recordEnabledChanged);
    updateAnyTrackArmed();
}

void ReelhouseAudioProcessor::toggleRecordEnabled (int track)
{
    setRecordEnabled (track, ! isRecordEnabled (track));
}

// A track can report from another thread while the tape records; the lambda re-enters this method
// on the message thread. The weak reference turns it into a no-op if the processor is gone first,
// and the track is carried by number, not by reference.
void ReelhouseAudioProcessor::recordingStarted (TapeTrack& track)
{
    // A track armed from another thread while the tape records reports from there; the clip node
    // belongs to the message thread, so the bookkeeping goes there first.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([weak = juce::WeakReference<ReelhouseAudioProcessor> (this), number = track.getTrackNumber()]
        {
            if (auto* self = weak.get())
                self->recordingStarted (*self->tracks[(size_t) number - 1]);
        });
        return;
    }

    auto& pass = recordingPasses[(size_t) track.getTrackNumber() - 1];
    // Only the first start of a pass snapshots the clip node. A restart before the take is
    // installed keeps the state from before recording, which becomes the undo step's "before".
    if (! pass.pending)
    {
        pass.before = ClipState::fromValueTree (getClipNode (track.getTrackNumber()));
        pass.pending = true;
    }

    callUIListeners (&UIListener::trackRecordingStateChanged);
}

void ReelhouseAudioProcessor::recordedTakeInstalled (TapeTrack& track)
{
    const auto index = (size_t) track.getTrackNumber() - 1;
    auto& pass = recordingPasses[index];
    // An install with no pending pass is ignored, for example when recordingRenderFinished has
    // already closed the pass.
    if (! pass.pending)
        return;

    auto& take = recordedTakes[index];
    // If an earlier take on this track is still waiting to be committed, its "before" is kept. The
    // single undo step then returns to the clip as it was before the first take, while "after"
    // always moves to the newest take.
    if (! take.ready)
        take.before = pass.before;
    take.after = getTrackClipState (track);
    take.ready = true;
    pass.pending = false;

    commitRecordedTakesWhenDue();
}

void ReelhouseAudioProcessor::recordingRenderFinished (TapeTrack& track)
{
    // A render that ends without installing a take (the take file could not be had, or the
    // recording was dropped) must not leave the pass waiting for ever: the track's controls would
    // stay disabled and the other tracks' takes would never be committed.
    auto& pass = recordingPasses[(size_t) track.getTrackNumber() - 1];
    if (! pass.pending)
        return;

    pass.pending = false;
    commitRecordedTakesWhenDue();
}

void ReelhouseAudioProcessor::recordingFailed (TapeTrack&, const juce::String& message)
{
    // The track is not used; only the message reaches the UI listeners.
    callEachListener (uiListeners, [&message] (UIListener& listener) { listener.recordingFailed (message); });
}

void ReelhouseAudioProcessor::commitRecordedTakesWhenDue()
{
    // A commit needs three things: no track still recording, no pass waiting for its take, and a
    // stopped transport (recordStepDue). Example: tracks 1 and 2 recorded, and track 1's take
    // installs first; track 2 is still pending, so nothing commits. Track 2's install then commits
    // both takes as one step.
    const auto anyPending = std::any_of (recordingPasses.begin(), recordingPasses.end(), [] (const auto& p) { return p.pending; });
    if (! std::any_of (tracks.begin(), tracks.end(), [] (const auto& t) { return t->isRecording(); })
        && ! anyPending && recordStepDue)
    {
        commitRecordedTakes();
        recordStepDue = false;
    }

    // The UI is told even without a commit, because a pass may just have stopped pending.
    callUIListeners (&UIListener::trackRecordingStateChanged);
}

void ReelhouseAudioProcessor::recordingStateChanged (bool isRecording)
{
    if (isRecording)
    {
        takeFileAllocator->prepare();
        return;
    }

    // The flag lets a later install or render end finish the commit if tracks are still busy now.
    recordStepDue = true;
    const auto anyPending = std::any_of (recordingPasses.begin(), recordingPasses.end(), [] (const auto& p) { return p.pending; });

    // Tracks still recording report through recordedTakeInstalled or recordingRenderFinished, and
    // both of those retry the commit.
    if (std::any_of (tracks.begin(), tracks.end(), [] (const auto& t) { return t->isRecording(); }))
        return;

    if (! anyPending)
    {
        commitRecordedTakes();
        recordStepDue = false;
    }
}

void ReelhouseAudioProcessor::commitRecordedTakes()
{
    const auto lengthBefore = transport.getEffectiveTapeLength();
    std::vector<ReplaceMultipleClipStatesAction::Entry> entries;
    // maxEnd is the furthest clip end among the ready takes; it is used only when the pass mode
    // fits the tape length.
    float maxEnd = 0.0f;
    bool anyReady = false;

    for (int number = 1; number <= numTracks; ++number)
    {
        auto& take = recordedTakes[(size_t) number - 1];
        if (! take.ready)
            continue;

        anyReady = true;
        maxEnd = juce::jmax (maxEnd, take.after.end);
        // A take that left the clip unchanged adds no entry but still counts as ready, so the tape
        // length can still be fitted.
        if (take.before != take.after)
            entries.push_back ({ getClipNode (number), take.before, take.after });
        take.ready = false;
    }

    bool fitted = false;
    if (anyReady)
    {
        // The "Record Audio" step is opened before any change, so the clip replacements and the
        // tape length change are made inside it.
        beginUndoableEdit ("Record Audio");
        if (! entries.empty())
            undoManager.perform (new ReplaceMultipleClipStatesAction (std::move (entries)));

        if (transport.getPassMode() == 1)
        {
            if (auto* tapeLength = parameterState.getParameter (ParamIDs::tapeLength))
            {
                tapeLength->beginChangeGesture();
                // The tape length becomes the furthest take end, kept within 0.1 to 900. For
                // example, maxEnd 1200 gives 900 and maxEnd 0 gives 0.1.
                tapeLength->setValueNotifyingHost (tapeLength->convertTo0to1 (juce::jlimit (0.1f, 900.0f, maxEnd)));
                tapeLength->endChangeGesture();
            }
            parameterState.copyState();
            setTapeLengthMode (0, true);
            fitted = true;
        }
    }

    // The pass is reset even when no take was ready.
    transport.resetRecordingPass();

    // Listeners are told only when the effective length really moved.
    if (transport.getEffectiveTapeLength() != lengthBefore)
        callUIListeners (&UIListener::effectiveTapeLengthChanged);
    if (fitted)
        callPatchLoadingListeners (&PatchLoadingListener::tapeLengthFittedToSample);
}

bool ReelhouseAudioProcessor::isTrackRecording (int track) const
{
    const auto* target = getTrack (track);
    // A track counts as recording while its pass still waits for a take, so it reads busy until
    // the take is installed or its render ends. An out-of-range track gives a null target and
    // reads false.
    return target != nullptr && (target->isRecording() || recordingPasses[(size_t) track - 1].pending);
}

bool ReelhouseAudioProcessor::isAnyTrackRecording() const
{
    for (int number = 1; number <= numTracks; ++number)
        if (isTrackRecording (number))
            return true;
    return false;
}

bool ReelhouseAudioProcessor::isAnyTrackRecordEnabled() const
{
    for (int number = 1; number <= numTracks; ++number)
        if (isRecordEnabled (number))
            return true;
    return false;
}

void ReelhouseAudioProcessor::setInputMonitoring (bool shouldMonitor)
{
    if (shouldMonitor == transport.isInputMonitoring())
        return;

    transport.setInputMonitoring (shouldMonitor);
    callUIListeners (&UIListener::inputMonitoringChanged);
}
