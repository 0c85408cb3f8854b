/*
 * Tests how TapeTrack::SamplePlayer turns a ReadHead's source position into output samples. Each
 * test installs a sample, sets loop, pitch, direction or fade state, then reads through a head.
 * Most tests use ramp samples at 1000 Hz, so each output value is one more than the source index
 * read and positions can be checked straight from the values. The cases cover loop edges, what
 * setSample resets, loop wrapping, step scaling, declick fades, mono mixing to one destination,
 * and a player with no sample.
 */
#include "engine/TapeTrack.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
    using Player = TapeTrack::SamplePlayer;
    using Head = TapeTrack::ReadHead;

    // A sample whose value at index i is i + 1 in both channels, at 1000 Hz: one sample per ms.
    std::shared_ptr<const TapeTrack::SampleData> rampSample (int numSamples, int numChannels = 2, double rate = 1000.0)
    {
        auto data = std::make_shared<TapeTrack::SampleData>();
        data->buffer = AudioFixtures::ramp (numChannels, numSamples, 1.0f);
        data->sampleRate = rate;
        return data;
    }

    // Returns only the left channel, though readHead still gets both buffers. The default host
    // rate matches the ramp's 1000 Hz, so speed 1 advances one source sample per output sample.
    std::vector<float> read (const Player& player, Head& head, int count, double speed = 1.0, double hostRate = 1000.0)
    {
        std::vector<float> left ((size_t) count), right ((size_t) count);
        player.readHead (left.data(), right.data(), count, head, speed, hostRate);
        return left;
    }

    struct EdgeCase
    {
        const char* name;
        bool reversed;
        float loopStart, loopEnd;   // seconds; 0 and 0 mean the whole sample
        // The values expected from the first two reads after the head is placed at tape time zero.
        float firstValue, secondValue;
    };

    // Lets gtest print a failing case by its name.
    void PrintTo (const EdgeCase& c, std::ostream* os)   { *os << c.name; }

    // At 1000 Hz a 0.02 to 0.05 s loop covers samples 20 to 49, which hold values 21 to 50. So
    // forward play starts at 21 and reversed play at 50. Reversed play over the whole 100-sample
    // ramp starts at 100.
    const EdgeCase edgeCases[] = {
        { "ForwardStartsAtTheFirstSample",       false, 0.0f,  0.0f,  1.0f,   2.0f },
        { "ReversedStartsAtTheLastSample",       true,  0.0f,  0.0f,  100.0f, 99.0f },
        { "ForwardLoopStartsAtItsFirstSample",   false, 0.02f, 0.05f, 21.0f,  22.0f },
        { "ReversedLoopStartsAtItsLastSample",   true,  0.02f, 0.05f, 50.0f,  49.0f },
    };

    class SamplePlayerEdges : public ::testing::TestWithParam<EdgeCase> {};
}

TEST_P (SamplePlayerEdges, SourceTimeZeroIsTheLoopsEdgeInPlayingDirection)
{
    const auto c = GetParam();
    Player player;
    player.setSample (rampSample (100));
    player.setReversed (c.reversed);
    // A zero loop end skips setLoop, leaving the loop that setSample installed.
    if (c.loopEnd > 0.0f)
        player.setLoop (c.loopStart, c.loopEnd);

    Head head;
    player.setHeadPosition (head, 0.0);
    const auto values = read (player, head, 2);

    EXPECT_EQ (values[0], c.firstValue);
    EXPECT_EQ (values[1], c.secondValue);
}

INSTANTIATE_TEST_SUITE_P (Table, SamplePlayerEdges, ::testing::ValuesIn (edgeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Pitch and reversal are set before the sample to show which settings setSample keeps.
TEST (SamplePlayer, InstallingASampleSetsWhatReadingNeeds)
{
    Player player;
    EXPECT_EQ (player.getNumSamples(), 0);
    EXPECT_TRUE (player.isMono());

    auto data = std::make_shared<TapeTrack::SampleData>();
    data->buffer = AudioFixtures::constant (2, 48000, 0.5f);
    data->sampleRate = 48000.0;

    player.setPitch (2.0f);
    player.setReversed (true);
    player.setSample (data);

    EXPECT_EQ (player.getNumSamples(), 48000);
    EXPECT_EQ (player.getSampleRate(), 48000.0);
    // 240 samples is 5 ms at 48000 Hz.
    EXPECT_EQ (player.getDeclickSamples(), 240);
    EXPECT_FALSE (player.isMono());
    // setSample clears reversal, but pitch 2 survives: 1 s of source at pitch 2 lasts 0.5 s.
    EXPECT_FALSE (player.isReversed());
    EXPECT_FLOAT_EQ (player.getLengthSeconds(), 1.0f);
    EXPECT_FLOAT_EQ (player.getPitchedLength(), 0.5f);
    // The loop is reset to span the whole sample.
    EXPECT_FLOAT_EQ (player.getLoopStart(), 0.0f);
    EXPECT_FLOAT_EQ (player.getLoopEnd(), 1.0f);

    player.setSample (rampSample (10, 1));
    EXPECT_TRUE (player.isMono());
}

TEST (SamplePlayer, LoopWrapsWithItsFirstSampleAsTheLastOnesNeighbour)
{
    Player player;
    player.setSample (rampSample (100));
    player.setLoop (0.02f, 0.05f);   // samples 20 to 49

    Head head;
    // Halfway between the loop's last sample (value 50) and the wrapped first sample (value 21).
    head.sourcePosition = 49.5;
    const auto values = read (player, head, 3);

    EXPECT_FLOAT_EQ (values[0], 0.5f * 50.0f + 0.5f * 21.0f);
    EXPECT_FLOAT_EQ (values[1], 0.5f * 21.0f + 0.5f * 22.0f);   // 50.5 wrapped to 20.5
    // Reads at 49.5, 20.5 and 21.5 leave the head at 22.5.
    EXPECT_DOUBLE_EQ (head.sourcePosition, 22.5);   // kept inside the loop
}

TEST (SamplePlayer, PitchSpeedAndRatesScaleTheStep)
{
    Player player;
    player.setSample (rampSample (100));
    player.setPitch (2.0f);

    Head head;
    // Tape seconds map to source samples as 0.01 x pitch 2 x 1000 Hz = 20.
    player.setHeadPosition (head, 0.01);   // 10 ms of tape at pitch 2 is 20 ms of source
    EXPECT_DOUBLE_EQ (head.sourcePosition, 20.0);

    // Speed 0.5 at a host rate of 500 Hz: 2 x 0.5 x 1000 / 500 = 2 source samples per output sample.
    const auto values = read (player, head, 3, 0.5, 500.0);
    // With a step of 2, reads land on samples 20, 22 and 24.
    EXPECT_EQ (values[0], 21.0f);
    EXPECT_EQ (values[1], 23.0f);
    EXPECT_EQ (values[2], 25.0f);
}

// A constant 1.0 sample makes each output value equal the fade gain.
TEST (SamplePlayer, HeadFadesFollowSineAndCosineOverTheDeclickLength)
{
    auto data = std::make_shared<TapeTrack::SampleData>();
    data->buffer = AudioFixtures::constant (2, 4410, 1.0f);
    data->sampleRate = 44100.0;

    Player player;
    player.setSample (data);
    // 5 ms at 44100 Hz is 220.5, truncated to 220.
    ASSERT_EQ (player.getDeclickSamples(), 220);

    Head in;
    in.fade = 0.0f;
    // A fadeDirection of 1 fades in. The fade out below uses 0.
    in.fadeDirection = 1.0f;
    const auto fadeIn = read (player, in, 300, 1.0, 44100.0);

    Head out;
    out.fade = 0.0f;
    out.fadeDirection = 0.0f;
    const auto fadeOut = read (player, out, 300, 1.0, 44100.0);

    auto fade = 0.0f;
    // Steps a float fade by 1/220 with the same accumulation, so the expected point where the fade
    // stops matches the player's. Reading 300 samples also checks that the gain holds at 1 or 0
    // once the fade is done.
    for (int i = 0; i < 300; ++i)
    {
        const auto finished = fade >= 1.0f;
        EXPECT_FLOAT_EQ (fadeIn[(size_t) i], finished ? 1.0f : std::sin (fade * 1.5707964f)) << i;
        EXPECT_FLOAT_EQ (fadeOut[(size_t) i], finished ? 0.0f : std::cos (fade * 1.5707964f)) << i;
        if (! finished)
            fade += 1.0f / 220.0f;
    }
}

TEST (SamplePlayer, OneDestinationChannelGetsTheMean)
{
    auto data = std::make_shared<TapeTrack::SampleData>();
    data->buffer = AudioFixtures::constant (2, 100, 1.0f);
    // Sets the right channel to 3 while the left stays at 1.
    juce::FloatVectorOperations::fill (data->buffer.getWritePointer (1), 3.0f, 100);
    data->sampleRate = 1000.0;

    Player player;
    player.setSample (data);

    Head head;
    float mean[4] {};
    // A null right pointer gives one destination, which gets the channel mean (1 + 3) / 2 = 2.
    player.readHead (mean, nullptr, 4, head, 1.0, 1000.0);
    EXPECT_EQ (mean[0], 2.0f);
    EXPECT_EQ (mean[3], 2.0f);
}

TEST (SamplePlayer, WithoutASampleNothingIsRead)
{
    Player player;
    Head head;
    head.sourcePosition = 12.0;
    // Without a sample, any tape time maps to source position 0.
    player.setHeadPosition (head, 1.0);
    EXPECT_EQ (head.sourcePosition, 0.0);

    float untouched[2] = { 7.0f, 7.0f };
    // readHead leaves the destination buffers unwritten.
    player.readHead (untouched, untouched + 1, 1, head, 1.0, 44100.0);
    EXPECT_EQ (untouched[0], 7.0f);
}
