#include "SampleAudioFormat.h"

#include <algorithm>

namespace
{
    const char* const sampleFormatName = "Audio sample";
    const char* const sampleExtensions[] = { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" };

    constexpr int headBytes = 12;         // a RIFF or FORM header: name, length, form type
    constexpr int id3HeaderBytes = 10;    // "ID3", version, flags, four 7-bit size bytes
    constexpr int id3FooterBytes = 10;
    constexpr juce::uint8 id3FooterFlag = 0x10;
    constexpr int nameBytes = 4;

    bool isNamed (const juce::uint8* bytes, const char* name)
    {
        return std::equal (bytes, bytes + nameBytes, reinterpret_cast<const juce::uint8*> (name));
    }

    // The four bytes of an MPEG audio frame header: the 11-bit sync, then no field holding a value
    // the standard reserves (version, layer, bit-rate index 15, rate index 3, emphasis 2).
    bool isMpegFrameHeader (const juce::uint8* bytes)
    {
        const auto version = (bytes[1] >> 3) & 3, layer = (bytes[1] >> 1) & 3;
        const auto bitRateIndex = bytes[2] >> 4, rateIndex = (bytes[2] >> 2) & 3, emphasis = bytes[3] & 3;

        return bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0 && version != 1 && layer != 0
            && bitRateIndex != 15 && rateIndex != 3 && emphasis != 2;
    }

    // The length of the ID3v2 tag at the start of the bytes, or 0 when there is none. The size is
    // stored in four bytes of seven bits each.
    juce::int64 id3TagBytes (const juce::uint8* bytes)
    {
        if (! (bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') || bytes[3] == 0xff || bytes[4] == 0xff)
            return 0;

        juce::int64 size = 0;

        for (int i = 6; i < id3HeaderBytes; ++i)
        {
            if ((bytes[i] & 0x80) != 0)
                return 0;

            size = (size << 7) | bytes[i];
        }

        return id3HeaderBytes + size + ((bytes[5] & id3FooterFlag) != 0 ? id3FooterBytes : 0);
    }

    bool readAt (juce::InputStream& stream, juce::int64 position, juce::uint8* destination, int numBytes)
    {
        return stream.setPosition (position) && stream.read (destination, numBytes) == numBytes;
    }

    SampleAudioFormat::Kind identifyFrom (juce::InputStream& stream, juce::int64 start)
    {
        using Kind = SampleAudioFormat::Kind;
        juce::uint8 head[headBytes] {};

        if (! readAt (stream, start, head, headBytes))
        {
            // A file too short for a RIFF header may still start with an MPEG frame header.
            if (readAt (stream, start, head, nameBytes) && isMpegFrameHeader (head))
                return Kind::mp3;

            return Kind::unknown;
        }

        if ((isNamed (head, "RIFF") || isNamed (head, "RF64")) && isNamed (head + 8, "WAVE"))
            return Kind::wav;

        if (isNamed (head, "FORM") && (isNamed (head + 8, "AIFF") || isNamed (head + 8, "AIFC")))
            return Kind::aiff;

        if (isNamed (head, "fLaC"))
            return Kind::flac;

        if (isNamed (head, "OggS"))
            return Kind::oggVorbis;

        if (const auto tagBytes = id3TagBytes (head); tagBytes > 0)
        {
            // FLAC files may carry an ID3v2 tag too, which the FLAC reader skips; any other
            // content after the tag is MPEG audio's to decode or refuse.
            juce::uint8 afterTag[nameBytes] {};
            return readAt (stream, start + tagBytes, afterTag, nameBytes) && isNamed (afterTag, "fLaC") ? Kind::flac
                                                                                                        : Kind::mp3;
        }

        return isMpegFrameHeader (head) ? Kind::mp3 : Kind::unknown;
    }
}

SampleAudioFormat::Kind SampleAudioFormat::identify (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto kind = identifyFrom (stream, start);
    return stream.setPosition (start) ? kind : Kind::unknown;
}

SampleAudioFormat::SampleAudioFormat()
    : juce::AudioFormat (sampleFormatName, juce::StringArray (sampleExtensions, (int) std::size (sampleExtensions)))
{
}

SampleAudioFormat::~SampleAudioFormat() = default;

juce::Array<int> SampleAudioFormat::getPossibleSampleRates()   { return wav.getPossibleSampleRates(); }
juce::Array<int> SampleAudioFormat::getPossibleBitDepths()     { return {}; }
bool SampleAudioFormat::canDoStereo()                          { return true; }
bool SampleAudioFormat::canDoMono()                            { return true; }

juce::AudioFormat* SampleAudioFormat::formatFor (Kind kind)
{
    switch (kind)
    {
        case Kind::wav:       return &wav;
        case Kind::aiff:      return &aiff;
        case Kind::flac:      return &flac;
        case Kind::oggVorbis: return &oggVorbis;
        case Kind::mp3:       return &mp3;
        case Kind::unknown:   break;
    }

    return nullptr;
}

juce::AudioFormatReader* SampleAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    if (auto* format = formatFor (identify (*sourceStream)))
        return format->createReaderFor (sourceStream, deleteStreamIfOpeningFails);

    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}

juce::AudioFormatWriter* SampleAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    return nullptr;
}
