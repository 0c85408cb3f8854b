// Lifecycle: buses, construction, preparing, the host's fixed answers and the start-up's asynchronous update.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "platform/PlatformPaths.h"
#include "engine/RecordingTakeFileAllocator.h"
#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "ui/kit/GUIAssets.h"

using namespace ReelhouseAudioProcessorInternals;

namespace
{
    // Sets both ramp lengths worked out in prepareToPlay, one counted in 32-sample steps and one
    // counted in samples.
    constexpr double effectRampSeconds = 0.1;       // effect and master ramps last 100 ms
}

//==================================================================================================
juce::AudioProcessor::BusesProperties ReelhouseAudioProcessor::createBuses()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    BusesProperties buses;

    // Input buses are declared disabled by default (the false), so a host enables only those it
    // feeds; every output starts enabled.
    for (int input = 1; input <= numInputBuses; ++input)
        buses = buses.withInput ("Input Channel " + juce::String (input), stereo, false);

    // The outputs are declared in the order of the seven logical outputs: main, tracks 1 to 4,
    // delay, reverb.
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

    // The timer is one-shot: its callback stops it before clearing the undo history, so the
    // history is cleared once per startUndoClearTimer.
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
    // Called once by hand so the transport takes the current preferences before any change is
    // announced.
    preferencesChanged (*preferences);

    for (int number = 1; number <= numTracks; ++number)
    {
        // Track numbers run 1 to 4 but are stored at index number - 1. Each clip binder is pointed
        // at its own track, the shared undo manager and the registry.
        auto& track = tracks[(size_t) number - 1];
        track = std::make_unique<TapeTrack> (number, transport);
        clipData[(size_t) number - 1].setTargets (track.get(), &undoManager, registry.get());
        track->addListener (this);
    }

    lastLoadedSampleLocation.path = home.getFullPathName();

    // The parameters and state tree must exist before the tape length mode is read from the state
    // and before the MIDI mapping store is handed that tree.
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
    // Drops a queued handleAsyncUpdate so it cannot run against a processor being torn down.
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

    // At 48 kHz: 0.1 / 32 * 48000 = 150 steps, and 0.1 * 48000 = 4800 samples. Both ramps last 100
    // ms.
    const auto perStepRamp = (int) std::floor (effectRampSeconds / FixedBlockAdapter::blockSize * newSampleRate);
    const auto perSampleRamp = (int) std::floor (effectRampSeconds * newSampleRate);
    // These smoothed values take a ramp counted in 32-sample steps; the return levels and the
    // master below take one counted in samples.
    for (auto* smoothed : { &reverbPredelaySmoothed, &reverbDecaySmoothed, &reverbCutoffSmoothed, &reverbTiltSmoothed,
                            &delayTimeSmoothed, &delayTiltSmoothed, &delayFeedbackSmoothed })
        smoothed->reset (perStepRamp);
    for (auto* smoothed : { &reverbReturnSmoothed, &delayReturnSmoothed, &masterSmoothed })
        smoothed->reset (perSampleRamp);

    for (auto* drive : { &delayDrive, &reverbDrive })
    {
        drive->setRampLength (perSampleRamp);
        // Jumping to the target starts the drives at their value with no ramp carried over from
        // before this prepare.
        drive->jumpToTarget();
    }

    for (auto& track : tracks)
        track->prepareToPlay (newSampleRate);

    // Buffers are resized only when their shape differs, so a repeated prepareToPlay does not
    // reallocate them.
    for (auto& buffer : trackBuffers)
        if (buffer.getNumChannels() != 2 || buffer.getNumSamples() != FixedBlockAdapter::blockSize)
            buffer.setSize (2, FixedBlockAdapter::blockSize);

    // prepared is set before the update is queued, because handleAsyncUpdate does nothing until it
    // is true.
    prepared.store (true);
    triggerAsyncUpdate();
}

void ReelhouseAudioProcessor::releaseResources()
{
    // An empty ID tells setStateInformation that no processBlock is running on any thread.
    audioThreadID.store ({}, std::memory_order_relaxed);

    // A recording in progress is cancelled, since no further blocks will arrive to finish it.
    if (std::any_of (tracks.begin(), tracks.end(), [] (const auto& track) { return track->isRecording(); }))
        transport.cancelRecording();

    // prepared stays set: a later processBlock without a new prepareToPlay runs at the old rate.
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

std::optional<juce::File> ReelhouseAudioProcessor::getCrateKitInstallFolder()
{
    // Returns nullopt when the folder cannot be created, or when the registry reports an empty
    // path or something that is not a directory.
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
    // The flag makes several registry changes before one update collapse into a single
    // crateKitsChanged.
    registryChanged.store (true);
    triggerAsyncUpdate();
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

    // The main output must be stereo, and a layout with no outputs is refused.
    if (layout.outputBuses.isEmpty() || layout.getMainOutputChannelSet() != stereo)
        return false;

    // For example, a layout asking for more input or output buses than were declared in
    // createBuses is refused before the stereo check.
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
    // The transport takes the preference switches as 0 or 1.
    transport.setMonitorTapeMode (changed.getMonitorTapeMode() ? 1 : 0);
    transport.setMonitorSwitchingMode (changed.getMonitorSwitchingMode() ? 1 : 0);
}

//==================================================================================================
void ReelhouseAudioProcessor::handleAsyncUpdate()
{
    // Returning early leaves registryChanged set. A later update, such as the one prepareToPlay
    // queues, still delivers the notification once start-up can proceed.
    if (! prepared.load() || ! isContentLibraryReady())
        return;

    // The parked host state is applied first, so loadDefaultPatchIfNoState sees that a state came
    // and skips the default patch.
    applyParkedHostState();
    loadDefaultPatchIfNoState();

    if (registryChanged.exchange (false))
        callUIListeners (&UIListener::crateKitsChanged);
}

void ReelhouseAudioProcessor::startUndoClearTimer()
{
    // The callback set in the constructor clears the undo history once the delay has passed.
    undoClearTimer.startTimer (undoClearDelayMs);
}
