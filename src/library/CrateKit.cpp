/*
 * Reads a pack archive once into two ValueTrees of folders, patches and samples, plus a map from
 * artwork file names to entry indices, and then serves lookups and fresh entry streams from them.
 * read opens the archive, refuses unusable ones and lets readManifest fill the info. Only after
 * that, and only for a supported format, does it walk every entry and pass patch and sample
 * entries to addContentEntry. addContentEntry checks each path part and builds folder nodes
 * through folderIndex. Lookups walk the trees with findNodeWithProperty, and every stream opens a
 * new archive.
 */
#include "CrateKit.h"
#include "PackArchive.h"
#include "SemanticVersion.h"
#include "base/OutsideXml.h"
#include "base/SharedConstants.h"

namespace
{
    const juce::Identifier crateKitType { "CrateKit" };
    const juce::Identifier formatVersionAttribute { "formatVersion" };
    const juce::Identifier nameAttribute { "name" };
    const juce::Identifier versionAttribute { "version" };
    const juce::Identifier developerAttribute { "developer" };
    const juce::Identifier urlAttribute { "url" };

    // Used when the manifest has no formatVersion attribute; findPatchNode and findSampleNode fall
    // back to matching by name only for this version.
    constexpr int defaultFormatVersion = 1;
    // The only version whose entries sit under the Content/ prefixes; every other value uses the
    // plain ones.
    constexpr int contentLayoutFormat = 2;

    const juce::String wavExtension { ".wav" };
    const juce::String pngExtension { ".png" };

    // Directory records in the archive end with a separator and carry no content, so read skips
    // them.
    bool isFolderEntry (const juce::String& entryName)
    {
        return entryName.endsWithChar ('/') || entryName.endsWithChar ('\\');
    }

    // Entry names come from outside: a part that climbs or stays put has no place in a pack's
    // tree, whose paths end up in session state and in the names of saved samples; nor has a
    // separator that a quoted stretch kept inside one part.
    bool isSafePart (const juce::String& part)
    {
        return part != "." && part != ".." && ! part.containsAnyOf ("/\\");
    }

    // As the framework reads an integer from text (white space, an optional sign, the leading
    // digits, 0 when there are none), but saturating instead of overflowing on long digit runs.
    int readFormatVersion (const juce::String& text)
    {
        // Example: " +12abc" skips the space and the sign and reads 12; "abc" has no digits and
        // reads 0.
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        const auto negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        juce::int64 value = 0;

        for (; p.isDigit(); ++p)
            value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   negative ? -value : value);
    }

    std::optional<juce::URL> webLinkFrom (const juce::String& text)
    {
        const juce::URL url (text);
        // The scheme is compared in lower case, so "HTTPS" passes too; a link with no domain is
        // refused.
        const auto scheme = url.getScheme().toLowerCase();

        // The link is opened in a browser later: only web pages, never files or other handlers.
        if ((scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty())
            return url;

        return std::nullopt;
    }
}

const juce::String CrateKit::manifestEntryName { "Manifest.xml" };

// read runs inside the constructor, so a finished object never changes; folderIndex is emptied
// afterwards because only the trees need the folder nodes.
CrateKit::CrateKit (const juce::File& packFile, bool isInUserFolder, bool isFile, std::function<bool()> shouldStop)
    : patchTree (IDs::Patches), sampleTree (IDs::Samples)
{
    info.isInUserFolder = isInUserFolder;
    info.isFile = isFile;
    read (packFile, shouldStop);
    folderIndex.clear();
}

juce::String CrateKit::getPatchPrefix (int formatVersion)
{
    return formatVersion == contentLayoutFormat ? "Content/Patches/" : "Patches/";
}

juce::String CrateKit::getSamplePrefix (int formatVersion)
{
    return formatVersion == contentLayoutFormat ? "Content/Samples/" : "Samples/";
}

juce::String CrateKit::getArtworkPrefix (int formatVersion)
{
    return formatVersion == contentLayoutFormat ? "Content/Artwork/" : "Artwork/";
}

void CrateKit::read (const juce::File& packFile, const std::function<bool()>& shouldStop)
{
    if (! packFile.existsAsFile())
        return;

    info.file = packFile;
    info.packID = packFile.getFileNameWithoutExtension();
    info.name = info.packID;
    info.size = packFile.getSize();

    // Both trees are rebuilt with the pack's file name as their id, which each patch and sample
    // node also carries as packID.
    patchTree = juce::ValueTree (IDs::Patches, { { IDs::id, info.packID } });
    sampleTree = juce::ValueTree (IDs::Samples, { { IDs::id, info.packID } });

    const auto archive = PackArchive::open (packFile);

    // A refused archive makes the pack unavailable, with the archive's own reason, and the trees
    // get no content.
    if (PackArchive::isRefused (archive->getStatus()))
    {
        info.availability = CrateKitInfo::Availability::notAvailable;
        info.unavailableReason = PackArchive::describeRefusal (archive->getStatus());
        return;
    }

    // A damaged archive has no entries: the pack keeps its file name and has no content.
    const auto numEntries = archive->getNumEntries();

    // Only the first entry whose name exactly equals the manifest name is read; a pack without one
    // keeps its file name as its name.
    for (int i = 0; i < numEntries; ++i)
    {
        if (archive->getEntryName (i) == manifestEntryName)
        {
            readManifest (*archive, i);
            break;
        }
    }

    // Once readManifest has cleared isValid (a version attribute that is not a semantic version),
    // read stops here: no format properties and no content.
    if (! info.isValid)
        return;

    for (auto* tree : { &patchTree, &sampleTree })
    {
        tree->setProperty (IDs::formatVersion, info.formatVersion, nullptr);
        tree->setProperty (IDs::isFormatSupported, info.isFormatSupported, nullptr);
    }

    // An unsupported format still has its format properties set on both trees, but none of its
    // content is listed.
    if (! info.isFormatSupported)
        return;

    const auto patchPrefix = getPatchPrefix (info.formatVersion);
    const auto samplePrefix = getSamplePrefix (info.formatVersion);
    const auto artworkPrefix = getArtworkPrefix (info.formatVersion);

    int numPatches = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        // A read abandoned halfway leaves a pack that lists only part of its content: never shown.
        if (shouldStop != nullptr && shouldStop())
        {
            info.availability = CrateKitInfo::Availability::notAvailable;
            return;
        }

        const auto entryName = archive->getEntryName (i);

        if (isFolderEntry (entryName))
            continue;

        if (entryName.startsWith (patchPrefix) && entryName.endsWith (SharedConstants::patchFileExtension))
        {
            // Pre-increment: the 10001st patch entry makes the pack unavailable, and the nodes
            // added before it stay in the trees.
            if (++numPatches > maxPatches)
            {
                info.availability = CrateKitInfo::Availability::notAvailable;
                info.unavailableReason = "This pack holds more than " + juce::String (maxPatches)
                                         + " patches, which Spoolwick cannot read.";
                return;
            }

            addContentEntry (entryName, i, true);
        }
        else if (entryName.startsWith (samplePrefix) && entryName.indexOfChar ('.') > samplePrefix.length())
            addContentEntry (entryName, i, false);
        else if (entryName.startsWith (artworkPrefix) && entryName.endsWithIgnoreCase (pngExtension))
            artworkEntries[entryName.fromLastOccurrenceOf ("/", false, false)] = i;
    }
}

void CrateKit::readManifest (PackArchive& archive, int entryIndex)
{
    // An oversized manifest is treated as missing, so a deflated giant cannot exhaust memory; so
    // is one that breaks the limits of outside XML (a document type, deep nesting).
    const auto data = archive.readEntry (entryIndex, maxManifestBytes);

    if (! data.has_value())
        return;

    const auto xml = OutsideXml::parse (juce::String::createStringFromData (data->getData(), (int) data->getSize()),
                                        OutsideXml::smallFileLimits());

    if (xml == nullptr)
        return;

    const auto manifest = juce::ValueTree::fromXml (*xml);

    if (manifest.getType() != crateKitType)
        return;

    // An attribute that is present but not numeric reads as 0 through readFormatVersion.
    info.formatVersion = manifest.hasProperty (formatVersionAttribute)
                             ? readFormatVersion (manifest[formatVersionAttribute].toString())
                             : defaultFormatVersion;
    info.isFormatSupported = info.formatVersion <= highestSupportedFormat;

    if (const auto name = manifest[nameAttribute].toString().trim(); name.isNotEmpty())
        info.name = name;

    if (manifest.hasProperty (versionAttribute))
    {
        const auto version = manifest[versionAttribute].toString().trim();

        if (! isValidSemanticVersion (version))
        {
            info.isValid = false;
            return;
        }

        info.version = version;
    }

    if (const auto developer = manifest[developerAttribute].toString().trim(); developer.isNotEmpty())
        info.developer = developer;

    if (const auto link = manifest[urlAttribute].toString().trim(); link.isNotEmpty())
        info.url = webLinkFrom (link);
}

void CrateKit::addContentEntry (const juce::String& entryName, int entryIndex, bool isPatch)
{
    const auto prefix = isPatch ? getPatchPrefix (info.formatVersion) : getSamplePrefix (info.formatVersion);

    juce::StringArray parts;
    // Both separators split parts, so a backslash path forms the same folders as a slash path;
    // double quotes keep a stretch together, which isSafePart then checks.
    parts.addTokens (entryName, "/\\", "\"");

    juce::StringArray prefixParts;
    prefixParts.addTokens (prefix.dropLastCharacters (1), "/\\", "\"");

    // Too few parts means no file below the prefix; too many means more than maxFolderDepth
    // folders. With prefix "Samples", 34 parts leave 33 below it (32 folders and a file), which is
    // still listed.
    if (parts.size() <= prefixParts.size() || parts.size() - prefixParts.size() > maxFolderDepth + 1)
        return;

    for (int i = prefixParts.size(); i < parts.size(); ++i)
        if (! isSafePart (parts[i]))
            return;

    const auto lastPart = parts[parts.size() - 1];
    // The text before the last dot: "Kick.wav" gives "Kick", while ".wav" gives nothing and is
    // dropped.
    const auto shortName = lastPart.upToLastOccurrenceOf (".", false, false);

    if (shortName.isEmpty())
        return;

    // ValueTree copies share their data, so appending to node adds to patchTree or sampleTree
    // itself.
    auto node = isPatch ? patchTree : sampleTree;

    // Folders are found through an index by their path, so a pack of many folders reads in
    // linear time.
    juce::String folderPath (isPatch ? "p" : "s");

    for (int i = prefixParts.size(); i < parts.size() - 1; ++i)
    {
        folderPath << '/' << parts[i];
        auto& folder = folderIndex[folderPath];

        if (! folder.isValid())
        {
            folder = juce::ValueTree (IDs::Folder, { { IDs::folderName, parts[i] } });
            node.appendChild (folder, nullptr);
        }

        node = folder;
    }

    if (isPatch)
    {
        // Joined with "/" whatever separators the entry used; for "Patches/Bass/Deep" plus the
        // patch extension, the path is "Bass/Deep".
        const auto path = parts.joinIntoString ("/")
                              .fromFirstOccurrenceOf (prefix, false, false)
                              .upToLastOccurrenceOf (SharedConstants::patchFileExtension, false, true);

        node.appendChild (juce::ValueTree (IDs::Patch, { { IDs::name, shortName },
                                                         { IDs::filename, lastPart },
                                                         { IDs::path, path },
                                                         { IDs::entry, entryIndex },
                                                         { IDs::packID, info.packID } }),
                          nullptr);
    }
    else
    {
        // Samples keep their folders in the path but lose the last extension:
        // "Samples/Drums/Kick.wav" gives "Drums/Kick".
        auto shortened = parts;
        shortened.set (shortened.size() - 1, shortName);
        const auto path = shortened.joinIntoString ("/").fromFirstOccurrenceOf (prefix, false, false);

        node.appendChild (juce::ValueTree (IDs::Sample, { { IDs::filename, shortName },
                                                          { IDs::name, shortName },
                                                          { IDs::path, path },
                                                          { IDs::entry, entryIndex },
                                                          { IDs::packID, info.packID } }),
                          nullptr);
    }
}

juce::ValueTree CrateKit::findNodeWithProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                                                const juce::String& value)
{
    // A whole level is tested before any subtree, so a direct child wins over a deeper match;
    // values are compared as text, with letter case counting.
    for (const auto& child : tree)
        if (child.hasProperty (property) && child[property].toString() == value)
            return child;

    for (const auto& child : tree)
        if (auto found = findNodeWithProperty (child, property, value); found.isValid())
            return found;

    return {};
}

juce::ValueTree CrateKit::findPatchNode (const juce::String& path) const
{
    if (info.formatVersion == contentLayoutFormat)
        return findNodeWithProperty (patchTree, IDs::path, path);

    if (info.formatVersion == defaultFormatVersion)
    {
        if (auto byPath = findNodeWithProperty (patchTree, IDs::path, path); byPath.isValid())
            return byPath;

        // Folder nodes carry folderName, not name, so this fallback finds only patches:
        // "Bass/Deep" matches the first patch named "Deep" anywhere.
        return findNodeWithProperty (patchTree, IDs::name, path.fromLastOccurrenceOf ("/", false, false));
    }

    return {};
}

juce::ValueTree CrateKit::findSampleNode (const juce::String& path) const
{
    if (info.formatVersion == contentLayoutFormat)
        return findNodeWithProperty (sampleTree, IDs::path, path);

    if (info.formatVersion == defaultFormatVersion)
    {
        // Example: "Drums/Kick.WAV" is looked up as filename "Kick"; any other ending is kept.
        auto fileName = path.fromLastOccurrenceOf ("/", false, false);

        if (fileName.endsWithIgnoreCase (wavExtension))
            fileName = fileName.dropLastCharacters (wavExtension.length());

        return findNodeWithProperty (sampleTree, IDs::filename, fileName);
    }

    return {};
}

std::unique_ptr<juce::InputStream> CrateKit::createEntryStream (int entryIndex) const
{
    // info.file stays empty when read found no file, so such a pack opens nothing.
    if (entryIndex < 0 || info.file == juce::File())
        return nullptr;

    // A fresh archive per stream: the stream owns it, so it outlives this pack and every other
    // stream, and a pack file replaced since the scan is examined again.
    return PackArchive::open (info.file)->createEntryStream (entryIndex);
}

std::unique_ptr<juce::InputStream> CrateKit::createPatchStream (const juce::String& path) const
{
    const auto node = findPatchNode (path);
    // A node without an entry property yields -1, which createEntryStream refuses.
    return node.isValid() ? createEntryStream ((int) node.getProperty (IDs::entry, -1)) : nullptr;
}

std::unique_ptr<juce::InputStream> CrateKit::createSampleStream (const juce::String& path) const
{
    const auto node = findSampleNode (path);
    return node.isValid() ? createEntryStream ((int) node.getProperty (IDs::entry, -1)) : nullptr;
}

std::unique_ptr<juce::InputStream> CrateKit::createArtworkStream (const juce::String& fileName) const
{
    const auto found = artworkEntries.find (fileName);
    return found != artworkEntries.end() ? createEntryStream (found->second) : nullptr;
}

bool CrateKit::hasArtwork (const juce::String& fileName) const
{
    return artworkEntries.find (fileName) != artworkEntries.end();
}
