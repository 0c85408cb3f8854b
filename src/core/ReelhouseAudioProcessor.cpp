#include "ReelhouseAudioProcessor.h"
#include "SharedConstants.h"
#include "platform/PlatformPaths.h"
#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    constexpr int numInputBuses = 4;
    constexpr int numOutputBuses = 7;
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

    preferences = Preferences::getInstance();
    guiAssets = GUIAssets::getInstance();

    preferences->addListener (this);
}

ReelhouseAudioProcessor::~ReelhouseAudioProcessor()
{
    cancelPendingUpdate();
    undoClearTimer.stopTimer();

    // Leave the process-wide objects first: another instance may keep them, and their next
    // announcement, alive after this one is gone.
    preferences->removeListener (this);
}

//==================================================================================================
const juce::String ReelhouseAudioProcessor::getName() const { return "Spoolwick"; }

void ReelhouseAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // The host's block size is not used: every engine object works in 32-sample steps.
    sampleRate = (float) newSampleRate;

    prepared.store (true);
    triggerAsyncUpdate();
}

void ReelhouseAudioProcessor::releaseResources()
{
    // prepared stays set: a later processBlock without a new prepareToPlay runs at the old rate.
}

void ReelhouseAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (! prepared.load())
        return;

    buffer.clear();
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
    return {};
}

void ReelhouseAudioProcessor::changeProgramName (int, const juce::String&) {}

void ReelhouseAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void ReelhouseAudioProcessor::setStateInformation (const void*, int)
{
    stateWasSet.store (true);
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
void ReelhouseAudioProcessor::preferencesChanged (Preferences&)
{
}

//==================================================================================================
void ReelhouseAudioProcessor::addUIListener (UIListener* listener)       { uiListeners.insert (listener); }
void ReelhouseAudioProcessor::removeUIListener (UIListener* listener)    { uiListeners.erase (listener); }
void ReelhouseAudioProcessor::addPatchLoadingListener (PatchLoadingListener* listener)    { patchLoadingListeners.insert (listener); }
void ReelhouseAudioProcessor::removePatchLoadingListener (PatchLoadingListener* listener) { patchLoadingListeners.erase (listener); }

void ReelhouseAudioProcessor::callUIListeners (void (UIListener::*callback)())
{
    // A listener may leave the set from inside its callback: walk a copy and skip the departed.
    const auto toCall = uiListeners;

    for (auto* listener : toCall)
        if (uiListeners.count (listener) != 0)
            (listener->*callback)();
}

//==================================================================================================
void ReelhouseAudioProcessor::handleAsyncUpdate()
{
    if (! prepared.load())
        return;

    if (registryChanged.exchange (false))
        callUIListeners (&UIListener::crateKitsChanged);
}

void ReelhouseAudioProcessor::startUndoClearTimer()
{
    undoClearTimer.startTimer (undoClearDelayMs);
}
