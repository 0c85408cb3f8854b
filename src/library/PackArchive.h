#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <vector>

/**
    A pack's zip archive, examined and opened for reading.

    JUCE 7 reads neither the 64-bit zip format nor more than 65535 entries, and its reader trusts
    the archive's directory (it loads everything from the directory's offset to the end of the file
    into memory). So before the framework's reader sees a file, this class checks the end record
    and walks the central directory itself: files over 4 GB, archives with more than 65535 entries
    and archives in the 64-bit format are refused with a reason, and a damaged directory makes the
    archive unreadable, never a crash or a huge allocation.

    Entry streams own a reference to the archive they came from, so a stream stays readable for as
    long as its owner keeps it, whatever happens to the pack or the caller's archive object. Several
    threads may open and read streams of one archive at the same time: each stream opens the file
    on its own.

    Always held by a std::shared_ptr: make one with open().
*/
class PackArchive : public std::enable_shared_from_this<PackArchive>
{
public:
    /** The outcome of examining the file. */
    enum class Status
    {
        readable,         ///< a zip archive that the framework's reader handles
        unreadable,       ///< missing, not a regular file, not a zip archive, or damaged
        tooLarge,         ///< the file is larger than 4 GB
        tooManyEntries,   ///< the archive holds more than 65535 entries
        zip64             ///< the archive uses the 64-bit zip format
    };

    /** The largest file the framework's reader can address. */
    static constexpr juce::int64 maxArchiveBytes = 0xffffffffLL;

    /** The most entries the framework's reader can count. */
    static constexpr int maxEntries = 65535;

    /** Examines the file and, when it is readable, opens it. Never null. Any thread. */
    static std::shared_ptr<PackArchive> open (const juce::File& file);

    /** The outcome of examining the file. Any thread. */
    Status getStatus() const noexcept { return status; }

    /** True for the archives that are refused for the reader's limits rather than damaged. */
    static bool isRefused (Status status) noexcept;

    /** The text the pack browser shows for a refused archive; empty for the other outcomes. */
    static juce::String describeRefusal (Status status);

    /** The number of entries; 0 unless readable. Any thread. */
    int getNumEntries() const noexcept { return (int) entries.size(); }

    /** The name of the entry at the index, as the archive stores it; empty outside the range. */
    juce::String getEntryName (int index) const;

    /** The uncompressed size the directory gives for the entry; -1 outside the range. */
    juce::int64 getEntrySize (int index) const;

    /** A stream over the entry's uncompressed bytes, or null for an index outside the range or an
        entry that cannot be opened. The stream keeps this archive alive, reports the size the
        directory gives and never delivers more than that. Any thread. */
    std::unique_ptr<juce::InputStream> createEntryStream (int index);

    /** The entry's whole content, or nothing when it cannot be opened or holds more than maxBytes
        (whatever its directory claims). Any thread. */
    std::optional<juce::MemoryBlock> readEntry (int index, size_t maxBytes);

private:
    struct Entry
    {
        juce::String name;
        int method = 0;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
    };

    explicit PackArchive (const juce::File& file);
    void examine();
    bool isPlausible (const Entry& entry) const;

    juce::File file;
    Status status = Status::unreadable;
    juce::int64 usableLength = 0;   // the file up to the end of its end record, comment dropped
    std::vector<Entry> entries;
    std::unique_ptr<juce::ZipFile> zip;

    JUCE_DECLARE_NON_COPYABLE (PackArchive)
};
