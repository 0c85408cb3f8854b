#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

/** Helpers that build pack files and folders for the library tests, below the test root. */
namespace PackFixtures
{
    /** One archive entry: its name, its bytes and whether it is deflated. */
    struct Entry
    {
        juce::String name;
        juce::String content;
        bool deflate = true;
    };

    /** A folder below the test root, created when missing. */
    juce::File folder (const juce::String& relativePath);

    /** Writes a zip archive with the entries in order; returns the file. */
    juce::File writeZip (const juce::File& file, const std::vector<Entry>& entries);

    /** The zip archive's bytes for the entries in order. */
    juce::MemoryBlock zipBytes (const std::vector<Entry>& entries);

    /** A manifest entry: "Manifest.xml" whose root "CrateKit" carries the given attributes. */
    Entry manifest (std::initializer_list<std::pair<const char*, const char*>> attributes);

    /** A small pack with a manifest (formatVersion 2 when the version is given) and one patch. */
    juce::File writePack (const juce::File& folder, const juce::String& packID,
                          const juce::String& version = {}, int formatVersion = 2);

    /** One line per node below the root: indentation by depth, the type, then its properties as
        name=value in their order. Makes whole trees comparable as text. */
    juce::String describeTree (const juce::ValueTree& root);

    /** Writes bytes to a file, creating its folder. */
    juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes);

    /** Overwrites a little-endian field of the archive's end record (offsets as in the zip format:
        10 total entries, 12 directory size, 16 directory offset). */
    void setEndRecordField (juce::MemoryBlock& zip, int fieldOffset, juce::uint32 value, int numBytes);

    /** Overwrites a little-endian field of an entry's central-directory record (10 method,
        20 compressed size, 24 uncompressed size, 42 local header offset). */
    void setDirectoryField (juce::MemoryBlock& zip, int entryIndex, int fieldOffset, juce::uint32 value, int numBytes);

    /** Reads a stream to its end as text. */
    juce::String readAll (juce::InputStream& stream);
}
