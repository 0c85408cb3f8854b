#include "PackArchive.h"
#include "base/OutsideText.h"
#include "platform/RegularFile.h"

namespace
{
    constexpr juce::uint32 endRecordSignature = 0x06054b50;
    constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
    constexpr juce::uint32 directoryRecordSignature = 0x02014b50;
    constexpr int endRecordBytes = 22;
    constexpr int zip64LocatorBytes = 20;
    constexpr int maxCommentBytes = 65535;
    constexpr int directoryRecordBytes = 46;
    constexpr juce::uint32 saturated32 = 0xffffffffu;

    // The framework loads the whole central directory into memory; a real one for 65535 entries
    // with long names stays far below this.
    constexpr juce::int64 maxDirectoryBytes = 64 * 1024 * 1024;

    // Deflate cannot expand data by more than about 1032:1; a directory that claims more lies.
    constexpr juce::int64 maxDeflateRatio = 1032;
    constexpr juce::int64 deflateSlackBytes = 1024;

    constexpr int methodStored = 0;
    constexpr int methodDeflated = 8;

    juce::uint16 readShort (const juce::uint8* data) { return juce::ByteOrder::littleEndianShort (data); }
    juce::uint32 readInt (const juce::uint8* data) { return juce::ByteOrder::littleEndianInt (data); }

    // Reads [start, start + length) of the file; nothing when the bytes are not all there.
    std::optional<juce::MemoryBlock> readRange (const juce::File& file, juce::int64 start, juce::int64 length)
    {
        const auto in = RegularFile::openForReading (file);

        if (in == nullptr || length < 0 || start + length > in->getTotalLength() || ! in->setPosition (start))
            return std::nullopt;

        juce::MemoryBlock block;

        if (length > 0)
        {
            block.setSize ((size_t) length);

            if (in->read (block.getData(), (int) length) != (int) length)
                return std::nullopt;
        }

        return block;
    }

    // Hands the framework's zip reader the file cut after the end record, so that its own search
    // for the end record finds exactly the one examined here, whatever the comment holds.
    class TruncatedFileSource final : public juce::InputSource
    {
    public:
        TruncatedFileSource (juce::File fileToRead, juce::int64 lengthToShow)
            : file (std::move (fileToRead)), length (lengthToShow) {}

        juce::InputStream* createInputStream() override
        {
            auto in = RegularFile::openForReading (file);

            if (in == nullptr)
                return nullptr;

            return new juce::SubregionStream (in.release(), 0, length, true);
        }

        juce::InputStream* createInputStreamFor (const juce::String&) override { return nullptr; }
        juce::int64 hashCode() const override { return file.hashCode64(); }

    private:
        juce::File file;
        juce::int64 length;
    };

    // The framework's entry streams refer to their zip reader; this one owns a reference to the
    // archive, and it never delivers more than the directory's size for the entry.
    class OwningEntryStream final : public juce::InputStream
    {
    public:
        OwningEntryStream (std::shared_ptr<PackArchive> archiveToKeep,
                           std::unique_ptr<juce::InputStream> sourceToRead,
                           juce::int64 lengthFromDirectory)
            : archive (std::move (archiveToKeep)), source (std::move (sourceToRead)), length (lengthFromDirectory) {}

        juce::int64 getTotalLength() override { return length; }
        bool isExhausted() override { return position >= length || source->isExhausted(); }
        juce::int64 getPosition() override { return position; }

        int read (void* destination, int maxBytes) override
        {
            const auto wanted = (int) juce::jmin ((juce::int64) juce::jmax (0, maxBytes), length - position);

            if (wanted <= 0)
                return 0;

            const auto got = source->read (destination, wanted);

            if (got > 0)
                position += got;

            return juce::jmax (0, got);
        }

        bool setPosition (juce::int64 newPosition) override
        {
            newPosition = juce::jlimit ((juce::int64) 0, length, newPosition);

            if (! source->setPosition (newPosition))
                return false;

            position = newPosition;
            return true;
        }

    private:
        // Declared first, destroyed last: the source reads through the archive's zip reader.
        std::shared_ptr<PackArchive> archive;
        std::unique_ptr<juce::InputStream> source;
        juce::int64 length;
        juce::int64 position = 0;
    };
}

std::shared_ptr<PackArchive> PackArchive::open (const juce::File& file)
{
    return std::shared_ptr<PackArchive> (new PackArchive (file));
}

PackArchive::PackArchive (const juce::File& fileToOpen) : file (fileToOpen)
{
    examine();

    if (status != Status::readable)
    {
        entries.clear();
        return;
    }

    zip = std::make_unique<juce::ZipFile> (new TruncatedFileSource (file, usableLength));

    // The framework must see the very directory examined here; anything else means the file
    // changed under us or the two readers disagree, and then nothing is trusted.
    auto agrees = zip->getNumEntries() == (int) entries.size();

    for (int i = 0; agrees && i < (int) entries.size(); ++i)
        agrees = zip->getEntry (i)->filename == entries[(size_t) i].name;

    if (! agrees)
    {
        status = Status::unreadable;
        entries.clear();
        zip.reset();
    }
}

void PackArchive::examine()
{
    status = Status::unreadable;

    if (! RegularFile::isRegularFile (file))
        return;

    const auto fileSize = file.getSize();

    if (fileSize > maxArchiveBytes)
    {
        status = Status::tooLarge;
        return;
    }

    if (fileSize < endRecordBytes)
        return;

    // The end record: the last signature whose comment fits inside the file.
    const auto tailLength = juce::jmin (fileSize, (juce::int64) (endRecordBytes + maxCommentBytes));
    const auto tailStart = fileSize - tailLength;
    const auto tail = readRange (file, tailStart, tailLength);

    if (! tail.has_value())
        return;

    const auto* tailBytes = static_cast<const juce::uint8*> (tail->getData());
    juce::int64 endRecord = -1;

    for (auto i = tailLength - endRecordBytes; i >= 0; --i)
    {
        if (readInt (tailBytes + i) == endRecordSignature
            && tailStart + i + endRecordBytes + readShort (tailBytes + i + 20) <= fileSize)
        {
            endRecord = i;
            break;
        }
    }

    if (endRecord < 0)
        return;

    const auto* record = tailBytes + endRecord;
    const auto endRecordPosition = tailStart + endRecord;
    const auto diskNumber = readShort (record + 4);
    const auto directoryDisk = readShort (record + 6);
    const auto entriesOnDisk = readShort (record + 8);
    const auto totalEntries = readShort (record + 10);
    const auto directorySize = readInt (record + 12);
    auto directoryOffset = (juce::int64) readInt (record + 16);

    const auto hasZip64Locator = endRecord >= zip64LocatorBytes
                                 && readInt (record - zip64LocatorBytes) == zip64LocatorSignature;

    // A count of 0xffff without a 64-bit locator may be a real 65535: the walk below tells.
    if (hasZip64Locator || directorySize == saturated32 || directoryOffset == (juce::int64) saturated32)
    {
        status = Status::zip64;
        return;
    }

    if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != totalEntries)
        return;

    // Some writers store the offset just past the first record's signature; the framework's
    // reader accepts that, so this check does too.
    if (directorySize > 0)
    {
        const auto atOffset = readRange (file, directoryOffset, 4);

        if (atOffset.has_value() && readInt (static_cast<const juce::uint8*> (atOffset->getData())) != directoryRecordSignature
            && directoryOffset >= 4)
        {
            const auto before = readRange (file, directoryOffset - 4, 4);

            if (before.has_value() && readInt (static_cast<const juce::uint8*> (before->getData())) == directoryRecordSignature)
                directoryOffset -= 4;
        }
    }

    if (directoryOffset + (juce::int64) directorySize > endRecordPosition
        || endRecordPosition - directoryOffset > maxDirectoryBytes)
        return;

    const auto directory = readRange (file, directoryOffset, directorySize);

    if (! directory.has_value())
        return;

    const auto* bytes = static_cast<const juce::uint8*> (directory->getData());
    const auto size = (juce::int64) directory->getSize();
    std::vector<Entry> found;
    auto usesZip64 = false;

    for (juce::int64 position = 0; position < size;)
    {
        if (position + directoryRecordBytes > size || readInt (bytes + position) != directoryRecordSignature)
            return;

        const auto* header = bytes + position;
        const auto nameLength = readShort (header + 28);
        const auto recordLength = (juce::int64) directoryRecordBytes + nameLength + readShort (header + 30) + readShort (header + 32);

        if (position + recordLength > size)
            return;

        // A name that is not UTF-8 would make a malformed string that its readers step out of.
        const auto* nameBytes = reinterpret_cast<const char*> (header + directoryRecordBytes);
        if (! OutsideText::isWellFormedUtf8 (nameBytes, (size_t) nameLength))
            return;

        Entry entry;
        entry.method = readShort (header + 10);
        entry.compressedSize = readInt (header + 20);
        entry.uncompressedSize = readInt (header + 24);
        entry.name = juce::String::fromUTF8 (nameBytes, nameLength);

        usesZip64 = usesZip64 || entry.compressedSize == saturated32 || entry.uncompressedSize == saturated32
                    || readInt (header + 42) == saturated32;

        found.push_back (std::move (entry));
        position += recordLength;
    }

    if (found.size() > (size_t) maxEntries)
    {
        status = Status::tooManyEntries;
        return;
    }

    if (usesZip64)
    {
        status = Status::zip64;
        return;
    }

    if (found.size() != (size_t) totalEntries)
        return;

    entries = std::move (found);
    usableLength = endRecordPosition + endRecordBytes;
    status = Status::readable;
}

bool PackArchive::isRefused (Status statusToTest) noexcept
{
    return statusToTest == Status::tooLarge || statusToTest == Status::tooManyEntries || statusToTest == Status::zip64;
}

juce::String PackArchive::describeRefusal (Status statusToDescribe)
{
    switch (statusToDescribe)
    {
        case Status::tooLarge:       return "This pack is larger than 4 GB, which Spoolwick cannot read.";
        case Status::tooManyEntries: return "This pack holds more than 65535 files, which Spoolwick cannot read.";
        case Status::zip64:          return "This pack uses the 64-bit zip format (for archives over 4 GB or with more than 65535 files), which Spoolwick cannot read.";
        case Status::readable:
        case Status::unreadable:     break;
    }

    return {};
}

juce::String PackArchive::getEntryName (int index) const
{
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].name : juce::String();
}

juce::int64 PackArchive::getEntrySize (int index) const
{
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].uncompressedSize : -1;
}

bool PackArchive::isPlausible (const Entry& entry) const
{
    if (entry.method == methodStored)
        return entry.uncompressedSize == entry.compressedSize;

    if (entry.method == methodDeflated)
        return entry.uncompressedSize <= entry.compressedSize * maxDeflateRatio + deflateSlackBytes;

    // The framework's reader would take any other method for deflate and deliver garbage.
    return false;
}

std::unique_ptr<juce::InputStream> PackArchive::createEntryStream (int index)
{
    if (zip == nullptr || ! juce::isPositiveAndBelow (index, (int) entries.size()))
        return nullptr;

    const auto& entry = entries[(size_t) index];

    if (! isPlausible (entry))
        return nullptr;

    std::unique_ptr<juce::InputStream> source (zip->createStreamForEntry (index));

    // A local header that cannot be read leaves the framework's stream empty from the start.
    if (source == nullptr || (entry.uncompressedSize > 0 && source->isExhausted()))
        return nullptr;

    return std::make_unique<OwningEntryStream> (shared_from_this(), std::move (source), entry.uncompressedSize);
}

std::optional<juce::MemoryBlock> PackArchive::readEntry (int index, size_t maxBytes)
{
    if (getEntrySize (index) < 0 || (juce::uint64) getEntrySize (index) > (juce::uint64) maxBytes)
        return std::nullopt;

    auto stream = createEntryStream (index);

    if (stream == nullptr)
        return std::nullopt;

    juce::MemoryBlock block;
    stream->readIntoMemoryBlock (block, (ssize_t) maxBytes);
    return block;
}
