#pragma once

#include "base/TimedCallback.h"
#include "engine/TapeTrack.h"
#include "engine/TapeTransport.h"
#include "ui/kit/DirtyFlag.h"
#include <unordered_set>

class ReelhouseAudioProcessor;

/**
    The one blink source of the recording warnings. It watches the transport and the four tracks and
    publishes two warnings that blink in one shared 500 ms phase: record is pending while the tape
    stands (the Play key blinks), and record was engaged while no track was armed (the tracks' arm
    buttons blink until a track is armed).

    Transport and track callbacks may come from the audio thread or from workers: there they only
    set a flag that a 30 Hz timer takes on the message thread, so the update, the blink timer and
    every listener call run on the message thread and the flags need no lock.
*/
class RecordingWarningBlinker : public TapeTransport::Listener,
                                public TapeTrack::Listener,
                                private juce::Timer
{
public:
    /** Told on the message thread whenever a published flag changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void blinkStateChanged() = 0;
    };

    /** What the update keeps between runs; the last three flags are published. */
    struct State
    {
        bool recordActive = false;         // the transport records or has record pending
        bool blinking = false;             // the blink timer runs
        bool recordPendingBlink = false;   // record is pending and the tape does not play
        bool noArmedTrackWarning = false;  // record was engaged with no track armed, none armed since
        bool litPhase = false;             // the current half of the blink is the lit one

        bool operator== (const State&) const = default;
    };

    /** What the update reads of the transport and the tracks. */
    struct Inputs
    {
        bool recordPending = false;
        bool recording = false;
        bool playing = false;
        bool anyTrackArmed = false;
    };

    /** The blink period of both warnings. */
    static constexpr int blinkIntervalMs = 500;

    /** One update step: the new state after these inputs. A warning that starts, starts lit; one
        that ends leaves the phase unlit. Pure; any thread. */
    static State step (State state, Inputs inputs);

    /** Watches the processor's transport and its tracks 1 to 4, and runs the update once. */
    RecordingWarningBlinker (ReelhouseAudioProcessor& processor, TapeTransport& transport);
    ~RecordingWarningBlinker() override;

    /** Adds (once) or removes a listener. */
    void addListener (Listener* listener)    { listeners.insert (listener); }
    void removeListener (Listener* listener) { listeners.erase (listener); }

    /** The published flags. Message thread. */
    bool isRecordPendingBlink() const noexcept   { return state.recordPendingBlink; }
    bool hasNoArmedTrackWarning() const noexcept { return state.noArmedTrackWarning; }
    bool isLitPhase() const noexcept             { return state.litPhase; }

    /** Reads the transport and the tracks now and tells the listeners of a change. Message thread. */
    void update();

    // Callbacks: at once on the message thread, else at the next poll. Any thread.
    void transportStateChanged (bool isPlaying) override;
    void transportButtonStateChanged() override;
    void recordingStateChanged (bool isRecording) override;
    void recordArmedChanged (TapeTrack& track, bool armed) override;

private:
    void requestUpdate();
    void timerCallback() override;
    void tellListeners();

    ReelhouseAudioProcessor& processor;
    TapeTransport& transport;
    State state;
    DirtyFlag updatePending;
    TimedCallback poll;
    std::unordered_set<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingWarningBlinker)
};
