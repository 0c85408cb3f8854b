/*
 * Models a tape machine's transport. MIDI keys, buttons and host state set a motor state, and each
 * call to process turns that state into a lagged and wobbled tape speed, a position on a looped or
 * linear tape, a playback gain and the noise-colour filters. Other threads only store requests (a
 * pending jump, a note clear, a lag cut-off, dirty key tracking), and process applies them at the
 * start of each step, before the tape moves. Recording and button notices raised inside the step
 * are queued and handed to listeners later by a timer.
 */
#include "TapeTransport.h"
#include "DropoutApplier.h"

#include <cmath>

namespace
{
    // Keys that play the tape at pitch, relative to note 60 at normal speed.
    constexpr int lowestPitchKey = 48;
    constexpr int highestPitchKey = 84;
    constexpr int unityNote = 60;
    constexpr double semitonesPerOctave = 12.0;
    constexpr double pitchBendRangeSemitones = 7.0;
    // A semitone offset within this of zero gives a key ratio of exactly 1, which skips the pow
    // call.
    constexpr double keyRatioTolerance = 0.001;

    // The transport keys.
    constexpr int stopKey = 36;
    constexpr int returnToZeroKey = 37;
    constexpr int playKey = 38;
    constexpr int rewindKeyNote = 40;
    constexpr int fastForwardKeyNote = 41;
    constexpr int locator1Key = 42;
    constexpr int reverseKeyNote = 43;
    constexpr int locator2Key = 44;
    constexpr int locator3Key = 46;

    // Motor factors and gains of the motor states.
    constexpr double playingFactor = 1.0;
    // Fast forward and rewind multiply the speed by 6 while the motor plays and by 12 from
    // standstill. Rewind uses the same factors negated.
    constexpr double windWhilePlayingFactor = 6.0;
    constexpr double windWhileStoppedFactor = 12.0;
    constexpr float playingGain = 1.0f;
    constexpr float windingGain = 0.7f;
    constexpr double motorEngagedThreshold = 0.00001;

    // The lag: cut-off ((1 - lag^0.1) * range + floor) * 32 Hz, fed once per step.
    constexpr float lagExponent = 0.1f;
    constexpr float lagRangeHz = 99.5f;
    constexpr float lagFloorHz = 0.5f;
    constexpr float initialLag = 0.5f;
    constexpr double highestLagCutoffFractionOfRate = 0.45;   // the filter is unstable at Nyquist
    // Used three ways: as the gap that updates the lag's direction, as the speed that counts as
    // moving, and as the speed below which the tape does not advance.
    constexpr double changeThreshold = 0.001;
    constexpr float gainSnapThreshold = 0.001f;

    // Below this speed the playback fades out, reaching silence at the fade floor.
    constexpr double fadeSpeed = 0.05;
    constexpr double fadeFloorSpeed = 0.01;
    constexpr double fadeRangeSpeed = 0.04;

    constexpr double jumpToleranceSeconds = 0.000001;
    // Tape length requests are clamped to 0.1 to 900 seconds.
    constexpr float shortestTapeSeconds = 0.1f;
    constexpr float longestTapeSeconds = 900.0f;
    constexpr double modulationThresholdSemitones = 0.001;

    // Noise and tone.
    constexpr float noiseLevelScale = 0.05f;
    // Equals setNoiseLevel (0.2): 0.2 * 0.2 * 0.05 = 0.002.
    constexpr float initialNoiseLevelTarget = 0.002f;
    constexpr double rampSecondsPerStepSample = 0.0003125;   // 10 ms of 32-sample steps per Hz
    constexpr float toneShelfFrequencyHz = 6000.0f;
    constexpr float toneShelfBandwidthOctaves = 1.0f;
    constexpr float normalTapeShelfDb = 7.5f;
    constexpr float chromeTapeShelfDb = 0.0f;
    // Above speed 1 the shelf rises by (offset - scale * exp(-rate * speed)) times the tape's wind
    // dB. This is about 0 at speed 1, about 1.0 at speed 6 (+6 dB normal, +8 dB chrome) and about
    // 1.11 at speed 12.
    constexpr double windShelfOffset = 1.122143;
    constexpr double windShelfScale = 1.748574;
    constexpr double windShelfRate = 0.4435606;
    constexpr double normalWindShelfDb = 6.0;
    constexpr double chromeWindShelfDb = 8.0;
    constexpr double speedLowPassHz = 25000.0;
    // The coefficients of g = pi*x + tanCubic*x^3 + tanQuintic*x^5, a polynomial in x = cut-off /
    // sample rate that approximates tan(pi*x) for the one-pole low-pass.
    constexpr double tanQuintic = 55.787388;
    constexpr double tanCubic = 10.108047;
    constexpr double pi = 3.14159265358979323846;

    constexpr int renderThreadStopTimeoutMs = 150;
    constexpr int noticeDeliveryIntervalMs = 20;

    // Keeps the dropout generators' sequences apart from the drift's for every seed.
    constexpr juce::int64 dropoutSeedOffset = 0x27d4eb2f;

    // Wraps a position into a loop of the given length: a whole multiple lands on 0 (never on the
    // length itself), and a position that is not a number starts the loop over.
    double wrapIntoLoop (double seconds, double length)
    {
        if (! std::isfinite (seconds))
            return 0.0;

        auto wrapped = std::fmod (seconds, length);
        if (wrapped < 0.0)
            wrapped += length;

        // A tiny negative position can round to exactly the length once the length is added back,
        // for example -1e-20 + 10 = 10. This check sends that case to 0.
        return wrapped >= length ? 0.0 : wrapped;
    }

    // With 32-sample steps, a lag of 0 gives 100 * 32 = 3200 Hz and a lag of 1 gives 0.5 * 32 = 16
    // Hz. A lag of 0.5 gives ((1 - 0.933) * 99.5 + 0.5) * 32, about 229 Hz.
    float lagCutoffFor (float lag)
    {
        return ((1.0f - std::pow (lag, lagExponent)) * lagRangeHz + lagFloorHz) * (float) TapeTransport::stepSamples;
    }
}

// Seeds the drift and dropouts from the system random generator, so each instance wobbles
// differently.
TapeTransport::TapeTransport()
    : TapeTransport (juce::Random::getSystemRandom().nextInt64())
{
}

// Starts at 44100 Hz so the transport can step before the host prepares it. The dropouts get a
// seed offset from the drift's seed.
TapeTransport::TapeTransport (juce::int64 randomSeed)
    : noiseLevelTarget (initialNoiseLevelTarget),
      blockPeriod (stepSamples / 44100.0),
      lagCutoffHz (lagCutoffFor (initialLag)),
      drift (randomSeed),
      dropouts (randomSeed + dropoutSeedOffset),
      noticeDelivery ([this] { deliverPostedNotices(); })
{
    speedLag.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    gainLag.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

    // The shelf starts flat at 0 dB. Each step then sets its gain from the tape type and speed.
    toneShelf.setAll (Biquad::highShelf, 0.0f, toneShelfFrequencyHz, 44100.0f, toneShelfBandwidthOctaves);
    noiseLevelRamp.setTarget (noiseLevelTarget);

    // Both oscillators are unsmoothed sines starting at phase 0. Their rates are set every step
    // from the tape speed.
    for (auto* oscillator : { &wow, &flutter })
    {
        oscillator->setWaveform (ModulationOscillator::sine);
        oscillator->setSmoothing (0.0f);
        oscillator->setPhaseOffset (0.0f);
    }

    prepareToPlay (44100.0);

    // Return-to-zero and the locators call back into locatorTriggered and locatorStateChanged.
    returnToZero.addListener (this);
    for (auto& locator : locators)
        locator.addListener (this);

    // Note 60 is the pitch the tape returns to when no key is held.
    notes.setNote (unityNote, 1);
    notes.setNote (unityNote, 0);

    // Notices queued by the step reach listeners within about 20 ms.
    noticeDelivery.startTimer (noticeDeliveryIntervalMs);
}

void TapeTransport::setSeed (juce::int64 randomSeed)
{
    // Reseeds both generators with the same offset the constructor uses.
    drift.reseed (randomSeed);
    dropouts.setSeed (randomSeed + dropoutSeedOffset);
}

TapeTransport::~TapeTransport()
{
    // The timer stops first, so no notice is delivered while the thread and listener links are
    // torn down.
    noticeDelivery.stopTimer();
    stopRenderThread();

    returnToZero.removeListener (this);
    for (auto& locator : locators)
        locator.removeListener (this);
}

//==================================================================================================
void TapeTransport::prepareToPlay (double newSampleRate)
{
    // A rate that is not finite or not positive is ignored, and the previous preparation stays.
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
        return;

    sampleRate = newSampleRate;

    const juce::dsp::ProcessSpec spec { newSampleRate, (juce::uint32) stepSamples, 1 };
    speedLag.prepare (spec);
    gainLag.prepare (spec);
    // Zeroing the applied value makes applyLagCutoff push the cut-off again, because its clamp
    // depends on the new rate.
    appliedLagCutoffHz = 0.0f;
    applyLagCutoff();

    // At 44100 Hz this floors 13.78 to 13 steps, about 416 samples or 9.4 ms.
    noiseLevelRamp.setLength ((int) std::floor (newSampleRate * rampSecondsPerStepSample));
    noiseLevelRamp.setTarget (noiseLevelTarget);
    // The ramp snaps to its target, so a re-prepare does not fade the noise in again.
    noiseLevelRamp.setCurrentToTarget();
    noiseLevel = noiseLevelRamp.getCurrent();

    toneShelf.setSampleRate ((float) newSampleRate);
    dropouts.setAmount (dropoutAmount);
    dropouts.prepare ((float) newSampleRate);
    drift.setSampleRate ((float) newSampleRate);
    barSync.setSampleRate (newSampleRate);
    // Seconds of tape per step at speed 1. At 44100 Hz, 32 / 44100 is about 0.000726 s.
    blockPeriod = stepSamples / newSampleRate;
}

void TapeTransport::applyLagCutoff()
{
    // The filter's own parameters belong to the audio thread; parameter threads only store the
    // wanted cut-off, which is kept below the rate at which the filter would become unstable.
    const auto wanted = lagCutoffHz.get();
    if (wanted == appliedLagCutoffHz)
        return;

    appliedLagCutoffHz = wanted;
    // The 0.45 * rate limit only bites below about 7111 Hz, since the highest wanted cut-off is
    // 3200 Hz.
    const auto usable = juce::jmin ((double) wanted, highestLagCutoffFractionOfRate * sampleRate.get());
    speedLag.setCutoffFrequency (usable);
    gainLag.setCutoffFrequency ((float) usable);
}

// Runs one step. It applies stored parameters, applies a pending jump, settles the motor state,
// lags and modulates the speed, sets the gain, moves the tape, then sets the filters and dropouts.
// The order matters: the tracks see the position from before the move.
void TapeTransport::process()
{
    applyLagCutoff();
    noiseLevelRamp.setTarget (noiseLevelTarget);
    dropouts.setAmount (dropoutAmount);
    drift.setWobble (wobble);
    drift.setAmount (driftAmount);

    // Read once, so the whole step sees one tape.
    const bool linear = isLinearTape();
    const bool ended = linearPassEnded;

    // A jump lands before the tape moves, so the tracks start the step at the new position.
    double jumpTarget = 0.0;
    if (pendingJump.take (jumpTarget))
        applyJump (jumpTarget, linear);

    // Keys and buttons decide the motor state before the speed is worked out.
    previousGain = gain.get();
    applyPendingNoteClear();
    updateKeyTracking();
    updateTransportState();

    noiseLevel = noiseLevelRamp.next();

    // The speed and its lag; the lag never overshoots its target.
    auto target = speed * keyRatio * motorFactor;
    if (reverseParameter)
        target = -target;
    if (reverseKey)
        target = -target;
    targetSpeed = target;

    auto lagged = laggedSpeed.get();
    // The direction only updates on a real gap, so small wobbles around the target keep the
    // previous direction for the overshoot clamp.
    if (std::abs (target - lagged) > changeThreshold)
        accelerating = target > lagged;

    lagged = speedLag.processSample (0, target);
    if ((accelerating && lagged > target) || (! accelerating && lagged < target))
        lagged = target;
    laggedSpeed = lagged;

    // An ended linear pass keeps the lag filter running but holds the moved speed at 0.
    auto current = ended ? 0.0 : lagged;

    // Wow and flutter run with the tape; the drift runs in real time.
    const auto rate = (ended ? 0.0f : (float) std::abs (lagged) * (float) stepSamples) / (float) sampleRate.get();
    wow.setIncrement (wowFrequency * rate);
    wow.setSmoothingFrequency (wowFrequency * rate);
    flutter.setIncrement (flutterFrequency * rate);
    flutter.setSmoothingFrequency (flutterFrequency * rate);

    const auto w = wow.next();
    const auto f = flutter.next();
    const auto d = drift.next();
    // Wobble is squared, so a wobble of 0.5 scales all the modulation by 0.25.
    const auto semitones = (double) ((w * wowAmount + f * flutterAmount + d) * wobbleSquared);
    if (std::abs (semitones) > modulationThresholdSemitones)
        current *= std::pow (2.0, semitones / semitonesPerOctave);
    currentSpeed = current;

    // The gain lag is fed every step so its state tracks the target. The gain only takes its
    // output while it differs from the target, snapping once within 0.001 and never going below 0.
    const auto lagGain = gainLag.processSample (0, targetGain);
    if (gain.get() != targetGain.get())
        gain = std::abs (gain - targetGain) < gainSnapThreshold ? targetGain.get() : juce::jmax (lagGain, 0.0f);

    // The tape counts as moving from when it gets going in play until it comes to rest.
    const auto absLagged = std::abs (lagged);
    if (moving && absLagged < changeThreshold)
    {
        moving = false;
        // A host return-to-zero asked for while the tape moved waits until the tape comes to rest.
        if (returnToZeroWhenStopped)
        {
            returnToZeroWhenStopped = false;
            pendingJump.request (0.0);
        }
    }
    else if (! moving && absLagged > changeThreshold && playing)
    {
        moving = true;
    }

    // Recording starts when the tape moves in play and ends when it stands with stop latched.
    if (recording && ! moving && stopLatch)
    {
        setRecording (false);
        post (Notice::buttonState);
    }
    else if (! recording && moving && recordPending)
    {
        setRecording (true);
    }

    // The tracks read the step from here (a shortened loop clamps it until the tape moves).
    const auto startPosition = position.get();
    // A loop shortened under the current position reads from the end of the new loop until the
    // tape moves and wraps.
    stepStartPosition = linear ? startPosition : juce::jmin (startPosition, (double) tapeLength.get());

    auto shelfDb = (double) (tapeType ? chromeTapeShelfDb : normalTapeShelfDb);

    // Near standstill the playback fades out, reaching silence at a hundredth of normal speed.
    if (absLagged < fadeSpeed)
        gain = gain * (float) (juce::jmax (absLagged - fadeFloorSpeed, 0.0) / fadeRangeSpeed);

    // Move the tape, in double precision so that a step is exact at any position.
    if (absLagged > changeThreshold)
    {
        // Seconds of tape covered this step, including the modulation. Negative steps run
        // backwards.
        const auto step = currentSpeed * blockPeriod;
        auto newPosition = startPosition + step;

        if (linear)
        {
            position = newPosition;
            // Reaching either end of the linear tape clamps the position and stops the transport
            // dead.
            if ((step < 0.0 && newPosition <= 0.0) || (step > 0.0 && newPosition >= linearTapeSeconds))
            {
                position = juce::jlimit (0.0, linearTapeSeconds, newPosition);
                stopAtLinearTapeBoundary();
            }
        }
        else
        {
            position = wrapIntoLoop (newPosition, tapeLength);
        }

        if (absLagged > 1.0)
            shelfDb += (windShelfOffset - windShelfScale * std::exp (-windShelfRate * absLagged))
                       * (tapeType ? chromeWindShelfDb : normalWindShelfDb);
    }

    // The noise colour follows the tape type and the speed.
    toneShelf.setGainDb ((float) shelfDb);

    // The cut-off grows with the square of the speed, up to 25 kHz at speed 1 or faster. At speed
    // 0.5 it is 6250 Hz.
    const auto cutoff = juce::jmin (speedLowPassHz * absLagged * absLagged, speedLowPassHz);
    const auto x = cutoff / sampleRate;
    const auto g = ((tanQuintic * x * x + tanCubic) * x * x + pi) * x;
    lowPassG = (float) g;
    // h = 1 / (1 + g) goes with g as the one-pole filter's pair that the tracks read through
    // getToneFilters.
    lowPassH = (float) (1.0 / (1.0 + g));

    // Dropouts come last, with the speed the tape actually moved at.
    dropouts.process ((float) currentSpeed.get());
}

void TapeTransport::applyJump (double target, bool linear)
{
    // Targets that are not finite, or that lie within a microsecond of the current position, are
    // dropped, so no listener call or bar resync happens for them.
    if (! std::isfinite (target) || std::abs (target - position) <= jumpToleranceSeconds)
        return;

    // A linear tape clamps the target to its ends, while a loop wraps it. The position listeners
    // are told is the clamped or wrapped one.
    target = linear ? juce::jlimit (0.0, linearTapeSeconds, target)
                    : wrapIntoLoop (target, tapeLength);

    position = target;
    barSync.resync();
    listeners.call ([target] (Listener& listener) { listener.tapePositionJumped (target); });
}

void TapeTransport::applyPendingNoteClear()
{
    // The held notes belong to the audio thread; Stop from the message thread asks for the clear.
    if (noteClearRequested.exchange (false))
    {
        notes.clear();
        keyTrackingDirty = true;
    }
}

void TapeTransport::updateKeyTracking()
{
    // The ratio is only recomputed after a note, pitch bend or clear has marked it dirty.
    if (! keyTrackingDirty.exchange (false))
        return;

    const auto n = notes.getCurrentNote() - unityNote + pitchBendSemitones;
    // Example: note 67 with no bend gives 7 semitones, so the ratio is 2^(7/12), about 1.498.
    keyRatio = std::abs (n) <= keyRatioTolerance ? 1.0 : std::pow (2.0, n / semitonesPerOctave);
}

void TapeTransport::updateTransportState()
{
    // Held pitch keys play even over a latched stop. Otherwise the play latch, or synchro start
    // with the host playing, plays unless stop is latched.
    const bool shouldPlay = notes.getNumHeldNotes() > 0 || (! stopLatch && (playLatch || (synchroStart && hostPlaying)));

    const bool rewindEngaged = rewindKey || (rewindParameter && hostPlaying);
    const bool fastForwardEngaged = fastForwardKey || (fastForwardParameter && hostPlaying);
    // A held key in one direction overrides the other direction's key and parameter. Two held keys
    // cancel to no winding.
    const bool newRewinding = rewindEngaged && ! fastForwardKey;
    const bool newFastForwarding = fastForwardEngaged && ! rewindKey;

    // A change of play state drops all winding requests, then falls through to set the motor
    // state.
    if (shouldPlay != playing)
    {
        fastForwardKey = false;
        rewindKey = false;
        fastForwardParameter = false;
        rewindParameter = false;

        if (shouldPlay)
        {
            targetGain = playingGain;
            playing = true;

            if (jumpOnRestart)
            {
                const auto seconds = position.get();
                listeners.call ([seconds] (Listener& listener) { listener.tapePositionJumped (seconds); });
                jumpOnRestart = false;
            }
        }
        else
        {
            targetGain = 0.0f;
            playing = false;

            // With no key held, pressing and releasing note 60 brings the key ratio back to 1 for
            // the next start.
            if (notes.getNumHeldNotes() == 0)
            {
                notes.setNote (unityNote, 100);
                notes.setNote (unityNote, 0);
                keyTrackingDirty = true;
            }
        }
    }
    else if (newRewinding == rewinding && newFastForwarding == fastForwarding)
    {
        if (returnToZeroWhenStopped && std::abs (motorFactor) > motorEngagedThreshold)
        {
            returnToZeroWhenStopped = false;
            pendingJump.request (0.0);
        }
        return;
    }

    // Apply the new motor state.
    const bool isPlaying = playing;
    if (newRewinding || newFastForwarding)
    {
        // Winding from standstill cuts the gain at once, while winding during play lags down to
        // 0.7.
        if (! shouldPlay)
            gain = 0.0f;
        else
            targetGain = windingGain;
    }
    else
    {
        // Winding that ends while the motor plays returns to the playing gain.
        targetGain = isPlaying ? playingGain : 0.0f;
    }

    rewinding = newRewinding;
    fastForwarding = newFastForwarding;
    updateInputMonitoring();
    listeners.call ([isPlaying] (Listener& listener) { listener.transportStateChanged (isPlaying); });

    if (fastForwarding)
        motorFactor = isPlaying ? windWhilePlayingFactor : windWhileStoppedFactor;
    else if (rewinding)
        motorFactor = isPlaying ? -windWhilePlayingFactor : -windWhileStoppedFactor;
    else
        motorFactor = isPlaying ? playingFactor : 0.0;

    // After winding from standstill, the next start tells listeners the new position as if it were
    // a jump.
    if ((fastForwarding || rewinding) && ! isPlaying)
        jumpOnRestart = true;

    // A return-to-zero waits for the motor to turn, in either direction, before it jumps.
    if (returnToZeroWhenStopped && std::abs (motorFactor) > motorEngagedThreshold)
    {
        returnToZeroWhenStopped = false;
        pendingJump.request (0.0);
    }
}

void TapeTransport::stopAtLinearTapeBoundary()
{
    // Latches stop and clears every key, parameter and held note, so updateTransportState settles
    // on stopped. The zeroing below then skips the lag.
    stopLatch = true;
    fastForwardKey = false;
    rewindKey = false;
    fastForwardParameter = false;
    rewindParameter = false;
    notes.clear();
    keyTrackingDirty = true;

    updateTransportState();

    // The tape stops dead at the end, without the lag.
    motorFactor = 0.0;
    targetSpeed = 0.0;
    laggedSpeed = 0.0;
    currentSpeed = 0.0;
    speedLag.reset();
    targetGain = 0.0f;
    gain = 0.0f;
    gainLag.reset();
    moving = false;

    if (recording)
        setRecording (false);

    post (Notice::buttonState);
}

//==================================================================================================
void TapeTransport::setHostPlaying (bool isPlaying)
{
    // Only a real change of host state clears the latches and winding.
    if (hostPlaying.exchange (isPlaying) == isPlaying)
        return;

    playLatch = false;
    fastForwardKey = false;
    rewindKey = false;
    fastForwardParameter = false;
    rewindParameter = false;

    // With synchro start the stop latch follows the host. Without it, a host start latches stop
    // and a host stop leaves the latch as it is.
    if (synchroStart)
        stopLatch = ! isPlaying;
    else if (isPlaying)
        stopLatch = true;

    returnToZero.setHostPlaying (isPlaying);
    for (auto& locator : locators)
        locator.setHostPlaying (isPlaying);
}

void TapeTransport::setHostPosition (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    // Only a host move to 0 from a non-zero position, while the host is stopped and not recording,
    // returns the tape to zero.
    if (seconds == 0.0f && ! recording && lastHostPosition != 0.0f && ! hostPlaying)
    {
        if (moving)
            returnToZeroWhenStopped = true;
        else
            pendingJump.request (0.0);
    }

    lastHostPosition = seconds;
}

//==================================================================================================
void TapeTransport::noteOn (int note, int velocity)
{
    // A clear that Stop asked for earlier runs first, so it does not wipe the note arriving now.
    applyPendingNoteClear();

    if (note >= lowestPitchKey && note <= highestPitchKey)
    {
        // With retrigger on, the first key pressed (velocity of at least 1) restarts the tape from
        // zero.
        if (retrigger && velocity >= 1 && notes.getNumHeldNotes() == 0)
            pendingJump.request (0.0);

        notes.setNote (note, velocity);
        keyTrackingDirty = true;
        return;
    }

    // Notes outside 48 to 84 are transport commands, and unknown notes are ignored.
    handleKeyCommand (note, true);
}

void TapeTransport::noteOff (int note)
{
    applyPendingNoteClear();

    if (note >= lowestPitchKey && note <= highestPitchKey)
    {
        notes.setNote (note, 0);
        keyTrackingDirty = true;
        return;
    }

    handleKeyCommand (note, false);
}

void TapeTransport::handleKeyCommand (int note, bool pressed)
{
    switch (note)
    {
        case stopKey:
            if (pressed)
            {
                // Pressing stop latches it, while releasing it only updates the button display.
                setStopPressed (true);
            }
            else
            {
                stopPressed = false;
                listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
            }
            break;

        case returnToZeroKey:
            returnToZero.setPressed (pressed);
            break;

        case playKey:
            // Play only acts on press, since it latches.
            if (pressed)
                play (true);
            break;

        case rewindKeyNote:
            setRewindPressed (pressed);
            break;

        case fastForwardKeyNote:
            setFastForwardPressed (pressed);
            break;

        case locator1Key: locators[0].setPressed (pressed); break;
        case locator2Key: locators[1].setPressed (pressed); break;
        case locator3Key: locators[2].setPressed (pressed); break;

        case reverseKeyNote:
            reverseKey = pressed;
            listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
            break;

        default:
            break;
    }
}

void TapeTransport::setPitchBend (double value)
{
    if (! std::isfinite (value))
        return;

    // Scales the bend by 7 semitones, so a value of 1 bends a fifth. The ratio updates at the next
    // step.
    pitchBendSemitones = value * pitchBendRangeSemitones;
    keyTrackingDirty = true;
}

void TapeTransport::allNotesOff()
{
    // Requests the clear and applies it at once on the calling thread.
    noteClearRequested = true;
    applyPendingNoteClear();
}

//==================================================================================================
void TapeTransport::play (bool pressed)
{
    // Latches play and drops the winding keys. The winding parameters stay as they are.
    if (! pressed)
        return;

    playLatch = true;
    stopLatch = false;
    fastForwardKey = false;
    rewindKey = false;
}

void TapeTransport::setStopPressed (bool pressed)
{
    if (pressed)
    {
        stopLatch = true;
        fastForwardKey = false;
        rewindKey = false;
        fastForwardParameter = false;
        rewindParameter = false;
        // The notes belong to the audio thread, so Stop only asks for the clear.
        noteClearRequested = true;
    }

    stopPressed = pressed;
    listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
}

void TapeTransport::toggleSynchroStart (bool clicked)
{
    if (! clicked)
        return;

    // Flipping the mode clears both latches, so the transport then follows held keys or the host.
    synchroStart = ! synchroStart;
    playLatch = false;
    stopLatch = false;
}

void TapeTransport::setSynchroStart (bool shouldFollowHost)
{
    synchroStart = shouldFollowHost;

    if (hostPlaying)
    {
        fastForwardKey = false;
        rewindKey = false;
    }
}

void TapeTransport::setRewindPressed (bool pressed)
{
    // Pressing one wind key releases the other, so at most one is held through these setters.
    if (pressed)
        fastForwardKey = false;

    rewindKey = pressed;
}

void TapeTransport::setFastForwardPressed (bool pressed)
{
    if (pressed)
        rewindKey = false;

    fastForwardKey = pressed;
}

void TapeTransport::toggleRecord (bool clicked)
{
    if (! clicked)
        return;

    // While recording, Record stops it. Otherwise it arms or disarms, and process starts recording
    // once the tape moves.
    if (recording)
        setRecording (false);
    else
        recordPending = ! recordPending;

    listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
}

void TapeTransport::cancelRecording()
{
    // Disarms, and notifies listeners only if something was armed or running.
    bool changed = recordPending.exchange (false);

    if (recording)
    {
        setRecording (false);
        changed = true;
    }

    if (changed)
        listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
}

void TapeTransport::locatorTriggered (float seconds)
{
    // The jump lands at the start of the next step.
    pendingJump.request ((double) seconds);
}

void TapeTransport::locatorStateChanged()
{
    listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
}

RenderThread& TapeTransport::getRenderThread()
{
    // The thread is started on first use.
    if (! renderThread.isThreadRunning())
        renderThread.startThread();

    return renderThread;
}

void TapeTransport::stopRenderThread()
{
    renderThread.stop (renderThreadStopTimeoutMs);
}

//==================================================================================================
void TapeTransport::setSpeed (double newSpeed)
{
    if (std::isfinite (newSpeed))
        speed = newSpeed;
}

void TapeTransport::setTapeLag (float lag)
{
    // The lag is clamped to 0 to 1, which maps to a cut-off of 3200 Hz down to 16 Hz.
    if (std::isfinite (lag))
        lagCutoffHz = lagCutoffFor (juce::jlimit (0.0f, 1.0f, lag));
}

void TapeTransport::setWobble (float value)
{
    if (! std::isfinite (value))
        return;

    wobble = value;
    // The square is kept so each step scales the modulation without recomputing it.
    wobbleSquared = value * value;
}

void TapeTransport::setNoiseLevel (float value)
{
    // A value of 1 gives 0.05. The ramp moves toward the target over about 10 ms.
    if (std::isfinite (value))
        noiseLevelTarget = value * value * noiseLevelScale;
}

void TapeTransport::setTapeLength (float seconds)
{
    // The looped-tape arithmetic divides by the length, so only a real length gets through.
    if (! std::isfinite (seconds))
        return;

    const auto length = juce::jlimit (shortestTapeSeconds, longestTapeSeconds, seconds);
    requestedTapeLength = length;

    // During a recording pass the length stays held. The request is stored and applies at
    // resetRecordingPass.
    if (! tapeLengthHeld)
        tapeLength = length;
}

void TapeTransport::resetRecordingPass()
{
    // Releases the held length and the linear pass, so the tape can move again.
    tapeLengthHeld = false;
    tapeLength = requestedTapeLength.get();
    passMode = 0;
    linearPassEnded = false;
}

//==================================================================================================
void TapeTransport::setRecording (bool on)
{
    // The message thread (Record, cancel) and the audio thread (the step) may race for the same
    // transition; only the one that makes it does the bookkeeping.
    if (! recording.compareAndSet (! on, on))
        return;

    // Starting records whether the linear tape was empty and holds the loop length. Stopping a
    // pass whose mode is 1 ends it, which holds the speed at 0 in process until
    // resetRecordingPass.
    if (on)
    {
        passMode = linearTapeEmpty.get();
        tapeLengthHeld = true;
    }
    else if (passMode == 1)
    {
        linearPassEnded = true;
    }

    recordPending = false;
    updateInputMonitoring();
    post (on ? Notice::recordingStarted : Notice::recordingStopped);
}

void TapeTransport::setMonitorSwitchingMode (int mode)
{
    if (monitorSwitchingMode.exchange (mode) == mode)
        return;

    // Entering mode 1 drops any manual choice, so monitoring falls back to the automatic state.
    if (mode == 1)
    {
        manualMonitoringPending = false;
        updateInputMonitoring();
    }
}

void TapeTransport::setAnyTrackArmed (bool isArmed)
{
    anyTrackArmed = isArmed;
    updateInputMonitoring();
}

void TapeTransport::setInputMonitoring (bool shouldMonitor)
{
    // In mode 1 the value becomes a manual choice that updateInputMonitoring weighs against
    // recording.
    if (monitorSwitchingMode == 1)
    {
        manualMonitoringValue = shouldMonitor;
        manualMonitoringPending = true;
        updateInputMonitoring();
        return;
    }

    setInputMonitoringState (shouldMonitor);
}

void TapeTransport::updateInputMonitoring()
{
    // Monitoring only changes on its own in mode 1.
    if (monitorSwitchingMode != 1)
        return;

    if (recording && manualMonitoringPending && ! manualMonitoringValue)
    {
        // Recording overrides a manual choice to hear the tape only.
        manualMonitoringPending = false;
        setInputMonitoringState (true);
    }
    else if (manualMonitoringPending)
    {
        setInputMonitoringState (manualMonitoringValue);
    }
    else
    {
        setInputMonitoringState (getAutoMonitoringState());
    }
}

void TapeTransport::setInputMonitoringState (bool shouldMonitor)
{
    // Listeners hear only real changes.
    if (inputMonitoring.exchange (shouldMonitor) != shouldMonitor)
        listeners.call ([] (Listener& listener) { listener.inputMonitoringChanged(); });
}

//==================================================================================================
void TapeTransport::getToneFilters (Biquad& shelf, LowPassCoefficients& lowPass) const
{
    // The tracks copy the step's shelf and low-pass coefficients.
    shelf.copyFrom (toneShelf);
    lowPass.g = lowPassG;
    lowPass.h = lowPassH;
}

void TapeTransport::getDropoutState (DropoutApplier& applier) const
{
    dropouts.copyTo (applier);
}

void TapeTransport::post (Notice notice)
{
    // A full queue sets a flag instead of blocking the audio thread.
    if (! postedNotices.push (notice))
        postedNoticesOverflowed = true;
}

void TapeTransport::deliverPostedNotices()
{
    Notice notice;
    // Runs on the timer and delivers queued notices in order.
    while (postedNotices.pop (notice))
    {
        switch (notice)
        {
            case Notice::recordingStarted:
            case Notice::recordingStopped:
            {
                const bool on = notice == Notice::recordingStarted;
                listeners.call ([on] (Listener& listener) { listener.recordingStateChanged (on); });
                break;
            }

            case Notice::buttonState:
                listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
                break;
        }
    }

    // Notices that did not fit in the queue are summed up by the state they led to.
    if (postedNoticesOverflowed.exchange (false))
    {
        const bool on = recording;
        listeners.call ([on] (Listener& listener) { listener.recordingStateChanged (on); });
        listeners.call ([] (Listener& listener) { listener.transportButtonStateChanged(); });
    }
}
