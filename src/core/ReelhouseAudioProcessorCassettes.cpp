// Cassettes: saving the session with its samples and artwork, starting a new cassette, the cassette artwork.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "CassetteWriter.h"
#include "engine/SampleLocation.h"
#include "library/PackArchive.h"

using namespace ReelhouseAudioProcessorInternals;

namespace
{
    // Names of the state tree's properties and node types; the root's name and three
    // patch-location properties are stripped from a saved patch and set again when the session
    // adopts the cassette.
    const juce::Identifier idProperty { "id" };
    const juce::Identifier locationProperty { "location" };
    const juce::Identifier displayNameProperty { "displayNameOverride" };
    const juce::Identifier artworkType { "Artwork" };
    const juce::Identifier nameProperty { "Name" };
    const juce::Identifier tapeLengthModeProperty { "tapeLengthMode" };
    const juce::Identifier locationTypeProperty { "PatchLocationType" };
    const juce::Identifier locationBaseProperty { "PatchLocationBase" };
    const juce::Identifier locationPathProperty { "PatchLocationPath" };

    // The artwork location reported when the Artwork node or its location is absent, and the one a
    // new cassette resets to.
    const juce::String defaultArtworkLocation { "preset://1" };
    const juce::String fileArtworkScheme { "file://" };
    const juce::String patchArtworkScheme { "patch://" };
    // PatchLocationType once the session lives in a cassette; a new cassette sets 0.
    constexpr int cassetteLocationType = 1;
    // The tapeLengthMode a new cassette starts in; fitting the tape to a first sample switches to
    // mode 0.
    constexpr int linearTapeMode = 1;

    // Walks Tracks, then the Track child whose number property equals trackNumber, then its
    // Sample; if any step is missing the result is an invalid tree.
    juce::ValueTree findSampleNode (const juce::ValueTree& root, int trackNumber)
    {
        return root.getChildWithName ("Tracks").getChildWithProperty ("number", trackNumber).getChildWithName ("Sample");
    }

    // A stream over an entry of an archive on disk, null when the archive or the entry is missing
    // or cannot be opened; entryFound tells the two apart.
    std::unique_ptr<juce::InputStream> openArchiveEntry (const juce::String& archivePath, const juce::String& entryName,
                                                         bool& entryFound)
    {
        // Reset first so every early return reports the entry as not found.
        entryFound = false;
        // A relative path or a missing file counts as no archive at all.
        if (! juce::File::isAbsolutePath (archivePath) || ! juce::File (archivePath).existsAsFile())
            return nullptr;

        const auto archive = PackArchive::open (juce::File (archivePath));
        for (int i = 0; i < archive->getNumEntries(); ++i)
            if (archive->getEntryName (i) == entryName)
            {
                // Set even when the stream comes back null, which the caller reads as an entry
                // that exists but could not be opened.
                entryFound = true;
                return archive->createEntryStream (i);
            }

        return nullptr;
    }

    // A stream over an absolute, existing file, or null when the path is relative, the file is
    // missing or it fails to open.
    std::unique_ptr<juce::InputStream> openFile (const juce::String& path)
    {
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            return nullptr;

        auto stream = std::make_unique<juce::FileInputStream> (juce::File (path));
        return stream->openedOk() ? std::move (stream) : nullptr;
    }
}

bool ReelhouseAudioProcessor::saveCassette (const juce::File& cassette)
{
    // The cassette's file name without its extension becomes the session name.
    return saveCassette (cassette, cassette.getFileNameWithoutExtension());
}

bool ReelhouseAudioProcessor::saveCassette (const juce::File& cassette, const juce::String& name)
{
    // Characters illegal in file names are removed; a name left empty fails the save before
    // anything is written.
    const auto legalName = juce::File::createLegalFileName (name);
    if (legalName.isEmpty())
        return false;

    // The session's clips and root take the new locations only after the archive has been written.
    const auto stored = writeCassette (cassette);
    if (! stored.has_value())
        return false;

    adoptSavedCassette (cassette, legalName, *stored);
    lastCassetteFolder = cassette.getParentDirectory();
    return true;
}

bool ReelhouseAudioProcessor::writeCassetteArchive (const juce::File& cassette)
{
    // Writes the archive but leaves the session's clip locations and name pointing where they did.
    return writeCassette (cassette).has_value();
}

std::optional<ReelhouseAudioProcessor::StoredSampleNames> ReelhouseAudioProcessor::writeCassette (const juce::File& cassette)
{
    // A preserved state version of 3 or more refuses the save with nothing written.
    if (preservedStateVersion.load() >= 3)
        return std::nullopt;

    // The patch carries neither the instance's routing and record inputs nor its identity.
    auto patch = parameterState.copyState();
    // Walked backwards so removing a child does not shift the indices still to visit.
    for (int i = patch.getNumChildren(); --i >= 0;)
        if (nonPatchParameterIDs.count (patch.getChild (i)[idProperty].toString()) > 0)
            patch.removeChild (i, nullptr);

    CassetteWriter writer;
    // One entry name per track, at index number - 1; a name left empty means nothing was stored
    // for that track, and adoptSavedCassette skips it.
    StoredSampleNames stored;
    bool failed = false;

    // Every track is examined, so that each missing sample is marked, before the save fails.
    for (int number = 1; number <= numTracks; ++number)
    {
        auto& track = *tracks[(size_t) number - 1];
        auto node = findSampleNode (patch, number);
        const auto location = SampleLocation::fromString (node[locationProperty].toString());
        const auto fallbackName = TapeTrack::getNameForLocation (location);

        CassetteWriter::Source source;
        juce::String extension, base;

        if (location.kind == SampleLocation::patch)
        {
            bool entryFound = false;
            // A sample already in a cassette is copied out of that archive: base is the archive's
            // path, path the entry below the sample folder.
            source.stream = openArchiveEntry (location.base, CassetteWriter::sampleFolder + location.path, entryFound);
            source.sourceKey = "patch:" + location.base + "\n" + location.path;
            extension = CassetteWriter::getExtension (location.path);

            // An entry that exists but cannot be opened is not the sample's fault.
            if (! entryFound)
                track.sampleLoadingFailed();
        }
        else if (location.kind == SampleLocation::file)
        {
            source.stream = openFile (location.path);
            source.sourceKey = "file:" + location.path;
            extension = juce::File::createFileWithoutCheckingPath (location.path).getFileExtension();
            // Only file samples get the new cassette's path as the base of their rewritten
            // location; samples taken from a patch keep an empty base.
            base = cassette.getFullPathName();

            if (source.stream == nullptr)
                track.sampleLoadingFailed();
        }
        else
        {
            // Any other kind, empty tracks included, stays in the patch as it is and gets no
            // stored name.
            continue;
        }

        if (source.stream == nullptr)
        {
            failed = true;
            continue;
        }

        // The writer picks the entry name from the display name or, failing that, the location's
        // name, with the source's extension; the node then points at that entry, keeps the
        // sample's modification time and loses its display-name override.
        const auto name = writer.addSample (std::move (source), track.getDisplayName(), fallbackName, extension);
        stored[(size_t) number - 1] = name;
        node.setProperty (locationProperty, SampleLocation (SampleLocation::patch, base, name, location.modificationTime).toString(), nullptr);
        node.removeProperty (displayNameProperty, nullptr);
    }

    auto artwork = patch.getChildWithName (artworkType);
    const auto artworkLocation = getCassetteArtworkLocation();
    std::unique_ptr<juce::InputStream> artworkStream;
    juce::String artworkName;

    if (artworkLocation.startsWith (fileArtworkScheme))
    {
        const auto path = artworkLocation.substring (fileArtworkScheme.length());
        artworkStream = openFile (path);
        artworkName = juce::File::createFileWithoutCheckingPath (path).getFileName();
        failed = failed || artworkStream == nullptr;
    }
    else if (artworkLocation.startsWith (patchArtworkScheme))
    {
        // The image lies at the top level of the cassette the session came from.
        bool entryFound = false;
        artworkName = artworkLocation.fromLastOccurrenceOf ("/", false, false);
        artworkStream = openArchiveEntry (getPatchLocationBase(), artworkName, entryFound);
        failed = failed || artworkStream == nullptr;
    }

    // A failure in any sample or in the artwork aborts before writeTo, so no file is written.
    if (failed)
        return std::nullopt;

    // The patch now points at the artwork entry under the name the writer gave it.
    if (artworkStream != nullptr)
        artwork.setProperty (locationProperty, patchArtworkScheme + writer.addArtwork (std::move (artworkStream), artworkName), nullptr);

    for (const auto& property : { nameProperty, locationTypeProperty, locationBaseProperty, locationPathProperty })
        patch.removeProperty (property, nullptr);

    const auto xml = patch.createXml();
    if (xml == nullptr)
        return std::nullopt;

    writer.setPatch (xml->toString());
    if (! writer.writeTo (cassette))
        return std::nullopt;

    return stored;
}

void ReelhouseAudioProcessor::adoptSavedCassette (const juce::File& cassette, const juce::String& legalName,
                                                  const StoredSampleNames& stored)
{
    for (int number = 1; number <= numTracks; ++number)
    {
        const auto& name = stored[(size_t) number - 1];
        // Tracks with nothing stored keep their current location.
        if (name.isEmpty())
            continue;

        // The track learns its new home first, so that the binder sees nothing to load again.
        auto& track = *tracks[(size_t) number - 1];
        // The location points into the saved cassette and keeps the modification time the track
        // already had.
        const SampleLocation location (SampleLocation::patch, cassette.getFullPathName(), name,
                                       track.getSampleLocation().modificationTime);
        track.relocateSample (location);

        // The live clip node gets the same location, so tree and track agree.
        auto node = getClipNode (number);
        node.setProperty (locationProperty, location.toString(), nullptr);
        node.removeProperty (displayNameProperty, nullptr);
        // The override is dropped and the name is taken again from the new location, as the saved
        // node carries no override.
        track.setDisplayNameOverride (std::nullopt);
        track.refreshSampleName();
    }

    auto& root = parameterState.state;
    // Written without the undo manager, so saving adds no undo step; the location becomes the
    // cassette's path with an empty path.
    root.setProperty (nameProperty, legalName, nullptr);
    root.setProperty (locationTypeProperty, cassetteLocationType, nullptr);
    root.setProperty (locationBaseProperty, cassette.getFullPathName(), nullptr);
    root.setProperty (locationPathProperty, juce::String(), nullptr);
}

void ReelhouseAudioProcessor::newCassette()
{
    // Opens the transaction that the parameter resets and root changes below are recorded in.
    beginUndoableEdit ("New Cassette");
    transport.cancelRecording();

    // A new cassette does not rewire the instance: the routing and record inputs stay, as they do
    // when a patch loads.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (nonPatchParameterIDs.count (ranged->getParameterID()) == 0)
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

    // The parameter state writes the new values into the tree late; now they join this step.
    parameterState.copyState();

    for (auto& binder : clipData)
        binder.resetToDefaults();

    auto* undo = &undoManager;
    auto& root = parameterState.state;
    // The root returns to the initial session's values: no name, no patch location, a linear tape
    // and the default artwork, each through the undo manager.
    root.setProperty (nameProperty, juce::String(), undo);
    root.setProperty (locationTypeProperty, 0, undo);
    root.setProperty (locationBaseProperty, juce::String(), undo);
    root.setProperty (locationPathProperty, juce::String(), undo);
    root.setProperty (tapeLengthModeProperty, linearTapeMode, undo);
    root.getChildWithName (artworkType).setProperty (locationProperty, defaultArtworkLocation, undo);
}

juce::String ReelhouseAudioProcessor::getCassetteArtworkLocation() const
{
    const auto artwork = parameterState.state.getChildWithName (artworkType);
    // An invalid Artwork node has no property either, so a missing node also yields the default.
    return artwork.hasProperty (locationProperty) ? artwork[locationProperty].toString() : defaultArtworkLocation;
}

void ReelhouseAudioProcessor::setCassetteArtworkLocation (const juce::String& location, bool undoable)
{
    auto artwork = parameterState.state.getChildWithName (artworkType);
    if (! artwork.isValid())
        return;

    if (undoable)
    {
        beginUndoableEdit ("Change Cassette Artwork");
        artwork.setProperty (locationProperty, location, &undoManager);
    }
    else
    {
        // Otherwise no undo step is made, and this processor's own tree listener is not told, so
        // the change does not come back to it.
        artwork.setPropertyExcludingListener (this, locationProperty, location, nullptr);
    }
}
