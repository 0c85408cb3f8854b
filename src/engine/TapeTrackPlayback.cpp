// Playing: the step that reads the clip at the tape position, its crossfades, the tape and input paths, the sends.
#include "TapeTrack.h"
#include <algorithm>
#include <cmath>

namespace
{
    // Ramp lengths per Hz of sample rate, in single precision as the tracks have always used them
    // (so 44100 Hz gives 4410 and 440 samples).
    constexpr float driveRampSeconds = 0.1f;
    constexpr float sendRampSeconds = 0.01f;

    // The monitoring gains move over this long, in samples rounded to the nearest.
    constexpr double monitoringRampSeconds = 0.005;

    // A clip fades out this long (in tape seconds) before its edge, so it is silent at the edge.
    constexpr double edgeFadeSeconds = 0.005;

    // The tape sends feed the effects hot: the send gain is scaled by this.
    constexpr float sendScale = 4.0f;

    // Hiss is generated at twice the transport's noise level, half that for a mono sample.
    constexpr float noiseLevelScale = 2.0f;
    constexpr float monoNoiseScale = 0.5f;

    // Before the pass starts, monitoring with the monitor-tape preference 1 keeps the tape at half.
    constexpr float monitoredTapeGain = 0.5f;
    constexpr int monitorTapeHalfMode = 1;

    constexpr float halfPi = 1.5707964f;

    int samplesFor (double sampleRate, float seconds)
    {
        return (int) std::floor (sampleRate * (double) seconds);
    }
}

//==================================================================================================
void TapeTrack::prepareToPlay (double sampleRate)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;

    // The targets first, so that every ramp below lands on them.
    updateStripTargets();
    strip.prepare (sampleRate);
    toneFilter.prepare (sampleRate);

    for (auto* drive : { &tapeDrive, &inputDrive })
        drive->setRampLength (samplesFor (sampleRate, driveRampSeconds));

    for (auto* ramp : { &reverbSendRamp, &delaySendRamp })
        ramp->setLength (samplesFor (sampleRate, sendRampSeconds));

    const auto monitoringSamples = (int) std::lround (sampleRate * monitoringRampSeconds);
    tapeGain.setLength (monitoringSamples);
    inputGain.setLength (monitoringSamples);

    tapeDrive.jumpToTarget();
    inputDrive.jumpToTarget();
    reverbSendRamp.setCurrentToTarget();
    delaySendRamp.setCurrentToTarget();
    tapeGain.jumpToTarget();
    inputGain.jumpToTarget();
}

void TapeTrack::updateStripTargets()
{
    strip.setLevel (levelTarget);
    strip.setPan (panTarget);
    strip.setHighEq (highEqTarget);
    strip.setLowEq (lowEqTarget);
    strip.setMuteState (muted, soloed);
    tapeDrive.setDrive (driveTarget);
    inputDrive.setDrive (driveTarget);
    reverbSendRamp.setTarget (reverbSendTarget);
    delaySendRamp.setTarget (delaySendTarget);
}

TapeTrack::StepContext TapeTrack::readStep() const
{
    StepContext step;
    step.tapeLength = (double) transport.getTapeLength();
    step.startPosition = transport.getStepStartPosition();
    step.endPosition = transport.getTapePosition();
    step.speed = transport.getCurrentSpeed();
    step.hostRate = transport.getSampleRate();
    step.running = transport.isTapeRunning();
    step.hasSample = player.getNumSamples() > 0;
    return step;
}

//==================================================================================================
void TapeTrack::process (juce::AudioBuffer<float>& trackBuffer, juce::AudioBuffer<float>& reverbSend,
                         juce::AudioBuffer<float>& delaySend, bool directOut)
{
    constexpr auto n = stepSamples;

    if (trackBuffer.getNumChannels() < 2 || trackBuffer.getNumSamples() < n)
    {
        jassertfalse;   // the audio loop hands every track four channels of one step
        return;
    }

    installPendingSample();
    updateStripTargets();

    const auto step = readStep();
    const auto clip = getFadeShape();
    const auto clipOffset = offset.get();
    syncClipChange (step, clipOffset, clip.start);

    // The record input, kept before the clip overwrites the buffer.
    recordBuffer.clear();
    if (! trackBuffer.hasBeenCleared())
    {
        recordBuffer.copyFrom (0, 0, trackBuffer, 0, 0, n);
        recordBuffer.copyFrom (1, 0, trackBuffer, 1, 0, n);
    }
    writeRecordInput();

    const auto tape = advanceTapeGain();
    const auto input = advanceInputGain();
    driveBuffer.clear();

    const auto mono = player.isMono();
    const auto hasSample = step.hasSample;

    trackBuffer.clear();
    auto* left = trackBuffer.getWritePointer (0);
    auto* right = trackBuffer.getWritePointer (1);

    renderClip (left, right, step, clip, clipOffset, mono);

    const bool playing = tape.from != 0.0f || tape.to != 0.0f;
    if (playing)
    {
        processTapePath (left, right, mono, step, hasSample);

        // A mono sample leaves the dropouts in both channels, so both follow the gain.
        applyGainRamp (left, tape.from, tape.to);
        applyGainRamp (right, tape.from, tape.to);
    }
    else
    {
        juce::FloatVectorOperations::clear (left, n);
        juce::FloatVectorOperations::clear (right, n);
    }

    const bool inputSilent = input.from == 0.0f && input.to == 0.0f;
    if (! inputSilent)
        processInputPath (left, right, input.from, input.to);

    driveMeter.measure (driveBuffer.getReadPointer (0), driveBuffer.getReadPointer (1), n);

    // The direct output is taken before the strip: no level, pan, shelves, mute or sends.
    if (directOut && trackBuffer.getNumChannels() >= 4)
    {
        juce::FloatVectorOperations::multiply (trackBuffer.getWritePointer (2), left, directOutputGain, n);
        juce::FloatVectorOperations::multiply (trackBuffer.getWritePointer (3), right, directOutputGain, n);
    }

    const bool inputMonoOrSilent = inputSilent || ! recordInputStereo;
    const bool stripMono = playing ? (mono && inputMonoOrSilent) : inputMonoOrSilent;

    strip.process (left, right, n, stripMono, transport.isAnySoloActive(), step.running && hasSample);
    levelMeter.measure (left, right, n);
    addSends (left, right, reverbSend, delaySend);
}

void TapeTrack::installPendingSample()
{
    const auto* pending = pendingSamples.takeLatest();
    if (pending == nullptr || pending->sample == nullptr)
        return;

    // A sample queued before a newer load was asked for (the empty track of an undo that a redo
    // followed at once) would only disturb the clip the newer sample brings; the newer one follows.
    if (pending->generation != anyGeneration && pending->generation < latestLoadGeneration.get())
        return;

    // A copy of the pointer: the slot keeps its own reference, so neither this nor the release of
    // the previous sample ever frees memory on the audio thread.
    player.setSample (pending->sample);
    applyLoadedSample (pending->clearsStart);

    Notice notice;
    notice.type = Notice::sampleInstalled;
    notice.generation = pending->generation;
    post (notice);
}

StepGainRamp::Step TapeTrack::advanceTapeGain()
{
    const bool monitoring = recordArmed && transport.isInputMonitoring();
    const bool started = isRecording();

    float target = started ? 0.0f : 1.0f;
    if (monitoring)
        target = (! started && transport.getMonitorTapeMode() == monitorTapeHalfMode) ? monitoredTapeGain : 0.0f;

    return tapeGain.advance (std::min (target, 1.0f), stepSamples);
}

StepGainRamp::Step TapeTrack::advanceInputGain()
{
    const bool monitoring = recordArmed && transport.isInputMonitoring();
    return inputGain.advance (monitoring ? 1.0f : 0.0f, stepSamples);
}

void TapeTrack::applyGainRamp (float* samples, float from, float to)
{
    const auto increment = (to - from) / (float) stepSamples;

    for (int i = 0; i < stepSamples; ++i)
        samples[i] *= from + (float) i * increment;
}

//==================================================================================================
void TapeTrack::syncClipChange (const StepContext& step, float offsetSeconds, float startSeconds)
{
    if (! step.running)
    {
        crossfadeActive = false;
        crossfade = 1.0f;
    }

    // A change that arrives while a crossfade runs waits until it has finished.
    if (crossfadeActive || ! clipChanged.exchange (false, std::memory_order_acquire))
        return;

    crossfadeActive = step.running && voice.insideClip;

    if (crossfadeActive)
    {
        previousVoice = voice;
        crossfade = 0.0f;
    }
    else
    {
        crossfade = 1.0f;
    }

    if (voice.headA.fade < 1.0f)
    {
        voice.headA.fade = 1.0f;
        voice.headB.fade = 1.0f;
    }

    // The new reading starts where this step starts, so it lines up with a fresh render.
    const auto x = step.startPosition;
    const auto wrapped = x < startSeconds;
    const auto tapeTime = wrapped ? step.tapeLength + x : x;
    voice.headA.tapeTime = tapeTime;
    player.setHeadPosition (voice.headA, tapeTime - offsetSeconds);

    declickSeconds = requestedDeclickSeconds;
}

void TapeTrack::triggerDeclick()
{
    requestedDeclickSeconds = declickLengthSeconds;
    clipChanged.store (true, std::memory_order_release);
}

void TapeTrack::tapePositionJumped (double seconds)
{
    recordJump (seconds);
    triggerDeclick();
}

//==================================================================================================
int TapeTrack::getCrossingIndex (double x, const StepContext& step)
{
    return getCrossingIndex (x, step.startPosition, step.endPosition, step.tapeLength, step.speed);
}

int TapeTrack::getCrossingIndex (double x, double p0, double p1, double length, double speed)
{
    if (! (length > 0.0))
        return -1;

    x = x >= 0.0 ? std::fmod (x, length) : x + length;

    if (speed > 0.0)
    {
        // The step wrapped over the tape's end: unfold it.
        if (p0 > p1)
        {
            const auto oldEnd = p1;
            p1 += length;
            if (x < oldEnd)
                x += length;
        }

        if (x < p0 || x > p1)
            return -1;
    }
    else
    {
        if (p1 > p0)
        {
            const auto oldStart = p0;
            p0 += length;
            if (x < oldStart)
                x += length;
        }

        if (x < p1 || x > p0)
            return -1;
    }

    // The tape can count as moving while this step did not move it at all.
    const auto moved = p1 - p0;
    if (moved == 0.0)
        return -1;

    return (int) std::round ((x - p0) * (double) (stepSamples - 1) / moved);
}

void TapeTrack::renderClip (float* left, float* right, const StepContext& step, const FadeShape& clip,
                            float offsetSeconds, bool mono)
{
    const auto length = step.tapeLength;

    // An empty clip (its end not after its start) plays nothing, like a missing sample.
    if (! step.hasSample || clip.start >= length || ! step.running || length <= 0.0
        || clip.end <= clip.start)
        return;

    const auto p = step.startPosition;
    const auto clipStart = (double) clip.start;
    const auto clipEnd = (double) clip.end;
    const auto clipLength = clipEnd - clipStart;
    const bool coversTape = clipLength >= length;
    const bool forward = step.speed > 0.0;

    bool inside = true;
    if (! coversTape)
    {
        // A clip may run over the tape's end and on from its beginning.
        const auto e = clipEnd > length ? clipEnd - length : clipEnd;
        inside = e < clipStart ? (p < e || p > clipStart) : (clipStart < p && p < e);
    }

    voice.insideClip = inside;

    if (! coversTape && ! inside)
    {
        const auto edge = forward ? clipStart : clipEnd;
        if (const auto k = getCrossingIndex (edge, step); k >= 0)
            enterAt (left, right, k, edge, offsetSeconds, step, clip, mono);
    }
    else
    {
        if (! forward && clipStart <= p && p < clipStart + edgeFadeSeconds)
        {
            const auto t = length + p;
            player.setHeadPosition (voice.headA, t - offsetSeconds);
            voice.headA.tapeTime = coversTape ? t : p;
        }

        // Within the last 0.005 s before the edge the tape leaves by, a head that has faded out
        // stays silent: waking it there would play a burst right at the clip's edge.
        auto toEdge = forward ? (clipEnd > length ? clipEnd - length : clipEnd) - p : p - clipStart;
        if (toEdge < 0.0)
            toEdge += length;
        const bool mayWake = coversTape || toEdge > edgeFadeSeconds;

        if (! coversTape && ! forward)
        {
            if (const auto k = getCrossingIndex (clipStart + edgeFadeSeconds, step); k >= 0)
                exitAt (left, right, k, step, clip, mono);
            else
                renderPlain (left, right, step, clip, mono, mayWake);
        }
        else if (! coversTape)
        {
            const auto kStart = getCrossingIndex (clipStart, step);
            const auto kEnd = getCrossingIndex (clipEnd, step);

            if (kStart >= 0 && kEnd >= 0)
                enterAt (left, right, kStart, clipStart, offsetSeconds, step, clip, mono);
            else if (const auto k = getCrossingIndex (clipEnd - edgeFadeSeconds, step); k >= 0)
                exitAt (left, right, k, step, clip, mono);
            else
                renderPlain (left, right, step, clip, mono, mayWake);
        }
        else if (forward)
        {
            if (const auto k = getCrossingIndex (clipStart, step); k >= 0)
                wrapAt (left, right, k, clipStart - offsetSeconds, clipStart, step, clip, mono);
            else
                renderPlain (left, right, step, clip, mono, mayWake);
        }
        else
        {
            if (const auto k = getCrossingIndex (clipStart + edgeFadeSeconds, step); k >= 0)
                wrapAt (left, right, k, length + edgeFadeSeconds + clipStart - offsetSeconds,
                        length + clipStart + edgeFadeSeconds, step, clip, mono);
            else
                renderPlain (left, right, step, clip, mono, mayWake);
        }
    }

    crossfadeFromPreviousVoice (left, right, step, clip, mono);

    if (crossfadeActive && crossfade >= 1.0f)
        crossfadeActive = false;

    toneFilter.setBypassed (transport.getTapeType());
    toneFilter.process (left, right, stepSamples);
}

void TapeTrack::enterAt (float* left, float* right, int k, double tapeTime, double offsetSeconds,
                         const StepContext& step, const FadeShape& clip, bool mono)
{
    player.setHeadPosition (voice.headA, tapeTime - offsetSeconds);
    voice.headA.tapeTime = tapeTime;
    voice.headA.fade = 0.0f;
    voice.headA.fadeDirection = 1.0f;

    // Silence up to the crossing sample, then the clip fades in.
    renderVoice (left + k, right + k, stepSamples - k, voice, step, clip, mono);
}

void TapeTrack::exitAt (float* left, float* right, int k, const StepContext& step, const FadeShape& clip, bool mono)
{
    if (k > 0)
        renderVoice (left, right, k, voice, step, clip, mono);

    voice.headA.fade = 0.0f;
    voice.headA.fadeDirection = 0.0f;
    renderVoice (left + k, right + k, stepSamples - k, voice, step, clip, mono);
}

void TapeTrack::wrapAt (float* left, float* right, int k, double sourceTime, double tapeTime,
                        const StepContext& step, const FadeShape& clip, bool mono)
{
    if (k > 0)
        renderVoice (left, right, k, voice, step, clip, mono);

    {
        // The old position fades out in headB while the new one fades in in headA.
        const juce::ScopedLock sl (player.getLock());
        voice.headB.sourcePosition = voice.headA.sourcePosition;
        voice.headB.fade = 0.0f;
        voice.headB.fadeDirection = 0.0f;
        voice.headA.fade = 0.0f;
        voice.headA.fadeDirection = 1.0f;
        player.setHeadPosition (voice.headA, sourceTime);
    }

    voice.headB.tapeTime = voice.headA.tapeTime;
    voice.headA.tapeTime = tapeTime;
    renderVoice (left + k, right + k, stepSamples - k, voice, step, clip, mono);
}

void TapeTrack::renderPlain (float* left, float* right, const StepContext& step, const FadeShape& clip, bool mono,
                             bool mayWake)
{
    // A head that finished fading out (after an edit or a jump) plays at once at full level again.
    if (mayWake && voice.headA.fade >= 1.0f && voice.headA.fadeDirection < 0.5f)
        voice.headA.fadeDirection = 1.0f;

    renderVoice (left, right, stepSamples, voice, step, clip, mono);
}

void TapeTrack::renderVoice (float* left, float* right, int count, Voice& reading, const StepContext& step,
                             const FadeShape& clip, bool mono)
{
    juce::FloatVectorOperations::clear (left, count);
    juce::FloatVectorOperations::clear (right, count);

    if (count <= 0 || ! step.hasSample)
        return;

    auto* scratchLeft = scratch.getWritePointer (0);
    auto* scratchRight = scratch.getWritePointer (1);
    const auto increment = step.hostRate > 0.0 ? step.speed / step.hostRate : 0.0;

    const auto readFaded = [&] (ReadHead& head, bool holdEdgeGain)
    {
        player.readHead (scratchLeft, scratchRight, count, head, step.speed, step.hostRate);

        if (skipsUnitFadeGain (clip, head, count, increment))
            return;

        for (int i = 0; i < count; ++i)
        {
            // The old reading of a wrap runs on past the clip's edge while it fades out on its own
            // fade; it keeps the gain of the edge there, so the crossfade is not cut to silence.
            const auto t = holdEdgeGain ? juce::jlimit ((double) clip.start, (double) clip.end, head.tapeTime)
                                        : head.tapeTime;
            const auto gain = getFadeGain (clip, t);
            scratchLeft[i] *= gain;
            scratchRight[i] *= gain;
            head.tapeTime += increment;
        }
    };

    const auto addScratch = [&]
    {
        juce::FloatVectorOperations::add (left, scratchLeft, count);
        if (! mono)
            juce::FloatVectorOperations::add (right, scratchRight, count);
    };

    readFaded (reading.headA, false);

    if (reading.headB.fade < 1.0f && clip.end > clip.start)
    {
        addScratch();
        readFaded (reading.headB, true);
    }

    addScratch();
}

bool TapeTrack::skipsUnitFadeGain (const FadeShape& clip, ReadHead& head, int count, double increment)
{
    // Without fades a head that stays inside the clip for the whole block has a gain of exactly 1
    // throughout (the tape time moves one way, so its ends decide); the tape time moves on as the
    // sample-by-sample loop would move it.
    if (clip.fadeIn > 0.0f || clip.fadeOut > 0.0f || ! (clip.end - clip.start > 0.0f))
        return false;

    const auto inside = [&clip] (double t) { return t >= (double) clip.start && t <= (double) clip.end; };
    const auto first = head.tapeTime;
    auto t = first;
    for (int i = 1; i < count; ++i)
        t += increment;

    if (! (inside (first) && inside (t)))
        return false;

    head.tapeTime = t + increment;
    return true;
}

void TapeTrack::crossfadeFromPreviousVoice (float* left, float* right, const StepContext& step,
                                            const FadeShape& clip, bool mono)
{
    if (crossfade >= 1.0f)
        return;

    auto* previousLeft = previousVoiceBuffer.getWritePointer (0);
    auto* previousRight = previousVoiceBuffer.getWritePointer (1);
    renderVoice (previousLeft, previousRight, stepSamples, previousVoice, step, clip, mono);

    const auto fadeSamples = step.hostRate * (double) declickSeconds;
    const auto increment = fadeSamples > 0.0 ? (float) std::abs (step.speed / fadeSamples) : 1.0f;

    for (int i = 0; i < stepSamples; ++i)
    {
        auto in = 1.0f;
        auto out = 0.0f;

        if (crossfade < 1.0f)
        {
            in = std::sin (crossfade * halfPi);
            out = std::cos (crossfade * halfPi);
        }

        left[i] = in * left[i] + out * previousLeft[i];
        right[i] = in * right[i] + out * previousRight[i];
        crossfade += increment;
    }
}

//==================================================================================================
void TapeTrack::processTapePath (float* left, float* right, bool mono, const StepContext& step, bool hasSample)
{
    const auto g0 = transport.getPreviousGain();
    const auto g1 = transport.getGain();
    applyGainRamp (left, g0, g1);
    if (! mono)
        applyGainRamp (right, g0, g1);

    if (step.running && hasSample)
        tapeDrive.process (left, mono ? nullptr : right, stepSamples);

    juce::FloatVectorOperations::add (driveBuffer.getWritePointer (0), left, stepSamples);
    juce::FloatVectorOperations::add (driveBuffer.getWritePointer (1), mono ? left : right, stepSamples);

    if (step.running)
    {
        TapeTransport::LowPassCoefficients lowPass;
        transport.getToneFilters (noiseToneShelf, lowPass);
        noise.setToneFilters (noiseToneShelf, lowPass.g, lowPass.h, ! mono);

        const auto level = noiseLevelScale * transport.getNoiseLevel() * (mono ? monoNoiseScale : 1.0f);
        noise.addTo (left, mono ? nullptr : right, stepSamples, level);

        tapeSaturator.process (left, mono ? nullptr : right, stepSamples, tapeDrive.getLastValue());
    }

    transport.getDropoutState (dropouts);
    dropouts.setChannelMode (! mono ? DropoutApplier::stereo
                                    : (trackNumber % 2 == 1 ? DropoutApplier::monoFirst : DropoutApplier::monoSecond));

    float* channels[] = { left, right };
    juce::AudioBuffer<float> view (channels, 2, stepSamples);
    dropouts.process (view);
}

void TapeTrack::processInputPath (float* left, float* right, float inputFrom, float inputTo)
{
    const bool inputMono = ! recordInputStereo;
    auto* inputLeft = recordBuffer.getWritePointer (0);
    auto* inputRight = recordBuffer.getWritePointer (1);

    inputDrive.process (inputLeft, inputMono ? nullptr : inputRight, stepSamples);

    juce::FloatVectorOperations::add (driveBuffer.getWritePointer (0), inputLeft, stepSamples);
    juce::FloatVectorOperations::add (driveBuffer.getWritePointer (1), inputMono ? inputLeft : inputRight, stepSamples);

    inputSaturator.process (inputLeft, inputMono ? nullptr : inputRight, stepSamples, inputDrive.getLastValue());

    const auto* sourceRight = inputMono ? inputLeft : inputRight;
    const auto increment = (inputTo - inputFrom) / (float) stepSamples;

    for (int i = 0; i < stepSamples; ++i)
    {
        const auto gain = inputFrom + (float) i * increment;
        left[i] += inputLeft[i] * gain;
        right[i] += sourceRight[i] * gain;
    }
}

void TapeTrack::addSends (const float* left, const float* right, juce::AudioBuffer<float>& reverbSend,
                          juce::AudioBuffer<float>& delaySend)
{
    if (reverbSend.getNumChannels() < 2 || delaySend.getNumChannels() < 2
        || reverbSend.getNumSamples() < stepSamples || delaySend.getNumSamples() < stepSamples)
        return;

    auto* reverbLeft = reverbSend.getWritePointer (0);
    auto* reverbRight = reverbSend.getWritePointer (1);
    auto* delayLeft = delaySend.getWritePointer (0);
    auto* delayRight = delaySend.getWritePointer (1);

    float reverbGains[stepSamples], delayGains[stepSamples];
    reverbSendRamp.fill (reverbGains, stepSamples);
    delaySendRamp.fill (delayGains, stepSamples);

    for (int i = 0; i < stepSamples; ++i)
    {
        const auto r = reverbGains[i] * sendScale;
        const auto d = delayGains[i] * sendScale;
        reverbLeft[i] += left[i] * r;
        delayLeft[i] += left[i] * d;
        reverbRight[i] += right[i] * r;
        delayRight[i] += right[i] * d;
    }
}
