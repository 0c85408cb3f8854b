#include "library/SampleScrambler.h"
#include <gtest/gtest.h>

namespace
{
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

INSTANTIATE_TEST_SUITE_P (Sizes, SampleScramblerRoundTrip, ::testing::Values (0, 1, 7, 8, 9, 4096, 100003));

TEST (SampleScrambler, ScrambledBytesHideTheAudioFile)
{
    const juce::String wavHeader ("RIFF\x24\x08\x00\x00WAVEfmt ");
    auto plain = juce::MemoryBlock (wavHeader.toRawUTF8(), 16);
    plain.append (randomBytes (1000, 3).getData(), 1000);

    const auto scrambled = SampleScrambler::scramble (plain.getData(), plain.getSize(), 99);
    const auto* payload = static_cast<const char*> (scrambled.getData()) + SampleScrambler::headerBytes;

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

        EXPECT_FALSE (SampleScrambler::isScrambled (data.getData(), data.getSize())) << size;
        EXPECT_FALSE (SampleScrambler::unscrambleInPlace (data)) << size;
        EXPECT_EQ (data, original) << size;
    }

    EXPECT_FALSE (SampleScrambler::isScrambled (nullptr, 100));
}
