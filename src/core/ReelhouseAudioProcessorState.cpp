// Session state: the host's state, programs, patches and cassettes, the tree's clip nodes, the tape length mode.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "BoundedMessageManagerLock.h"
#include "ParamIDs.h"
#include "base/SharedConstants.h"
#include "engine/SampleLocation.h"
#include "library/PackArchive.h"
#include "base/OutsideXml.h"
#include <unordered_map>

using namespace ReelhouseAudioProcessorInternals;

namespace
{
    constexpr int messageThreadWaitMs = 2000;       // a host's state call waits this long for the message thread
    const char* const untitledProgramName = "Untitled";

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

    // A tree's children by key (the first of each), so that a state with many children merges in
    // linear time.
    using ChildIndex = std::unordered_map<juce::String, juce::ValueTree>;

    ChildIndex indexChildren (const juce::ValueTree& tree)
    {
        ChildIndex index;
        for (const auto& child : tree)
            index.emplace (getStateChildKey (child), child);
        return index;
    }

    // Merges one child of a source tree into the destination's child with the same key, or adds it.
    void mergeStateChild (juce::ValueTree& destination, ChildIndex& index, const juce::ValueTree& sourceChild,
                          juce::UndoManager* undo)
    {
        const auto key = getStateChildKey (sourceChild);

        // The learned mappings are a list of alike "Map" children that cannot be matched one by
        // one: the loaded list replaces the session's whole. The node itself stays, so that undo
        // steps recorded on it keep acting on the node in the tree.
        if (sourceChild.hasType (mappingsType))
        {
            if (const auto existing = destination.getChildWithName (mappingsType); existing.isValid())
            {
                MidiMappingStore::replaceChildren (existing, sourceChild, undo);
                index.insert_or_assign (key, existing);
                return;
            }

            auto copy = sourceChild.createCopy();
            destination.appendChild (copy, undo);
            index.insert_or_assign (key, copy);
            return;
        }

        if (const auto match = index.find (key); match != index.end())
        {
            mergeStateTree (match->second, sourceChild, undo);
            return;
        }

        auto copy = sourceChild.createCopy();
        destination.appendChild (copy, undo);
        index.emplace (key, copy);
    }

    void mergeStateTree (juce::ValueTree destination, const juce::ValueTree& source, juce::UndoManager* undo)
    {
        destination.copyPropertiesFrom (source, undo);

        auto index = indexChildren (destination);
        for (const auto& sourceChild : source)
            mergeStateChild (destination, index, sourceChild, undo);
    }
}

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
    // The session tree belongs to the message thread, and copying it writes the parameters' values
    // into it first: a host's thread holds the message thread still meanwhile (before taking the
    // state lock, as setStateInformation does). When the message thread does not answer in time,
    // the host gets the state this instance last gave it rather than a copy torn by a change.
    std::optional<BoundedMessageManagerLock> messageThread;
    if (! isAudioThread())
        messageThread.emplace (messageThreadWaitMs);

    const juce::ScopedLock lock (stateLock);

    if (messageThread.has_value() && ! messageThread->lockWasGained() && ! lastGivenState.isEmpty())
    {
        destination = lastGivenState;
        return;
    }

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

    lastGivenState = destination;
}

void ReelhouseAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateWasSet.store (true);
    sizeInBytes = juce::jmax (0, sizeInBytes);

    // What the header already refuses is refused here, before the host's call waits for the message
    // thread or a copy of the bytes is parked: a state of many megabytes costs the host nothing.
    if (! OutsideXml::mayBeHostState (data, sizeInBytes))
        return;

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

    const auto xml = OutsideXml::parseHostState (data, sizeInBytes);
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

void ReelhouseAudioProcessor::addPatchLoadingListener (PatchLoadingListener* listener)    { patchLoadingListeners.insert (listener); }
void ReelhouseAudioProcessor::removePatchLoadingListener (PatchLoadingListener* listener) { patchLoadingListeners.erase (listener); }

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
    auto index = indexChildren (parameterState.state);
    for (const auto& child : incoming)
        if (child.hasType (paramType))
            mergeStateChild (parameterState.state, index, child, nullptr);
}

StateFormatResult ReelhouseAudioProcessor::loadPatch (juce::InputStream& stream, const juce::String& name,
                                                     const juce::String& locationBase, int locationType,
                                                     bool undoable, const juce::String& locationPath)
{
    if (const auto preserved = preservedStateVersion.load(); preserved >= 3)
        return { StateFormatResult::newerFormat, preserved };

    const auto xml = OutsideXml::parse (stream);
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
    const auto archive = PackArchive::open (cassette);
    int patchIndex = -1;
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        if (! archive->getEntryName (i).endsWith (SharedConstants::patchFileExtension))
            continue;
        if (patchIndex >= 0)
            return invalid;
        patchIndex = i;
    }

    if (patchIndex < 0)
        return invalid;

    // Read whole, but never more than a patch can sensibly hold: a damaged or hostile entry is an
    // invalid cassette, not an exhausted memory.
    constexpr size_t maxCassettePatchBytes = 8 * 1024 * 1024;
    const auto patch = archive->readEntry (patchIndex, maxCassettePatchBytes);
    if (! patch.has_value())
        return invalid;

    juce::MemoryInputStream stream (*patch, false);
    return loadPatch (stream, patchName.value_or (cassette.getFileNameWithoutExtension()),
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

juce::ValueTree ReelhouseAudioProcessor::getClipNode (int track) const
{
    return findSampleNode (parameterState.state, track);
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
