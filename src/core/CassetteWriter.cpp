/*
 * Collects cassette entries in memory and writes them in one pass. addSample and addArtwork turn
 * outside names into safe, unique entry names and queue each with its source stream, and setPatch
 * keeps the patch text. writeTo hands every queued stream to a zip builder in the order added,
 * appends the patch last, and lets ArchiveFileWriter write beside the target and move the result
 * into place. Names are checked for safety and uniqueness when they are queued.
 */
#include "CassetteWriter.h"
#include "base/SharedConstants.h"
#include "library/ArchiveFileWriter.h"

namespace
{
    constexpr int storedLevel = 0;                 // samples and images do not shrink
    const juce::String fallbackSampleName { "Sample" };
    const juce::String fallbackArtworkName { "Artwork" };
    const juce::String nameNumberSeparator { " " };

    // The framework's zip writer stores the seconds field as it stands, where the format keeps
    // two-second steps; handing it half the seconds makes every reader see the real time.
    juce::Time zipFieldTime (juce::Time time)
    {
        // Example: a moment at 12:30:37 becomes 12:30:36 in cassetteEntryTime, and the field here
        // is given 18.
        return juce::Time (time.getYear(), time.getMonth(), time.getDayOfMonth(), time.getHours(), time.getMinutes(),
                           time.getSeconds() / 2, 0, true);
    }

    juce::String safeExtension (const juce::String& extension)
    {
        // An extension is kept only with its leading dot and a safe remainder: ".wav" stays, while
        // "wav" or "./x" become empty.
        return extension.startsWithChar ('.') && CassetteWriter::isSafeEntryName (extension.substring (1)) ? extension
                                                                                                          : juce::String();
    }
}

bool CassetteWriter::isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    // The name must come through the framework's legal-file-name conversion unchanged, so any
    // character it would replace or strip rejects the name rather than renaming it.
    return juce::File::createLegalFileName (name) == name;
}

juce::String CassetteWriter::getExtension (const juce::String& path)
{
    // Only the text after the last "/" counts: "a.b/c" gives empty, "x/take.1.wav" gives ".wav".
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    return name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
}

juce::Time CassetteWriter::cassetteEntryTime (juce::Time moment)
{
    // Odd seconds drop by one, e.g. 37 becomes 36, and milliseconds become 0.
    return juce::Time (moment.getYear(), moment.getMonth(), moment.getDayOfMonth(), moment.getHours(), moment.getMinutes(),
                       moment.getSeconds() - moment.getSeconds() % 2, 0, true);
}

bool CassetteWriter::isTaken (const juce::String& entryName) const
{
    for (const auto& item : items)
        if (item.entryName == entryName)
            return true;

    return false;
}

void CassetteWriter::add (const juce::String& entryName, const juce::String& sourceKey, std::unique_ptr<juce::InputStream> stream)
{
    items.push_back ({ entryName, sourceKey, std::move (stream) });
}

juce::String CassetteWriter::addSample (Source source, const juce::String& name, const juce::String& fallbackName,
                                        const juce::String& extension)
{
    const auto ending = safeExtension (extension);
    auto base = fallbackSampleName;
    // A candidate must be safe both alone and with the extension appended, so a name that fails
    // only with the extension still falls back.
    for (const auto& candidate : { name, fallbackName })
        if (isSafeEntryName (candidate) && isSafeEntryName (candidate + ending))
        {
            base = candidate;
            break;
        }

    // A name another source holds is never shared: the sample takes the next free number.
    for (int number = 1;; ++number)
    {
        // Number 1 is the bare name; later tries put " 2", " 3" before the extension, e.g. "Drum
        // 2.wav".
        const auto fileName = number == 1 ? base + ending : base + nameNumberSeparator + juce::String (number) + ending;
        const auto entryName = sampleFolder + fileName;

        const auto existing = std::find_if (items.begin(), items.end(), [&entryName] (const Item& item) { return item.entryName == entryName; });
        if (existing == items.end())
        {
            add (entryName, source.sourceKey, std::move (source.stream));
            return fileName;
        }

        // The same source already sits under this name, so the entry is reused and this source's
        // stream, never added, is destroyed with source.
        if (existing->sourceKey == source.sourceKey)
            return fileName;
    }
}

juce::String CassetteWriter::addArtwork (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    // A second patch entry would make the cassette unreadable.
    auto entryName = name;
    if (! isSafeEntryName (entryName) || entryName.endsWith (SharedConstants::patchFileExtension) || isTaken (entryName))
        entryName = fallbackArtworkName + safeExtension (getExtension (name));

    add (entryName, {}, std::move (stream));
    return entryName;
}

void CassetteWriter::setPatch (const juce::String& patchXml)
{
    patch = patchXml;
}

bool CassetteWriter::writeTo (const juce::File& target)
{
    const auto time = zipFieldTime (cassetteEntryTime (juce::Time::getCurrentTime()));
    juce::ZipFile::Builder builder;

    // Releasing hands each stream to the builder, which takes ownership of it.
    for (auto& item : items)
        builder.addEntry (item.stream.release(), storedLevel, item.entryName, time);

    // The memory stream keeps its own copy of the patch bytes, and adding it after the loop makes
    // it the last entry.
    builder.addEntry (new juce::MemoryInputStream (patch.toRawUTF8(), patch.getNumBytesAsUTF8(), true), storedLevel,
                      patchEntryName, time);
    // The items now hold only released pointers, so they are emptied.
    items.clear();

    return ArchiveFileWriter::writeBesideAndMove (builder, target).wasOk();
}
