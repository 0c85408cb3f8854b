#include "ReelhouseAudioProcessor.h"
#include "BoundedMessageManagerLock.h"
#include "ParamIDs.h"
#include "ParameterTexts.h"
#include "platform/PlatformPaths.h"
#include "base/SharedConstants.h"
#include "engine/RecordingTakeFileAllocator.h"
#include "engine/SampleLocation.h"
#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    constexpr double effectRampSeconds = 0.1;       // effect and master ramps last 100 ms
    constexpr float predelayScale = 0.25f;          // pre-delay samples = v^2 x rate x this
    constexpr float effectOutputGain = 0.78f;       // the Delay and Reverb outputs
    constexpr float silentReturnGain = 0.001f;      // below this a switched-off effect rests
    constexpr double pitchWheelScale = 0.00012207031;
    constexpr int allNotesOffController = 123;
    constexpr std::array<float, 10> syncedBeats { 0.125f, 0.25f, 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f };
    constexpr std::array<int, 3> barsPerReturn { 4, 2, 1 };

    constexpr int numInputBuses = 4;
    constexpr int numOutputBuses = 7;
    constexpr int numTracks = 4;
    constexpr int numLocators = 3;
    constexpr int stateFormatVersion = 2;
    constexpr int messageThreadWaitMs = 2000;       // a host's state call waits this long for the message thread
    const char* const untitledProgramName = "Untitled";

    const juce::Identifier stateType { "Reelhouse" };

    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;
    using ToText = juce::String (*) (float);
    using FromText = float (*) (const juce::String&);

    /** How a parameter is registered: in the state tree, directly on the processor (never saved),
        or in the state tree but left out of patches. */
    enum class Registration { tree, direct, nonPatch };

    struct Kind
    {
        float start, end, step;
        bool discrete, boolean;
    };

    const Kind continuous01 { 0.0f, 1.0f, 0.0f, false, false };
    const Kind bipolar { -1.0f, 1.0f, 0.0f, false, false };
    const Kind switchKind { 0.0f, 1.0f, 1.0f, true, true };

    Kind stepped (float start, float end) { return { start, end, 1.0f, true, false }; }
    Kind continuous (float start, float end) { return { start, end, 0.0f, false, false }; }

    /** The text pair of a parameter; no functions means the framework's own texts. */
    struct Texts
    {
        ToText toText = nullptr;
        FromText fromText = nullptr;
    };

    namespace T = ParameterTexts;
    const Texts switchTexts { T::switchText, T::switchValue };
    const Texts plainTexts { T::plainText, T::plainValue };
    const Texts percentTexts { T::percentText, T::percentValue };
    const Texts signedPercentTexts { T::signedPercentText, T::percentValue };
    const Texts levelTexts { T::levelText, T::levelValue };
    const Texts sendLevelTexts { T::sendLevelText, T::sendLevelValue };
    const Texts frequencyTexts { T::frequencyText, T::frequencyValue };
    const Texts eqGainTexts { T::eqGainText, T::eqGainValue };
    const Texts timeTexts { T::timeText, T::timeValue };

    struct ParameterDefinition
    {
        juce::String id, name;
        Kind kind;
        float defaultValue;
        Texts texts;
        Registration registration = Registration::tree;
        bool automatable = true;
        int versionHint = 1;
    };

    std::unique_ptr<Parameter> makeParameter (const ParameterDefinition& definition)
    {
        auto attributes = Attributes().withDiscrete (definition.kind.discrete)
                                      .withBoolean (definition.kind.boolean)
                                      .withAutomatable (definition.automatable);

        if (definition.texts.toText != nullptr)
        {
            const auto toText = definition.texts.toText;
            attributes = attributes.withStringFromValueFunction ([toText] (float value, int) { return toText (value); });
        }

        if (definition.texts.fromText != nullptr)
        {
            // Typed text such as "nan" or "inf" parses as such, and the framework's clamp keeps NaN:
            // anything not finite falls back to the default.
            const auto fromText = definition.texts.fromText;
            const auto fallback = definition.defaultValue;
            attributes = attributes.withValueFromStringFunction ([fromText, fallback] (const juce::String& text)
            {
                const auto value = fromText (text);
                return std::isfinite (value) ? value : fallback;
            });
        }

        return std::make_unique<Parameter> (juce::ParameterID { definition.id, definition.versionHint }, definition.name,
                                            juce::NormalisableRange<float> (definition.kind.start, definition.kind.end, definition.kind.step),
                                            definition.defaultValue, attributes);
    }

    juce::String channelName (int track, const char* what) { return "Channel " + juce::String (track) + " " + what; }
}

//==================================================================================================
juce::AudioProcessor::BusesProperties ReelhouseAudioProcessor::createBuses()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    BusesProperties buses;

    for (int input = 1; input <= numInputBuses; ++input)
        buses = buses.withInput ("Input Channel " + juce::String (input), stereo, false);

    buses = buses.withOutput ("Main Out", stereo, true);
    for (int track = 1; track <= 4; ++track)
        buses = buses.withOutput ("Track " + juce::String (track) + " Out", stereo, true);

    return buses.withOutput ("Delay Out", stereo, true)
                .withOutput ("Reverb Out", stereo, true);
}

ReelhouseAudioProcessor::ReelhouseAudioProcessor()
    : juce::AudioProcessor (createBuses())
{
    const auto home = PlatformPaths::getUserHomeFolder();
    lastSampleFolder = lastCassetteFolder = lastArtworkFolder = home;

    undoClearTimer.setCallback ([this]
    {
        undoClearTimer.stopTimer();
        undoManager.clearUndoHistory();
    });

    registry = CrateKitRegistry::getInstance();
    preferences = Preferences::getInstance();
    guiAssets = GUIAssets::getInstance();
    takeFileAllocator = RecordingTakeFileAllocator::getInstance();

    transport.addListener (this);
    preferences->addListener (this);
    preferencesChanged (*preferences);

    for (int number = 1; number <= numTracks; ++number)
    {
        auto& track = tracks[(size_t) number - 1];
        track = std::make_unique<TapeTrack> (number, transport);
        clipData[(size_t) number - 1].setTargets (track.get(), &undoManager, registry.get());
        track->addListener (this);
    }

    lastLoadedSampleLocation.path = home.getFullPathName();

    createParameters();
    updateTransportTapeLengthMode();
    setupMidiLearnCommandTargets();
    midiMappingStore.setStateTree (parameterState.state);

    reverb.setSpread (1.0f);
    delay.setSpread (1.0f);

    // Last, so that a snapshot can only reach a fully built processor.
    registry->addListener (this);
    registry->scanIfNeeded();
}

ReelhouseAudioProcessor::~ReelhouseAudioProcessor()
{
    cancelPendingUpdate();
    undoClearTimer.stopTimer();

    // Leave the process-wide objects first: another instance may keep them, and their next
    // announcement, alive after this one is gone.
    registry->removeListener (this);
    preferences->removeListener (this);
    parameterState.state.removeListener (this);

    for (auto& track : tracks)
        track->removeListener (this);
    transport.removeListener (this);

    // Worker threads stop before anything they use goes: render jobs work on the tracks, and the
    // download worker asks for the install folder through the registry, which goes first.
    transport.stopRenderThread();
    downloadManager.stopWorker();
}

//==================================================================================================
const juce::String ReelhouseAudioProcessor::getName() const { return "Spoolwick"; }

void ReelhouseAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // The host's block size is not used: every engine object works in 32-sample steps.
    transport.prepareToPlay (newSampleRate);
    sampleRate = (float) newSampleRate;
    reverb.prepare (sampleRate);
    delay.prepare (sampleRate);

    const auto perStepRamp = (int) std::floor (effectRampSeconds / FixedBlockAdapter::blockSize * newSampleRate);
    const auto perSampleRamp = (int) std::floor (effectRampSeconds * newSampleRate);
    for (auto* smoothed : { &reverbPredelaySmoothed, &reverbDecaySmoothed, &reverbCutoffSmoothed, &reverbTiltSmoothed,
                            &delayTimeSmoothed, &delayTiltSmoothed, &delayFeedbackSmoothed })
        smoothed->reset (perStepRamp);
    for (auto* smoothed : { &reverbReturnSmoothed, &delayReturnSmoothed, &masterSmoothed })
        smoothed->reset (perSampleRamp);

    for (auto* drive : { &delayDrive, &reverbDrive })
    {
        drive->setRampLength (perSampleRamp);
        drive->jumpToTarget();
    }

    for (auto& track : tracks)
        track->prepareToPlay (newSampleRate);

    for (auto& buffer : trackBuffers)
        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != FixedBlockAdapter::blockSize)
            buffer.setSize (2, FixedBlockAdapter::blockSize);

    prepared.store (true);
    triggerAsyncUpdate();
}

void ReelhouseAudioProcessor::releaseResources()
{
    audioThreadID.store ({}, std::memory_order_relaxed);

    if (std::any_of (tracks.begin(), tracks.end(), [] (const auto& track) { return track->isRecording(); }))
        transport.cancelRecording();

    // prepared stays set: a later processBlock without a new prepareToPlay runs at the old rate.
}

void ReelhouseAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    audioThreadID.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    if (! prepared.load())
        return;

    int barStep = -1;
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

                const auto offset = transport.getBarSync().getStartOffset (*position, buffer.getNumSamples());
                if (offset >= 0)
                    barStep = (blockAdapter.getFillPosition() + offset) / FixedBlockAdapter::blockSize;
            }

    // A bar line in the trailing partial step belongs to a step that completes in the next block.
    const auto stepsInBlock = (blockAdapter.getFillPosition() + buffer.getNumSamples()) / FixedBlockAdapter::blockSize;
    const auto carriedIn = std::exchange (barJumpCarried, false);
    if (barStep >= stepsInBlock)
    {
        barJumpCarried = true;
        barStep = -1;
    }

    blockAdapter.process (buffer, midi, [&] (int stepIndex, const juce::AudioBuffer<float>& input,
                                             juce::AudioBuffer<float>& work, const juce::MidiBuffer& stepMidi)
    {
        processStep (stepIndex, input, work, stepMidi, stepIndex == barStep || (stepIndex == 0 && carriedIn));
    });

    // A carried bar line waits for the block that completes its step.
    if (carriedIn && stepsInBlock == 0)
        barJumpCarried = true;
}

void ReelhouseAudioProcessor::processStep (int, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work,
                                           const juce::MidiBuffer& midi, bool barJumpDue)
{
    constexpr auto n = FixedBlockAdapter::blockSize;

    mainMixBuffer.clear();
    reverbBuffer.clear();
    delayBuffer.clear();
    for (auto& buffer : trackBuffers)
        buffer.clear();

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (! midiLearnEngine.handleMidiMessage (message))
            handleMidiMessage (message);
    }

    readKeyboardEvents ([this] (const KeyboardEvent& event)
    {
        switch (event.type)
        {
            case KeyboardEvent::allNotesOff: transport.allNotesOff(); break;
            case KeyboardEvent::noteOff:     transport.noteOff (event.note); break;
            default:                         transport.noteOn (event.note, (int) event.velocity); break;
        }
    });

    transport.setAnySoloActive (std::any_of (tracks.begin(), tracks.end(), [] (const auto& track) { return track->isSoloed(); }));

    if (barJumpDue)
        transport.locatorTriggered (0.0f);

    transport.process();

    for (int number = 1; number <= numTracks; ++number)
    {
        auto& track = *tracks[(size_t) number - 1];

        if (track.isRecordArmed())
        {
            const auto mode = getRecordInputMode (number);
            track.setRecordInputStereo (mode == 0);
            copyRecordInput (trackIOBuffer, input, getRecordInputBus (number), mode, 0, n);
        }
        else
        {
            trackIOBuffer.clear (0, 0, n);
            trackIOBuffer.clear (1, 0, n);
        }

        const auto ownOutput = OutputAssignment::unpack (outputAssignments[(size_t) number].load()).type != OutputAssignment::none;
        track.process (trackIOBuffer, reverbBuffer, delayBuffer, ownOutput);

        auto& own = trackBuffers[(size_t) number - 1];
        if (trackIOBuffer.hasBeenCleared())
        {
            own.clear();
            continue;
        }

        work.addFrom (0, 0, trackIOBuffer, 0, 0, n);
        work.addFrom (1, 0, trackIOBuffer, 1, 0, n);
        own.copyFrom (0, 0, trackIOBuffer, 2, 0, n);
        own.copyFrom (1, 0, trackIOBuffer, 3, 0, n);
    }

    delayMeter.measure (delayBuffer.getReadPointer (0), delayBuffer.getReadPointer (1), n);
    reverbMeter.measure (reverbBuffer.getReadPointer (0), reverbBuffer.getReadPointer (1), n);

    for (auto* smoothed : { &reverbPredelaySmoothed, &reverbDecaySmoothed, &reverbCutoffSmoothed, &reverbTiltSmoothed,
                            &delayTiltSmoothed, &delayFeedbackSmoothed, &reverbReturnSmoothed, &delayReturnSmoothed,
                            &masterSmoothed })
        smoothed->updateTarget();

    const auto predelay = reverbPredelaySmoothed.advance();
    reverb.setPreDelay (predelay * predelay * sampleRate * predelayScale);
    reverb.setDecay (reverbDecaySmoothed.advance());
    reverb.setCutoff (reverbCutoffSmoothed.advance());
    reverb.setTilt (reverbTiltSmoothed.advance());

    updateDelayTimeTarget();
    delay.setDelayTime (delayTimeSmoothed.advance() * sampleRate);
    delay.setTilt (delayTiltSmoothed.advance());
    delay.setFeedback (delayFeedbackSmoothed.advance());

    processSendEffect (reverbOn.load(), reverbReturnGain, reverbCleared, reverbBuffer, true);
    processSendEffect (delayOn.load(), delayReturnGain, delayCleared, delayBuffer, false);

    for (int i = 0; i < n; ++i)
    {
        reverbReturnGain = reverbReturnSmoothed.advance();
        delayReturnGain = delayReturnSmoothed.advance();
        trackIOBuffer.setSample (0, i, delayReturnGain * delayBuffer.getSample (0, i));
        trackIOBuffer.setSample (1, i, delayReturnGain * delayBuffer.getSample (1, i));
        trackIOBuffer.setSample (2, i, reverbReturnGain * reverbBuffer.getSample (0, i));
        trackIOBuffer.setSample (3, i, reverbReturnGain * reverbBuffer.getSample (1, i));
    }

    work.addFrom (0, 0, trackIOBuffer, 0, 0, n);
    work.addFrom (0, 0, trackIOBuffer, 2, 0, n);
    work.addFrom (1, 0, trackIOBuffer, 1, 0, n);
    work.addFrom (1, 0, trackIOBuffer, 3, 0, n);

    for (auto* buffer : { &delayBuffer, &reverbBuffer })
        if (! buffer->hasBeenCleared())
            buffer->applyGain (effectOutputGain);

    auto* left = work.getWritePointer (0);
    auto* right = work.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const auto master = masterSmoothed.advance();
        left[i] *= master;
        right[i] *= master;
    }

    mainMeter.measure (left, right, n);
    limiter.process (left, right, n);

    mainMixBuffer.copyFrom (0, 0, work, 0, 0, n);
    mainMixBuffer.copyFrom (1, 0, work, 1, 0, n);

    work.clear();
    routeLogicalOutput (work, 0, mainMixBuffer, n);
    for (int track = 1; track <= numTracks; ++track)
        routeLogicalOutput (work, track, trackBuffers[(size_t) track - 1], n);
    routeLogicalOutput (work, 5, delayBuffer, n);
    routeLogicalOutput (work, 6, reverbBuffer, n);
}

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

void ReelhouseAudioProcessor::updateDelayTimeTarget()
{
    auto target = delayTimeValue != nullptr ? delayTimeValue->load() : 0.5f;

    if (delaySyncValue != nullptr && delaySyncValue->load() > 0.5f && delayTimeSyncedValue != nullptr)
    {
        const auto index = juce::jlimit (0, (int) syncedBeats.size() - 1, (int) delayTimeSyncedValue->load());
        target = syncedBeats[(size_t) index] * 60.0f / tempo;
    }

    delayTimeSmoothed.setTarget (target);
    delayTimeSmoothed.updateTarget();
}

void ReelhouseAudioProcessor::processSendEffect (bool isOn, float returnGain, std::atomic<bool>& cleared,
                                                 juce::AudioBuffer<float>& buffer, bool isReverb)
{
    constexpr auto n = (size_t) FixedBlockAdapter::blockSize;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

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

    if (! isReverb)
        delay.advanceDelayTime();

    buffer.clear();
}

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

void ReelhouseAudioProcessor::setEffectLevel (bool isReverb, float parameterValue)
{
    const auto gain = ParameterTexts::sendGain (parameterValue);
    (isReverb ? reverbReturnTarget : delayReturnTarget).store (gain);

    if ((isReverb ? reverbOn : delayOn).load())
        (isReverb ? reverbReturnSmoothed : delayReturnSmoothed).setTarget (gain);
}

double ReelhouseAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ReelhouseAudioProcessor::acceptsMidi() const { return true; }
bool ReelhouseAudioProcessor::producesMidi() const { return false; }
bool ReelhouseAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ReelhouseAudioProcessor::createEditor()
{
    return new ReelhouseAudioProcessorEditor (*this);
}

bool ReelhouseAudioProcessor::hasEditor() const { return true; }
int ReelhouseAudioProcessor::getNumPrograms() { return 1; }
int ReelhouseAudioProcessor::getCurrentProgram() { return 0; }
void ReelhouseAudioProcessor::setCurrentProgram (int) {}

const juce::String ReelhouseAudioProcessor::getProgramName (int)
{
    // Hosts list the one program by this name and validators refuse an empty one.
    const auto name = parameterState.state.getProperty ("Name").toString();
    return name.isNotEmpty() ? name : untitledProgramName;
}

void ReelhouseAudioProcessor::changeProgramName (int, const juce::String&) {}

void ReelhouseAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const juce::ScopedLock lock (stateLock);

    // A state that waits to be applied, or one of a newer format, goes back exactly as it came.
    if (parkedHostState.has_value())
    {
        destination = *parkedHostState;
        return;
    }

    {
        const juce::ScopedLock preservedLock (preservedStateLock);
        if (preservedStateVersion.load() >= 3)
        {
            destination = preservedState;
            return;
        }
    }

    if (const auto xml = parameterState.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void ReelhouseAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateWasSet.store (true);
    sizeInBytes = juce::jmax (0, sizeInBytes);

    // Hosts call from threads of their own; on Linux the plug-in's message loop even runs on a
    // thread of its own until an editor is attached. Applying fires the tree's listeners and tells
    // the windows, so the message thread is held still meanwhile, and the host reads the restored
    // session as soon as this returns. Only the audio thread must never wait for it, and a message
    // thread that does not answer in time may be waiting for this very caller: then the state is
    // parked and applied by the next asynchronous update.
    if (! isAudioThread())
    {
        const BoundedMessageManagerLock messageThread (messageThreadWaitMs);
        if (messageThread.lockWasGained())
        {
            applyHostState (data, sizeInBytes);
            return;
        }
    }

    parkHostState (data, sizeInBytes);
}

bool ReelhouseAudioProcessor::isAudioThread() const
{
    // The message thread is never taken for the audio thread, even where it renders (offline, tests).
    return ! juce::MessageManager::existsAndIsCurrentThread()
        && audioThreadID.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
}

void ReelhouseAudioProcessor::parkHostState (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);
    parkedHostState = juce::MemoryBlock (data, (size_t) sizeInBytes);
    triggerAsyncUpdate();
}

void ReelhouseAudioProcessor::applyHostState (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);
    parkedHostState.reset();

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    const auto format = checkStateFormat (xml.get(), parameterState.state.getType());

    if (format.status == StateFormatResult::invalid)
        return;

    if (format.status == StateFormatResult::newerFormat)
    {
        setPreservedState (juce::MemoryBlock (data, (size_t) sizeInBytes), format.version);
        return;
    }

    if (! isContentLibraryReady())
    {
        // The clips wait for the content library, which resolves their samples; the parameters
        // need nothing from it, and the host reads them back at once.
        parkHostState (data, sizeInBytes);
        loadParameterValuesFromXml (*xml);
        return;
    }

    if (loadStateFromXml (xml.get(), 0, false, {}, {}).status != StateFormatResult::applicable)
        return;

    // The controllers stored with the session drive their targets at once.
    midiMappingStore.setStateTree (parameterState.state);
    midiLearnEngine.refreshFromStore();

    if (preservedStateVersion.load() >= 3)
        setPreservedState ({}, 0);
}

void ReelhouseAudioProcessor::setPreservedState (const juce::MemoryBlock& bytes, int version)
{
    {
        const juce::ScopedLock preservedLock (preservedStateLock);
        preservedState = bytes;
        preservedStateVersion.store (version);
    }

    callUIListeners (&UIListener::unsupportedPluginStateChanged);
}

void ReelhouseAudioProcessor::applyParkedHostState()
{
    const juce::ScopedLock lock (stateLock);
    if (! parkedHostState.has_value())
        return;

    const auto bytes = std::move (*parkedHostState);
    parkedHostState.reset();
    applyHostState (bytes.getData(), (int) bytes.getSize());
}

bool ReelhouseAudioProcessor::isContentLibraryReady() const
{
    return registry->isReady() && ! registry->isScanning();
}

std::optional<juce::File> ReelhouseAudioProcessor::getCrateKitInstallFolder()
{
    if (! registry->ensureUserCrateKitFolderExists())
        return std::nullopt;

    const auto folder = registry->getUserCrateKitFolder();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return std::nullopt;

    return folder;
}

void ReelhouseAudioProcessor::crateKitDownloadInstalled (const juce::File&)
{
    registry->rescan();
}

void ReelhouseAudioProcessor::crateKitRegistryChanged()
{
    registryChanged.store (true);
    triggerAsyncUpdate();
}

void ReelhouseAudioProcessor::loadDefaultPatchIfNoState()
{
    const juce::ScopedLock lock (stateLock);

    // Tried once per instance, and never over a host state or a patch the user chose.
    bool expected = false;
    if (! stateWasSet.compare_exchange_strong (expected, true))
        return;

    const auto pack = registry->findCrateKit (SharedConstants::builtInPackName);
    if (pack == nullptr)
        return;

    if (auto stream = pack->createPatchStream (SharedConstants::defaultPatchName))
    {
        loadPatch (*stream, SharedConstants::defaultPatchName, SharedConstants::builtInPackName, 2, false, {});
        startUndoClearTimer();
    }
}

void ReelhouseAudioProcessor::numBusesChanged()
{
    callUIListeners (&UIListener::audioIOConfigurationChanged);
}

void ReelhouseAudioProcessor::processorLayoutsChanged()
{
    callUIListeners (&UIListener::audioIOConfigurationChanged);
}

bool ReelhouseAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto stereo = juce::AudioChannelSet::stereo();

    if (layout.outputBuses.isEmpty() || layout.getMainOutputChannelSet() != stereo)
        return false;

    if (layout.inputBuses.size() > numInputBuses || layout.outputBuses.size() > numOutputBuses)
        return false;

    // Disabled buses are always fine; an enabled one must be stereo.
    const auto allStereoOrOff = [&stereo] (const juce::Array<juce::AudioChannelSet>& buses)
    {
        return std::all_of (buses.begin(), buses.end(), [&stereo] (const juce::AudioChannelSet& set)
        {
            return set.isDisabled() || set == stereo;
        });
    };

    return allStereoOrOff (layout.inputBuses) && allStereoOrOff (layout.outputBuses);
}

//==================================================================================================
void ReelhouseAudioProcessor::preferencesChanged (Preferences& changed)
{
    transport.setMonitorTapeMode (changed.getMonitorTapeMode() ? 1 : 0);
    transport.setMonitorSwitchingMode (changed.getMonitorSwitchingMode() ? 1 : 0);
}

//==================================================================================================
void ReelhouseAudioProcessor::addUIListener (UIListener* listener)       { uiListeners.insert (listener); }
void ReelhouseAudioProcessor::removeUIListener (UIListener* listener)    { uiListeners.erase (listener); }
void ReelhouseAudioProcessor::addPatchLoadingListener (PatchLoadingListener* listener)    { patchLoadingListeners.insert (listener); }
void ReelhouseAudioProcessor::removePatchLoadingListener (PatchLoadingListener* listener) { patchLoadingListeners.erase (listener); }

namespace
{
    // A listener may leave its set from inside a callback: walk a copy and skip the departed.
    template <typename ListenerType, typename Callback>
    void callEachListener (const std::unordered_set<ListenerType*>& listeners, Callback&& callback)
    {
        const auto toCall = listeners;

        for (auto* listener : toCall)
            if (listeners.count (listener) != 0)
                callback (*listener);
    }
}

void ReelhouseAudioProcessor::callUIListeners (void (UIListener::*callback)())
{
    callEachListener (uiListeners, [callback] (UIListener& listener) { (listener.*callback)(); });
}

//==================================================================================================
void ReelhouseAudioProcessor::handleAsyncUpdate()
{
    if (! prepared.load() || ! isContentLibraryReady())
        return;

    applyParkedHostState();
    loadDefaultPatchIfNoState();

    if (registryChanged.exchange (false))
        callUIListeners (&UIListener::crateKitsChanged);
}

void ReelhouseAudioProcessor::startUndoClearTimer()
{
    undoClearTimer.startTimer (undoClearDelayMs);
}

//==================================================================================================
void ReelhouseAudioProcessor::createParameters()
{
    std::vector<ParameterDefinition> definitions;
    const auto add = [&definitions] (ParameterDefinition definition) { definitions.push_back (std::move (definition)); };
    const auto perTrack = [&add] (const juce::String& prefix, const char* what, Kind kind, float def, Texts texts)
    {
        for (int track = 1; track <= numTracks; ++track)
            add ({ ParamIDs::numbered (prefix, track), channelName (track, what), kind, def, texts });
    };

    add ({ ParamIDs::tapeSpeed, "Tape Speed", continuous01, 0.5f, { T::tapeSpeedText, T::tapeSpeedValue } });
    add ({ ParamIDs::tapeLag, "Transport Lag", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::synchroStart, "Auto Play", switchKind, 0.0f, switchTexts });
    add ({ ParamIDs::returnToZero, "Return to Zero", switchKind, 0.0f, plainTexts, Registration::direct });
    add ({ ParamIDs::fastForward, "Fast Forward", switchKind, 0.0f, plainTexts, Registration::direct });
    add ({ ParamIDs::rewind, "Rewind", switchKind, 0.0f, plainTexts, Registration::direct });
    for (int locator = 1; locator <= numLocators; ++locator)
        add ({ ParamIDs::numbered (ParamIDs::locatorPos, locator), "Locator " + juce::String (locator) + " Position",
               continuous (0.0f, 900.0f), 0.0f, timeTexts });
    for (int locator = 1; locator <= numLocators; ++locator)
        add ({ ParamIDs::numbered (ParamIDs::locatorState, locator), "Go To Locator " + juce::String (locator),
               switchKind, 0.0f, plainTexts, Registration::direct });
    add ({ ParamIDs::reverse, "Reverse", switchKind, 0.0f, switchTexts });
    add ({ ParamIDs::wobble, "Wobble Amount", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::wow, "Wow Amount", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::flutter, "Flutter Amount", continuous01, 0.4f, percentTexts });
    add ({ ParamIDs::drift, "Drift Amount", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::wowFrequency, "Wow Frequency", continuous (0.5f, 6.0f), 3.0f, frequencyTexts });
    add ({ ParamIDs::flutterFrequency, "Flutter Frequency", continuous (6.0f, 100.0f), 30.0f, frequencyTexts });
    add ({ ParamIDs::noiseLevel, "Noise Level", continuous01, 0.2f, percentTexts });
    add ({ ParamIDs::tapeLength, "Tape Length", continuous (0.1f, 900.0f), 10.0f, timeTexts });
    perTrack (ParamIDs::level, "Level", continuous01, 0.707945f, levelTexts);
    perTrack (ParamIDs::pan, "Pan", bipolar, 0.0f, signedPercentTexts);
    perTrack (ParamIDs::drive, "Drive", continuous01, 0.25f, percentTexts);
    perTrack (ParamIDs::highEq, "High EQ", continuous (-24.0f, 24.0f), 0.0f, eqGainTexts);
    perTrack (ParamIDs::lowEq, "Low EQ", continuous (-24.0f, 24.0f), 0.0f, eqGainTexts);
    perTrack (ParamIDs::delayAmount, "Delay Amount", continuous01, 0.0f, sendLevelTexts);
    perTrack (ParamIDs::reverbAmount, "Reverb Amount", continuous01, 0.0f, sendLevelTexts);
    perTrack (ParamIDs::mute, "Mute", switchKind, 0.0f, switchTexts);
    perTrack (ParamIDs::solo, "Solo", switchKind, 0.0f, switchTexts);

    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::recEnabled, track), channelName (track, "Enable Recording"),
               switchKind, 0.0f, plainTexts, Registration::direct, true, 2 });
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::recInput, track), channelName (track, "Source"), stepped (1.0f, 4.0f),
               (float) preferences->getDefaultInput (track), { T::inputBusText, T::inputBusValue },
               Registration::nonPatch, false, 2 });
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::recInputMode, track), channelName (track, "Input Mode"), stepped (0.0f, 2.0f),
               (float) preferences->getDefaultInputMode (track), { T::inputModeText, T::inputModeValue },
               Registration::nonPatch, false, 2 });

    // Without a stored assignment every logical output goes to its own bus as a stereo pair.
    const auto defaultRouting = [this] (int output)
    {
        if (const auto stored = preferences->getDefaultOutputAssignment (output - 1))
            return std::make_pair (juce::jmax (1, juce::jmin (numOutputBuses, stored->first)),
                                   juce::jmax (0, juce::jmin (3, stored->second)));
        return std::make_pair (output, 1);
    };
    for (int output = 1; output <= numLogicalOutputs; ++output)
        add ({ ParamIDs::numbered (ParamIDs::outputBus, output), getLogicalOutputName (output - 1) + " Destination",
               stepped (1.0f, 7.0f), (float) defaultRouting (output).first, { T::outputBusText, T::outputBusValue },
               Registration::nonPatch, false, 2 });
    for (int output = 1; output <= numLogicalOutputs; ++output)
        add ({ ParamIDs::numbered (ParamIDs::outputMode, output), getLogicalOutputName (output - 1) + " Destination Mode",
               stepped (0.0f, 3.0f), (float) defaultRouting (output).second, { T::outputModeText, T::outputModeValue },
               Registration::nonPatch, false, 2 });

    add ({ ParamIDs::delayTime, "Delay Time", continuous01, 0.5f, { T::delayTimeText, T::delayTimeValue } });
    add ({ ParamIDs::delaySync, "Delay Tempo Sync", switchKind, 1.0f, switchTexts });
    add ({ ParamIDs::delayTimeSynced, "Synced Delay Time", stepped (0.0f, 9.0f), 4.0f, { T::syncedDelayText, T::syncedDelayValue } });
    add ({ ParamIDs::delayTilt, "Delay Tilt", bipolar, 0.0f, signedPercentTexts });
    add ({ ParamIDs::delayFeedback, "Delay Feedback", continuous01, 0.15f, percentTexts });
    add ({ ParamIDs::delayLevel, "Delay Level", continuous01, 0.7943282f, sendLevelTexts });
    add ({ ParamIDs::reverbPredelay, "Reverb Predelay Time", continuous01, 0.283f, { T::predelayText, T::predelayValue } });
    add ({ ParamIDs::reverbDecay, "Reverb Decay", continuous01, 0.5f, percentTexts });
    add ({ ParamIDs::reverbCutoff, "Reverb Lowpass Cutoff", continuous01, 1.0f, percentTexts });
    add ({ ParamIDs::reverbTilt, "Reverb Tilt", bipolar, 0.0f, signedPercentTexts });
    add ({ ParamIDs::reverbLevel, "Reverb Level", continuous01, 0.7943282f, sendLevelTexts });
    add ({ ParamIDs::retrig, "Return To Zero On Key", switchKind, 0.0f, switchTexts, Registration::tree, false });
    add ({ ParamIDs::trimmers, "Open Trimmer Panel", switchKind, 0.0f, switchTexts, Registration::tree, false });
    add ({ ParamIDs::delayOn, "Delay On", switchKind, 1.0f, switchTexts });
    add ({ ParamIDs::reverbOn, "Reverb On", switchKind, 1.0f, switchTexts });
    add ({ ParamIDs::masterLevel, "Master Level", continuous01, 0.707945f, levelTexts });
    add ({ ParamIDs::onBar, "Return To Zero On Bar", switchKind, 0.0f, switchTexts });
    add ({ ParamIDs::bars, "Bars", stepped (0.0f, 2.0f), 2.0f, { T::barsText, T::barsValue } });
    add ({ ParamIDs::tapeType, "Tape Type", stepped (0.0f, 1.0f), 1.0f, { T::tapeTypeText, T::tapeTypeValue } });
    add ({ ParamIDs::dropouts, "Dropouts Amount", continuous01, 0.2f, percentTexts });
    for (int track = 1; track <= numTracks; ++track)
        add ({ ParamIDs::numbered (ParamIDs::autoFader, track), channelName (track, "Auto Fade On"),
               switchKind, 0.0f, switchTexts, Registration::tree, false });

    // Each parameter is registered as soon as it is made, so its host index is its place above.
    for (const auto& definition : definitions)
    {
        if (definition.registration == Registration::direct)
        {
            auto* parameter = makeParameter (definition).release();
            addParameter (parameter);
            parameter->addListener (this);

            if (definition.id == ParamIDs::returnToZero)      returnToZeroParameter = parameter;
            else if (definition.id == ParamIDs::fastForward)  fastForwardParameter = parameter;
            else if (definition.id == ParamIDs::rewind)       rewindParameter = parameter;
            else if (ParamIDs::hasPrefix (definition.id, ParamIDs::locatorState))
                goToLocatorParameters[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameter;
            else if (ParamIDs::hasPrefix (definition.id, ParamIDs::recEnabled))
                recordEnabledParameters[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameter;
            continue;
        }

        if (definition.registration == Registration::nonPatch)
            nonPatchParameterIDs.insert (definition.id);

        auto* parameter = parameterState.createAndAddParameter (makeParameter (definition));
        parameterState.addParameterListener (definition.id, this);

        if (ParamIDs::hasPrefix (definition.id, ParamIDs::autoFader))
            autoFadeParameters[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameter;
        else if (ParamIDs::hasPrefix (definition.id, ParamIDs::recInput))
            recordInputValues[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameterState.getRawParameterValue (definition.id);
        else if (ParamIDs::hasPrefix (definition.id, ParamIDs::recInputMode))
            recordInputModeValues[(size_t) ParamIDs::getNumber (definition.id) - 1] = parameterState.getRawParameterValue (definition.id);
        else if (definition.id == ParamIDs::delaySync)
            delaySyncValue = parameterState.getRawParameterValue (definition.id);
        else if (definition.id == ParamIDs::delayTime)
            delayTimeValue = parameterState.getRawParameterValue (definition.id);
        else if (definition.id == ParamIDs::delayTimeSynced)
            delayTimeSyncedValue = parameterState.getRawParameterValue (definition.id);
    }

    // The initial session: no patch, a linear tape, four empty clips and the first tape artwork.
    juce::ValueTree root (stateType);
    root.setProperty ("Name", juce::String(), nullptr);
    root.setProperty ("PatchLocationType", 0, nullptr);
    root.setProperty ("PatchLocationBase", juce::String(), nullptr);
    root.setProperty ("PatchLocationPath", juce::String(), nullptr);
    root.setProperty ("stateFormatVersion", stateFormatVersion, nullptr);
    root.setProperty ("tapeLengthMode", 1, nullptr);
    parameterState.state = root;

    createTracksTree();

    juce::ValueTree artwork ("Artwork");
    artwork.setProperty ("location", "preset://1", nullptr);
    parameterState.state.appendChild (artwork, nullptr);

    updateOutputAssignment();
    parameterState.state.addListener (this);
    undoManager.clearUndoHistory();
}

void ReelhouseAudioProcessor::createTracksTree()
{
    juce::ValueTree tracksNode ("Tracks");

    for (int index = 0; index < numTracks; ++index)
    {
        juce::ValueTree sample ("Sample");
        sample.setProperty ("location", juce::String(), nullptr);
        for (auto* name : { "start", "end", "offset", "fadeIn", "fadeOut" })
            sample.setProperty (name, 0.0, nullptr);
        sample.setProperty ("fadeInCurve", 0.5, nullptr);
        sample.setProperty ("fadeOutCurve", 0.5, nullptr);
        sample.setProperty ("reversed", false, nullptr);
        sample.setProperty ("pitch", 1.0, nullptr);

        juce::ValueTree track ("Track");
        track.setProperty ("number", index + 1, nullptr);
        track.appendChild (sample, nullptr);
        tracksNode.addChild (track, index, nullptr);
    }

    parameterState.state.appendChild (tracksNode, nullptr);

    for (auto& binder : clipData)
        binder.setTree (parameterState.state);
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getGoToLocatorParameter (int index) const
{
    return juce::isPositiveAndBelow (index, numLocators) ? goToLocatorParameters[(size_t) index] : nullptr;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getRecordEnabledParameter (int track) const
{
    return track >= 1 && track <= numTracks ? recordEnabledParameters[(size_t) track - 1] : nullptr;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getAutoFadeParameter (int track) const
{
    return track >= 1 && track <= numTracks ? autoFadeParameters[(size_t) track - 1] : nullptr;
}

juce::String ReelhouseAudioProcessor::getLogicalOutputName (int output)
{
    switch (output)
    {
        case 0:  return "Main Output";
        case 5:  return "Delay";
        case 6:  return "Reverb";
        default: return output >= 1 && output <= numTracks ? "Track " + juce::String (output) : juce::String();
    }
}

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
    beginUndoableEdit ("Change " + (parameter != nullptr ? parameter->getName (256) : parameterID));
}

//==================================================================================================
void ReelhouseAudioProcessor::parameterChanged (const juce::String& id, float value)
{
    namespace P = ParamIDs;
    const auto on = value > 0.5f;

    if (id.startsWith (P::outputBus) || id.startsWith (P::outputMode)) { updateOutputAssignment(); return; }

    if (id == P::tapeSpeed)                 transport.setSpeed (ParameterTexts::tapeSpeedFactor (value));
    else if (id == P::tapeLag)              transport.setTapeLag (value);
    else if (id == P::synchroStart)         transport.setSynchroStart (on);
    else if (P::hasPrefix (id, P::locatorPos))
    {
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

void ReelhouseAudioProcessor::updateAnyTrackArmed()
{
    bool anyArmed = false;
    for (int track = 1; track <= numTracks; ++track)
        anyArmed = anyArmed || isRecordEnabled (track);

    transport.setAnyTrackArmed (anyArmed);
}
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
        for (int locator = 0; locator < numLocators; ++locator)
            if (isParameter (goToLocatorParameters[(size_t) locator]))
                transport.getLocator (locator).setParameterPressed (on);

        for (int number = 1; number <= numTracks; ++number)
            if (isParameter (recordEnabledParameters[(size_t) number - 1]))
                tracks[(size_t) number - 1]->setRecordArmed (on);
    }
}
void ReelhouseAudioProcessor::parameterGestureChanged (int, bool) {}

//==================================================================================================
float ReelhouseAudioProcessor::getParameterValue (const juce::String& parameterID, float fallback) const
{
    if (const auto* value = parameterState.getRawParameterValue (parameterID))
        return value->load();
    return fallback;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getOutputBusParameter (int output) const
{
    return juce::isPositiveAndBelow (output, numLogicalOutputs)
               ? parameterState.getParameter (ParamIDs::numbered (ParamIDs::outputBus, output + 1)) : nullptr;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getOutputModeParameter (int output) const
{
    return juce::isPositiveAndBelow (output, numLogicalOutputs)
               ? parameterState.getParameter (ParamIDs::numbered (ParamIDs::outputMode, output + 1)) : nullptr;
}

juce::uint64 ReelhouseAudioProcessor::getOutputAssignment (int output) const
{
    return juce::isPositiveAndBelow (output, numLogicalOutputs) ? outputAssignments[(size_t) output].load() : 0;
}

juce::String ReelhouseAudioProcessor::getOutputAssignmentText (int output) const
{
    if (! juce::isPositiveAndBelow (output, numLogicalOutputs))
        return "None";

    const auto assignment = OutputAssignment::unpack (getOutputAssignment (output));
    const auto bus = "Output " + juce::String (assignment.index + 1);

    switch (assignment.type)
    {
        case OutputAssignment::none:         return "None";
        case OutputAssignment::stereoPair:   return bus + " L/R";
        case OutputAssignment::leftChannel:  return bus + " Left";
        case OutputAssignment::rightChannel: return bus + " Right";
        default:                             return {};
    }
}

void ReelhouseAudioProcessor::storeOutputAssignmentsAsDefaults()
{
    for (int output = 0; output < numLogicalOutputs; ++output)
    {
        const auto assignment = OutputAssignment::unpack (getOutputAssignment (output));
        preferences->setDefaultOutputAssignment (output, assignment.index + 1, assignment.type);
    }
}

namespace
{
    bool isStereoBusAvailable (const juce::AudioProcessor& processor, bool isInput, int index)
    {
        if (! juce::isPositiveAndBelow (index, processor.getBusCount (isInput)))
            return false;

        const auto* bus = processor.getBus (isInput, index);
        return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() == 2;
    }
}

bool ReelhouseAudioProcessor::isOutputBusAvailable (int busIndex) const
{
    return busIndex < numOutputBuses && isStereoBusAvailable (*this, false, busIndex);
}

bool ReelhouseAudioProcessor::isInputBusAvailable (int busNumber) const
{
    return busNumber >= 1 && busNumber <= numInputBuses && isStereoBusAvailable (*this, true, busNumber - 1);
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getRecordInputParameter (int track) const
{
    return parameterState.getParameter (ParamIDs::numbered (ParamIDs::recInput, track));
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getRecordInputModeParameter (int track) const
{
    return parameterState.getParameter (ParamIDs::numbered (ParamIDs::recInputMode, track));
}

int ReelhouseAudioProcessor::getRecordInputBus (int track) const
{
    // The audio loop asks every step, so the values come from pointers kept at creation rather
    // than from a lookup by ID text.
    if (track < 1 || track > numTracks || recordInputValues[(size_t) track - 1] == nullptr)
        return 0;
    return (int) recordInputValues[(size_t) track - 1]->load() - 1;
}

int ReelhouseAudioProcessor::getRecordInputMode (int track) const
{
    if (track < 1 || track > numTracks || recordInputModeValues[(size_t) track - 1] == nullptr)
        return 0;
    return juce::jlimit (0, 2, (int) recordInputModeValues[(size_t) track - 1]->load());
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

void ReelhouseAudioProcessor::updateOutputAssignment()
{
    for (int output = 0; output < numLogicalOutputs; ++output)
    {
        const auto* bus = parameterState.getRawParameterValue (ParamIDs::numbered (ParamIDs::outputBus, output + 1));
        const auto* mode = parameterState.getRawParameterValue (ParamIDs::numbered (ParamIDs::outputMode, output + 1));

        OutputAssignment assignment;
        if (bus != nullptr && mode != nullptr)
        {
            const auto busNumber = juce::jmin (numOutputBuses, (int) bus->load());
            assignment.index = busNumber <= 0 ? 0 : busNumber - 1;
            assignment.type = juce::jmax (0, juce::jmin (3, (int) mode->load()));
        }

        outputAssignments[(size_t) output].store (assignment.pack());
    }
}

void ReelhouseAudioProcessor::routeLogicalOutput (juce::AudioBuffer<float>& destination, int output,
                                                  const juce::AudioBuffer<float>& source, int numSamples) const
{
    if (! juce::isPositiveAndBelow (output, numLogicalOutputs))
        return;

    const auto assignment = OutputAssignment::unpack (outputAssignments[(size_t) output].load());
    if (assignment.type == OutputAssignment::none || assignment.index >= numOutputBuses
        || assignment.index >= getBusCount (false))
        return;

    const auto* bus = getBus (false, assignment.index);
    const auto channels = bus != nullptr ? bus->getNumberOfChannels() : 0;
    if (channels == 0 || source.getNumChannels() == 0)
        return;

    const auto first = getChannelIndexInProcessBlockBuffer (false, assignment.index, 0);
    if (first + channels > destination.getNumChannels())
        return;

    const auto left = source.getReadPointer (0);
    const auto right = source.getReadPointer (juce::jmin (1, source.getNumChannels() - 1));

    switch (assignment.type)
    {
        case OutputAssignment::stereoPair:
            if (channels >= 2 && ! source.hasBeenCleared())
            {
                destination.addFrom (first, 0, left, numSamples);
                destination.addFrom (first + 1, 0, right, numSamples);
            }
            break;

        case OutputAssignment::leftChannel:
        case OutputAssignment::rightChannel:
        {
            const auto target = assignment.type == OutputAssignment::leftChannel ? 0 : 1;
            if (target >= channels || source.hasBeenCleared())
                break;

            destination.addFrom (first + target, 0, left, numSamples, 0.5f);
            destination.addFrom (first + target, 0, right, numSamples, 0.5f);
            break;
        }

        default:
            break;
    }
}

void ReelhouseAudioProcessor::copyRecordInput (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& hostBuffer,
                                               int inputBus, int inputMode, int startSample, int numSamples) const
{
    if (! destination.hasBeenCleared())
    {
        destination.clear (0, startSample, numSamples);
        destination.clear (1, startSample, numSamples);
    }

    if ((unsigned int) inputBus >= (unsigned int) juce::jmin (numInputBuses, getBusCount (true)) || numSamples < 1)
        return;

    const auto* bus = getBus (true, inputBus);
    if (bus == nullptr || bus->getNumberOfChannels() < 2)
        return;

    const auto first = getChannelIndexInProcessBlockBuffer (true, inputBus, 0);
    if (first + 2 > hostBuffer.getNumChannels())
        return;

    const auto leftSource = inputMode == 2 ? first + 1 : first;
    const auto rightSource = inputMode == 1 ? first : first + 1;
    destination.copyFrom (0, startSample, hostBuffer, leftSource, startSample, numSamples);
    destination.copyFrom (1, startSample, hostBuffer, rightSource, startSample, numSamples);
}

//==================================================================================================
void ReelhouseAudioProcessor::pushKeyboardEvent (const KeyboardEvent& event)
{
    const auto scope = keyboardFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        keyboardAllNotesOff.store (true);
        return;
    }

    keyboardEvents[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
}

void ReelhouseAudioProcessor::virtualKeyboardNoteOn (int note, float velocity)
{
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

//==================================================================================================
namespace
{
    const juce::Identifier paramType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier numberProperty { "number" };
    const juce::Identifier locationProperty { "location" };
    const juce::Identifier tracksType { "Tracks" };
    const juce::Identifier trackType { "Track" };
    const juce::Identifier sampleType { "Sample" };
    const juce::Identifier artworkType { "Artwork" };
    const juce::Identifier mappingsType { "MidiMappings" };
    const juce::Identifier nameProperty { "Name" };
    const juce::Identifier versionProperty { "stateFormatVersion" };
    const juce::Identifier tapeLengthModeProperty { "tapeLengthMode" };
    const juce::Identifier locationTypeProperty { "PatchLocationType" };
    const juce::Identifier locationBaseProperty { "PatchLocationBase" };
    const juce::Identifier locationPathProperty { "PatchLocationPath" };
    const juce::Identifier fadeInProperty { "fadeIn" }, fadeOutProperty { "fadeOut" };
    const juce::Identifier fadeInCurveProperty { "fadeInCurve" }, fadeOutCurveProperty { "fadeOutCurve" };

    // Properties of a clip that hold numbers; a value from outside that is not a finite number is
    // dropped, so the clip takes the property's default instead of NaN.
    const juce::Identifier clipNumberProperties[] = { "start", "end", "offset", "sourceLoopStart", "sourceLoopEnd",
                                                      "fadeIn", "fadeOut", "fadeInCurve", "fadeOutCurve", "pitch" };

    bool isFiniteNumber (const juce::var& value)
    {
        return std::isfinite ((double) value);
    }

    void addParameterIfMissing (juce::ValueTree& tree, const juce::String& id, float value)
    {
        if (tree.getChildWithProperty (idProperty, id).isValid())
            return;

        juce::ValueTree parameter (paramType);
        parameter.setProperty (idProperty, id, nullptr);
        parameter.setProperty (valueProperty, value, nullptr);
        tree.appendChild (parameter, nullptr);
    }

    juce::ValueTree findSampleNode (const juce::ValueTree& root, int trackNumber)
    {
        return root.getChildWithName (tracksType).getChildWithProperty (numberProperty, trackNumber).getChildWithName (sampleType);
    }

    // Numbers from outside are checked before they reach a parameter or a clip.
    void dropNonFiniteValues (juce::ValueTree& root)
    {
        for (int i = root.getNumChildren(); --i >= 0;)
        {
            const auto child = root.getChild (i);
            if (child.hasType (paramType) && ! isFiniteNumber (child[valueProperty]))
                root.removeChild (i, nullptr);
        }

        for (auto track : root.getChildWithName (tracksType))
            for (auto sample : track)
                if (sample.hasType (sampleType))
                    for (const auto& property : clipNumberProperties)
                        if (sample.hasProperty (property) && ! isFiniteNumber (sample[property]))
                            sample.removeProperty (property, nullptr);
    }

    juce::String getStateChildKey (const juce::ValueTree& child)
    {
        if (child.hasProperty (idProperty))
            return "id:" + child[idProperty].toString();
        if (child.hasType (trackType) && child.hasProperty (numberProperty))
            return "Track:" + child[numberProperty].toString();
        return "type:" + child.getType().toString();
    }

    void mergeStateTree (juce::ValueTree destination, const juce::ValueTree& source, juce::UndoManager* undo);

    // Merges one child of a source tree into the destination's child with the same key, or adds it.
    void mergeStateChild (juce::ValueTree& destination, const juce::ValueTree& sourceChild, juce::UndoManager* undo)
    {
        // The learned mappings are a list of alike "Map" children that cannot be matched one by
        // one: the loaded list replaces the session's whole.
        if (sourceChild.hasType (mappingsType))
        {
            const auto existing = destination.getChildWithName (mappingsType);
            if (existing.isValid())
                destination.removeChild (existing, undo);
            destination.appendChild (sourceChild.createCopy(), undo);
            return;
        }

        const auto key = getStateChildKey (sourceChild);
        for (const auto& destinationChild : destination)
            if (getStateChildKey (destinationChild) == key)
            {
                mergeStateTree (destinationChild, sourceChild, undo);
                return;
            }

        destination.appendChild (sourceChild.createCopy(), undo);
    }

    void mergeStateTree (juce::ValueTree destination, const juce::ValueTree& source, juce::UndoManager* undo)
    {
        destination.copyPropertiesFrom (source, undo);

        for (const auto& sourceChild : source)
            mergeStateChild (destination, sourceChild, undo);
    }
}

StateFormatResult ReelhouseAudioProcessor::checkStateFormat (const juce::XmlElement* xml, const juce::Identifier& rootType)
{
    if (xml == nullptr || ! xml->hasTagName (rootType.toString()))
        return { StateFormatResult::invalid, 1 };

    if (! xml->hasAttribute (versionProperty.toString()))
        return { StateFormatResult::applicable, 1 };

    const auto version = xml->getIntAttribute (versionProperty.toString());
    if (version <= 0)
        return { StateFormatResult::invalid, 1 };

    return { version >= 3 ? StateFormatResult::newerFormat : StateFormatResult::applicable, version };
}

juce::ValueTree ReelhouseAudioProcessor::makeIncomingTree (const juce::XmlElement& xml, int mode,
                                                           const juce::String& locationBase, const juce::String& name) const
{
    auto incoming = juce::ValueTree::fromXml (xml);

    for (int track = 1; track <= numTracks; ++track)
        addParameterIfMissing (incoming, ParamIDs::numbered (ParamIDs::autoFader, track), 0.0f);

    if (mode == 0)
    {
        for (int output = 1; output <= numLogicalOutputs; ++output)
        {
            addParameterIfMissing (incoming, ParamIDs::numbered (ParamIDs::outputBus, output), (float) output);
            addParameterIfMissing (incoming, ParamIDs::numbered (ParamIDs::outputMode, output), 1.0f);
        }
    }
    else
    {
        // A patch never reroutes the instance.
        for (int i = incoming.getNumChildren(); --i >= 0;)
        {
            const auto id = incoming.getChild (i)[idProperty].toString();
            if (id.startsWith (ParamIDs::outputBus) || id.startsWith (ParamIDs::outputMode))
                incoming.removeChild (i, nullptr);
        }
    }

    dropNonFiniteValues (incoming);

    incoming.setProperty (versionProperty, currentStateFormatVersion, nullptr);
    if (! incoming.hasProperty (tapeLengthModeProperty))
        incoming.setProperty (tapeLengthModeProperty, 0, nullptr);
    if (name.isNotEmpty())
        incoming.setProperty (nameProperty, name, nullptr);

    // Samples and artwork inside a cassette are named relative to the cassette they came in.
    if (locationBase.endsWith (".cassette"))
    {
        auto artwork = incoming.getChildWithName (artworkType);
        const auto artworkLocation = artwork[locationProperty].toString();
        if (artwork.isValid() && artworkLocation.startsWith ("patch://"))
            artwork.setProperty (locationProperty, "patch://" + locationBase + artworkLocation.fromLastOccurrenceOf ("/", true, false), nullptr);
    }

    for (int track = 1; track <= numTracks; ++track)
    {
        auto sample = findSampleNode (incoming, track);
        if (! sample.isValid())
            continue;

        for (const auto& [property, fallback] : { std::pair { fadeInProperty, 0.0 }, { fadeOutProperty, 0.0 },
                                                  { fadeInCurveProperty, 0.5 }, { fadeOutCurveProperty, 0.5 } })
            if (! sample.hasProperty (property))
                sample.setProperty (property, fallback, nullptr);

        auto location = SampleLocation::fromString (sample[locationProperty].toString());
        if (location.kind == SampleLocation::patch && locationBase.isNotEmpty())
        {
            location.base = locationBase;
            location.path = location.path.replaceFirstOccurrenceOf ("Samples/", {});
            sample.setProperty (locationProperty, location.toString(), nullptr);
        }
        else if (location.kind == SampleLocation::file && location.path.isEmpty())
        {
            sample.setProperty (locationProperty, juce::String(), nullptr);
        }
    }

    return incoming;
}

StateFormatResult ReelhouseAudioProcessor::loadStateFromXml (const juce::XmlElement* xml, int mode, bool undoable,
                                                             const juce::String& locationBase, const juce::String& name)
{
    const auto format = checkStateFormat (xml, parameterState.state.getType());
    if (format.status != StateFormatResult::applicable)
        return format;

    auto* undo = undoable ? &undoManager : nullptr;
    const auto incoming = makeIncomingTree (*xml, mode, locationBase, name);

    // Parameter changes not yet written into the tree would otherwise survive the merge wherever
    // the incoming value equals the stale one in the tree.
    parameterState.copyState();
    mergeStateTree (parameterState.state, incoming, undo);

    handTreeValuesToTracks (undoable);

    updateTransportTapeLengthMode();

    if (! parameterState.state.getChildWithName (artworkType).isValid())
    {
        juce::ValueTree artwork (artworkType);
        artwork.setProperty (locationProperty, "preset://1", nullptr);
        parameterState.state.appendChild (artwork, undo);
    }

    return { StateFormatResult::applicable, format.version };
}

void ReelhouseAudioProcessor::loadParameterValuesFromXml (const juce::XmlElement& xml)
{
    const auto incoming = makeIncomingTree (xml, 0, {}, {});

    // Through the tree, as a full apply does: the parameter state follows its "PARAM" children,
    // and nothing reaches the undo history.
    parameterState.copyState();
    for (const auto& child : incoming)
        if (child.hasType (paramType))
            mergeStateChild (parameterState.state, child, nullptr);
}

StateFormatResult ReelhouseAudioProcessor::loadPatch (juce::InputStream& stream, const juce::String& name,
                                                     const juce::String& locationBase, int locationType,
                                                     bool undoable, const juce::String& locationPath)
{
    if (const auto preserved = preservedStateVersion.load(); preserved >= 3)
        return { StateFormatResult::newerFormat, preserved };

    const auto xml = juce::parseXML (stream.readEntireStreamAsString());
    const auto format = checkStateFormat (xml.get(), parameterState.state.getType());

    if (format.status == StateFormatResult::invalid)
        return format;

    if (format.status == StateFormatResult::newerFormat)
    {
        if (undoable)
            callEachListener (uiListeners, [&format] (UIListener& listener)
                              { listener.unsupportedPatchVersionEncountered (format.version); });
        return format;
    }

    callPatchLoadingListeners (&PatchLoadingListener::patchLoadingStarted);
    stateWasSet.store (true);

    if (undoable)
        beginUndoableEdit ("Load Patch");

    auto* undo = undoable ? &undoManager : nullptr;
    auto& root = parameterState.state;
    const auto keptMappings = midiMappingStore.getMappingsTreeCopy();
    root.setProperty (nameProperty, juce::String(), undo);
    root.setProperty (nameProperty, name, undo);

    const auto result = loadStateFromXml (xml.get(), 1, undoable, locationBase, name);
    if (result.status == StateFormatResult::applicable)
    {
        root.setProperty (nameProperty, name, undo);
        root.setProperty (locationBaseProperty, locationBase, undo);
        root.setProperty (locationTypeProperty, locationType, undo);
        root.setProperty (locationPathProperty, locationPath, undo);

        // The mappings in force survive every patch load; a patch's own mappings are dropped.
        midiMappingStore.setStateTree (root);
        midiMappingStore.replaceMappings (keptMappings, false);
        midiLearnEngine.refreshFromStore();

        callPatchLoadingListeners (&PatchLoadingListener::patchLoadingFinished);
        transport.locatorTriggered (0.0f);
    }

    return result;
}

StateFormatResult ReelhouseAudioProcessor::loadCassette (const juce::File& cassette, std::optional<juce::String> patchName)
{
    const StateFormatResult invalid { StateFormatResult::invalid, 1 };
    if (! cassette.existsAsFile())
        return invalid;

    lastCassetteFolder = cassette.getParentDirectory();

    // The patch is found by its ending alone, with letter case counting, wherever it lies.
    juce::ZipFile archive (cassette);
    int patchIndex = -1;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        if (! archive.getEntry (i)->filename.endsWith (SharedConstants::patchFileExtension))
            continue;
        if (patchIndex >= 0)
            return invalid;
        patchIndex = i;
    }

    if (patchIndex < 0)
        return invalid;

    const std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (patchIndex));
    if (stream == nullptr)
        return invalid;

    return loadPatch (*stream, patchName.value_or (cassette.getFileNameWithoutExtension()),
                      cassette.getFullPathName(), 1, true, {});
}

int ReelhouseAudioProcessor::getPatchLocationType() const
{
    return (int) parameterState.state.getProperty (locationTypeProperty, 0);
}

juce::String ReelhouseAudioProcessor::getPatchLocationBase() const
{
    return parameterState.state.getProperty (locationBaseProperty).toString();
}

juce::String ReelhouseAudioProcessor::getPatchLocationPath() const
{
    return parameterState.state.getProperty (locationPathProperty).toString();
}

bool ReelhouseAudioProcessor::isLinearTapeMode() const
{
    return (int) parameterState.state.getProperty (tapeLengthModeProperty, 0) == 1;
}

void ReelhouseAudioProcessor::setTapeLengthMode (int mode, bool undoable)
{
    parameterState.state.setProperty (tapeLengthModeProperty, mode, undoable ? &undoManager : nullptr);
}

int ReelhouseAudioProcessor::updateTransportTapeLengthMode()
{
    bool empty = true;
    for (int track = 1; track <= numTracks && empty; ++track)
        empty = SampleLocation::fromString (findSampleNode (parameterState.state, track)[locationProperty].toString()).kind
                == SampleLocation::none;

    const auto mode = isLinearTapeMode() ? 1 : 0;
    transport.setTapeLengthMode (mode);
    transport.setLinearTapeEmpty (mode == 1 && empty ? 1 : 0);
    return mode;
}

void ReelhouseAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (artworkType))
    {
        if (property == locationProperty)
            callUIListeners (&UIListener::cassetteArtworkChanged);
        return;
    }

    if (tree == parameterState.state)
    {
        if (property == locationBaseProperty || property == locationPathProperty || property == nameProperty)
            callPatchLoadingListeners (&PatchLoadingListener::patchLoadingFinished);
        else if (property == tapeLengthModeProperty)
        {
            updateTransportTapeLengthMode();
            callUIListeners (&UIListener::tapeLengthModeChanged);
        }
        return;
    }

    if (tree.hasType (sampleType) && property == locationProperty)
        updateTransportTapeLengthMode();
}

void ReelhouseAudioProcessor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (artworkType))
        callUIListeners (&UIListener::cassetteArtworkChanged);
}

void ReelhouseAudioProcessor::callPatchLoadingListeners (void (PatchLoadingListener::*callback)())
{
    callEachListener (patchLoadingListeners, [callback] (PatchLoadingListener& listener) { (listener.*callback)(); });
}

//==================================================================================================
void ReelhouseAudioProcessor::showView (int view)
{
    if (shownView == view)
        return;

    shownView = view;
    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::closeView (int view)
{
    if (shownView == EditorView::none || shownView != view)
        return;

    shownView = EditorView::none;
    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::showOverlay (int view)
{
    if (overlayView == view)
        return;

    overlayView = view;
    callUIListeners (&UIListener::viewStateChanged);
}

void ReelhouseAudioProcessor::closeOverlay (int view)
{
    if (overlayView != view)
        return;

    overlayView.reset();
    callUIListeners (&UIListener::viewStateChanged);
}

int ReelhouseAudioProcessor::getCurrentView() const noexcept
{
    if (overlayView == EditorView::saveCassette)   return EditorView::saveCassette;
    if (overlayView == EditorView::missingSamples) return EditorView::missingSamples;
    return shownView;
}

void ReelhouseAudioProcessor::setTapeEditorVisible (bool shouldBeVisible)
{
    if (shouldBeVisible)
        showView (EditorView::tapeEditor);
    else
        closeView (EditorView::tapeEditor);
}

void ReelhouseAudioProcessor::dismissCurrentView()
{
    if (overlayView == EditorView::saveCassette || overlayView == EditorView::missingSamples)
        closeOverlay (*overlayView);
    else if (shownView != EditorView::none)
        closeView (shownView);
}

void ReelhouseAudioProcessor::setVirtualKeyboardVisible (bool shouldBeVisible)
{
    if (virtualKeyboardVisible == shouldBeVisible)
        return;

    virtualKeyboardVisible = shouldBeVisible;
    callUIListeners (&UIListener::virtualKeyboardVisibilityChanged);
}

bool ReelhouseAudioProcessor::isAnyAutoFadeOn() const
{
    return std::any_of (autoFadeParameters.begin(), autoFadeParameters.end(),
                        [] (const auto* parameter) { return parameter != nullptr && parameter->getValue() > 0.5f; });
}

//==================================================================================================
TapeTrack* ReelhouseAudioProcessor::getTrack (int track) const
{
    return track >= 1 && track <= numTracks ? tracks[(size_t) track - 1].get() : nullptr;
}

ClipData* ReelhouseAudioProcessor::getClipData (int track)
{
    return track >= 1 && track <= numTracks ? &clipData[(size_t) track - 1] : nullptr;
}

juce::ValueTree ReelhouseAudioProcessor::getClipNode (int track) const
{
    return findSampleNode (parameterState.state, track);
}

ClipState ReelhouseAudioProcessor::getTrackClipState (const TapeTrack& track) const
{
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
    return state;
}

void ReelhouseAudioProcessor::handTreeValuesToTracks (bool undoable)
{
    for (int number = 1; number <= numTracks; ++number)
    {
        auto sample = getClipNode (number);
        if (! sample.isValid())
            continue;

        if (! sample.hasProperty ("reversed"))
            sample.setProperty ("reversed", false, nullptr);

        auto& track = *tracks[(size_t) number - 1];
        const auto state = ClipState::fromValueTree (sample);
        track.setLoadInitiatedByUser (false);
        track.setStart (state.start);
        track.setEnd (state.end);
        track.setOffset (state.offset);
        track.setFadeIn (state.fadeIn);
        track.setFadeOut (state.fadeOut);
        track.setFadeInCurve (state.fadeInCurve);
        track.setFadeOutCurve (state.fadeOutCurve);
        track.setReversed (state.reversed);
        if (state.pitch > 0.0f)
            track.setPitch (state.pitch);
        track.setDisplayNameOverride (state.displayNameOverride.isNotEmpty() ? std::optional<juce::String> (state.displayNameOverride)
                                                                             : std::nullopt);

        // The node ends up holding what the track accepted.
        auto& binder = clipData[(size_t) number - 1];
        binder.setStart (track.getStart(), undoable);
        binder.setEnd (track.getEnd(), undoable);
        binder.setOffset (track.getOffset(), undoable);
        binder.setSourceLoopStart (track.getSourceLoopStart(), undoable);
        binder.setSourceLoopEnd (track.getSourceLoopEnd(), undoable);
        binder.setFadeIn (track.getFadeIn(), undoable);
        binder.setFadeOut (track.getFadeOut(), undoable);
        binder.setFadeInCurve (track.getFadeInCurve(), undoable);
        binder.setFadeOutCurve (track.getFadeOutCurve(), undoable);
        binder.setReversed (track.isReversed(), undoable);
        binder.setPitch (track.getPitch(), undoable);
    }

    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

bool ReelhouseAudioProcessor::setClipState (int track, const ClipState& newState, const juce::String& actionName)
{
    const auto node = getClipNode (track);
    if (! node.isValid())
        return false;

    const auto current = ClipState::fromValueTree (node);
    if (current == newState)
        return false;

    beginUndoableEdit (actionName);
    return undoManager.perform (new ReplaceClipStateAction (node, current, newState));
}

void ReelhouseAudioProcessor::loadSample (int track, const SampleLocation& location, std::optional<juce::String> displayNameOverride)
{
    auto* target = getTrack (track);
    if (target == nullptr)
        return;

    const auto allEmpty = std::all_of (tracks.begin(), tracks.end(), [] (const auto& t)
    {
        return t->getSampleLocation().kind == SampleLocation::none;
    });

    pendingSampleLoads[(size_t) track - 1] = PendingSampleLoad { ClipState::fromValueTree (getClipNode (track)), location,
                                                                 allEmpty && isLinearTapeMode(), std::move (displayNameOverride) };
    target->setLoadInitiatedByUser (true);
    clipData[(size_t) track - 1].loadSample (location);
}

void ReelhouseAudioProcessor::removeSample (int track)
{
    setClipState (track, ClipState(), "Remove Sample");
}

void ReelhouseAudioProcessor::resetSampleSettings (int track)
{
    const auto* target = getTrack (track);
    if (target == nullptr || target->isLoadingSample() || target->hasSampleLoadingFailed()
        || target->getSampleLocation().kind == SampleLocation::none)
        return;

    auto state = ClipState::fromValueTree (getClipNode (track));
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
    state.offset = state.end - (state.offset - state.start);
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
    if (auto* binder = getClipData (track))
    {
        // Written through the undo manager, a relink is a step of its own rather than a part of
        // whatever edit came before it.
        if (undoable)
            beginUndoableEdit ("Load Sample");
        binder->setLocation (location, undoable);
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

    if (pending.has_value() && pending->location == track.getSampleLocation())
    {
        const auto after = getTrackClipState (track);
        const auto node = getClipNode (number);

        if (pending->before != after)
        {
            beginUndoableEdit ("Load Sample");
            undoManager.perform (new ReplaceClipStateAction (node, pending->before, after));
        }

        if (pending->fitTapeLength)
        {
            if (auto* tapeLength = parameterState.getParameter (ParamIDs::tapeLength))
                tapeLength->setValueNotifyingHost (tapeLength->convertTo0to1 (juce::jlimit (0.1f, 900.0f, track.getEnd())));
            parameterState.copyState();
            setTapeLengthMode (0, true);
            callPatchLoadingListeners (&PatchLoadingListener::tapeLengthFittedToSample);
        }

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
    pendingSampleLoads[(size_t) track.getTrackNumber() - 1].reset();

    if (track.hasSampleLoadingFailed() && overlayView != EditorView::missingSamples)
    {
        overlayView = EditorView::missingSamples;
        callUIListeners (&UIListener::viewStateChanged);
    }

    updateHostDisplay();
}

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
    if (! pass.pending)
        return;

    auto& take = recordedTakes[index];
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

void ReelhouseAudioProcessor::commitRecordedTakesWhenDue()
{
    const auto anyPending = std::any_of (recordingPasses.begin(), recordingPasses.end(), [] (const auto& p) { return p.pending; });
    if (! std::any_of (tracks.begin(), tracks.end(), [] (const auto& t) { return t->isRecording(); })
        && ! anyPending && recordStepDue)
    {
        commitRecordedTakes();
        recordStepDue = false;
    }

    callUIListeners (&UIListener::trackRecordingStateChanged);
}

void ReelhouseAudioProcessor::recordingStateChanged (bool isRecording)
{
    if (isRecording)
    {
        takeFileAllocator->prepare();
        return;
    }

    recordStepDue = true;
    const auto anyPending = std::any_of (recordingPasses.begin(), recordingPasses.end(), [] (const auto& p) { return p.pending; });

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
    float maxEnd = 0.0f;
    bool anyReady = false;

    for (int number = 1; number <= numTracks; ++number)
    {
        auto& take = recordedTakes[(size_t) number - 1];
        if (! take.ready)
            continue;

        anyReady = true;
        maxEnd = juce::jmax (maxEnd, take.after.end);
        if (take.before != take.after)
            entries.push_back ({ getClipNode (number), take.before, take.after });
        take.ready = false;
    }

    bool fitted = false;
    if (anyReady)
    {
        beginUndoableEdit ("Record Audio");
        if (! entries.empty())
            undoManager.perform (new ReplaceMultipleClipStatesAction (std::move (entries)));

        if (transport.getPassMode() == 1)
        {
            if (auto* tapeLength = parameterState.getParameter (ParamIDs::tapeLength))
            {
                tapeLength->beginChangeGesture();
                tapeLength->setValueNotifyingHost (tapeLength->convertTo0to1 (juce::jlimit (0.1f, 900.0f, maxEnd)));
                tapeLength->endChangeGesture();
            }
            parameterState.copyState();
            setTapeLengthMode (0, true);
            fitted = true;
        }
    }

    transport.resetRecordingPass();

    if (transport.getEffectiveTapeLength() != lengthBefore)
        callUIListeners (&UIListener::effectiveTapeLengthChanged);
    if (fitted)
        callPatchLoadingListeners (&PatchLoadingListener::tapeLengthFittedToSample);
}

bool ReelhouseAudioProcessor::isTrackRecording (int track) const
{
    const auto* target = getTrack (track);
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

//==================================================================================================
void ReelhouseAudioProcessor::setupMidiLearnCommandTargets()
{
    midiLearnCommandTargets.clear();
    constexpr int commandNameLength = 30;

    midiLearnCommandTargets[ParamIDs::returnToZero] = { returnToZeroParameter->getName (commandNameLength), [this] (float value)
    {
        transport.getReturnToZeroLocator().setPressed (value > 0.5f);
    } };

    for (int index = 0; index < numLocators; ++index)
        midiLearnCommandTargets[ParamIDs::numbered (ParamIDs::locatorState, index + 1)] = {
            goToLocatorParameters[(size_t) index]->getName (commandNameLength),
            [this, index] (float value) { transport.getLocator (index).setPressed (value > 0.5f); } };

    for (int index = 0; index < numLocators; ++index)
        midiLearnCommandTargets[ParamIDs::numbered (ParamIDs::locatorSet, index + 1)] = {
            "Set Locator " + juce::String (index + 1),
            [this, index] (float value) { handleLocatorSetMidiValue ((size_t) index, value); } };
}

void ReelhouseAudioProcessor::handleLocatorSetMidiValue (size_t index, float value)
{
    if (index >= locatorSetLatch.size())
        return;

    const auto pressed = value > 0.5f;
    if (std::exchange (locatorSetLatch[index], pressed) == pressed || ! pressed)
        return;

    // The undo manager and the parameter gesture belong to the message thread.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<ReelhouseAudioProcessor> (this), index]
    {
        if (auto* self = weak.get())
            self->setLocatorFromTapePosition (index);
    });
}

void ReelhouseAudioProcessor::setLocatorFromTapePosition (size_t index)
{
    if (index >= (size_t) numLocators)
        return;

    auto* position = parameterState.getParameter (ParamIDs::numbered (ParamIDs::locatorPos, (int) index + 1));
    if (position == nullptr)
        return;

    const auto normalised = position->convertTo0to1 ((float) transport.getTapePosition());
    beginUndoableEdit ("Set Locator " + juce::String ((int) index + 1));
    position->beginChangeGesture();
    position->setValueNotifyingHost (normalised);
    position->endChangeGesture();
    parameterState.copyState();
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getParameterForID (const juce::String& parameterID) const
{
    if (auto* parameter = parameterState.getParameter (parameterID))
        return parameter;

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == parameterID)
            return ranged;

    return nullptr;
}

bool ReelhouseAudioProcessor::isMidiLearnTarget (const juce::String& targetID)
{
    return midiLearnCommandTargets.count (targetID) != 0 || getParameterForID (targetID) != nullptr;
}

void ReelhouseAudioProcessor::applyMidiLearnValue (const juce::String& targetID, float value)
{
    value = juce::jlimit (0.0f, 1.0f, value);

    if (const auto command = midiLearnCommandTargets.find (targetID); command != midiLearnCommandTargets.end())
    {
        command->second.action (value);
        return;
    }

    if (auto* parameter = getParameterForID (targetID))
        parameter->setValueNotifyingHost (value);
}

void ReelhouseAudioProcessor::midiMappingsChanged()
{
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void ReelhouseAudioProcessor::setMidiLearnMode (bool shouldBeOn)
{
    if (shouldBeOn == midiLearnEngine.isLearnModeActive())
        return;

    if (shouldBeOn)
    {
        if (overlayView == EditorView::saveCassette)
            return;

        shownView = EditorView::none;
        overlayView.reset();

        if (virtualKeyboardVisible)
        {
            virtualKeyboardVisible = false;
            callUIListeners (&UIListener::virtualKeyboardVisibilityChanged);
        }
    }

    midiLearnEngine.setLearnMode (shouldBeOn);
    callUIListeners (&UIListener::viewStateChanged);
}

juce::String ReelhouseAudioProcessor::getMidiLearnTargetName (const juce::String& targetID) const
{
    if (const auto command = midiLearnCommandTargets.find (targetID); command != midiLearnCommandTargets.end())
        return command->second.name;

    if (const auto* parameter = getParameterForID (targetID))
        return parameter->getName (64);

    return targetID;
}
