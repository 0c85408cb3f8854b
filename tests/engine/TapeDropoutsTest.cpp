/*
 * Tests TapeDropouts, which is seeded, given an amount, prepared at a sample rate and then stepped
 * once per 32-sample block, exposing a depth, two level dips and two shelf filters that copyTo
 * hands to a DropoutApplier for use on a stereo buffer. The checks are these: a zero amount leaves
 * audio bit-identical in every channel mode; a low amount moves only the shelves; full depth keeps
 * dips within 0 to 1 and shelves within -20 to 0 dB; a depth change ramps over thirteen steps; a
 * standing tape freezes every value; and the seed alone fixes the sequence.
 */
#include "engine/DropoutApplier.h"
#include "engine/TapeDropouts.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
    constexpr float sampleRate = 44100.0f;

    // Fills both channels with uniform noise in [-1, 1) from a Mersenne Twister seeded with the
    // step, so each step gets different but repeatable audio.
    juce::AudioBuffer<float> noiseBuffer (int seed, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        std::mt19937 generator ((unsigned) seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, noise (generator));
        return buffer;
    }
}

TEST (TapeDropouts, ZeroDropoutsAreAnExactIdentity)
{
    // All three channel modes run because each routes the buffer differently, and the identity
    // must hold in every one of them.
    for (const auto mode : { (int) DropoutApplier::stereo, (int) DropoutApplier::monoFirst, (int) DropoutApplier::monoSecond })
    {
        TapeDropouts dropouts (21);
        dropouts.setAmount (0.0f);
        dropouts.prepare (sampleRate);

        DropoutApplier applier;
        applier.setChannelMode (mode);

        for (int step = 0; step < 3000; ++step)
        {
            // The process argument, which is 0 for the standing tape below, switches from 1 to -11
            // halfway, so the zero-amount identity is checked for that input too.
            dropouts.process (step < 1500 ? 1.0f : -11.0f);
            dropouts.copyTo (applier);

            auto buffer = noiseBuffer (step, 32);
            if (mode != DropoutApplier::stereo)
                buffer.copyFrom (1, 0, buffer, 0, 0, 32);   // a mono signal sits in both channels
            // Kept as a copy so the comparison below can demand exact float equality rather than
            // nearness: a zero amount must not touch a single bit.
            const auto original = buffer;
            applier.process (buffer);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 32; ++i)
                    ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i))
                        << "mode " << mode << " step " << step;
        }
    }
}

TEST (TapeDropouts, LowDepthMovesOnlyTheShelves)
{
    // 0.2 gives a depth of 0.2^1.5 = 0.0894: shelves down to -1.8 dB and never a level dip.
    TapeDropouts dropouts (4);
    dropouts.setAmount (0.2f);
    dropouts.prepare (sampleRate);
    EXPECT_NEAR (dropouts.getDepth(), 0.08944272f, 1.0e-6f);

    float lowestShelf = 0.0f;
    for (int step = 0; step < 20000; ++step)
    {
        dropouts.process (1.0f);
        ASSERT_EQ (dropouts.getDip1(), 1.0f);
        ASSERT_EQ (dropouts.getDip2(), 1.0f);
        // The shelf floor is -20 dB times the depth, -1.789 dB here, with 1.0e-4 dB of slack for
        // rounding.
        ASSERT_GE (dropouts.getShelf1().getGainDb(), -20.0f * 0.08944272f - 1.0e-4f);
        lowestShelf = std::min (lowestShelf, dropouts.getShelf1().getGainDb());
    }

    // Going below -1 dB within 20000 steps shows the shelves really move at this depth, not that
    // they merely stay inside the bound.
    EXPECT_LT (lowestShelf, -1.0f);
}

TEST (TapeDropouts, FullDepthDipsTheLevel)
{
    TapeDropouts dropouts (8);
    dropouts.setAmount (1.0f);
    dropouts.prepare (sampleRate);

    float lowestDip = 1.0f;
    for (int step = 0; step < 40000; ++step)
    {
        dropouts.process (1.0f);
        for (const auto dip : { dropouts.getDip1(), dropouts.getDip2() })
        {
            ASSERT_GE (dip, 0.0f);
            ASSERT_LE (dip, 1.0f);
            lowestDip = std::min (lowestDip, dip);
        }
        // At full depth the second shelf spans the whole -20 to 0 dB range, the floor being -20 dB
        // times a depth of 1.
        ASSERT_GE (dropouts.getShelf2().getGainDb(), -20.0f);
        ASSERT_LE (dropouts.getShelf2().getGainDb(), 0.0f);
    }

    // A dip under one half within 40000 steps shows full depth reaches deep level drops, not just
    // shallow ones.
    EXPECT_LT (lowestDip, 0.5f);
}

TEST (TapeDropouts, DepthRampsOverTenMilliseconds)
{
    TapeDropouts dropouts;
    // Preparing at amount 0 starts the depth at 0, so the later setAmount (1) becomes a target
    // reached by ramping rather than a jump.
    dropouts.setAmount (0.0f);
    dropouts.prepare (sampleRate);
    dropouts.setAmount (1.0f);

    // floor(44100 * 0.0003125) = 13 steps of 32 samples.
    for (int step = 0; step < 12; ++step)
    {
        dropouts.process (1.0f);
        // Twelve steps of 32 samples stay short of the target.
        ASSERT_LT (dropouts.getDepth(), 1.0f);
    }
    dropouts.process (1.0f);
    // The thirteenth step lands exactly on 1, so the ramp ends on its target instead of
    // approaching it without end.
    EXPECT_EQ (dropouts.getDepth(), 1.0f);
}

TEST (TapeDropouts, StandingTapeHoldsTheDropouts)
{
    TapeDropouts dropouts (13);
    dropouts.setAmount (1.0f);
    dropouts.prepare (sampleRate);

    for (int step = 0; step < 5000; ++step)
        dropouts.process (1.0f);

    // The sources stop drawing, and their smoothers settle on the held values.
    for (int step = 0; step < 2000; ++step)
        dropouts.process (0.0f);
    // Captured after 2000 stopped steps of settling; each of the next 2000 stopped steps must
    // return exactly these values.
    const auto shelf = dropouts.getShelf1().getGainDb();
    const auto dip = dropouts.getDip2();

    for (int step = 0; step < 2000; ++step)
    {
        dropouts.process (0.0f);
        ASSERT_EQ (dropouts.getShelf1().getGainDb(), shelf);
        ASSERT_EQ (dropouts.getDip2(), dip);
    }
}

TEST (TapeDropouts, EqualSeedsGiveEqualDropouts)
{
    auto sequence = [] (juce::int64 seed)
    {
        TapeDropouts dropouts (seed);
        dropouts.setAmount (0.9f);
        dropouts.prepare (sampleRate);

        std::vector<float> values;
        for (int step = 0; step < 5000; ++step)
        {
            dropouts.process (1.0f);
            values.push_back (dropouts.getShelf1().getGainDb());
            values.push_back (dropouts.getDip2());
        }
        return values;
    };

    EXPECT_EQ (sequence (100), sequence (100));
    // A seed one apart must already change the sequence, so the seed feeds the random draws.
    EXPECT_NE (sequence (100), sequence (101));
}
