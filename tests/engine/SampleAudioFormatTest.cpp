/*
 * Tests SampleAudioFormat's signature sniffing and reader creation on in-memory files built by
 * AudioFixtures. identify judges only the bytes from the stream's current position and must leave
 * that position where it found it. createReaderFor then hands the content to the one reader the
 * signature names, yields null when that reader refuses, and deletes the stream only when
 * ownership was passed. Each SignatureCase pairs a content maker with the kind and reader length
 * expected.
 */
#include "engine/SampleAudioFormat.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <ostream>

namespace
{
    using Kind = SampleAudioFormat::Kind;
    using AudioFixtures::Format;

    // 4410 frames at 44100 Hz is a tenth of a second.
    constexpr double sampleRate = 44100.0;
    constexpr int numSamples = 4410;

    // Two channels of a 441 Hz sine at half amplitude, encoded in the requested format.
    juce::MemoryBlock encoded (Format format)
    {
        return AudioFixtures::encode (format, AudioFixtures::sine (2, numSamples, sampleRate, 441.0, 0.5f), sampleRate);
    }

    juce::MemoryBlock bytesOf (const void* data, size_t size)   { return juce::MemoryBlock (data, size); }
    juce::MemoryBlock textOf (const char* text)                 { return bytesOf (text, std::strlen (text)); }

    juce::MemoryBlock joined (const juce::MemoryBlock& head, const juce::MemoryBlock& tail)
    {
        auto block = head;
        block.append (tail.getData(), tail.getSize());
        return block;
    }


    // An uncompressed AIFC file of silence: the format chunk names its compression ("NONE").
    juce::MemoryBlock aifc (int numFrames)
    {
        // The compression name and its padding are appended to the common chunk's data. The SSND
        // chunk holds 8 leading bytes plus 4 zero bytes per frame for the two channels.
        auto common = AudioFixtures::aiffCommonChunk (2, (juce::uint32) numFrames);
        common.data.append ("NONE\0\0", 6);
        auto bytes = AudioFixtures::aiffFile ({ common, { "SSND", juce::MemoryBlock (8 + 4 * (size_t) numFrames, true), {} } });
        // The form type sits after the four-byte "FORM" id and the four-byte size, at offset 8,
        // and is rewritten there to mark the file as AIFC.
        std::memcpy (static_cast<char*> (bytes.getData()) + 8, "AIFC", 4);
        return bytes;
    }

    struct SignatureCase
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
        Kind kind;
        juce::int64 length;   // frames the reader gives; 0: there is no reader
    };

    void PrintTo (const SignatureCase& c, std::ostream* os)   { *os << c.name; }

    class SampleAudioFormatSignatures : public ::testing::TestWithParam<SignatureCase> {};
}

// Each content goes to the one reader its own bytes name, and no other: what that reader refuses
// is refused.
TEST_P (SampleAudioFormatSignatures, ContentIsReadOnlyByTheReaderItsSignatureNames)
{
    const auto& c = GetParam();
    // Two streams are made over the same bytes, so the identify check and the reader check do not
    // disturb each other.
    const auto bytes = c.make();

    juce::MemoryInputStream stream (bytes, false);
    EXPECT_EQ (SampleAudioFormat::identify (stream), c.kind);
    EXPECT_EQ (stream.getPosition(), 0);

    SampleAudioFormat format;
    // Ownership passes to createReaderFor, which must delete the stream itself if it refuses; the
    // unique_ptr deletes any reader.
    auto* input = new juce::MemoryInputStream (bytes, true);
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (input, true));

    if (c.length == 0)
    {
        EXPECT_EQ (reader, nullptr);
        return;
    }

    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, c.length);
    EXPECT_EQ (reader->sampleRate, sampleRate);
}

// The cases show the following: ID3 tags of 100 or 300 bytes are skipped before the FLAC or MPEG
// signature; bare MPEG frames give 4 × 1152 = 4608 frames; and content whose signature names a
// reader that then refuses, such as a wav header over MPEG frames, gets no reader at all rather
// than a second reader. Text before MPEG frames leaves the content unknown.
INSTANTIATE_TEST_SUITE_P (Contents, SampleAudioFormatSignatures, ::testing::Values (
    SignatureCase { "Wav", [] { return encoded (Format::wav); }, Kind::wav, numSamples },
    SignatureCase { "Rf64", [] { return AudioFixtures::rf64File (4 * numSamples, 4 * numSamples); }, Kind::wav, numSamples },
    SignatureCase { "Aiff", [] { return encoded (Format::aiff); }, Kind::aiff, numSamples },
    SignatureCase { "Aifc", [] { return aifc (numSamples); }, Kind::aiff, numSamples },
    SignatureCase { "Flac", [] { return encoded (Format::flac); }, Kind::flac, numSamples },
    SignatureCase { "Id3ThenFlac", [] { return AudioFixtures::withId3Tag (encoded (Format::flac), 100); }, Kind::flac, numSamples },
    SignatureCase { "Ogg", [] { return encoded (Format::ogg); }, Kind::oggVorbis, numSamples },
    SignatureCase { "Mp3", [] { return encoded (Format::mp3); }, Kind::mp3, numSamples },
    SignatureCase { "Id3ThenMp3", [] { return AudioFixtures::withId3Tag (encoded (Format::mp3), 300); }, Kind::mp3, numSamples },
    SignatureCase { "BareMpegFrames", [] { return AudioFixtures::silentMpegFrames (4); }, Kind::mp3, 4 * 1152 },
    SignatureCase { "Text", [] { return textOf ("These are not the samples you are looking for.\n"); }, Kind::unknown, 0 },
    SignatureCase { "Empty", [] { return juce::MemoryBlock(); }, Kind::unknown, 0 },
    SignatureCase { "RiffThatIsNotWave", [] { return AudioFixtures::riffHeadedMpegFrames(); }, Kind::unknown, 0 },
    SignatureCase { "WavHeaderOverMpegFrames", [] { return AudioFixtures::wavHeaderOverMpegFrames(); }, Kind::wav, 0 },
    SignatureCase { "OggPageOfNoVorbis", [] { return joined (textOf ("OggS"), juce::MemoryBlock (400, true)); }, Kind::oggVorbis, 0 },
    SignatureCase { "FlacMarkerAlone", [] { return joined (textOf ("fLaC"), juce::MemoryBlock (400, true)); }, Kind::flac, 0 },
    SignatureCase { "Id3TagAlone", [] { return AudioFixtures::withId3Tag ({}, 100); }, Kind::mp3, 0 },
    SignatureCase { "SyncWithReservedFields", []
    {
        constexpr unsigned char reserved[] = { 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0 };
        return joined (bytesOf (reserved, sizeof (reserved)), juce::MemoryBlock (400, true));
    }, Kind::unknown, 0 },
    SignatureCase { "MpegFramesAfterJunk", [] { return joined (textOf ("junk"), AudioFixtures::silentMpegFrames (4)); }, Kind::unknown, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

// From offset 0 the 6-byte "prefix" hides the FLAC signature. After seeking to 6 it is found, and
// the position goes back to 6, not to 0.
TEST (SampleAudioFormat, IdentifiesFromTheStreamsPositionAndRestoresIt)
{
    const auto bytes = joined (textOf ("prefix"), encoded (Format::flac));
    juce::MemoryInputStream stream (bytes, false);

    EXPECT_EQ (SampleAudioFormat::identify (stream), Kind::unknown);
    ASSERT_TRUE (stream.setPosition (6));
    EXPECT_EQ (SampleAudioFormat::identify (stream), Kind::flac);
    EXPECT_EQ (stream.getPosition(), 6);
}

TEST (SampleAudioFormat, RefusedStreamIsDeletedOnlyWhenAsked)
{
    // Deleting a stream the caller keeps would crash at the caller's own delete.
    SampleAudioFormat format;
    const auto text = textOf ("not audio at all, in a file called anything");
    auto kept = std::make_unique<juce::MemoryInputStream> (text, false);
    // The stream is kept by the caller, so after refusal the unique_ptr's delete must be the only
    // one.
    EXPECT_EQ (format.createReaderFor (kept.get(), false), nullptr);

    const auto damaged = AudioFixtures::wavHeaderOverMpegFrames();
    auto keptWav = std::make_unique<juce::MemoryInputStream> (damaged, false);
    // This content passes identification as wav and is refused by the wav reader, a second path
    // that must also leave a kept stream alone.
    EXPECT_EQ (format.createReaderFor (keptWav.get(), false), nullptr);

    // Here ownership is passed, so the refused stream is the format's to delete.
    EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (text, true), true), nullptr);
}
