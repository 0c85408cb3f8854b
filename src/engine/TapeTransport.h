#pragma once

#include "BarSync.h"
#include "Biquad.h"
#include "DriftOscillator.h"
#include "LinearRamp.h"
#include "Locator.h"
#include "ModulationOscillator.h"
#include "NoteStack.h"
#include "RecordingFileWriter.h"
#include "RenderThread.h"
#include "TapeDropouts.h"
#include "base/MultiProducerQueue.h"
#include "base/RealtimeListenerSet.h"
#include "base/RelaxedAtomic.h"
#include "base/TimedCallback.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <atomic>

class DropoutApplier;

/**
    The tape machine: one per processor. It keeps the tape position in seconds and the tape speed,
    and decides once per 32-sample step whether the tape plays, stands, winds or records.

    Everything that moves the tape goes through it: the editor's transport buttons, the transport
    MIDI notes 36 to 46, the keys 48 to 84 that play the tape at pitch, the pitch wheel, the host's
    play state and position, the transport parameters, the four locators and the bar sync. The
    tracks play their clips at the position and speed it publishes each step and take from it the
    playback gain, the noise level, the noise tone filters and the dropouts. It computes no audio.

    The tape is a loop of "tape_length" seconds, or a linear tape of 900 s that stops dead at
    either end. The position, the step start and the step are kept in double precision, so that the
    tape advances by exactly its speed times 32 samples at any position.

    Threads: the audio thread runs process(), the MIDI operations, the host following and the bar
    sync; the message thread runs the button commands, the preference setters and cancelRecording();
    parameter setters run on whatever thread delivers the change. No lock is taken: shared values
    are relaxed atomics, a command takes effect at the next step, and a jump is handed over with
    its target published before its flag. The transport also owns the recording worker threads.
*/
class TapeTransport : private Locator::Listener
{
public:
    /** Told about the transport; every callback does nothing by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The motor started or stopped, or winding began or ended. Audio thread. */
        virtual void transportStateChanged (bool isPlaying) {}

        /** A button's look may have changed (Stop, Reverse, Record, a locator). The caller's
            thread; the message thread when the transport posts it (a recording stop in the step,
            the linear tape's end). */
        virtual void transportButtonStateChanged() {}

        /** The tape jumped to this position in seconds, or play resumed after winding while
            stopped. Audio thread. */
        virtual void tapePositionJumped (double seconds) {}

        /** Recording switched on or off. Always the message thread. */
        virtual void recordingStateChanged (bool isRecording) {}

        /** Input monitoring switched. The caller's thread (the audio thread when the transport
            switches it itself). */
        virtual void inputMonitoringChanged() {}
    };

    /** The noise low-pass coefficients of a step: g and 1 / (1 + g) of a one-pole TPT low-pass. */
    struct LowPassCoefficients
    {
        float g = 0.0f;
        float h = 1.0f;
    };

    /** The length of the linear tape in seconds. */
    static constexpr double linearTapeSeconds = 900.0;

    /** Samples per step: process() advances the tape by this many samples. */
    static constexpr int stepSamples = 32;

    /** Builds the transport with random modulation. Message thread. */
    TapeTransport();

    /** Builds the transport with its drift and dropout generators seeded from the seed: equal seeds
        give identical speed sequences. Message thread. */
    explicit TapeTransport (juce::int64 randomSeed);

    /** Seeds the drift and dropout generators again, as the seeded constructor does, so that a
        transport built with random modulation can be made exact. Message thread, while the audio
        thread is stopped. */
    void setSeed (juce::int64 randomSeed);

    /** Stops the render thread (150 ms, then waits for a running job) and the file writer, and
        leaves the locators. Message thread. */
    ~TapeTransport() override;

    // Lifecycle and the step --------------------------------------------------------------------

    /** Takes the sample rate in Hz (ignored unless finite and above 0): lag filters, ramps, tone
        and dropout shelves, drift and bar sync. Keeps position, latches and recording. Message
        thread, while the audio thread is stopped. */
    void prepareToPlay (double sampleRate);

    /** Advances the tape by one 32-sample step. Audio thread. */
    void process();

    /** Some track is soloed; the audio loop tells it every step. Audio thread. */
    void setAnySoloActive (bool isActive)           { anySoloActive = isActive; }

    /** The host transport plays or stands; every host block that carries a position. Audio thread. */
    void setHostPlaying (bool isPlaying);

    /** The host time in seconds (0 when the host gives none); every such block. A host return to 0
        while it stands sends the tape to 0. Audio thread. */
    void setHostPosition (float seconds);

    /** The bar synchronisation, asked by the audio loop each host block. */
    BarSync& getBarSync()                           { return barSync; }

    // MIDI (audio thread, after MIDI learn) -----------------------------------------------------

    /** Notes 48 to 84 play the tape at pitch; other notes are transport keys. */
    void noteOn (int note, int velocity);

    /** Releases a key or a transport key. */
    void noteOff (int note);

    /** The transport keys: 36 Stop, 37 Return To Zero, 38 Play, 40 Rewind, 41 Fast Forward
        (both wind while held), 42, 44, 46 locators 1 to 3, 43 Reverse (while held); other notes
        do nothing. */
    void handleKeyCommand (int note, bool pressed);

    /** The pitch wheel, -1 to 1: up to 7 semitones either way. */
    void setPitchBend (double value);

    /** Releases every key. */
    void allNotesOff();

    // Commands of the transport buttons (message thread) and the processor ------------------------

    /** Play: latches play and clears stop and the wind keys, on press. */
    void play (bool pressed);

    /** Stop: on press latches stop, clears winding and releases every key; always shows the
        button's state. */
    void setStopPressed (bool pressed);

    /** True while Stop is held. Any thread. */
    bool isStopPressed() const                      { return stopPressed; }

    /** Cue: on click flips synchro start and clears both latches. */
    void toggleSynchroStart (bool clicked);

    /** "synchro_start": the motor follows the host; while the host plays it ends winding. */
    void setSynchroStart (bool shouldFollowHost);

    /** Rewind and Fast Forward buttons: wind while held; pressing one releases the other. */
    void setRewindPressed (bool pressed);
    void setFastForwardPressed (bool pressed);

    /** "fast_forward" and "rewind": wind while on and the host plays. Any thread. */
    void setFastForwardParameter (bool isOn)        { fastForwardParameter = isOn; }
    void setRewindParameter (bool isOn)             { rewindParameter = isOn; }

    /** "reverse": the tape runs backwards. Any thread. */
    void setReverse (bool isOn)                     { reverseParameter = isOn; }

    /** Record: on click, stops a running recording or flips record pending. */
    void toggleRecord (bool clicked);

    /** Clears record pending and stops a running recording. Message thread. */
    void cancelRecording();

    /** The return-to-zero locator (position 0) and user locators 0 to 2 (not range checked). */
    Locator& getReturnToZeroLocator()               { return returnToZero; }
    Locator& getLocator (int index)                 { return locators[(size_t) index]; }

    /** Makes a jump to the position in seconds pending for the next step; a later request before
        that step wins. Any thread. */
    void locatorTriggered (float seconds) override;

    /** Tells listeners transportButtonStateChanged. Caller's thread. */
    void locatorStateChanged() override;

    /** Adds a listener. Message thread. */
    void addListener (Listener* listener)           { listeners.add (listener); }

    /** Removes a listener; once this returns it is never called again. Message thread. */
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    /** The render thread, started first when it is not running. Message thread. */
    RenderThread& getRenderThread();

    /** Stops the render thread (150 ms, then waits for a running job). Its jobs use the tracks, so
        the owner calls this before the tracks go; the destructor does it too. Message thread. */
    void stopRenderThread();

    /** The file-writer thread. Any thread. */
    RecordingFileWriter& getRecordingFileWriter()   { return recordingFileWriter; }

    // Parameter and preference setters (any thread that delivers parameter changes) --------------
    // Values that are not finite are ignored, so a broken host value never reaches the tape.

    /** "tape_speed" as a speed factor, 0 to 2 (1 normal). */
    void setSpeed (double newSpeed);

    /** "tape_lag" 0 to 1: the lag cut-off becomes ((1 - lag^0.1) x 99.5 + 0.5) x 32 Hz. */
    void setTapeLag (float lag);

    /** "wobble" 0 to 1: scales wow, flutter and drift by its square; above 0.6 drift may dip. */
    void setWobble (float value);

    /** "wow", "flutter", "drift" amounts 0 to 1. */
    void setWow (float amount)                      { setIfFinite (wowAmount, amount); }
    void setFlutter (float amount)                  { setIfFinite (flutterAmount, amount); }
    void setDrift (float amount)                    { setIfFinite (driftAmount, amount); }

    /** "wow_frequency", "flutter_frequency" in Hz at normal speed. */
    void setWowFrequency (float hz)                 { setIfFinite (wowFrequency, hz); }
    void setFlutterFrequency (float hz)             { setIfFinite (flutterFrequency, hz); }

    /** "noise_level" 0 to 1: the noise level ramps to value^2 x 0.05 over 10 ms. */
    void setNoiseLevel (float value);

    /** "dropouts" 0 to 1: the dropout depth ramps to value^1.5. */
    void setDropouts (float value)                  { setIfFinite (dropoutAmount, value); }

    /** "tape_type": true for the Chrome tape, false for Normal. */
    void setTapeType (bool chrome)                  { tapeType = chrome; }
    bool getTapeType() const                        { return tapeType; }

    /** "tape_length" in seconds, clamped to 0.1 to 900; held back while a recording pass runs. */
    void setTapeLength (float seconds);

    /** "retrig": a key pressed while none is held returns the tape to zero. */
    void setRetrigger (bool isOn)                   { retrigger = isOn; }

    /** The "monitor_tape_mode" preference, only stored for the tracks. Message thread. */
    void setMonitorTapeMode (int mode)              { monitorTapeMode = mode; }

    /** The "monitor_switching_mode" preference: 1 switches monitoring automatically. Message thread. */
    void setMonitorSwitchingMode (int mode);

    /** The state's "tapeLengthMode": 0 looped, 1 linear. Message thread. */
    void setTapeLengthMode (int mode)               { tapeLengthMode = mode; }

    /** 1 when the tape is linear and all four tracks are empty. Message thread. */
    void setLinearTapeEmpty (int isEmpty)           { linearTapeEmpty = isEmpty; }

    /** Some track is armed for recording; re-evaluates automatic monitoring. */
    void setAnyTrackArmed (bool isArmed);

    /** The menu bar's Monitor switch. In automatic mode it is remembered as a manual choice. */
    void setInputMonitoring (bool shouldMonitor);

    // Queries (any thread) -----------------------------------------------------------------------

    /** The tape position in seconds at the end of the last step. */
    double getTapePosition() const                  { return position; }

    /** The position in seconds at which the current step begins. */
    double getStepStartPosition() const             { return stepStartPosition; }

    /** The speed the tape moves at this step (1 normal, negative backwards), wow and drift included. */
    double getCurrentSpeed() const                  { return currentSpeed; }

    /** The speed after the transport lag; 0 after a pass on an empty linear tape until
        resetRecordingPass(). */
    double getLaggedSpeed() const                   { return linearPassEnded ? 0.0 : laggedSpeed.get(); }

    /** The speed the lag is heading for: speed x key ratio x motor factor, signed by reverse. */
    double getTargetSpeed() const                   { return targetSpeed; }

    /** The sample rate in Hz. */
    double getSampleRate() const                    { return sampleRate; }

    /** 32 / sample rate, in seconds. */
    double getBlockPeriod() const                   { return blockPeriod; }

    /** The playback gain at the end of this step and of the previous one; 0 after a pass on an
        empty linear tape until resetRecordingPass(). */
    float getGain() const                           { return linearPassEnded ? 0.0f : gain.get(); }
    float getPreviousGain() const                   { return linearPassEnded ? 0.0f : previousGain.get(); }

    /** The motor factor: 1 playing, 0 stopped, +-6 winding while playing, +-12 winding stopped. */
    double getMotorFactor() const                   { return motorFactor; }

    /** The gain the motor state asks for: 1 playing, 0 stopped, 0.7 winding while playing. */
    float getTargetGain() const                     { return targetGain; }

    /** The lag filters' cut-off in Hz (they run once per step, so the effective cut-off in real
        time is 32 times lower). */
    float getLagCutoffHz() const                    { return lagCutoffHz; }

    /** The noise level of this step, 0 to 0.05. Audio thread. */
    float getNoiseLevel() const                     { return noiseLevel; }

    /** Copies the noise tone shelf's coefficients into the caller's shelf (keeping its history)
        and the noise low-pass coefficients. Audio thread. */
    void getToneFilters (Biquad& shelf, LowPassCoefficients& lowPass) const;

    /** Copies this step's dropout shelves and level dips into a track's applier. Audio thread. */
    void getDropoutState (DropoutApplier& applier) const;

    /** The tape moves in play (false after a pass on an empty linear tape until resetRecordingPass). */
    bool isTapeRunning() const                      { return moving && ! linearPassEnded; }

    /** The motor is engaged. */
    bool isMotorPlaying() const                     { return playing; }

    /** Winding backwards or forwards is in force. */
    bool isRewinding() const                        { return rewinding; }
    bool isFastForwarding() const                   { return fastForwarding; }

    /** A recording pass runs; Record was clicked and the pass starts when the tape next moves. */
    bool isRecording() const                        { return recording; }
    bool isRecordPending() const                    { return recordPending; }

    /** The Reverse key (note 43) is held. */
    bool isReverseKeyDown() const                   { return reverseKey; }

    /** The host transport plays. */
    bool isHostPlaying() const                      { return hostPlaying; }

    /** The motor follows the host ("synchro_start", the Cue button). */
    bool isSynchroStart() const                     { return synchroStart; }

    /** Play is latched and the host does not play. */
    bool isPlayLatched() const                      { return playLatch && ! hostPlaying; }

    /** Stop is latched until play is pressed (Stop, a host start without synchro start, the
        linear tape's end). */
    bool isStopLatched() const                      { return stopLatch; }

    /** Some track is soloed; some track is armed for recording. */
    bool isAnySoloActive() const                    { return anySoloActive; }
    bool isAnyTrackArmed() const                    { return anyTrackArmed; }

    /** The record inputs are monitored. */
    bool isInputMonitoring() const                  { return inputMonitoring; }

    /** What automatic monitoring would choose: a track is armed and the tape records or stands. */
    bool getAutoMonitoringState() const             { return anyTrackArmed && (recording || ! playing); }

    /** The stored monitoring preferences and the tape length mode (0 looped, 1 linear). */
    int getMonitorTapeMode() const                  { return monitorTapeMode; }
    int getMonitorSwitchingMode() const             { return monitorSwitchingMode; }
    int getTapeLengthMode() const                   { return tapeLengthMode; }

    /** The loop length in force, in seconds. */
    float getTapeLength() const                     { return tapeLength; }

    /** 1 from the start of a pass on an empty linear tape until resetRecordingPass(). */
    int getPassMode() const                         { return passMode; }

    /** The tape is linear: by its mode, or because the running pass started on an empty linear tape. */
    bool isLinearTape() const                       { return tapeLengthMode == 1 || passMode == 1; }

    /** 900 on a linear tape, else the loop length, in seconds. */
    double getEffectiveTapeLength() const           { return isLinearTape() ? linearTapeSeconds : (double) tapeLength.get(); }

    /** A recording pass holds the loop length; a pass on an empty linear tape has ended and waits
        for resetRecordingPass(). */
    bool isTapeLengthHeld() const                   { return tapeLengthHeld; }
    bool isLinearPassEnded() const                  { return linearPassEnded; }

    /** Ends the bookkeeping of a recording pass: the requested loop length takes effect and a
        linear pass is resolved. Message thread, when the processor commits the recorded takes. */
    void resetRecordingPass();

private:
    // A jump handed from any thread to the next step: the target is stored before the flag is set
    // (release), and the step takes the flag (acquire) before it reads the target.
    struct PendingJump
    {
        void request (double seconds)
        {
            target.store (seconds, std::memory_order_relaxed);
            pending.store (true, std::memory_order_release);
        }

        bool take (double& seconds)
        {
            if (! pending.exchange (false, std::memory_order_acquire))
                return false;

            seconds = target.load (std::memory_order_relaxed);
            return true;
        }

        std::atomic<bool> pending { false };
        std::atomic<double> target { 0.0 };
    };

    // Notices that must reach listeners on the message thread, in the order they happened.
    enum class Notice
    {
        recordingStarted,
        recordingStopped,
        buttonState
    };

    template <typename ValueType>
    static void setIfFinite (RelaxedAtomic<ValueType>& destination, ValueType value)
    {
        if (std::isfinite (value))
            destination = value;
    }

    void applyJump (double target, bool linear);
    void applyPendingNoteClear();
    void applyLagCutoff();
    void updateKeyTracking();
    void updateTransportState();
    void stopAtLinearTapeBoundary();
    void setRecording (bool on);
    void updateInputMonitoring();
    void setInputMonitoringState (bool shouldMonitor);
    void post (Notice notice);
    void deliverPostedNotices();

    // Motion and position
    RelaxedAtomic<bool> moving { false };
    RelaxedAtomic<bool> playing { false };
    RelaxedAtomic<double> sampleRate { 44100.0 };
    RelaxedAtomic<double> position { 0.0 };
    RelaxedAtomic<double> stepStartPosition { 0.0 };
    RelaxedAtomic<float> tapeLength { 10.0f };
    RelaxedAtomic<float> requestedTapeLength { 10.0f };
    RelaxedAtomic<bool> hostPlaying { false };
    float lastHostPosition = 0.0f;

    // Transport flags
    RelaxedAtomic<bool> reverseParameter { false }, reverseKey { false };
    RelaxedAtomic<bool> synchroStart { false };
    RelaxedAtomic<bool> playLatch { false }, stopLatch { false };
    RelaxedAtomic<bool> fastForwardKey { false }, rewindKey { false };
    RelaxedAtomic<bool> fastForwardParameter { false }, rewindParameter { false };
    RelaxedAtomic<bool> fastForwarding { false }, rewinding { false };
    RelaxedAtomic<bool> stopPressed { false };
    RelaxedAtomic<bool> recording { false }, recordPending { false };

    // Tape length and recording pass
    RelaxedAtomic<int> tapeLengthMode { 0 };
    RelaxedAtomic<int> linearTapeEmpty { 0 };
    RelaxedAtomic<int> passMode { 0 };
    RelaxedAtomic<bool> tapeLengthHeld { false };
    RelaxedAtomic<bool> linearPassEnded { false };

    // Speed chain
    RelaxedAtomic<double> speed { 1.0 };
    RelaxedAtomic<double> motorFactor { 0.0 };
    RelaxedAtomic<double> keyRatio { 1.0 };
    RelaxedAtomic<double> targetSpeed { 0.0 };
    RelaxedAtomic<double> laggedSpeed { 0.0 };
    RelaxedAtomic<double> currentSpeed { 0.0 };
    bool accelerating = true;

    // Gains, noise and tone
    RelaxedAtomic<float> targetGain { 0.0f };
    RelaxedAtomic<float> gain { 0.0f };
    RelaxedAtomic<float> previousGain { 0.0f };
    RelaxedAtomic<float> noiseLevel { 0.0f };
    RelaxedAtomic<float> noiseLevelTarget;
    LinearRamp noiseLevelRamp;
    RelaxedAtomic<bool> tapeType { false };
    Biquad toneShelf;
    float lowPassG = 0.0f, lowPassH = 1.0f;
    RelaxedAtomic<double> blockPeriod;
    RelaxedAtomic<float> lagCutoffHz;
    float appliedLagCutoffHz = 0.0f;
    juce::dsp::StateVariableTPTFilter<double> speedLag;
    juce::dsp::StateVariableTPTFilter<float> gainLag;

    // Keys, locators, synchronisation and modulation
    NoteStack notes;
    RelaxedAtomic<double> pitchBendSemitones { 0.0 };
    RelaxedAtomic<bool> keyTrackingDirty { true };
    RelaxedAtomic<bool> noteClearRequested { false };
    bool jumpOnRestart = false;
    Locator returnToZero;
    std::array<Locator, 3> locators;
    BarSync barSync;
    ModulationOscillator wow, flutter;
    DriftOscillator drift;
    RelaxedAtomic<float> wobble { 0.25f };
    RelaxedAtomic<float> wobbleSquared { 0.0625f };
    RelaxedAtomic<float> wowAmount { 0.5f }, flutterAmount { 0.4f }, driftAmount { 0.5f };
    RelaxedAtomic<float> wowFrequency { 3.0f }, flutterFrequency { 30.0f };
    TapeDropouts dropouts;
    RelaxedAtomic<float> dropoutAmount { 0.2f };

    // Monitoring, jumps and listeners
    RelaxedAtomic<bool> anySoloActive { false };
    RelaxedAtomic<bool> retrigger { false };
    bool returnToZeroWhenStopped = false;
    RelaxedAtomic<bool> inputMonitoring { false };
    PendingJump pendingJump;
    RelaxedAtomic<int> monitorTapeMode { 0 };
    RelaxedAtomic<int> monitorSwitchingMode { 0 };
    RelaxedAtomic<bool> manualMonitoringValue { false }, manualMonitoringPending { false };
    RelaxedAtomic<bool> anyTrackArmed { false };
    RealtimeListenerSet<Listener, 64> listeners;

    // Notices for the message thread: pushed from any thread without a lock, drained by a timer.
    MultiProducerQueue<Notice, 64> postedNotices;
    RelaxedAtomic<bool> postedNoticesOverflowed { false };
    TimedCallback noticeDelivery;

    RenderThread renderThread;
    RecordingFileWriter recordingFileWriter;

    JUCE_DECLARE_NON_COPYABLE (TapeTransport)
};
