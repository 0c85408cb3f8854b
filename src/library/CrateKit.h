#pragma once

#include "CrateKitInfo.h"
#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>
#include <unordered_map>

class PackArchive;

/**
    One Cratekit pack: a zip archive with the extension ".cratekit" holding patches, samples and
    artwork from one maker, with an optional "Manifest.xml" that names it.

    The pack is read once, by the registry's scanner thread, in the constructor; afterwards it is
    never changed and is shared by pointer, so any thread may look nodes up and open streams at the
    same time. Every stream opens the pack file anew and stays readable for as long as its owner
    keeps it, independent of this object and of every other stream.

    Layout by the manifest's formatVersion: 2 puts the content under "Content/Patches/",
    "Content/Samples/" and "Content/Artwork/", any other version under "Patches/", "Samples/" and
    "Artwork/". Entries are known by their index in the archive's central directory.
*/
class CrateKit
{
public:
    /** Reads the pack file at once; the flags are the registry's, stored in the info. Any thread
        (the registry's scanner thread in practice). A file that is not a regular file leaves every
        field at its default. shouldStop, when given, is asked between entries: once it says true,
        the read ends and the pack is not available. A pack of more than maxPatches patches is not
        available, with a reason; entries nested deeper than maxFolderDepth folders are left out. */
    CrateKit (const juce::File& packFile, bool isInUserFolder, bool isFile, std::function<bool()> shouldStop = {});

    /** The pack's description. Any thread. */
    const CrateKitInfo& getInfo() const noexcept { return info; }

    /** The pack's own "Patches" tree: "id", "formatVersion", "isFormatSupported" and its "Folder"
        and "Patch" nodes. Shared with this pack: read it, never change it or listen to it. Any thread. */
    juce::ValueTree getPatchTree() const { return patchTree; }

    /** The pack's own "Samples" tree, as getPatchTree. Any thread. */
    juce::ValueTree getSampleTree() const { return sampleTree; }

    /** The "Patch" node for a path such as "Bass/Deep": format 2 by "path"; format 1 by "path",
        else by "name" equal to the text after the last "/"; invalid for other formats or when
        nothing matches. Any thread. */
    juce::ValueTree findPatchNode (const juce::String& path) const;

    /** The "Sample" node for a path: format 2 by "path"; format 1 by "filename" equal to the text
        after the last "/" without a ".wav" ending (letter case ignored); invalid for other formats
        or when nothing matches. Any thread. */
    juce::ValueTree findSampleNode (const juce::String& path) const;

    /** Opens the archive entry at the index; null for a negative index or an entry that cannot be
        opened. The caller owns the stream. Any thread. */
    std::unique_ptr<juce::InputStream> createEntryStream (int entryIndex) const;

    /** The stream of the patch that findPatchNode finds, or null. Any thread. */
    std::unique_ptr<juce::InputStream> createPatchStream (const juce::String& path) const;

    /** The stream of the sample that findSampleNode finds, or null. The bytes are the entry's as
        stored: a scrambled sample still needs SampleScrambler. Any thread. */
    std::unique_ptr<juce::InputStream> createSampleStream (const juce::String& path) const;

    /** The stream of the artwork image of exactly that file name, or null. Any thread. */
    std::unique_ptr<juce::InputStream> createArtworkStream (const juce::String& fileName) const;

    /** True when the pack maps an artwork image under exactly that file name. Any thread. */
    bool hasArtwork (const juce::String& fileName) const;

    /** The first node below the tree (the root itself is not tested) whose property equals the
        value exactly: direct children first, then each child's subtree in child order. Invalid
        when nothing matches. Any thread. */
    static juce::ValueTree findNodeWithProperty (const juce::ValueTree& tree, const juce::Identifier& property,
                                                 const juce::String& value);

    /** The entry-name prefixes of a layout version: "Content/Patches/" for 2, else "Patches/". */
    static juce::String getPatchPrefix (int formatVersion);

    /** "Content/Samples/" for 2, else "Samples/". */
    static juce::String getSamplePrefix (int formatVersion);

    /** "Content/Artwork/" for 2, else "Artwork/". */
    static juce::String getArtworkPrefix (int formatVersion);

    /** The manifest's entry name at the archive's root. */
    static const juce::String manifestEntryName;

    /** The largest manifest that is read; a bigger one counts as missing. */
    static constexpr size_t maxManifestBytes = 256 * 1024;

    /** The highest supported formatVersion. */
    static constexpr int highestSupportedFormat = 2;

    /** The most patches a pack may hold. */
    static constexpr int maxPatches = 10000;

    /** The deepest folder nesting below a pack's patch or sample folder that is listed. */
    static constexpr int maxFolderDepth = 32;

private:
    void read (const juce::File& packFile, const std::function<bool()>& shouldStop);
    void readManifest (PackArchive& archive, int entryIndex);
    void addContentEntry (const juce::String& entryName, int entryIndex, bool isPatch);

    CrateKitInfo info;
    juce::ValueTree patchTree;
    juce::ValueTree sampleTree;
    std::unordered_map<juce::String, int> artworkEntries;
    std::unordered_map<juce::String, juce::ValueTree> folderIndex;   // while reading only

    JUCE_DECLARE_NON_COPYABLE (CrateKit)
};
