/*
 * Builds zip archives and pack folders below the test root, and patches archives byte by byte for
 * the archive tests. zipBytes is the one place archives are made; writeZip and writePack write its
 * output to disk. setEndRecordField and setDirectoryField both find the end record through
 * findEndRecord, then overwrite little-endian bytes in place. describeTree flattens a ValueTree
 * into indented text so tests can compare whole trees.
 */
#include "PackFixtures.h"
#include "support/TestSupport.h"

namespace
{
    // Writes the node indented by two spaces per depth, then recurses so that children follow
    // their parent in order.
    void describeNode (const juce::ValueTree& node, int depth, juce::String& text)
    {
        text << juce::String::repeatedString ("  ", depth) << node.getType().toString();

        for (int i = 0; i < node.getNumProperties(); ++i)
        {
            const auto name = node.getPropertyName (i);
            text << " " << name.toString() << "=" << node[name].toString();
        }

        text << "\n";

        for (const auto& child : node)
            describeNode (child, depth + 1, text);
    }
}

juce::File PackFixtures::folder (const juce::String& relativePath)
{
    auto result = TestSupport::getTestRoot().getChildFile (relativePath);
    result.createDirectory();
    return result;
}

juce::MemoryBlock PackFixtures::zipBytes (const std::vector<Entry>& entries)
{
    juce::ZipFile::Builder builder;
    std::vector<juce::MemoryBlock> blocks;
    // Reserving keeps every block at its address while the builder's streams, made without an
    // internal copy, still read from it during writeToStream.
    blocks.reserve (entries.size());

    for (auto& entry : entries)
    {
        blocks.emplace_back (entry.content.toRawUTF8(), entry.content.getNumBytesAsUTF8());
        // Level 9 deflates and level 0 stores the bytes unchanged. The fixed timestamp keeps the
        // output from depending on when the test runs.
        builder.addEntry (new juce::MemoryInputStream (blocks.back(), false), entry.deflate ? 9 : 0, entry.name,
                          juce::Time (2024, 0, 1, 0, 0, 0, 0, true));
    }

    juce::MemoryBlock data;
    {
        juce::MemoryOutputStream out (data, false);
        builder.writeToStream (out, nullptr);
    }
    return data;
}

juce::File PackFixtures::writeZip (const juce::File& file, const std::vector<Entry>& entries)
{
    file.getParentDirectory().createDirectory();
    const auto bytes = zipBytes (entries);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

PackFixtures::Entry PackFixtures::manifest (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::XmlElement root ("CrateKit");

    for (auto& [name, value] : attributes)
        root.setAttribute (name, value);

    return { "Manifest.xml", root.toString() };
}

juce::File PackFixtures::writePack (const juce::File& packFolder, const juce::String& packID,
                                    const juce::String& version, int formatVersion)
{
    const auto format = juce::String (formatVersion);
    std::vector<Entry> entries;

    // An empty version leaves the version attribute out of the manifest; the format version is
    // always written.
    if (version.isNotEmpty())
        entries.push_back (manifest ({ { "formatVersion", format.toRawUTF8() }, { "version", version.toRawUTF8() } }));
    else
        entries.push_back (manifest ({ { "formatVersion", format.toRawUTF8() } }));

    entries.push_back ({ "Content/Patches/" + packID + " Patch.spool", "<Reelhouse/>" });
    return writeZip (packFolder.getChildFile (packID + ".cratekit"), entries);
}

juce::String PackFixtures::describeTree (const juce::ValueTree& root)
{
    juce::String text;

    // An invalid root gives an empty string.
    if (root.isValid())
        describeNode (root, 0, text);

    return text;
}

namespace
{
    juce::int64 findEndRecord (const juce::MemoryBlock& zip)
    {
        const auto* bytes = static_cast<const juce::uint8*> (zip.getData());

        // Scans backward from the last position where a 22-byte record fits, so the signature
        // nearest the end wins and any comment after the record is skipped. For a file shorter
        // than 22 bytes the start index is below zero, giving -1.
        for (auto i = (juce::int64) zip.getSize() - 22; i >= 0; --i)
            if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x06054b50)
                return i;

        return -1;
    }
}

void PackFixtures::setEndRecordField (juce::MemoryBlock& zip, int fieldOffset, juce::uint32 value, int numBytes)
{
    const auto end = findEndRecord (zip);
    // Callers must pass an archive that has an end record; only debug builds check this.
    jassert (end >= 0);

    for (int i = 0; i < numBytes; ++i)
        zip[(size_t) (end + fieldOffset + i)] = (char) ((value >> (8 * i)) & 0xff);
}

void PackFixtures::setDirectoryField (juce::MemoryBlock& zip, int entryIndex, int fieldOffset, juce::uint32 value, int numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    const auto end = findEndRecord (zip);
    // Starts at the directory offset stored in the end record and steps over each earlier record:
    // 46 fixed bytes plus its name, extra and comment lengths. For example, entry 1 of smallZip
    // starts 46 + 15 bytes after entry 0 when entry 0 has no extra field or comment.
    auto position = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + end + 16);

    for (int i = 0; i < entryIndex; ++i)
        position += 46 + juce::ByteOrder::littleEndianShort (bytes + position + 28)
                    + juce::ByteOrder::littleEndianShort (bytes + position + 30)
                    + juce::ByteOrder::littleEndianShort (bytes + position + 32);

    for (int i = 0; i < numBytes; ++i)
        zip[(size_t) (position + fieldOffset + i)] = (char) ((value >> (8 * i)) & 0xff);
}

juce::File PackFixtures::writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::String PackFixtures::readAll (juce::InputStream& stream)
{
    return stream.readEntireStreamAsString();
}
