/*
 * Checks that Mpg123AudioFormat decodes in-memory MP3 bytes back to the encoded length, rate,
 * channel count and sine shape. It also checks that a read starting anywhere gives the same
 * samples as one full read, and that bytes with no MPEG audio are refused. Each test builds its
 * input with AudioFixtures::sine and AudioFixtures::encode and reads it through a reader made by
 * readerOf. The refusal test calls createReaderFor directly, once with a stream the caller keeps
 * and once with a stream it hands over.
 */
#include "engine/Mpg123AudioFormat.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <cmath>
#include <ostream>

namespace
{
    using AudioFixtures::Format;

    // At 441 Hz a 44100 Hz buffer holds exactly 100 samples per period. A clean sine of 22050
    // samples therefore gives 2 x 441 x 22050 / 44100 = 441 zero crossings.
    constexpr double frequency = 441.0;
    constexpr float amplitude = 0.5f;
    // Applied to the worst absolute difference over every sample of a channel, not to an average.
    constexpr float maxError = 0.05f;   // per sample, against the sine encoded at 192 kbit/s

    // Passing true hands the new MemoryInputStream to createReaderFor, and its own true makes the
    // stream keep a copy of the bytes. The tests go on using the returned reader after the local
    // format object is gone.
    std::unique_ptr<juce::AudioFormatReader> readerOf (const juce::MemoryBlock& bytes)
    {
        Mpg123AudioFormat format;
        return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::MemoryInputStream (bytes, true), true));
    }

    // Counts sign changes between neighbouring samples, with zero counted as positive; a full sine
    // period gives two. A count below 2 returns 0.
    int zeroCrossings (const float* samples, int count)
    {
        int crossings = 0;

        for (int i = 1; i < count; ++i)
            crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f) ? 1 : 0;

        return crossings;
    }

    struct EncodingCase
    {
        int numChannels;
        double sampleRate;
        int numSamples;
    };

    // Makes gtest list each case as, say, "2 x 48000 Hz" rather than as the struct's bytes.
    void PrintTo (const EncodingCase& c, std::ostream* os)   { *os << c.numChannels << " x " << c.sampleRate << " Hz"; }

    class Mpg123Decoding : public ::testing::TestWithParam<EncodingCase> {};
}

// The encoder's delay and padding are left out, so the samples line up with what was encoded.
TEST_P (Mpg123Decoding, GivesTheEncodedLengthRateAndPitch)
{
    const auto c = GetParam();
    const auto written = AudioFixtures::sine (c.numChannels, c.numSamples, c.sampleRate, frequency, amplitude);
    const auto reader = readerOf (AudioFixtures::encode (Format::mp3, written, c.sampleRate));

    ASSERT_NE (reader, nullptr);
    // Exact equality, with no tolerance, so any leading or trailing samples beyond what was
    // written fail here.
    EXPECT_EQ (reader->lengthInSamples, c.numSamples);
    EXPECT_EQ (reader->sampleRate, c.sampleRate);
    EXPECT_EQ ((int) reader->numChannels, c.numChannels);
    EXPECT_TRUE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> decoded (c.numChannels, c.numSamples);
    // Reads every sample from position 0 into a buffer exactly as long as the stream; the two
    // trues ask for both the left and the right source channels.
    ASSERT_TRUE (reader->read (&decoded, 0, c.numSamples, 0, true, true));

    // Two crossings per period, one fewer or more where the buffer cuts a period.
    const auto expectedCrossings = 2.0 * frequency * c.numSamples / c.sampleRate;

    for (int channel = 0; channel < c.numChannels; ++channel)
    {
        // The 2.0 tolerance allows a buffer edge cutting a period. For {2, 44100, 30000} the
        // expected count is 600, so 598 to 602 crossings pass, while a wrong rate or pitch lands
        // far outside that range.
        EXPECT_NEAR (zeroCrossings (decoded.getReadPointer (channel), c.numSamples), expectedCrossings, 2.0) << channel;

        float worst = 0.0f;
        for (int i = 0; i < c.numSamples; ++i)
            worst = std::max (worst, std::abs (decoded.getSample (channel, i) - written.getSample (channel, i)));
        // This comparison only holds if the decoded samples sit at the same indices as the written
        // ones, so any offset in time also fails it.
        EXPECT_LT (worst, maxError) << channel;
    }
}

// The 1 x 44100, 2 x 48000 and 1 x 22050 cases each last half a second; the others vary the
// length.
INSTANTIATE_TEST_SUITE_P (Encodings, Mpg123Decoding,
                          ::testing::Values (EncodingCase { 1, 44100.0, 22050 }, EncodingCase { 2, 44100.0, 30000 },
                                             EncodingCase { 2, 48000.0, 24000 }, EncodingCase { 1, 22050.0, 11025 },
                                             EncodingCase { 2, 32000.0, 7 * 1152 }));

TEST (Mpg123AudioFormat, ReadsFromAnyPositionAsFromTheStart)
{
    constexpr int length = 44100;
    const auto reader = readerOf (AudioFixtures::encode (Format::mp3, AudioFixtures::sine (2, length, 44100.0, frequency, amplitude), 44100.0));
    ASSERT_NE (reader, nullptr);

    juce::AudioBuffer<float> whole (2, length);
    ASSERT_TRUE (reader->read (&whole, 0, length, 0, true, true));

    // Backwards, forwards across frames, and over the end (which reads as silence).
    for (const auto start : { 30001, 1000, 17, 43000 })
    {
        // Starts run 30001, 1000, 17, 43000 in that order. For 43000 the 2000 samples run to
        // 45000, which is 900 past the 44100-sample end.
        constexpr int count = 2000;
        juce::AudioBuffer<float> part (2, count);
        reader->read (&part, 0, count, start, true, true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < count; ++i)
            {
                // For start 43000, i from 1100 upwards gives start + i of at least 44100, so those
                // samples are compared with 0.
                const auto expected = start + i < length ? whole.getSample (channel, start + i) : 0.0f;
                // The 1e-4 bound leaves room only for tiny float differences, so a seek must
                // decode the same samples as the sequential read.
                ASSERT_NEAR (part.getSample (channel, i), expected, 1.0e-4f) << start << " " << i;
            }
    }
}

TEST (Mpg123AudioFormat, RefusesWhatHoldsNoMpegAudioAndLeavesTheStreamToTheCaller)
{
    Mpg123AudioFormat format;

    const auto text = juce::String::repeatedString ("Plain words, no frames of audio. ", 100);

    // The inputs are 4000 zero bytes and 3300 bytes of repeated text, 33 bytes times 100.
    for (const auto& bytes : { juce::MemoryBlock (4000, true), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) })
    {
        // With false the stream stays owned by the unique_ptr and is freed once at scope end, so
        // the format has to leave it alone after failing.
        auto kept = std::make_unique<juce::MemoryInputStream> (bytes, false);
        EXPECT_EQ (format.createReaderFor (kept.get(), false), nullptr);
        // With true the stream passes to the format, which under JUCE's createReaderFor contract
        // deletes it when no reader is made.
        EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (bytes, true), true), nullptr);
    }

    // The format is expected to offer no writer, here given a null stream.
    EXPECT_EQ (format.createWriterFor (nullptr, 44100.0, 2, 16, {}, 0), nullptr);
}
