#include "ClipData.h"
#include "TapeTrack.h"
#include "library/CrateKitRegistry.h"
#include "library/PackArchive.h"
#include "platform/RegularFile.h"

#include <cmath>

namespace
{
    const juce::Identifier tracksType { "Tracks" };
    const juce::Identifier trackType { "Track" };
    const juce::Identifier sampleType { "Sample" };
    const juce::Identifier numberProperty { "number" };

    const juce::Identifier locationProperty { "location" };
    const juce::Identifier startProperty { "start" };
    const juce::Identifier endProperty { "end" };
    const juce::Identifier offsetProperty { "offset" };
    const juce::Identifier sourceLoopStartProperty { "sourceLoopStart" };
    const juce::Identifier sourceLoopEndProperty { "sourceLoopEnd" };
    const juce::Identifier fadeInProperty { "fadeIn" };
    const juce::Identifier fadeOutProperty { "fadeOut" };
    const juce::Identifier fadeInCurveProperty { "fadeInCurve" };
    const juce::Identifier fadeOutCurveProperty { "fadeOutCurve" };
    const juce::Identifier reversedProperty { "reversed" };
    const juce::Identifier pitchProperty { "pitch" };
    const juce::Identifier displayNameOverrideProperty { "displayNameOverride" };

    // The clip's properties in the order a new set of tracks replays them: the location first, so
    // a changed sample starts loading before its settings arrive.
    const juce::Identifier* const clipProperties[] = {
        &locationProperty, &startProperty, &endProperty, &offsetProperty, &sourceLoopStartProperty,
        &sourceLoopEndProperty, &fadeInProperty, &fadeOutProperty, &fadeInCurveProperty, &fadeOutCurveProperty,
        &reversedProperty, &pitchProperty
    };

    // The clip's numbers and the track's setter and getter of each.
    struct NumberProperty
    {
        const juce::Identifier* name;
        void (TapeTrack::*set) (float);
        float (TapeTrack::*get)() const;
    };

    const NumberProperty numberProperties[] = {
        { &startProperty, &TapeTrack::setStart, &TapeTrack::getStart },
        { &endProperty, &TapeTrack::setEnd, &TapeTrack::getEnd },
        { &offsetProperty, &TapeTrack::setOffset, &TapeTrack::getOffset },
        { &sourceLoopStartProperty, &TapeTrack::setSourceLoopStart, &TapeTrack::getSourceLoopStart },
        { &sourceLoopEndProperty, &TapeTrack::setSourceLoopEnd, &TapeTrack::getSourceLoopEnd },
        { &fadeInProperty, &TapeTrack::setFadeIn, &TapeTrack::getFadeIn },
        { &fadeOutProperty, &TapeTrack::setFadeOut, &TapeTrack::getFadeOut },
        { &fadeInCurveProperty, &TapeTrack::setFadeInCurve, &TapeTrack::getFadeInCurve },
        { &fadeOutCurveProperty, &TapeTrack::setFadeOutCurve, &TapeTrack::getFadeOutCurve },
        { &pitchProperty, &TapeTrack::setPitch, &TapeTrack::getPitch },
    };

    // Cassettes keep their samples in this folder of the archive.
    const juce::String cassetteSampleFolder { "Samples/" };

    // Pack paths may carry the samples folder in front; the pack's own paths start below it.
    const juce::String packSamplePrefix { "Samples/" };

    // Why a file that is there could not be opened, in words for the user.
    const char* const folderMessage = "The location is a folder, not an audio file.";
    const char* const notRegularMessage = "The file is not a regular file: it is a pipe, a device or a system file.";
    const char* const unreadableMessage = "The file cannot be read: Spoolwick has no permission to read it.";

    constexpr double defaultCurve = 0.5;
    constexpr double defaultPitch = 1.0;

    std::unique_ptr<juce::InputStream> openCassetteEntry (const juce::File& cassette, const juce::String& name)
    {
        if (! cassette.existsAsFile())
            return nullptr;

        const auto archive = PackArchive::open (cassette);
        if (archive->getStatus() != PackArchive::Status::readable)
            return nullptr;

        const auto entryName = cassetteSampleFolder + name;
        for (int i = 0; i < archive->getNumEntries(); ++i)
            if (archive->getEntryName (i) == entryName)   // exact, letter case counting
                return archive->createEntryStream (i);

        return nullptr;
    }
}

ClipData::ClipData()
{
    tree.addListener (this);
}

ClipData::~ClipData()
{
    tree.removeListener (this);
}

void ClipData::setTargets (TapeTrack* trackToUse, juce::UndoManager* undoManagerToUse, CrateKitRegistry* registryToUse)
{
    track = trackToUse;
    undoManager = undoManagerToUse;
    registry = registryToUse;
}

void ClipData::setTree (const juce::ValueTree& root)
{
    tree = root;   // the listener registration moves with the handle
    tree.addListener (this);
}

//==================================================================================================
std::unique_ptr<juce::InputStream> ClipData::openInput (const SampleLocation& location, CrateKitRegistry* registryToUse)
{
    switch (location.kind)
    {
        case SampleLocation::file:
        {
            if (location.path.isEmpty() || ! juce::File::isAbsolutePath (location.path))
                return nullptr;

            // A FIFO or a device at the path would block this thread or the loader for ever.
            return RegularFile::openForReading (juce::File (location.path));
        }

        case SampleLocation::patch:
        {
            if (location.base.isEmpty() || ! juce::File::isAbsolutePath (location.base))
                return nullptr;

            return openCassetteEntry (juce::File (location.base), location.path);
        }

        case SampleLocation::pack:
        {
            if (registryToUse == nullptr)
                return nullptr;

            const auto pack = registryToUse->findCrateKit (location.base);
            if (pack == nullptr)
                return nullptr;

            // Only the leading folder goes: "Drum Samples/kick" is a path of its own.
            auto path = location.path;
            if (path.startsWith (packSamplePrefix))
                path = path.substring (packSamplePrefix.length());

            return pack->createSampleStream (path);
        }

        default:
            return nullptr;
    }
}

juce::String ClipData::describeOpenFailure (const SampleLocation& location)
{
    // Cassette entries and pack samples that cannot be opened are not there for the user either:
    // the cassette, the entry or the pack is missing.
    if (location.kind != SampleLocation::file || location.path.isEmpty() || ! juce::File::isAbsolutePath (location.path))
        return {};

    const juce::File file (location.path);

    if (! file.exists())
        return {};

    if (file.isDirectory())
        return folderMessage;

    return RegularFile::isRegularFile (file) ? unreadableMessage : notRegularMessage;
}

void ClipData::loadSample (const SampleLocation& location)
{
    if (track == nullptr)
        return;

    switch (location.kind)
    {
        case SampleLocation::none:
            track->clearSample();
            track->requestLoad (nullptr, location);
            break;

        case SampleLocation::file:
        case SampleLocation::patch:
        case SampleLocation::pack:
        {
            auto input = openInput (location, registry);
            const auto whyNotOpened = input == nullptr ? describeOpenFailure (location) : juce::String();
            track->requestLoad (std::move (input), location, whyNotOpened);
            break;
        }

        default:
            break;
    }
}

//==================================================================================================
void ClipData::setSampleProperty (const juce::Identifier& property, const juce::var& value, bool undoable)
{
    if (! tree.isValid() || track == nullptr)
        return;

    auto node = findSampleNode (tree.getChildWithName (tracksType));
    if (node.isValid())
        node.setProperty (property, value, undoable ? undoManager : nullptr);
}

void ClipData::setLocation (const SampleLocation& location, bool undoable)
{
    setSampleProperty (locationProperty, location.toString(), undoable);
}

void ClipData::setStart (float value, bool undoable)            { setSampleProperty (startProperty, (double) value, undoable); }
void ClipData::setEnd (float value, bool undoable)              { setSampleProperty (endProperty, (double) value, undoable); }
void ClipData::setOffset (float value, bool undoable)           { setSampleProperty (offsetProperty, (double) value, undoable); }
void ClipData::setSourceLoopStart (float value, bool undoable)  { setSampleProperty (sourceLoopStartProperty, (double) value, undoable); }
void ClipData::setSourceLoopEnd (float value, bool undoable)    { setSampleProperty (sourceLoopEndProperty, (double) value, undoable); }
void ClipData::setFadeIn (float value, bool undoable)           { setSampleProperty (fadeInProperty, (double) value, undoable); }
void ClipData::setFadeOut (float value, bool undoable)          { setSampleProperty (fadeOutProperty, (double) value, undoable); }
void ClipData::setFadeInCurve (float value, bool undoable)      { setSampleProperty (fadeInCurveProperty, (double) value, undoable); }
void ClipData::setFadeOutCurve (float value, bool undoable)     { setSampleProperty (fadeOutCurveProperty, (double) value, undoable); }
void ClipData::setPitch (float value, bool undoable)            { setSampleProperty (pitchProperty, (double) value, undoable); }
void ClipData::setReversed (bool value, bool undoable)          { setSampleProperty (reversedProperty, value, undoable); }

void ClipData::resetToDefaults()
{
    setLocation (SampleLocation(), true);

    for (auto* property : { &startProperty, &endProperty, &offsetProperty, &sourceLoopStartProperty,
                            &sourceLoopEndProperty, &fadeInProperty, &fadeOutProperty })
        setSampleProperty (*property, 0.0, true);

    setSampleProperty (fadeInCurveProperty, defaultCurve, true);
    setSampleProperty (fadeOutCurveProperty, defaultCurve, true);
    setSampleProperty (reversedProperty, false, true);
    setSampleProperty (pitchProperty, defaultPitch, true);
}

//==================================================================================================
juce::ValueTree ClipData::findSampleNode (const juce::ValueTree& tracks) const
{
    if (track == nullptr)
        return {};

    for (const auto& child : tracks)
        if (child.hasType (trackType) && (int) child[numberProperty] == track->getTrackNumber())
            return child.getChildWithName (sampleType);

    return {};
}

void ClipData::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (track == nullptr || ! node.hasType (sampleType))
        return;

    const auto parent = node.getParent();
    if (! parent.hasType (trackType) || (int) parent[numberProperty] != track->getTrackNumber())
        return;

    const auto locationBefore = track->getSampleLocation();
    applyProperty (node, property);

    // Only a load that really starts takes the clip again; a location the track finds loaded
    // already leaves it alone.
    if (property == locationProperty && track->getSampleLocation() != locationBefore)
        restoreClip (node);
}

void ClipData::restoreClip (const juce::ValueTree& node)
{
    // The track may have let parts of the clip go since the node last told it (the empty sample
    // that a failed load installs drops the loop), and an undo or redo of a load rewrites only the
    // properties that differ between its two clips: the reloaded sample takes the node's clip whole.
    if (node.hasProperty (reversedProperty) && (bool) node[reversedProperty] != track->isReversed())
        applyProperty (node, reversedProperty);

    for (const auto& entry : numberProperties)
        if (node.hasProperty (*entry.name) && (float) (double) node[*entry.name] != (track->*entry.get)())
            applyProperty (node, *entry.name);
}

void ClipData::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (track == nullptr || ! child.hasType (tracksType))
        return;

    const auto node = findSampleNode (child);
    if (! node.isValid())
        return;

    for (auto* property : clipProperties)
        applyProperty (node, *property);
}

void ClipData::applyProperty (const juce::ValueTree& node, const juce::Identifier& property)
{
    const auto& value = node[property];

    if (property == locationProperty)
    {
        const auto text = value.toString();
        if (text != track->getSampleLocation().toString())
            loadSample (SampleLocation::fromString (text));
        return;
    }

    // An undo or redo of a load brings the clip's name back with its sample.
    if (property == displayNameOverrideProperty)
    {
        const auto name = value.toString();
        track->setDisplayNameOverride (name.isNotEmpty() ? std::optional<juce::String> (name) : std::nullopt);
        return;
    }

    if (property == reversedProperty)
    {
        track->setReversed ((bool) value);
        return;
    }

    for (const auto& entry : numberProperties)
    {
        if (property != *entry.name)
            continue;

        // The tree comes from hosts, patches and cassettes: "nan" and "inf" parse as numbers.
        const auto number = (double) value;
        const auto asFloat = (float) number;
        if (std::isfinite (number) && std::isfinite (asFloat))
            (track->*entry.set) (asFloat);

        return;
    }
}
