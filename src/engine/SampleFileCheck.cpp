#include "SampleFileCheck.h"
#include "SampleAudioFormat.h"

#include <algorithm>
#include <vector>

namespace
{
    using Problem = SampleFileCheck::Problem;

    constexpr int fileHeaderBytes = 12;    // "RIFF"/"RF64"/"FORM", a length, the form type
    constexpr int chunkHeaderBytes = 8;    // the chunk's name and length
    constexpr int ds64MinimumBytes = 28;   // the framework's reader refuses a shorter one
    constexpr int wavFormatBytes = 16;     // format tag to bits per sample
    constexpr int aiffCommonBytes = 8;     // channels, frames, bits per sample

    constexpr char hiddenName[] = { 'J', 'U', 'N', 'K' };
    constexpr int nameBytes = (int) sizeof (hiddenName);

    // The metadata chunks the framework's WAV reader parses; it stops its walk at any other chunk
    // of length 0, so such a chunk ends the walk here too.
    const char* const parsedWavChunks[] = { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" };

    bool isNamed (const juce::uint8* bytes, const char* name)
    {
        return std::equal (bytes, bytes + nameBytes, reinterpret_cast<const juce::uint8*> (name));
    }

    bool readAt (juce::InputStream& in, juce::int64 position, void* destination, int numBytes)
    {
        return in.setPosition (position) && in.read (destination, numBytes) == numBytes;
    }

    struct Walk
    {
        Problem problem = Problem::none;
        std::vector<juce::int64> hiddenNames;   // positions of the chunk names to hide, ascending
    };

    Walk damaged()   { return { Problem::damaged, {} }; }

    // A chunk's name and the length it declares, in the file's byte order.
    struct ChunkHeader
    {
        juce::uint8 name[nameBytes];
        juce::int64 declaredLength = 0;
    };

    bool readChunkHeader (juce::InputStream& in, juce::int64 position, bool bigEndian, ChunkHeader& header)
    {
        juce::uint8 bytes[chunkHeaderBytes];

        if (! readAt (in, position, bytes, chunkHeaderBytes))
            return false;

        std::copy (bytes, bytes + nameBytes, header.name);
        header.declaredLength = bigEndian ? juce::ByteOrder::bigEndianInt (bytes + nameBytes)
                                          : juce::ByteOrder::littleEndianInt (bytes + nameBytes);
        return true;
    }

    // The channel count and sample size of a format chunk, at the offsets of its format; the
    // readers take these bytes whatever length the chunk declares.
    Problem checkFormatAt (juce::InputStream& in, juce::int64 body, int numBytes, int channelsOffset, int bitsOffset,
                           bool bigEndian)
    {
        juce::uint8 format[wavFormatBytes];
        jassert (numBytes <= (int) sizeof (format));

        if (! readAt (in, body, format, numBytes))
            return Problem::damaged;

        const auto read16 = [&] (int offset)
        {
            return (int) (bigEndian ? juce::ByteOrder::bigEndianShort (format + offset)
                                    : juce::ByteOrder::littleEndianShort (format + offset));
        };

        const auto numChannels = read16 (channelsOffset);
        const auto bitsPerSample = read16 (bitsOffset);

        if (numChannels < 1 || bitsPerSample < 1 || bitsPerSample > SampleFileCheck::maxBitsPerSample)
            return Problem::damaged;

        return numChannels > SampleFileCheck::maxChannels ? Problem::tooManyChannels : Problem::none;
    }

    // The walk of the framework's WAV reader: from the first chunk after "WAVE" (or after the
    // RF64 size chunk) to the end the RIFF header gives, each chunk followed by a pad byte when its
    // length is odd.
    Walk walkWav (juce::InputStream& in, juce::int64 total, const juce::uint8* header)
    {
        const auto isRF64 = isNamed (header, "RF64");
        juce::int64 position = fileHeaderBytes;
        juce::uint64 riffLength = juce::ByteOrder::littleEndianInt (header + 4);
        juce::int64 rf64DataLength = 0;

        if (isRF64)
        {
            juce::uint8 sizes[chunkHeaderBytes + ds64MinimumBytes];

            // Without its size chunk first, the reader refuses the file by itself.
            if (! readAt (in, position, sizes, (int) sizeof (sizes)) || ! isNamed (sizes, "ds64"))
                return {};

            const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (sizes + 4);

            if (length < ds64MinimumBytes)
                return {};

            if (length > total - position - chunkHeaderBytes)
                return damaged();

            riffLength = juce::ByteOrder::littleEndianInt64 (sizes + chunkHeaderBytes);
            rf64DataLength = (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + chunkHeaderBytes + 8);
            position += chunkHeaderBytes + length + (length & 1);
        }

        const auto end = riffLength >= (juce::uint64) total ? total : (juce::int64) riffLength + 8;
        Walk walk;

        for (ChunkHeader chunk; position < juce::jmin (end, total) && total - position >= chunkHeaderBytes;)
        {
            if (! readChunkHeader (in, position, false, chunk))
                return damaged();

            const auto body = position + chunkHeaderBytes;
            const auto isData = isNamed (chunk.name, "data");
            const auto length = isData && isRF64 && rf64DataLength > 0 ? rf64DataLength : chunk.declaredLength;

            if (length > total - body)
                return damaged();

            if (isNamed (chunk.name, "fmt "))
            {
                if (const auto problem = checkFormatAt (in, body, wavFormatBytes, 2, 14, false); problem != Problem::none)
                    return { problem, {} };
            }
            else if (! isData)
            {
                if (chunk.declaredLength > 0)
                    walk.hiddenNames.push_back (position);
                else if (std::none_of (std::begin (parsedWavChunks), std::end (parsedWavChunks),
                                       [&] (const char* name) { return isNamed (chunk.name, name); }))
                    break;
            }

            position = body + length + (length & 1);
        }

        return walk;
    }

    // The walk of the framework's AIFF reader: from the first chunk after the form type to the end
    // the FORM header gives.
    Walk walkAiff (juce::InputStream& in, juce::int64 total, const juce::uint8* header)
    {
        const auto formLength = (juce::int32) juce::ByteOrder::bigEndianInt (header + 4);
        const auto end = juce::jmin (total, (juce::int64) 8 + formLength);
        juce::int64 position = fileHeaderBytes;
        auto hasCommon = false, hasSound = false;
        Walk walk;

        for (ChunkHeader chunk; position < end && total - position >= chunkHeaderBytes;)
        {
            if (! readChunkHeader (in, position, true, chunk))
                return damaged();

            const auto body = position + chunkHeaderBytes;
            const auto length = chunk.declaredLength;

            if (length > total - body)
                return damaged();

            if (isNamed (chunk.name, "COMM"))
            {
                if (const auto problem = checkFormatAt (in, body, aiffCommonBytes, 0, 6, true); problem != Problem::none)
                    return { problem, {} };

                hasCommon = true;
            }
            else if (isNamed (chunk.name, "SSND"))
            {
                hasSound = true;
            }
            else if (length > 0)
            {
                walk.hiddenNames.push_back (position);
            }

            const auto chunkEnd = body + length;
            position = chunkEnd + (chunkEnd & 1);
        }

        // Without its sound data the reader would take the frame count of the format as it stands.
        if (hasCommon && ! hasSound)
            return damaged();

        return walk;
    }

    // The file as the readers see it: the hidden chunks' names read "JUNK".
    class HiddenChunksStream final : public juce::InputStream
    {
    public:
        HiddenChunksStream (std::unique_ptr<juce::InputStream> sourceToRead, std::vector<juce::int64> names)
            : source (std::move (sourceToRead)), hiddenNames (std::move (names)) {}

        juce::int64 getTotalLength() override            { return source->getTotalLength(); }
        juce::int64 getPosition() override               { return source->getPosition(); }
        bool isExhausted() override                      { return source->isExhausted(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        int read (void* destination, int maxBytes) override
        {
            const auto start = source->getPosition();
            const auto count = source->read (destination, maxBytes);
            auto* bytes = static_cast<char*> (destination);

            for (auto name = std::lower_bound (hiddenNames.begin(), hiddenNames.end(), start - nameBytes + 1);
                 name != hiddenNames.end() && *name < start + count; ++name)
            {
                for (int i = 0; i < nameBytes; ++i)
                    if (*name + i >= start && *name + i < start + count)
                        bytes[*name + i - start] = hiddenName[i];
            }

            return count;
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        const std::vector<juce::int64> hiddenNames;
    };
}

SampleFileCheck::Result SampleFileCheck::check (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return { nullptr, Problem::damaged };

    // Without a length nothing can be checked against it.
    const auto total = stream->getTotalLength();

    if (total < 0)
        return { nullptr, Problem::damaged };

    juce::uint8 header[fileHeaderBytes] {};
    Walk walk;

    // The same signature that picks the reader picks the walk.
    const auto kind = stream->setPosition (0) ? SampleAudioFormat::identify (*stream) : SampleAudioFormat::Kind::unknown;

    if (total >= fileHeaderBytes && readAt (*stream, 0, header, fileHeaderBytes))
    {
        if (kind == SampleAudioFormat::Kind::wav)
            walk = walkWav (*stream, total, header);
        else if (kind == SampleAudioFormat::Kind::aiff)
            walk = walkAiff (*stream, total, header);
    }

    if (walk.problem != Problem::none)
        return { nullptr, walk.problem };

    if (! stream->setPosition (0))
        return { nullptr, Problem::damaged };

    if (walk.hiddenNames.empty())
        return { std::move (stream), Problem::none };

    return { std::make_unique<HiddenChunksStream> (std::move (stream), std::move (walk.hiddenNames)), Problem::none };
}
