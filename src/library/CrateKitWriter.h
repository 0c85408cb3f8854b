#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/**
    Builds a ".cratekit" pack file: a "Manifest.xml" at the root, then patches, samples and artwork
    under the prefixes of the chosen layout version (see CrateKit).

    Entries are written in the order they were added, with one fixed time stamp, so equal content
    gives a byte-identical file. Patches and the manifest are deflated; samples and artwork, which
    do not shrink, are stored. Samples may be scrambled with SampleScrambler on the way in.

    Used by the build-time factory-pack tool and by the tests. One thread at a time.
*/
class CrateKitWriter
{
public:
    /** An empty pack in the given layout version (2: everything under "Content/"). */
    explicit CrateKitWriter (int formatVersion = 2);

    /** Sets the manifest's attributes; empty texts are left out. Without this call the pack has
        no manifest. */
    void setManifest (const juce::String& name, const juce::String& version, const juce::String& developer,
                      const juce::String& url = {});

    /** Adds a patch at a path such as "Ambient/Humvale" (no extension, "/" between folders).
        False, and nothing added, when the path is not a safe relative path or is taken. */
    bool addPatch (const juce::String& path, const juce::String& patchXml);

    /** Adds a sample at a path with its extension, such as "Pads/Warm.ogg"; scrambled when asked,
        with a seed taken from the path. False when the path is not safe or is taken. */
    bool addSample (const juce::String& pathWithExtension, const juce::MemoryBlock& audioFile, bool scramble);

    /** Adds an artwork PNG under a plain file name. False when the name is not safe or is taken. */
    bool addArtwork (const juce::String& fileName, const juce::MemoryBlock& png);

    /** Writes the pack to a temporary file beside the target and moves it into place, so a failure
        never leaves a half-written pack. */
    juce::Result writeTo (const juce::File& target) const;

    /** True for a relative path of non-empty parts separated by "/", none of them "." or "..",
        without "\", ":" or control characters. */
    static bool isSafeRelativePath (const juce::String& path);

private:
    struct Item
    {
        juce::String entryName;
        juce::MemoryBlock data;
        bool deflate = false;
    };

    bool add (const juce::String& entryName, juce::MemoryBlock data, bool deflate);

    int formatVersion;
    std::vector<Item> items;
    juce::MemoryBlock manifest;
};
