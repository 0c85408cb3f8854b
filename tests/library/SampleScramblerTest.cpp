/*
 * Checks that SampleScrambler output grows by its header, carries a marker, depends on its seed
 * and reverses exactly. Reversal is checked both on a whole block and through a seekable
 * unscrambling stream. Plain data must be reported as not scrambled and passed through unchanged,
 * including by the stream.
 */
#include "library/SampleScrambler.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
    // A given seed gives the same bytes on every run, so failures repeat.
    juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
    {
        juce::MemoryBlock block (size);
        juce::Random random (seed);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    class SampleScramblerRoundTrip : public ::testing::TestWithParam<size_t> {};
}

TEST_P (SampleScramblerRoundTrip, UnscramblesToTheOriginal)
{
    const auto original = randomBytes (GetParam(), 7);
    auto data = SampleScrambler::scramble (original.getData(), original.getSize(), 0x1234);

    EXPECT_EQ (data.getSize(), original.getSize() + SampleScrambler::headerBytes);
    EXPECT_TRUE (SampleScrambler::isScrambled (data.getData(), data.getSize()));
    ASSERT_TRUE (SampleScrambler::unscrambleInPlace (data));
    EXPECT_EQ (data, original);
}

// Sizes around 8 cover partial and whole 8-byte generator words, and 0 covers an empty payload.
INSTANTIATE_TEST_SUITE_P (Sizes, SampleScramblerRoundTrip, ::testing::Values (0, 1, 7, 8, 9, 4096, 100003));

TEST (SampleScrambler, ScrambledBytesHideTheAudioFile)
{
    // The header holds zero bytes: it is kept as bytes, never as text that would end at the first.
    constexpr char wavHeader[] = { 'R', 'I', 'F', 'F', 0x24, 0x08, 0x00, 0x00, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' };
    auto plain = juce::MemoryBlock (wavHeader, sizeof (wavHeader));
    plain.append (randomBytes (1000, 3).getData(), 1000);

    const auto scrambled = SampleScrambler::scramble (plain.getData(), plain.getSize(), 99);
    // Points past the header to the scrambled audio bytes.
    const auto* payload = static_cast<const char*> (scrambled.getData()) + SampleScrambler::headerBytes;

    // The first 16 payload bytes must differ from the 16 header bytes, so the result no longer
    // reads as a RIFF/WAVE file.
    EXPECT_NE (std::memcmp (payload, plain.getData(), 16), 0);
    EXPECT_EQ (juce::String (static_cast<const char*> (scrambled.getData()), 7), "SpwkScr");

    // The same input and seed give the same bytes; another seed gives others.
    EXPECT_EQ (scrambled, SampleScrambler::scramble (plain.getData(), plain.getSize(), 99));
    EXPECT_NE (scrambled, SampleScrambler::scramble (plain.getData(), plain.getSize(), 100));
}

TEST (SampleScrambler, PlainDataIsLeftAlone)
{
    for (auto size : { 0, 4, 15, 16, 5000 })
    {
        const auto original = randomBytes ((size_t) size, size);
        auto data = original;

        // None of these random blocks may be taken for scrambled data, and unscrambling must fail
        // without touching the block.
        EXPECT_FALSE (SampleScrambler::isScrambled (data.getData(), data.getSize())) << size;
        EXPECT_FALSE (SampleScrambler::unscrambleInPlace (data)) << size;
        EXPECT_EQ (data, original) << size;
    }

    // A null pointer is refused whatever size is passed.
    EXPECT_FALSE (SampleScrambler::isScrambled (nullptr, 100));
}

TEST (SampleScrambler, StreamsUnscrambleAtEveryPosition)
{
    const auto original = randomBytes (10007, 11);
    const auto scrambled = SampleScrambler::scramble (original.getData(), original.getSize(), 0xfeedface);
    // The stream takes ownership of a memory stream that keeps its own copy of the scrambled
    // block.
    auto stream = SampleScrambler::createUnscramblingStream (std::make_unique<juce::MemoryInputStream> (scrambled, true));
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), (juce::int64) original.getSize());

    // Reads of every length from positions on and off the generator's 8-byte words, in any order.
    const auto* expected = static_cast<const juce::uint8*> (original.getData());
    juce::Random random (5);

    for (int i = 0; i < 500; ++i)
    {
        const auto position = random.nextInt ((int) original.getSize());
        const auto length = random.nextInt (40) + 1;
        ASSERT_TRUE (stream->setPosition (position));

        juce::uint8 bytes[40] {};
        const auto got = stream->read (bytes, length);
        // Reads near the end come back short: at position 10000 with length 40, only 7 of the
        // 10007 bytes remain.
        ASSERT_EQ (got, juce::jmin (length, (int) original.getSize() - position));
        ASSERT_EQ (std::memcmp (bytes, expected + position, (size_t) got), 0) << position << " " << length;
    }
}

TEST (SampleScrambler, StreamsOfPlainDataAreTheSourceFromItsStart)
{
    for (auto size : { 0, 5, 16, 5000 })
    {
        const auto original = randomBytes ((size_t) size, size + 1);
        auto source = std::make_unique<juce::MemoryInputStream> (original, true);
        // Starting the source halfway through shows that the wrapper rewinds plain data to its
        // first byte.
        source->setPosition (size / 2);

        auto stream = SampleScrambler::createUnscramblingStream (std::move (source));
        ASSERT_NE (stream, nullptr) << size;
        EXPECT_EQ (stream->getPosition(), 0) << size;

        juce::MemoryBlock read;
        stream->readIntoMemoryBlock (read);
        EXPECT_EQ (read, original) << size;
    }
}
