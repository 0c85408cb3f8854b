/*
 * Tests TapeNoise, which adds seeded hiss into one or two channel buffers at a given level after
 * shaping it with a pink filter and the tone filters passed to setToneFilters, and the square law
 * of the transport's noise level that supplies that level. The hiss helper renders both channels
 * through a fixed high shelf and joins them into one vector, so whole renders can be compared for
 * equality. Other checks cover seeding, mono output, the pink tilt and that repeated filter
 * setting and rendering never allocate.
 */
#include "engine/TapeNoise.h"
#include "engine/TapeTransport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
    // Runs the transport until its noise level has settled at the value of the parameter.
    float settledNoiseLevel (float parameter)
    {
        TapeTransport transport (7);
        transport.prepareToPlay (44100.0);
        transport.setNoiseLevel (parameter);
        for (int i = 0; i < 100; ++i)
            transport.process();
        // One hundred transport steps let the smoothed noise level settle on the value the
        // parameter asks for.
        return transport.getNoiseLevel();
    }

    std::vector<float> hiss (juce::int64 seed, float level, int numSamples)
    {
        Biquad shelf;
        shelf.setAll (Biquad::highShelf, 7.5f, 6000.0f, 44100.0f, 1.0f);
        // The same shelf and coefficients are used for every level, so two renders differ only by
        // their level and seed.
        const auto g = 0.9f;

        TapeNoise noise (seed);
        noise.setToneFilters (shelf, g, 1.0f / (1.0f + g), true);

        std::vector<float> left ((size_t) numSamples, 0.0f), right ((size_t) numSamples, 0.0f);
        noise.addTo (left.data(), right.data(), numSamples, level);
        // Right is appended after left, so one vector equality compares both channels.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    double rms (const std::vector<float>& samples)
    {
        double sum = 0.0;
        for (const auto s : samples)
            sum += (double) s * s;
        // Summed in double so that 4096 squared floats lose no precision before the root.
        return std::sqrt (sum / (double) samples.size());
    }
}

TEST (TapeNoise, FullNoiseIsExactlyFourTimesHalfNoise)
{
    // The level law is the parameter squared, so "noise_level" 1 hisses four times as loud as 0.5.
    const auto full = settledNoiseLevel (1.0f);
    const auto half = settledNoiseLevel (0.5f);
    // The full setting settles at 0.05, so by the square law 0.5 gives 0.05 x 0.25 = 0.0125, and
    // the hiss levels passed below are 0.1 and 0.025.
    ASSERT_FLOAT_EQ (full, 0.05f);

    const auto loud = hiss (42, 2.0f * full, 4096);
    const auto quiet = hiss (42, 2.0f * half, 4096);

    for (size_t i = 0; i < loud.size(); ++i)
        ASSERT_EQ (loud[i], 4.0f * quiet[i]) << i;

    EXPECT_GT (rms (quiet), 0.0);
    EXPECT_EQ (rms (loud), 4.0 * rms (quiet));
}

TEST (TapeNoise, EqualSeedsGiveEqualHissAndOthersDiffer)
{
    EXPECT_EQ (hiss (5, 0.1f, 512), hiss (5, 0.1f, 512));
    EXPECT_NE (hiss (5, 0.1f, 512), hiss (6, 0.1f, 512));
}

TEST (TapeNoise, MonoAddsOnlyToTheLeftChannel)
{
    TapeNoise noise (3);
    Biquad shelf;
    noise.setToneFilters (shelf, 0.5f, 1.0f / 1.5f, false);

    std::vector<float> left (64, 1.0f);
    // A null right pointer makes the render mono: only the left buffer is written, so it alone is
    // checked for a change.
    noise.addTo (left.data(), nullptr, 64, 0.1f);

    bool changed = false;
    for (const auto s : left)
        changed = changed || s != 1.0f;
    EXPECT_TRUE (changed);
}

TEST (TapeNoise, PinkFilterTiltsTheSpectrumDown)
{
    // Without colouring filters the pink filter alone shapes the hiss: successive samples are far
    // more alike than white noise's would be.
    TapeNoise noise (11);
    Biquad flat;
    noise.setToneFilters (flat, 1.0e6f, 1.0f / (1.0f + 1.0e6f), false);

    std::vector<float> samples (20000, 0.0f);
    noise.addTo (samples.data(), nullptr, (int) samples.size(), 1.0f);

    double sameSign = 0.0;
    for (size_t i = 1; i < samples.size(); ++i)
        sameSign += (samples[i] > 0.0f) == (samples[i - 1] > 0.0f) ? 1.0 : 0.0;
    // White noise keeps its sign from one sample to the next about half the time; more than 0.6
    // shows that low frequencies dominate.
    EXPECT_GT (sameSign / (double) samples.size(), 0.6);
}

TEST (TapeNoise, AllocatesNothing)
{
    TapeNoise noise (1);
    Biquad shelf;
    std::vector<float> left (32), right (32);

    // Counts allocations made while it exists, so the repeated setToneFilters and addTo calls must
    // run without touching the heap.
    const AllocationCounter allocations;
    for (int i = 0; i < 100; ++i)
    {
        noise.setToneFilters (shelf, 0.5f, 1.0f / 1.5f, true);
        noise.addTo (left.data(), right.data(), 32, 0.1f);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}
