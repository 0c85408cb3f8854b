// The audio loop: 32-sample steps, MIDI and the on-screen keys, send effects, parameters handed to the engine.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "ParamIDs.h"
#include "ParameterTexts.h"

using namespace ReelhouseAudioProcessorInternals;

namespace
{
    // Worked example: a smoothed value of 0.5 at 48000 Hz gives 0.5 × 0.5 × 48000 × 0.25 = 3000
    // samples of pre-delay.
    constexpr float predelayScale = 0.25f;          // pre-delay samples = v^2 x rate x this
    constexpr float effectOutputGain = 0.78f;       // the Delay and Reverb outputs
    // processSendEffect keeps running a switched-off effect while its return ramp is still at or
    // above this, so the tail fades out instead of stopping dead.
    constexpr float silentReturnGain = 0.001f;      // below this a switched-off effect rests
    // This is about 1/8192, so after handleMidiMessage subtracts the 8192 centre the bend spans
    // roughly -1 (wheel 0) to +0.99988 (wheel 16383).
    constexpr double pitchWheelScale = 0.00012207031;
    constexpr int allNotesOffController = 123;
    // Delay lengths in beats, picked by the synced delay-time parameter and turned into seconds by
    // updateDelayTimeTarget using the current tempo.
    constexpr std::array<float, 10> syncedBeats { 0.125f, 0.25f, 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f };
    // The bars parameter, clamped to 0..2, selects 4, 2 or 1 bars for the bar sync.
    constexpr std::array<int, 3> barsPerReturn { 4, 2, 1 };
}

// Reads the host transport, works out which fixed step holds the next bar line, then lets
// blockAdapter cut the host block into fixed-size steps and run processStep on each complete one.
void ReelhouseAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    audioThreadID.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // Until preparation has finished, the host buffer and MIDI are returned untouched.
    if (! prepared.load())
        return;

    // -1 means no bar line falls in a step that completes within this block.
    int barStep = -1;
    // The standalone build has no host timeline, so host play state, position, tempo and bar sync
    // are only taken in a plugin.
    if (wrapperType != wrapperType_Standalone)
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
            {
                transport.setHostPlaying (position->getIsPlaying());
                transport.setHostPosition ((float) position->getTimeInSeconds().orFallback (0.0));

                // A tempo of 0, below 0 or not a number would make the synced delay time infinite.
                const auto hostTempo = (float) position->getBpm().orFallback (120.0);
                if (std::isfinite (hostTempo) && hostTempo > 0.0f)
                    tempo = hostTempo;

                // A negative offset means no bar line in this block. Adding the samples already
                // waiting in the adapter turns the offset into a step index, e.g. fill 20 and
                // offset 30 give (20 + 30) / 32 = step 1.
                const auto offset = transport.getBarSync().getStartOffset (*position, buffer.getNumSamples());
                if (offset >= 0)
                    barStep = (blockAdapter.getFillPosition() + offset) / FixedBlockAdapter::blockSize;
            }

    // A bar line in the trailing partial step belongs to a step that completes in the next block.
    const auto stepsInBlock = (blockAdapter.getFillPosition() + buffer.getNumSamples()) / FixedBlockAdapter::blockSize;
    // Reads and clears the flag left by the previous block.
    const auto carriedIn = std::exchange (barJumpCarried, false);
    // With fill 20 and 40 new samples only (20 + 40) / 32 = 1 step completes, so a bar line in
    // step 1 is carried and fires on step 0 of the next block, which then covers the same samples.
    if (barStep >= stepsInBlock)
    {
        barJumpCarried = true;
        barStep = -1;
    }

    // stepIndex counts the completed steps of this call from 0; input is the step's slice of the
    // host input and work is the step's output.
    blockAdapter.process (buffer, midi, [&] (int stepIndex, const juce::AudioBuffer<float>& input,
                                             juce::AudioBuffer<float>& work, const juce::MidiBuffer& stepMidi)
    {
        // The bar jump fires on the step holding the bar line, or on the first step when one was
        // carried in.
        processStep (stepIndex, input, work, stepMidi, stepIndex == barStep || (stepIndex == 0 && carriedIn));
    });

    // A carried bar line waits for the block that completes its step.
    if (carriedIn && stepsInBlock == 0)
        barJumpCarried = true;
}

// Runs one fixed step: events first, then the transport, then each track mixed into work, then the
// smoothed effect settings, the send effects and their returns, master gain and limiter, and
// finally every logical output routed back into work. The step index is unused.
void ReelhouseAudioProcessor::processStep (int, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work,
                                           const juce::MidiBuffer& midi, bool barJumpDue)
{
    constexpr auto n = FixedBlockAdapter::blockSize;

    // Every scratch bus starts each step empty, so nothing from the previous step leaks in before
    // the tracks are processed.
    mainMixBuffer.clear();
    reverbBuffer.clear();
    delayBuffer.clear();
    for (auto& buffer : trackBuffers)
        buffer.clear();

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // MIDI learn gets each message first; only messages it does not consume reach the note and
        // pitch handling.
        if (! midiLearnEngine.handleMidiMessage (message))
            handleMidiMessage (message);
    }

    // On-screen key events are applied after the host MIDI of the same step; any type other than
    // the two off kinds is treated as a note-on.
    readKeyboardEvents ([this] (const KeyboardEvent& event)
    {
        switch (event.type)
        {
            case KeyboardEvent::allNotesOff: transport.allNotesOff(); break;
            case KeyboardEvent::noteOff:     transport.noteOff (event.note); break;
            default:                         transport.noteOn (event.note, (int) event.velocity); break;
        }
    });

    // Solo state is gathered over all tracks each step, before the transport runs.
    transport.setAnySoloActive (std::any_of (tracks.begin(), tracks.end(), [] (const auto& track) { return track->isSoloed(); }));

    // A due bar line calls locatorTriggered with position 0 before the transport advances this
    // step.
    if (barJumpDue)
        transport.locatorTriggered (0.0f);

    transport.process();

    // Track numbers are 1-based, so tracks and trackBuffers use number - 1, while
    // outputAssignments is indexed by the logical output number, where 0 is the main mix.
    for (int number = 1; number <= numTracks; ++number)
    {
        auto& track = *tracks[(size_t) number - 1];

        if (track.isRecordArmed())
        {
            const auto mode = getRecordInputMode (number);
            // Record input mode 0 is the stereo mode.
            track.setRecordInputStereo (mode == 0);
            copyRecordInput (trackIOBuffer, input, getRecordInputBus (number), mode, 0, n);
        }
        else
        {
            // Only the two input channels are cleared; channels 2 and 3 are written by
            // track.process as the track's separate output.
            trackIOBuffer.clear (0, 0, n);
            trackIOBuffer.clear (1, 0, n);
        }

        // True when the track has its own output assigned rather than none.
        const auto ownOutput = OutputAssignment::unpack (outputAssignments[(size_t) number].load()).type != OutputAssignment::none;
        track.process (trackIOBuffer, reverbBuffer, delayBuffer, ownOutput);

        auto& own = trackBuffers[(size_t) number - 1];
        // A track that left the buffer cleared adds nothing to the mix and its own output is
        // silenced.
        if (trackIOBuffer.hasBeenCleared())
        {
            own.clear();
            continue;
        }

        // Channels 0 and 1 go into the main mix; channels 2 and 3 become the track's own output.
        work.addFrom (0, 0, trackIOBuffer, 0, 0, n);
        work.addFrom (1, 0, trackIOBuffer, 1, 0, n);
        own.copyFrom (0, 0, trackIOBuffer, 2, 0, n);
        own.copyFrom (1, 0, trackIOBuffer, 3, 0, n);
    }

    // The meters read the send buses before the effects process them, so they show the send level,
    // not the effect output.
    delayMeter.measure (delayBuffer.getReadPointer (0), delayBuffer.getReadPointer (1), n);
    reverbMeter.measure (reverbBuffer.getReadPointer (0), reverbBuffer.getReadPointer (1), n);

    // These smoothers are retargeted and advanced once per step, so they move in step-sized jumps;
    // the returns and master below advance once per sample.
    for (auto* smoothed : { &reverbPredelaySmoothed, &reverbDecaySmoothed, &reverbCutoffSmoothed, &reverbTiltSmoothed,
                            &delayTiltSmoothed, &delayFeedbackSmoothed, &reverbReturnSmoothed, &delayReturnSmoothed,
                            &masterSmoothed })
        smoothed->updateTarget();

    const auto predelay = reverbPredelaySmoothed.advance();
    reverb.setPreDelay (predelay * predelay * sampleRate * predelayScale);
    reverb.setDecay (reverbDecaySmoothed.advance());
    reverb.setCutoff (reverbCutoffSmoothed.advance());
    reverb.setTilt (reverbTiltSmoothed.advance());

    // Recomputed every step so a host tempo change reaches a synced delay at once.
    updateDelayTimeTarget();
    // The smoothed delay time is in seconds; multiplying by the sample rate gives samples.
    delay.setDelayTime (delayTimeSmoothed.advance() * sampleRate);
    delay.setTilt (delayTiltSmoothed.advance());
    delay.setFeedback (delayFeedbackSmoothed.advance());

    // The return gains passed here are the last values of the previous step, so an effect that was
    // just switched off keeps processing while its fade is still audible.
    processSendEffect (reverbOn.load(), reverbReturnGain, reverbCleared, reverbBuffer, true);
    processSendEffect (delayOn.load(), delayReturnGain, delayCleared, delayBuffer, false);

    // The ramps step per sample; their gains for the step first, then the returns as plain loops.
    std::array<float, (size_t) n> reverbGains, delayGains;
    for (int i = 0; i < n; ++i)
    {
        reverbGains[(size_t) i] = reverbReturnSmoothed.advance();
        delayGains[(size_t) i] = delayReturnSmoothed.advance();
    }
    // Kept for the next step's check in processSendEffect.
    reverbReturnGain = reverbGains.back();
    delayReturnGain = delayGains.back();

    const auto applyReturn = [] (float* destination, const float* source, const std::array<float, (size_t) n>& gains)
    {
        for (int i = 0; i < n; ++i)
            destination[i] = gains[(size_t) i] * source[i];
    };
    // trackIOBuffer is free again because every track's signal has already been added, so it holds
    // the scaled returns: delay in channels 0 and 1, reverb in channels 2 and 3.
    applyReturn (trackIOBuffer.getWritePointer (0), delayBuffer.getReadPointer (0), delayGains);
    applyReturn (trackIOBuffer.getWritePointer (1), delayBuffer.getReadPointer (1), delayGains);
    applyReturn (trackIOBuffer.getWritePointer (2), reverbBuffer.getReadPointer (0), reverbGains);
    applyReturn (trackIOBuffer.getWritePointer (3), reverbBuffer.getReadPointer (1), reverbGains);

    work.addFrom (0, 0, trackIOBuffer, 0, 0, n);
    work.addFrom (0, 0, trackIOBuffer, 2, 0, n);
    work.addFrom (1, 0, trackIOBuffer, 1, 0, n);
    work.addFrom (1, 0, trackIOBuffer, 3, 0, n);

    // The 0.78 scaling comes after the returns were taken, so it only affects the effects' own
    // logical outputs (5 and 6), not what goes into the main mix.
    for (auto* buffer : { &delayBuffer, &reverbBuffer })
        if (! buffer->hasBeenCleared())
            buffer->applyGain (effectOutputGain);

    // Master gain ramps per sample to avoid steps in level.
    auto* left = work.getWritePointer (0);
    auto* right = work.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const auto master = masterSmoothed.advance();
        left[i] *= master;
        right[i] *= master;
    }

    // The main meter reads the level after master gain but before the limiter.
    mainMeter.measure (left, right, n);
    limiter.process (left, right, n);

    // The finished main mix is kept aside because work is cleared and rebuilt from every logical
    // output by routeLogicalOutput.
    mainMixBuffer.copyFrom (0, 0, work, 0, 0, n);
    mainMixBuffer.copyFrom (1, 0, work, 1, 0, n);

    work.clear();
    routeLogicalOutput (work, 0, mainMixBuffer, n);
    for (int track = 1; track <= numTracks; ++track)
        routeLogicalOutput (work, track, trackBuffers[(size_t) track - 1], n);
    routeLogicalOutput (work, 5, delayBuffer, n);
    routeLogicalOutput (work, 6, reverbBuffer, n);
}

// A note-on with velocity 0 fails isNoteOn in JUCE and is caught by isNoteOff (true), so it ends
// the note.
void ReelhouseAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    if (message.isPitchWheel())
        transport.setPitchBend ((message.getPitchWheelValue() - 8192) * pitchWheelScale);
    else if (message.isNoteOn())
        transport.noteOn (message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff (true))
        transport.noteOff (message.getNoteNumber());
    else if (message.isControllerOfType (allNotesOffController))
        transport.allNotesOff();
}

// Target is in seconds, 0.5 when the delay-time parameter is missing. In sync mode, index 3 (half
// a beat) at 90 BPM gives 0.5 × 60 / 90 ≈ 0.333 s; the index is clamped to 0..9.
void ReelhouseAudioProcessor::updateDelayTimeTarget()
{
    auto target = delayTimeValue != nullptr ? delayTimeValue->load() : 0.5f;

    if (delaySyncValue != nullptr && delaySyncValue->load() > 0.5f && delayTimeSyncedValue != nullptr)
    {
        const auto index = juce::jlimit (0, (int) syncedBeats.size() - 1, (int) delayTimeSyncedValue->load());
        target = syncedBeats[(size_t) index] * 60.0f / tempo;
    }

    delayTimeSmoothed.setTarget (target);
    // Retargeting now lets the advance in the same step already move toward the new time.
    delayTimeSmoothed.updateTarget();
}

// Runs the reverb or delay over its send bus in place, with the effect's own saturation. Once the
// effect is off and its return has faded, it resets the effect once and outputs silence.
void ReelhouseAudioProcessor::processSendEffect (bool isOn, float returnGain, std::atomic<bool>& cleared,
                                                 juce::AudioBuffer<float>& buffer, bool isReverb)
{
    constexpr auto n = (size_t) FixedBlockAdapter::blockSize;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // Runs while switched on or while the return is still fading, i.e. at or above 0.001.
    if (isOn || returnGain >= silentReturnGain)
    {
        if (isReverb)
            reverb.process (left, right, n);
        else
            delay.process (left, right, n);

        // The effect's own saturation, with its drive held at 0.
        applyTapeDrive (isReverb ? reverbDrive : delayDrive, buffer, false);
        return;
    }

    // Switched off and faded out: forget the tail once, so switching on starts from silence.
    if (! cleared.exchange (true))
    {
        if (isReverb)
            reverb.reset();
        else
            delay.reset();
    }

    // Even while silent, the delay's advanceDelayTime is still called each step; the reverb has no
    // such call.
    if (! isReverb)
        delay.advanceDelayTime();

    // A silent buffer keeps the returns and the effect's logical output at zero.
    buffer.clear();
}

// Does nothing when the state is unchanged. Switching on ramps the return to the stored level;
// switching off ramps it to 0 and clears the cleared flag, so processSendEffect resets the effect
// once after the fade.
void ReelhouseAudioProcessor::switchEffect (bool isReverb, bool shouldBeOn)
{
    auto& on = isReverb ? reverbOn : delayOn;
    if (on.load() == shouldBeOn)
        return;

    on.store (shouldBeOn);
    auto& returnSmoothed = isReverb ? reverbReturnSmoothed : delayReturnSmoothed;

    if (shouldBeOn)
    {
        returnSmoothed.setTarget ((isReverb ? reverbReturnTarget : delayReturnTarget).load());
    }
    else
    {
        returnSmoothed.setTarget (0.0f);
        (isReverb ? reverbCleared : delayCleared).store (false);
    }
}

// The level is always stored, but the ramp only moves while the effect is on, so changing the
// level of a switched-off effect stays silent until switchEffect picks it up.
void ReelhouseAudioProcessor::setEffectLevel (bool isReverb, float parameterValue)
{
    const auto gain = ParameterTexts::sendGain (parameterValue);
    (isReverb ? reverbReturnTarget : delayReturnTarget).store (gain);

    if ((isReverb ? reverbOn : delayOn).load())
        (isReverb ? reverbReturnSmoothed : delayReturnSmoothed).setTarget (gain);
}

//==================================================================================================
void ReelhouseAudioProcessor::parameterChanged (const juce::String& id, float value)
{
    namespace P = ParamIDs;
    // Switch-style parameters count as on above 0.5.
    const auto on = value > 0.5f;

    // Any change to an output bus or mode rebuilds all output assignments, and no other handler
    // runs for it.
    if (id.startsWith (P::outputBus) || id.startsWith (P::outputMode)) { updateOutputAssignment(); return; }

    if (id == P::tapeSpeed)                 transport.setSpeed (ParameterTexts::tapeSpeedFactor (value));
    else if (id == P::tapeLag)              transport.setTapeLag (value);
    else if (id == P::synchroStart)         transport.setSynchroStart (on);
    else if (P::hasPrefix (id, P::locatorPos))
    {
        // Locator numbers are 1-based; numbers outside 1..numLocators are ignored.
        const auto locator = P::getNumber (id);
        if (locator >= 1 && locator <= numLocators)
            transport.getLocator (locator - 1).setPosition (value);
    }
    else if (auto* track = getTrack (P::getNumber (id)); track != nullptr && P::hasPrefix (id, P::level))
        track->setLevel (ParameterTexts::levelGain (value));
    else if (track != nullptr && P::hasPrefix (id, P::pan))           track->setPan (value);
    else if (track != nullptr && P::hasPrefix (id, P::drive))         track->setDrive (value);
    else if (track != nullptr && P::hasPrefix (id, P::lowEq))         track->setLowEq (value);
    else if (track != nullptr && P::hasPrefix (id, P::highEq))        track->setHighEq (value);
    else if (track != nullptr && P::hasPrefix (id, P::reverbAmount))  track->setReverbSend (ParameterTexts::sendGain (value));
    else if (track != nullptr && P::hasPrefix (id, P::delayAmount))   track->setDelaySend (ParameterTexts::sendGain (value));
    else if (track != nullptr && P::hasPrefix (id, P::mute))          track->setMuted (on);
    else if (track != nullptr && P::hasPrefix (id, P::solo))          track->setSoloed (on);
    else if (id == P::reverbPredelay)       reverbPredelaySmoothed.setTarget (value);
    else if (id == P::reverbDecay)          reverbDecaySmoothed.setTarget (value);
    else if (id == P::reverbCutoff)         reverbCutoffSmoothed.setTarget (value);
    else if (id == P::reverbTilt)           reverbTiltSmoothed.setTarget (value);
    else if (id == P::reverbOn)             switchEffect (true, on);
    else if (id == P::reverbLevel)          setEffectLevel (true, value);
    else if (id == P::delayTilt)            delayTiltSmoothed.setTarget (value);
    else if (id == P::delayFeedback)        delayFeedbackSmoothed.setTarget (value);
    else if (id == P::delayOn)              switchEffect (false, on);
    else if (id == P::delayLevel)           setEffectLevel (false, value);
    else if (id == P::masterLevel)          masterSmoothed.setTarget (ParameterTexts::levelGain (value));
    else if (id == P::reverse)              transport.setReverse (on);
    else if (id == P::wobble)               transport.setWobble (value);
    else if (id == P::wow)                  transport.setWow (value);
    else if (id == P::flutter)              transport.setFlutter (value);
    else if (id == P::drift)                transport.setDrift (value);
    else if (id == P::wowFrequency)         transport.setWowFrequency (value);
    else if (id == P::flutterFrequency)     transport.setFlutterFrequency (value);
    else if (id == P::noiseLevel)           transport.setNoiseLevel (value);
    else if (id == P::tapeLength)           transport.setTapeLength (value);
    else if (id == P::retrig)               transport.setRetrigger (on);
    else if (id == P::onBar)                transport.getBarSync().setEnabled (on);
    else if (id == P::bars)                 transport.getBarSync().setBars (barsPerReturn[(size_t) juce::jlimit (0, 2, (int) value)]);
    else if (id == P::tapeType)             transport.setTapeType (value < 0.5f);
    else if (id == P::dropouts)             transport.setDropouts (value);
}

// Handles the button-like parameters found by index: return to zero, rewind, fast forward,
// go-to-locator and record enable. A null parameter pointer never matches.
void ReelhouseAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    const auto on = newValue > 0.5f;
    const auto isParameter = [parameterIndex] (const juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr && parameter->getParameterIndex() == parameterIndex;
    };

    if (isParameter (returnToZeroParameter))
        transport.getReturnToZeroLocator().setParameterPressed (on);
    else if (isParameter (rewindParameter))
        transport.setRewindParameter (on);
    else if (isParameter (fastForwardParameter))
        transport.setFastForwardParameter (on);
    else
    {
        // Every locator and every track is checked, so one index can match in either loop.
        for (int locator = 0; locator < numLocators; ++locator)
            if (isParameter (goToLocatorParameters[(size_t) locator]))
                transport.getLocator (locator).setParameterPressed (on);

        for (int number = 1; number <= numTracks; ++number)
            if (isParameter (recordEnabledParameters[(size_t) number - 1]))
                tracks[(size_t) number - 1]->setRecordArmed (on);
    }
}
// Gestures need no handling here.
void ReelhouseAudioProcessor::parameterGestureChanged (int, bool) {}

//==================================================================================================
void ReelhouseAudioProcessor::pushKeyboardEvent (const KeyboardEvent& event)
{
    // Reserves one FIFO slot; the ScopedWrite commits it when it goes out of scope, after the
    // event is stored below. With no free slot the event is dropped and keyboardAllNotesOff is set
    // instead.
    const auto scope = keyboardFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        keyboardAllNotesOff.store (true);
        return;
    }

    // With one slot requested, the event goes in whichever of the two regions received it.
    keyboardEvents[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
}

void ReelhouseAudioProcessor::virtualKeyboardNoteOn (int note, float velocity)
{
    // Notes outside 0..127 are ignored and velocity is clamped to 0..1.
    if (juce::isPositiveAndBelow (note, 128))
        pushKeyboardEvent ({ KeyboardEvent::noteOn, note, juce::jlimit (0.0f, 1.0f, velocity) });
}

void ReelhouseAudioProcessor::virtualKeyboardNoteOff (int note)
{
    if (juce::isPositiveAndBelow (note, 128))
        pushKeyboardEvent ({ KeyboardEvent::noteOff, note, 0.0f });
}

void ReelhouseAudioProcessor::virtualKeyboardAllNotesOff()
{
    pushKeyboardEvent ({ KeyboardEvent::allNotesOff, 0, 0.0f });
}
