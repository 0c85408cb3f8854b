/*
 * Collects a pack's entries in memory and writes them out as one zip archive. The three public add
 * methods check their path, build the entry name from the layout version's prefix, and pass
 * through add, which refuses an entry name already held. setManifest keeps its serialised XML
 * apart from the items, so writeTo can emit it first, followed by the items in the order they were
 * added, every one with the same time stamp, before handing the builder to ArchiveFileWriter.
 */
#include "CrateKitWriter.h"
#include "ArchiveFileWriter.h"
#include "CrateKit.h"
#include "SampleScrambler.h"
#include "base/SharedConstants.h"

namespace
{
    // Levels given to the zip builder: 9 deflates at the highest level, 0 stores the bytes
    // unchanged.
    constexpr int deflateLevel = 9;
    constexpr int storedLevel = 0;

    // One time stamp for every entry keeps the output byte for byte the same from build to build.
    juce::Time entryTime()
    {
        return juce::Time (2024, 0, 1, 0, 0, 0, 0, true);
    }

    // Copies the UTF-8 bytes without a terminating null, so "ab" gives a two-byte block.
    juce::MemoryBlock toBlock (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

CrateKitWriter::CrateKitWriter (int formatVersionToWrite) : formatVersion (formatVersionToWrite) {}

bool CrateKitWriter::isSafeRelativePath (const juce::String& path)
{
    // Backslash and colon are refused so that no part can act as a Windows separator or drive
    // prefix.
    if (path.isEmpty() || path.containsAnyOf ("\\:"))
        return false;

    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    juce::StringArray parts;
    // Empty tokens are kept, so "/x", "x/" and "a//b" each yield an empty part and fail below.
    parts.addTokens (path, "/", {});

    for (auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return false;

    return true;
}

void CrateKitWriter::setManifest (const juce::String& name, const juce::String& version,
                                  const juce::String& developer, const juce::String& url)
{
    juce::XmlElement root ("CrateKit");

    if (name.isNotEmpty())
        root.setAttribute ("name", name);

    root.setAttribute ("formatVersion", formatVersion);

    // Pointers keep the strings uncopied; each attribute is added only when its text is non-empty.
    for (auto [attribute, value] : { std::pair { "version", &version },
                                     std::pair { "developer", &developer },
                                     std::pair { "url", &url } })
        if (value->isNotEmpty())
            root.setAttribute (attribute, *value);

    // A later call replaces the earlier manifest.
    manifest = toBlock (root.toString());
}

bool CrateKitWriter::add (const juce::String& entryName, juce::MemoryBlock data, bool deflate)
{
    // Names are compared exactly, so a case-only difference counts as a new entry.
    for (auto& item : items)
        if (item.entryName == entryName)
            return false;

    items.push_back ({ entryName, std::move (data), deflate });
    return true;
}

bool CrateKitWriter::addPatch (const juce::String& path, const juce::String& patchXml)
{
    if (! isSafeRelativePath (path))
        return false;

    // For example, "Ambient/Humvale" becomes the patch prefix, that path and the patch extension,
    // deflated.
    return add (CrateKit::getPatchPrefix (formatVersion) + path + SharedConstants::patchFileExtension,
                toBlock (patchXml), true);
}

bool CrateKitWriter::addSample (const juce::String& pathWithExtension, const juce::MemoryBlock& audioFile, bool scramble)
{
    // The last part must contain a dot: "Pads/Warm.ogg" and "Warm.ogg" pass, "Pads/Warm" fails.
    if (! isSafeRelativePath (pathWithExtension) || ! pathWithExtension.fromLastOccurrenceOf ("/", false, false).containsChar ('.'))
        return false;

    // The seed is the path's 64-bit hash, so the same path always scrambles the same way.
    auto data = scramble ? SampleScrambler::scramble (audioFile.getData(), audioFile.getSize(),
                                                      (juce::uint64) pathWithExtension.hashCode64())
                         : audioFile;

    return add (CrateKit::getSamplePrefix (formatVersion) + pathWithExtension, std::move (data), false);
}

bool CrateKitWriter::addArtwork (const juce::String& fileName, const juce::MemoryBlock& png)
{
    // Artwork sits directly under its prefix: no folders.
    if (! isSafeRelativePath (fileName) || fileName.containsChar ('/'))
        return false;

    return add (CrateKit::getArtworkPrefix (formatVersion) + fileName, png, false);
}

juce::Result CrateKitWriter::writeTo (const juce::File& target) const
{
    juce::ZipFile::Builder builder;

    // Skipped when setManifest was never called.
    if (! manifest.isEmpty())
        builder.addEntry (new juce::MemoryInputStream (manifest, false), deflateLevel, CrateKit::manifestEntryName, entryTime());

    // Each stream reads the item's block in place; the blocks belong to this object and outlive
    // the call.
    for (auto& item : items)
        builder.addEntry (new juce::MemoryInputStream (item.data, false), item.deflate ? deflateLevel : storedLevel,
                          item.entryName, entryTime());

    return ArchiveFileWriter::writeBesideAndMove (builder, target);
}
