#pragma once

#include "DriveStage.h"
#include "DropoutApplier.h"
#include "LinearRamp.h"
#include "PreviewBlock.h"
#include "SampleLocation.h"
#include "StepGainRamp.h"
#include "TapeNoise.h"
#include "TapeSaturator.h"
#include "TapeToneFilter.h"
#include "TapeTransport.h"
#include "TrackStrip.h"
#include "base/LatestValueSlot.h"
#include "base/LevelMeterSource.h"
#include "base/MultiProducerQueue.h"
#include "base/RelaxedAtomic.h"
#include "base/TimedCallback.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

class RecordingTakeFileAllocator;
class TapeRecordingSession;

/**
    One of the four tracks of the tape machine, numbered 1 to 4.

    A track holds a clip: a loaded sample placed on the tape (start, end, offset), its source loop,
    fades, pitch and direction. Every 32-sample step it reads the clip at the transport's position
    and speed, colours it as tape (transport gain, drive, hiss, saturation, dropouts, tone), mixes
    in the monitored record input and runs its mixer strip, two meters and the reverb and delay
    sends. Samples are decoded on the track's own loader thread and handed to the audio thread
    through a pending slot; the audio thread never copies, decodes or frees a sample.

    Threads, in short:
    - message thread: construction, listeners, the clip setters, loading, names;
    - any thread that delivers parameter changes: the strip setters and the record arm;
    - audio thread: process() and the per-step queries (isRecordArmed, isSoloed, ...);
    - the loader thread: decoding, then deliverDecodedSample().
    The clip lock (inside the SamplePlayer) guards the loaded sample and what reading it needs; the
    audio thread holds it only around single uses. The clip's other values and the strip targets
    are relaxed atomics written by one thread and read by the audio thread once per step. Whatever
    the audio thread has to tell (a sample installed) reaches the listeners on the message thread.

    The definitions are files by concern: TapeTrack.cpp (construction, notices), TapeTrackPlayback.cpp
    (the step), TapeTrackClip.cpp (clip settings), TapeTrackLoading.cpp (loading),
    TapeTrackRecording.cpp (recording); the nested SamplePlayer and LoaderThread have their own.
*/
class TapeTrack : public TapeTransport::Listener
{
public:
    //==============================================================================================
    /** Told about the track; every callback does nothing by default and gets the track first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A load was handed to the loader; the name is the one the location gives. The thread
            that asked for the load (the message thread). */
        virtual void sampleLoadingStarted (TapeTrack& track, const juce::String& name) {}

        /** A decoded sample was installed (sampleInstalled true), or a load found its location
            already loaded or the sample name changed (false). Message thread. */
        virtual void clipLoaded (TapeTrack& track, bool initiatedByUser, bool sampleInstalled) {}

        /** The load failed; the name is the one the location gives. Message thread. */
        virtual void sampleLoadingFailed (TapeTrack& track, const juce::String& name) {}

        /** The reversed flag changed. The caller's thread (the message thread). */
        virtual void clipReversedChanged (TapeTrack& track, bool reversed) {}

        /** Another clip value was set. The caller's thread (the message thread). */
        virtual void clipDataChanged (TapeTrack& track) {}

        /** A rendered take became the track's sample. Message thread. */
        virtual void recordedTakeInstalled (TapeTrack& track) {}

        /** The display name override was set or cleared. The caller's thread (the message thread). */
        virtual void displayNameChanged (TapeTrack& track) {}

        /** A recording pass began on the track. The caller's thread. */
        virtual void recordingStarted (TapeTrack& track) {}

        /** The record arm changed. Message thread (an arm from another thread is posted there). */
        virtual void recordArmedChanged (TapeTrack& track, bool armed) {}

        /** The take render of an ended pass was queued. Message thread. */
        virtual void recordingRenderStarted (TapeTrack& track) {}

        /** The take render ended. Message thread. */
        virtual void recordingRenderFinished (TapeTrack& track) {}

        /** A pass ended without a take because it could not be kept (the recordings folder cannot
            be written, the disk is full); the message says why, for the user. The track's clip is
            unchanged. Message thread. */
        virtual void recordingFailed (TapeTrack& track, const juce::String& message) {}
    };

    //==============================================================================================
    /** A decoded sample: the audio and its sample rate in Hz. Made once, never changed, shared by
        pointer between the loader, the message thread and the audio thread. */
    struct SampleData
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 44100.0;
    };

    /** One reading position in the sample. */
    struct ReadHead
    {
        double sourcePosition = 0.0;   ///< in source samples, inside the loop region after a read
        double tapeTime = 0.0;         ///< the tape time in seconds of the next sample, for the clip's fades
        float fade = 1.0f;             ///< progress of the head's own fade, 0 to 1 (1: finished)
        float fadeDirection = 1.0f;    ///< above 0.5 fades in (sine), else out (cosine); a finished fade-out is silent
    };

    /** The reading state of a track: headA plays; headB carries an old position while it fades
        out under headA's fade-in. */
    struct Voice
    {
        ReadHead headA;
        ReadHead headB { 0.0, 0.0, 1.0f, 0.0f };
        bool insideClip = false;   ///< the tape was inside the clip at the start of the last step
    };

    //==============================================================================================
    /**
        The loaded sample and what reading it needs, guarded by the clip lock (recursive). The audio
        thread takes the lock around each use; the message thread in the setters and getters; the
        take renderer reads through its own heads.
    */
    class SamplePlayer
    {
    public:
        /** No sample, 44100 Hz, pitch 1, forward. */
        SamplePlayer() = default;

        /** Installs a sample (null installs none): rate, declick length (0.005 s of source),
            mono flag, whole-sample loop, forward, pitched length. Any thread; the previous sample
            is released here, so callers make sure that is never its last reference on the audio
            thread. */
        void setSample (const std::shared_ptr<const SampleData>& newSample);

        /** The installed sample, or null. The copy keeps it alive outside the lock. Any thread. */
        std::shared_ptr<const SampleData> getSample() const;

        /** The ratio of source time to tape time (2: an octave up), positive; also sets the pitched
            length. Any thread. */
        void setPitch (float ratio);
        float getPitch() const;

        /** The sample plays backwards. Any thread. */
        void setReversed (bool shouldBeReversed);
        bool isReversed() const;

        /** The source loop in seconds of the sample. Any thread. */
        void setLoop (float startSeconds, float endSeconds);
        float getLoopStart() const;
        float getLoopEnd() const;

        /** Samples per channel of the sample, 0 without one. Any thread. */
        int getNumSamples() const;

        /** The sample's rate in Hz (44100 without a sample). Any thread. */
        double getSampleRate() const;

        /** Samples / rate in seconds; 0 when the rate is not above 0. Any thread. */
        float getLengthSeconds() const;

        /** The length of the sample on tape: its length in seconds / pitch. Any thread. */
        float getPitchedLength() const;

        /** Fewer than two channels, or no samples. Any thread. */
        bool isMono() const;

        /** The length of a head fade, in source samples. Any thread. */
        int getDeclickSamples() const;

        /** Puts the head at a source time in seconds (tape time - offset): source time 0 is the
            first sample of the loop region, or its last when reversed; pitch scales it. Any thread. */
        void setHeadPosition (ReadHead& head, double sourceSeconds) const;

        /** Reads numSamples through the head at the tape speed and host rate in Hz, looping inside
            the loop region with linear interpolation, and applies the head's own fade. Writes left
            and right, or, with a null right, their mean into left. Nothing is written without a
            sample. Advances the head's source position, not its tape time. Any thread (the audio
            thread and the take renderer). */
        void readHead (float* left, float* right, int numSamples, ReadHead& head, double speed, double hostRate) const;

        /** The lock the player's fields live under; hold it to change several at once. */
        const juce::CriticalSection& getLock() const noexcept   { return clipLock; }

    private:
        struct LoopRegion
        {
            int start = 0;
            int end = 0;
        };

        LoopRegion getLoopRegion() const;

        mutable juce::CriticalSection clipLock;
        std::shared_ptr<const SampleData> sample;
        int numSamples = 0;
        double sampleRate = 44100.0;
        bool reversed = false;
        int declickSamples = 0;
        float pitchedLength = 0.0f;
        float loopStart = 0.0f, loopEnd = 0.0f;
        bool mono = true;
        float pitch = 1.0f;
    };

    //==============================================================================================
    /**
        The track's loader: decodes one request at a time (WAV, AIFF, FLAC, Ogg Vorbis or MP3,
        as the content's signature says) on a thread named "Loader " and the track number, and hands the sample
        to the track. A run goes only while requests wait, decodes in chunks and gives up as soon as
        a newer request arrives or it is asked to stop: from then on every read and seek of its
        input fails, so no reader can keep it going.

        What a run works on (its input, the reader, the formats, the request slot) is shared by the
        run, and the framework frees the thread itself when the run ends: a stop that times out
        leaves a run that ends on its own, and nothing it uses is freed under it. Once stop has
        returned, no run calls the track again. No thread is ever killed.

        Outside input is bounded before it is decoded: the file must be a regular file (see
        ClipData), WAV and AIFF headers must agree with the file's size (SampleFileCheck), a sample
        holds at most maxSampleValues values and at most maxFramesPerFileByte frames per byte of
        its file, and every decoded value that is not finite becomes 0, the rest are clamped to
        +-maxSampleMagnitude.
    */
    class LoaderThread
    {
    public:
        /** Registers the formats; no run yet. Message thread. */
        explicit LoaderThread (TapeTrack& owner);

        /** Cuts the link to the track and asks a running decode to give up, without waiting. */
        ~LoaderThread();

        /** Replaces the waiting request (destroying its stream) with this one; a null stream is a
            request whose input could not be opened. Message thread. */
        void placeRequest (std::unique_ptr<juce::InputStream> stream, const SampleLocation& location, int generation);

        /** Starts a run unless one is going that will take the waiting request. Message thread. */
        void startIfIdle();

        /** Cuts the link to the track, drops the waiting request, asks a running decode to give up
            and waits up to the time-out in milliseconds for the run to end; true when no run is
            left. The loader starts no run afterwards. Message thread. */
        bool stop (int timeoutMs);

        /** Why the latest request failed, in words for the user; empty unless it failed. Any thread. */
        juce::String getFailureMessage() const;

        /** The formats the loader decodes, in the order they are tried. Any thread. */
        const juce::AudioFormatManager& getFormats() const noexcept;

        /** Decoding reads this many sample frames between two looks at a newer request or a stop. */
        static constexpr int chunkFrames = 65536;

        /** The most values (frames x channels) of one sample: an hour of stereo at 48 kHz, about
            1.4 GB of memory. A longer sample fails. */
        static constexpr juce::int64 maxSampleValues = (juce::int64) 3600 * 48000 * 2;

        /** The most frames a file may claim per byte it holds: more than the tightest lossless
            coding reaches, so only a header that lies is refused. */
        static constexpr juce::int64 maxFramesPerFileByte = 8192;

        /** Decoded values are clamped to this magnitude (24 dB over full scale). */
        static constexpr float maxSampleMagnitude = 16.0f;

    private:
        struct Shared;

        static bool launchRun (const std::shared_ptr<Shared>& shared);
        static void run (const std::shared_ptr<Shared>& shared);

        std::shared_ptr<Shared> shared;

        JUCE_DECLARE_NON_COPYABLE (LoaderThread)
    };

    //==============================================================================================
    /** Builds track 1 to 4 on the transport with random tape hiss. Message thread. */
    TapeTrack (int trackNumber, TapeTransport& transport);

    /** The same, with the hiss generator seeded: equal seeds give identical hiss. Message thread. */
    TapeTrack (int trackNumber, TapeTransport& transport, juce::int64 noiseSeed);

    /** Restarts the hiss generator from a seed: equal seeds give identical hiss from here on.
        Message thread, while the audio thread is stopped. */
    void setNoiseSeed (juce::int64 noiseSeed)       { noise.setSeed (noiseSeed); }

    /** Leaves the transport, stops the loader (1000 ms) and drops undelivered notices. Message thread. */
    ~TapeTrack() override;

    // Lifecycle and the step ----------------------------------------------------------------------

    /** Takes the sample rate in Hz (ignored unless finite and above 0): ramp lengths, shelves,
        low cut and tone; every ramp jumps to its target. Keeps filter states. Message thread,
        while the audio thread is stopped. */
    void prepareToPlay (double sampleRate);

    /** One 32-sample step. trackBuffer has four channels of 32 samples: on entry channels 0 and 1
        hold the record input (clear for an unarmed track), on return they hold the track's
        contribution to the main mix and, when directOut is set, channels 2 and 3 its direct output
        (the signal before the strip at 0.348). The sends are added to, never cleared. Allocates
        nothing and takes only the clip lock. Audio thread, after TapeTransport::process(). */
    void process (juce::AudioBuffer<float>& trackBuffer, juce::AudioBuffer<float>& reverbSend,
                  juce::AudioBuffer<float>& delaySend, bool directOut);

    /** The track is armed for recording. Any thread. */
    bool isRecordArmed() const                      { return recordArmed; }

    /** This step's record input is a stereo pair (false for the mono inputs). Audio thread. */
    void setRecordInputStereo (bool isStereo)       { recordInputStereo = isStereo; }

    /** The track is soloed. Any thread. */
    bool isSoloed() const                           { return soloed; }

    /** 1 to 4. Any thread. */
    int getTrackNumber() const noexcept             { return trackNumber; }

    // Mixer strip (any thread that delivers parameter changes; values that are not finite are
    // ignored; the audio thread picks them up at its next step) -------------------------------------

    /** Level as a gain (the parameter's (v / 0.707945)^2), ramped per sample over 100 ms. */
    void setLevel (float gain)                      { setIfFinite (levelTarget, gain); }

    /** Pan -1 (left) to 1 (right), ramped over about 100 ms. */
    void setPan (float pan)                         { setIfFinite (panTarget, pan); }

    /** Drive 0 to 1 of the tape path and of the monitored input, ramped per sample over 100 ms. */
    void setDrive (float drive)                     { setIfFinite (driveTarget, drive); }

    /** Gains of the high (7500 Hz) and low (150 Hz) shelves in dB, -24 to 24, ramped over 10 ms. */
    void setHighEq (float decibels)                 { setIfFinite (highEqTarget, decibels); }
    void setLowEq (float decibels)                  { setIfFinite (lowEqTarget, decibels); }

    /** Send gains (the parameter's (v / 0.7943282)^3), ramped per sample over 10 ms. */
    void setReverbSend (float gain)                 { setIfFinite (reverbSendTarget, gain); }
    void setDelaySend (float gain)                  { setIfFinite (delaySendTarget, gain); }

    /** Mute and solo: a soloed track is heard even when muted. */
    void setMuted (bool shouldBeMuted)              { muted = shouldBeMuted; }
    void setSoloed (bool shouldBeSoloed)            { soloed = shouldBeSoloed; }

    // Clip settings: getters any thread; setters on the message thread. Times in seconds of tape;
    // values that are not finite are ignored --------------------------------------------------------

    float getStart() const                          { return start; }
    float getEnd() const                            { return end; }
    float getOffset() const                         { return offset; }
    float getSourceLoopStart() const                { return sourceLoopStart; }
    float getSourceLoopEnd() const                  { return sourceLoopEnd; }
    float getFadeIn() const                         { return fadeIn; }
    float getFadeOut() const                        { return fadeOut; }
    float getFadeInCurve() const                    { return fadeInCurve; }
    float getFadeOutCurve() const                   { return fadeOutCurve; }
    bool isReversed() const                         { return reversed; }

    /** The player's pitch, the ratio of source time to tape time. */
    float getPitch() const                          { return player.getPitch(); }

    /** The loaded sample's length in seconds; 0 without one. */
    float getSampleLength() const                   { return player.getLengthSeconds(); }

    /** The sample's length on tape: its length / pitch, in seconds. */
    float getPitchedSampleLength() const            { return player.getPitchedLength(); }

    /** The loaded sample's rate in Hz. */
    double getSourceSampleRate() const              { return player.getSampleRate(); }

    /** The tape time at which the clip begins and ends; listeners hear clipDataChanged. A clip
        whose end is not after its start is empty and plays nothing. */
    void setStart (float seconds);
    void setEnd (float seconds);

    /** The tape time at which the source loop begins; declicks; clipDataChanged. */
    void setOffset (float seconds);

    /** The source loop in seconds of the sample; declicks; clipDataChanged. */
    void setSourceLoopStart (float seconds);
    void setSourceLoopEnd (float seconds);

    /** Fade lengths in seconds, never below 0; clipDataChanged. */
    void setFadeIn (float seconds);
    void setFadeOut (float seconds);

    /** Fade shapes 0 to 1 (0.5 linear, 1 slow start, 0 fast start); clipDataChanged. */
    void setFadeInCurve (float curve);
    void setFadeOutCurve (float curve);

    /** The pitch ratio, above 0 (others are ignored); declicks; clipDataChanged. */
    void setPitch (float ratio);

    /** Plays the sample backwards; when it changes: declicks and clipReversedChanged. */
    void setReversed (bool shouldBeReversed);

    /** The clip's fade gain 0 to 1 at a tape time in seconds: 0 outside start..end and for an
        empty clip. Any thread. */
    float getFadeGain (double tapeTime) const;

    /** The clip values that shape its fades. */
    struct FadeShape
    {
        float start = 0.0f, end = 0.0f;
        float fadeIn = 0.0f, fadeOut = 0.0f;
        float fadeInCurve = 0.5f, fadeOutCurve = 0.5f;
    };

    /** getFadeGain for explicit clip values. Any thread. */
    static float getFadeGain (const FadeShape& clip, double tapeTime);

    /** The sample (0 to 31) of a step at which the tape passes a tape time, or -1 when it does not
        pass it: the step runs from stepStart to stepEnd (seconds) on a loop of tapeLength seconds,
        forwards when speed is above 0. A step that wraps over the loop's end is unfolded; a step in
        which the tape did not move passes nothing. Any thread. */
    static int getCrossingIndex (double tapeTime, double stepStart, double stepEnd, double tapeLength, double speed);

    /** Asks for a 0.005 s crossfade from the present reading to the new one at the next step. Any thread. */
    void triggerDeclick();

    /** The sample reader, for the take renderer's own heads. */
    const SamplePlayer& getSamplePlayer() const noexcept    { return player; }

    // Sample, name and load state (message thread unless noted) -------------------------------------

    /** Where the loaded or loading sample lives. */
    const SampleLocation& getSampleLocation() const noexcept                    { return location; }

    /** The name the location gives (see getNameForLocation). */
    const juce::String& getSampleName() const noexcept                          { return sampleName; }

    /** The user's name for the sample, if any. */
    const std::optional<juce::String>& getDisplayNameOverride() const noexcept  { return displayNameOverride; }

    /** The override when set, else the sample name. */
    const juce::String& getDisplayName() const noexcept;

    /** Sets or clears the user's name; pack samples keep their own names (the override is always
        cleared for them). Listeners hear displayNameChanged in every case. */
    void setDisplayNameOverride (const std::optional<juce::String>& name);

    /** Points the sample at another location that holds the same audio (the cassette it was just
        saved into); nothing is loaded again. */
    void relocateSample (const SampleLocation& newLocation);

    /** Takes the name from the location again; when it changed, listeners hear clipLoaded
        (false, false). */
    void refreshSampleName();

    /** The next installed sample fits the clip to itself: true before a load the user started,
        false before a state or patch load; a failed load clears it. Any thread. */
    void setLoadInitiatedByUser (bool isUserLoad)   { loadInitiatedByUser = isUserLoad; }

    /** The last load failed; a load was handed to the loader and has not ended. */
    bool hasSampleLoadingFailed() const noexcept    { return loadFailed; }
    bool isLoadingSample() const noexcept           { return loading; }

    /** Why the last load failed, in words for the user; empty unless it failed. */
    juce::String getLoadFailureMessage() const      { return loadFailed ? loadFailureMessage : juce::String(); }

    /** Why the last load failed, for a user who is looking for the sample: empty when the sample
        is not where its location says (so "not found" is the whole story), else the same words as
        getLoadFailureMessage (the sample is there but could not be read or decoded); empty unless
        the load failed. */
    juce::String getLoadFailureReason() const;

    /** Loads the sample of a location from its opened input (null when it could not be opened):
        an unchanged location after a good load only tells clipLoaded (false, false); kind 0
        installs an empty sample; a missing input installs an empty sample and fails at once, with
        whyNotOpened as its reason (empty: nothing is at the location); otherwise listeners hear
        sampleLoadingStarted and the loader decodes it. */
    void requestLoad (std::unique_ptr<juce::InputStream> stream, const SampleLocation& newLocation,
                      const juce::String& whyNotOpened = {});

    /** Empties the track: an empty sample, no location, no name; the installation resets the clip. */
    void clearSample();

    /** Hands a decoded sample to the audio thread, which installs it at its next step; refuses one
        without channels, samples or rate, or shorter than 0.01 s (sampleLoadingFailed, and the
        old sample plays on). Any thread but the audio thread (the loader, the take renderer). */
    void deliverDecodedSample (juce::AudioBuffer<float> buffer, double sampleRate);

    /** A sample was installed (sampleInstalled) or a load found nothing to do; unless
        alreadyApplied the clip is fitted to the sample first. Listeners hear clipLoaded. Any
        thread: posted to the message thread from others. */
    void clipLoaded (bool sampleInstalled, bool alreadyApplied);

    /** The load failed: listeners hear sampleLoadingFailed with the location's name. Any thread:
        posted to the message thread from others. */
    void sampleLoadingFailed();

    /** A one-channel copy of the sample (the mean of its channels), reversed when the clip is; for
        the tape editor's thumbnail. Works outside the clip lock. Any thread but the audio thread. */
    juce::AudioBuffer<float> getMonoSampleBuffer() const;

    /** The name of a location: empty for kind 0, else its path's last part without the extension
        (".../Drums/Kick 01.wav" gives "Kick 01"). Any thread. */
    static juce::String getNameForLocation (const SampleLocation& location);

    // Recording -----------------------------------------------------------------------------------

    /** Arms or disarms the track for recording. The flag is stored at once (the audio thread
        records only while it is set); the rest of the work (the take allocator, making, ending or
        discarding the pass, listeners) runs on the message thread, posted there when the call
        comes from another thread (automation and MIDI learn arrive on the audio thread). */
    void setRecordArmed (bool armed);

    /** A recording pass of this track writes (its first write or jump has happened). Any thread. */
    bool isRecording() const                        { return passStarted.load(); }

    /** The preview of every pass of the track that is open or still rendering, in order; empty
        when the list is being changed at this moment. Message thread. */
    std::vector<PreviewBlock> getRecordingPreview() const;

    /** Makes a pass ready (its temporary file open) unless one is. Message thread. */
    void startRecording();

    /** Ends the running pass and queues the rendering of its take. Message thread. */
    void stopRecording();

    /** Drops a pass that has not started writing, without a take. Message thread. */
    void discardRecording();

    /** The number of passes that are open or whose take is still rendering. Message thread. */
    int getNumRecordingSessions() const;

    /** Post recordingRenderStarted or recordingRenderFinished to the listeners. Any thread. */
    void notifyRecordingRenderStarted();
    void notifyRecordingRenderFinished();

    // Meters and listeners ------------------------------------------------------------------------

    /** The drive meter (the driven tape and input) and the level meter (after the strip), written
        by the audio thread, read by the windows without a lock. */
    LevelMeterSource& getDriveMeter() noexcept      { return driveMeter; }
    LevelMeterSource& getLevelMeter() noexcept      { return levelMeter; }

    /** Adds or removes a listener. Message thread. */
    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    // TapeTransport::Listener -----------------------------------------------------------------------

    /** A transport button changed: an armed track makes its pass ready when record is pending;
        a pass made ready for a record-pending state that was dropped is discarded. Any thread;
        posted to the message thread from others. */
    void transportButtonStateChanged() override;

    /** The tape jumped: a running pass logs the jump, and playback crossfades to the new position
        at the next step. Audio thread. */
    void tapePositionJumped (double seconds) override;

    /** Recording switched on (an armed track starts its pass) or off (the pass ends). Message thread. */
    void recordingStateChanged (bool isRecording) override;

    //==============================================================================================
    /** Samples per step. */
    static constexpr int stepSamples = TapeTransport::stepSamples;

    /** The direct output carries the signal before the strip at this gain. */
    static constexpr float directOutputGain = 0.348f;

    /** The length of every declick crossfade and head fade, in seconds. */
    static constexpr float declickLengthSeconds = 0.005f;

    /** The shortest sample that is accepted, in seconds. */
    static constexpr double minimumSampleSeconds = 0.01;

    /** The loader's stop time-out in milliseconds. */
    static constexpr int loaderStopTimeoutMs = 1000;

private:
    /** A notice or sample that answers whatever request is current. */
    static constexpr int anyGeneration = -1;

    /** A sample on its way to the audio thread: the sample, whether installing it may reset the
        clip's start (the location has no path), and the load request it answers. */
    struct PendingSample
    {
        std::shared_ptr<const SampleData> sample;
        bool clearsStart = false;
        int generation = anyGeneration;
    };

    /** Something that must reach the listeners on the message thread. */
    struct Notice
    {
        enum Type { sampleInstalled, clipLoadedCall, loadFailed, recordArmChanged, renderStarted, renderFinished, buttonStateChanged };

        Type type = sampleInstalled;
        int generation = anyGeneration;
        bool first = false;
        bool second = false;
    };

    /** The step's view of the transport, read once. */
    struct StepContext
    {
        double tapeLength = 0.0;
        double startPosition = 0.0;
        double endPosition = 0.0;
        double speed = 0.0;
        double hostRate = 44100.0;
        bool running = false;
        bool hasSample = false;     // read once per step: the player's getters each take its lock
    };

    template <typename ValueType>
    static void setIfFinite (RelaxedAtomic<ValueType>& destination, ValueType value)
    {
        if (std::isfinite (value))
            destination = value;
    }

    // Construction and notices
    static bool isMessageThread();
    void post (const Notice& notice);
    void deliverNotices();
    void handleNotice (const Notice& notice);
    template <typename Callback> void callListeners (Callback&& callback);

    // The step
    void installPendingSample();
    void updateStripTargets();
    StepContext readStep() const;
    void syncClipChange (const StepContext& step, float offsetSeconds, float startSeconds);
    StepGainRamp::Step advanceTapeGain();
    StepGainRamp::Step advanceInputGain();
    void renderClip (float* left, float* right, const StepContext& step, const FadeShape& clip, float offsetSeconds, bool mono);
    static int getCrossingIndex (double tapeTime, const StepContext& step);
    void enterAt (float* left, float* right, int sample, double tapeTime, double offsetSeconds,
                  const StepContext& step, const FadeShape& clip, bool mono);
    void exitAt (float* left, float* right, int sample, const StepContext& step, const FadeShape& clip, bool mono);
    void wrapAt (float* left, float* right, int sample, double sourceTime, double tapeTime,
                 const StepContext& step, const FadeShape& clip, bool mono);
    void renderPlain (float* left, float* right, const StepContext& step, const FadeShape& clip, bool mono, bool mayWake);
    void renderVoice (float* left, float* right, int numSamples, Voice& reading, const StepContext& step,
                      const FadeShape& clip, bool mono);
    static bool skipsUnitFadeGain (const FadeShape& clip, ReadHead& head, int numSamples, double increment);
    void crossfadeFromPreviousVoice (float* left, float* right, const StepContext& step, const FadeShape& clip, bool mono);
    void processTapePath (float* left, float* right, bool mono, const StepContext& step, bool hasSample);
    void processInputPath (float* left, float* right, float inputFrom, float inputTo);
    void addSends (const float* left, const float* right, juce::AudioBuffer<float>& reverbSend, juce::AudioBuffer<float>& delaySend);
    static void applyGainRamp (float* samples, float from, float to);

    // The clip
    FadeShape getFadeShape() const;
    void fitClipToSample (float clipStart, float lengthSeconds);

    // Loading
    void applyLoadedSample (bool clearsStart);
    void queueEmptySample (bool clearsStart);
    void deliverDecodedSample (juce::AudioBuffer<float> buffer, double sampleRate, int generation);
    void reportLoadFailure (int generation);
    void finishClipLoaded (bool sampleInstalled, bool alreadyApplied, int generation);
    void finishLoadFailure (int generation);

    // Recording
    struct RenderAnchor;
    struct TakeJob;
    void attachRenderAnchor();
    void detachRenderAnchor();
    void finishRecordArmChange (bool armed);
    void handleButtonStateChange();
    void tellRecordingStarted();
    void endRecording();
    std::shared_ptr<TapeRecordingSession> releaseCurrentSession();
    void removeSession (const std::shared_ptr<TapeRecordingSession>& session);
    void renderTake (std::shared_ptr<TapeRecordingSession> session);
    void runTakeJob (const std::shared_ptr<TakeJob>& job);
    void finishTake (const std::shared_ptr<TakeJob>& job, bool written);
    void failRecording (const juce::String& message);
    void writeRecordInput();
    void recordJump (double seconds);
    void keepRecordingRoom();

    //==============================================================================================
    // Identity and links
    const int trackNumber;
    TapeTransport& transport;
    SamplePlayer player;
    std::unique_ptr<LoaderThread> loader;
    std::shared_ptr<RecordingTakeFileAllocator> takeAllocator;

    // Recording. The audio thread writes into the session that currentSession points at, only
    // between raising and lowering sessionInUse; the message thread owns it through
    // currentSessionOwner and, after clearing currentSession, waits until sessionInUse is down
    // before it lets the session go, so the audio thread never uses a released session.
    std::atomic<TapeRecordingSession*> currentSession { nullptr };
    std::atomic<bool> sessionInUse { false };
    std::atomic<bool> passStarted { false };                          // currentSession has started
    std::shared_ptr<TapeRecordingSession> currentSessionOwner;        // the message thread
    std::vector<std::shared_ptr<TapeRecordingSession>> sessions;      // guarded by sessionsLock
    juce::SpinLock sessionsLock;
    bool recordingStartedNotified = false;                            // the message thread
    std::shared_ptr<RenderAnchor> renderAnchor;                       // lets take jobs find the track

    // Load state: the message thread, except the flag
    bool loadFailed = false;
    bool loading = false;
    juce::String loadFailureMessage;   // why the last load failed, kept from the loader when it did
    bool requestHasInput = true;       // the latest request came with an opened input
    juce::String openFailure;          // why the latest request's input could not be opened, if it could not
    bool sampleNotFound = false;       // the last load failed because nothing was at its location
    RelaxedAtomic<bool> loadInitiatedByUser { false };
    juce::String sampleName;
    SampleLocation location;
    std::optional<juce::String> displayNameOverride;
    int requestGeneration = 0;
    RelaxedAtomic<int> latestLoadGeneration { 0 };   // the last request that loads a sample; read by the audio thread

    // The pending slot: decoded samples on their way to the audio thread. Producers (the loader,
    // the message thread) publish; the audio thread takes the latest at the start of its step; the
    // message thread frees the replaced ones after each installation.
    LatestValueSlot<PendingSample> pendingSamples;

    // Strip targets: written by the parameter thread, read by the audio thread each step
    RelaxedAtomic<float> levelTarget { 1.0f }, panTarget { 0.0f };
    RelaxedAtomic<float> highEqTarget { 0.0f }, lowEqTarget { 0.0f };
    RelaxedAtomic<float> reverbSendTarget { 0.0f }, delaySendTarget { 0.0f };
    RelaxedAtomic<float> driveTarget { 0.25f };
    RelaxedAtomic<bool> muted { false }, soloed { false };
    RelaxedAtomic<bool> recordArmed { false };
    RelaxedAtomic<bool> recordInputStereo { true };

    // Clip settings: written by the message thread (and by an installation), read each step
    RelaxedAtomic<float> start { 0.0f }, end { 0.0f }, offset { 0.0f };
    RelaxedAtomic<float> sourceLoopStart { 0.0f }, sourceLoopEnd { 0.0f };
    RelaxedAtomic<float> fadeIn { 0.0f }, fadeOut { 0.0f };
    RelaxedAtomic<float> fadeInCurve { 0.5f }, fadeOutCurve { 0.5f };
    RelaxedAtomic<bool> reversed { false };

    // Signal state: the audio thread
    StepGainRamp tapeGain, inputGain;
    DriveStage tapeDrive { 0.25f }, inputDrive { 0.25f };
    TapeSaturator tapeSaturator, inputSaturator;
    TapeNoise noise;
    Biquad noiseToneShelf;
    TapeToneFilter toneFilter;
    DropoutApplier dropouts;
    TrackStrip strip;
    LinearRamp reverbSendRamp, delaySendRamp;
    LevelMeterSource driveMeter, levelMeter;
    juce::AudioBuffer<float> scratch, recordBuffer, driveBuffer, previousVoiceBuffer;
    Voice voice, previousVoice;
    float crossfade = 1.0f;
    bool crossfadeActive = false;
    float declickSeconds = declickLengthSeconds;

    // A clip change to declick: any thread sets the flag (after the length), the audio thread
    // takes it at its next step.
    RelaxedAtomic<float> requestedDeclickSeconds { declickLengthSeconds };
    std::atomic<bool> clipChanged { false };

    // Notices for the message thread: pushed from any thread without a lock, drained by a timer.
    MultiProducerQueue<Notice, 64> notices;
    RelaxedAtomic<bool> noticesOverflowed { false };
    TimedCallback noticeDelivery;

    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    JUCE_DECLARE_NON_COPYABLE (TapeTrack)
};

template <typename Callback>
void TapeTrack::callListeners (Callback&& callback)
{
    listeners.call ([&callback] (Listener& l) { callback (l); });
}
