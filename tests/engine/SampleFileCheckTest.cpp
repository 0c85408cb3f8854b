/*
 * Tests SampleFileCheck::check, which takes ownership of a stream over a file. It returns a Result
 * holding a Problem and, only when the problem is none, a stream through which the file is read.
 * Files are built from chunks by AudioFixtures. A chunk's third field, when set, is the length its
 * header claims, which is how the damaged cases claim more bytes than they hold.
 */
#include "engine/SampleFileCheck.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <ostream>

namespace
{
    using Problem = SampleFileCheck::Problem;
    using AudioFixtures::Chunk;

    juce::MemoryBlock bytesOf (const char* text)   { return juce::MemoryBlock (text, std::strlen (text)); }

    // A format chunk for format tag 1 at 44100 Hz, with the given channel count and bit depth.
    Chunk format (int channels, int bits = 16)   { return AudioFixtures::wavFormatChunk (1, channels, 44100, bits); }
    Chunk data (size_t size)                     { return { "data", juce::MemoryBlock (size, true), {} }; }

    SampleFileCheck::Result check (const juce::MemoryBlock& file)
    {
        // The memory stream keeps its own copy of the bytes, so the result stays readable after
        // the caller's block goes away.
        return SampleFileCheck::check (std::make_unique<juce::MemoryInputStream> (file, true));
    }

    // Everything the stream delivers, read in pieces of the given size.
    juce::MemoryBlock readAll (juce::InputStream& stream, int pieceBytes)
    {
        juce::MemoryOutputStream out;
        juce::HeapBlock<char> piece ((size_t) pieceBytes);

        for (int got; (got = stream.read (piece, pieceBytes)) > 0;)
            out.write (piece, (size_t) got);

        return out.getMemoryBlock();
    }

    // dataLength is the length the file claims for its audio, and dataBytes is how many bytes are
    // really present.
    juce::MemoryBlock rf64 (juce::uint64 dataLength, size_t dataBytes)   { return AudioFixtures::rf64File (dataLength, dataBytes); }

    struct ProblemCase
    {
        const char* name;
        juce::MemoryBlock file;
        Problem problem;
    };

    void PrintTo (const ProblemCase& c, std::ostream* os)   { *os << c.name; }

    class SampleFileCheckFinds : public ::testing::TestWithParam<ProblemCase> {};
}

// A wav, an AIFF, an RF64, a "fLaC" text and a five-byte text all pass, and the returned stream
// yields the exact input bytes. Content that is not a chunked form is not, by itself, a problem.
TEST (SampleFileCheck, PlainFilesPassUnchanged)
{
    for (const auto& file : { AudioFixtures::wavFile ({ format (2), data (400) }),
                              AudioFixtures::aiffFile ({ AudioFixtures::aiffCommonChunk (2, 100), { "SSND", juce::MemoryBlock (408, true), {} } }),
                              rf64 (400, 400), bytesOf ("fLaC and whatever follows"), bytesOf ("short") })
    {
        auto result = check (file);
        ASSERT_EQ (result.problem, Problem::none);
        ASSERT_NE (result.stream, nullptr);
        EXPECT_EQ (readAll (*result.stream, 4096), file);
    }
}

TEST (SampleFileCheck, MetadataChunksReachTheReadersAsJunk)
{
    const auto file = AudioFixtures::wavFile ({ { "bext", bytesOf ("broadcast"), {} }, format (2),
                                                { "iXML", bytesOf ("<a><a><a></a></a></a>"), {} },
                                                { "LIST", bytesOf ("adtlnote"), {} }, data (40), { "axml", bytesOf ("<b/>"), {} } });

    // The file as it should reach the readers: the same bytes, other names.
    auto expected = file;
    // Each name's first occurrence in the file is its chunk header, since no chunk body repeats
    // one. Overwriting those four bytes with "JUNK" gives the bytes the readers should see.
    for (const auto* name : { "bext", "iXML", "LIST", "axml" })
    {
        const auto* bytes = static_cast<const char*> (file.getData());
        const auto* found = std::search (bytes, bytes + file.getSize(), name, name + 4);
        ASSERT_NE (found, bytes + file.getSize());
        expected.copyFrom ("JUNK", (int) (found - bytes), 4);
    }

    // However the readers cut their reads, every hidden name reads the same.
    for (const auto pieceBytes : { 1, 3, 4, 7, 4096 })
    {
        auto result = check (file);
        ASSERT_EQ (result.problem, Problem::none);
        EXPECT_EQ (readAll (*result.stream, pieceBytes), expected) << pieceBytes;
    }

    // And the framework's reader still finds the audio.
    juce::WavAudioFormat wav;
    // The data chunk holds 40 bytes of 2-channel 16-bit audio, which is 4 bytes per frame, giving
    // 10 frames. An empty metadata set shows none of the renamed chunks was parsed.
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (check (file).stream.release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 10);
    EXPECT_EQ (reader->metadataValues.size(), 0);
}

TEST_P (SampleFileCheckFinds, TheProblemOfAFile)
{
    const auto result = check (GetParam().file);
    EXPECT_EQ (result.problem, GetParam().problem);
    // A stream is returned exactly when no problem is found.
    EXPECT_EQ (result.stream == nullptr, GetParam().problem != Problem::none);
}

// 32 channels is the most accepted and 33 is already too many, in wav as in AIFF. A zero channel
// count, 65-bit samples, any chunk length running past the end of the file (even by one byte, as
// 401 claimed against 400 held), an RF64 claiming 2^31 bytes, and an AIFF with frames but no sound
// data all count as damaged.
INSTANTIATE_TEST_SUITE_P (
    Files, SampleFileCheckFinds,
    ::testing::Values (
        ProblemCase { "ThirtyTwoChannels", AudioFixtures::wavFile ({ format (32), data (640) }), Problem::none },
        ProblemCase { "ThirtyThreeChannels", AudioFixtures::wavFile ({ format (33), data (660) }), Problem::tooManyChannels },
        ProblemCase { "ThousandsOfChannels", AudioFixtures::wavFile ({ format (4000), data (8000) }), Problem::tooManyChannels },
        ProblemCase { "NoChannels", AudioFixtures::wavFile ({ format (0), data (400) }), Problem::damaged },
        ProblemCase { "SixtyFiveBitSamples", AudioFixtures::wavFile ({ format (2, 65), data (400) }), Problem::damaged },
        ProblemCase { "DataClaimsFourGigabytes", AudioFixtures::wavFile ({ format (2), { "data", juce::MemoryBlock (4000, true), 0xfffffff0u } }),
                      Problem::damaged },
        ProblemCase { "DataClaimsOneByteTooMany", AudioFixtures::wavFile ({ format (2), { "data", juce::MemoryBlock (400, true), 401u } }),
                      Problem::damaged },
        ProblemCase { "CueListLongerThanTheFile",
                      AudioFixtures::wavFile ({ format (2), { "LIST", bytesOf ("adtl"), 0x10000u }, data (400) }), Problem::damaged },
        ProblemCase { "FormatCutShort", AudioFixtures::wavFile ({ { "fmt ", bytesOf ("\x01"), {} } }), Problem::damaged },
        ProblemCase { "Rf64DataLongerThanTheFile", rf64 (1u << 31, 400), Problem::damaged },
        ProblemCase { "AiffWithThirtyThreeChannels",
                      AudioFixtures::aiffFile ({ AudioFixtures::aiffCommonChunk (33, 10), { "SSND", juce::MemoryBlock (668, true), {} } }),
                      Problem::tooManyChannels },
        ProblemCase { "AiffChunkLongerThanTheFile",
                      AudioFixtures::aiffFile ({ AudioFixtures::aiffCommonChunk (2, 10), { "INST", bytesOf ("inst"), 0x7ffffff0u } }),
                      Problem::damaged },
        ProblemCase { "AiffWithoutSoundData", AudioFixtures::aiffFile ({ AudioFixtures::aiffCommonChunk (2, 0x7ffffff0u) }),
                      Problem::damaged }),
    [] (const auto& info) { return std::string (info.param.name); });
