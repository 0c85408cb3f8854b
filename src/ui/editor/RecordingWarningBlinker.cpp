/*
 * Turns transport and track events into the two blinking warnings. Every callback goes through
 * requestUpdate, which runs update on the message thread, or else sets a flag that the 30 Hz poll
 * takes there. update feeds a fresh reading of the transport and the arm state through the pure
 * step function. It starts or stops the blink timer on the edges of blinking, and tells the
 * listeners only when a published flag changed. While blinking, the timer flips the shared phase
 * every 500 ms.
 */
#include "RecordingWarningBlinker.h"
#include "core/ReelhouseAudioProcessor.h"
#include <vector>

namespace
{
    constexpr int pollHz = 30;
    constexpr int numTracks = 4;
}

// Three cases. With record off, both warnings clear. While record stays active, only an arming can
// clear the no-arm warning; nothing raises it. When record is just engaged, the warning rises if
// nothing is armed. Example: record pressed with no track armed raises it, and arming a track
// clears it. Disarming again does not bring it back until record is released and engaged anew.
RecordingWarningBlinker::State RecordingWarningBlinker::step (State s, Inputs in)
{
    if (! in.recordPending && ! in.recording)
    {
        s.recordActive = false;
        s.noArmedTrackWarning = false;
    }
    else if (s.recordActive)
    {
        if (s.noArmedTrackWarning && in.anyTrackArmed)
            s.noArmedTrackWarning = false;
    }
    else
    {
        s.recordActive = true;
        s.noArmedTrackWarning = ! in.anyTrackArmed;
    }

    // Pending record blinks only while the tape stands; once the motor plays, the Play key is
    // steady.
    s.recordPendingBlink = in.recordPending && ! in.playing;

    const auto mustBlink = s.recordPendingBlink || s.noArmedTrackWarning;
    // Only the edges touch the phase, so a warning that starts while the other already blinks
    // joins the running phase instead of restarting it.
    if (mustBlink && ! s.blinking)
        s.litPhase = true;
    else if (! mustBlink && s.blinking)
        s.litPhase = false;

    s.blinking = mustBlink;
    return s;
}

// The poll runs update only when taking the flag reports that a callback off the message thread
// set it, so a burst of such callbacks gives one update.
RecordingWarningBlinker::RecordingWarningBlinker (ReelhouseAudioProcessor& processorToUse, TapeTransport& transportToUse)
    : processor (processorToUse),
      transport (transportToUse),
      poll ([this] { if (updatePending.take()) update(); })
{
    transport.addListener (this);

    // A track number the processor returns no track for is skipped, both here and in the
    // destructor.
    for (int track = 1; track <= numTracks; ++track)
        if (auto* t = processor.getTrack (track))
            t->addListener (this);

    poll.startTimerHz (pollHz);
    update();
}

RecordingWarningBlinker::~RecordingWarningBlinker()
{
    // Both timers stop first, so neither fires while the listeners are being removed below.
    poll.stopTimer();
    stopTimer();

    for (int track = 1; track <= numTracks; ++track)
        if (auto* t = processor.getTrack (track))
            t->removeListener (this);

    transport.removeListener (this);
}

void RecordingWarningBlinker::update()
{
    const auto before = state;
    state = step (state, { transport.isRecordPending(), transport.isRecording(), transport.isMotorPlaying(),
                           processor.isAnyTrackRecordEnabled() });

    // The blink timer starts only on the rising edge, so updates during a blink do not restart its
    // 500 ms beat.
    if (state.blinking && ! before.blinking)
        startTimer (blinkIntervalMs);
    else if (! state.blinking && before.blinking)
        stopTimer();

    if (state.recordPendingBlink != before.recordPendingBlink || state.noArmedTrackWarning != before.noArmedTrackWarning
        || state.litPhase != before.litPhase)
        tellListeners();
}

void RecordingWarningBlinker::timerCallback()
{
    state.litPhase = ! state.litPhase;
    tellListeners();
}

void RecordingWarningBlinker::tellListeners()
{
    // A listener may leave while it is told; walk a copy and skip the ones gone meanwhile.
    const std::vector<Listener*> snapshot (listeners.begin(), listeners.end());
    for (auto* listener : snapshot)
        if (listeners.count (listener) != 0)
            listener->blinkStateChanged();
}

void RecordingWarningBlinker::requestUpdate()
{
    // Off the message thread only the flag is set; state, the timers and the listeners are left to
    // the poll, which runs on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        updatePending.set();
}

void RecordingWarningBlinker::transportStateChanged (bool)              { requestUpdate(); }
void RecordingWarningBlinker::transportButtonStateChanged()             { requestUpdate(); }
void RecordingWarningBlinker::recordingStateChanged (bool)              { requestUpdate(); }
void RecordingWarningBlinker::recordArmedChanged (TapeTrack&, bool)     { requestUpdate(); }
