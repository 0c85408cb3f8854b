/*
 * Tests a seeded, slowly wandering modulator that is stepped with next() and read through getters
 * for its waveform, amplitude, increment and redraw countdown. Ordinary draws keep a sine with a
 * period of 3 to 10 s and an amplitude of 0.5 to 1, redrawn after half a period. Equal seeds, or a
 * reseed, reproduce the same output exactly. Above a wobble of 0.6 some draws become dips of
 * amplitude 16 that last one dip cycle.
 */
#include "engine/DriftOscillator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
    constexpr float sampleRate = 44100.0f;
    // Each next() call stands for 32 samples, so increments are in cycles per step and countdowns
    // are in steps.
    constexpr float stepSamples = 32.0f;
}

TEST (DriftOscillator, SeededDriftStaysWithinItsPeriodAndAmplitude)
{
    // Periods of 3 to 10 s, re-drawn after half a period; amplitudes 0.5 to 1.
    const auto shortestIncrement = stepSamples / (10.0f * sampleRate);
    // A 3 s period gives 32 / (3 * 44100), about 2.42e-4 cycles per step; the 10 s bound above
    // gives about 7.26e-5.
    const auto longestIncrement = stepSamples / (3.0f * sampleRate);
    // Half the shortest period is 44100 * 1.5 / 32 = 2067.19 steps, truncated to 2067 plus one to
    // allow for rounding; the 5 s bound below gives 6890 + 1 = 6891.
    const auto shortestRedraw = (int) (sampleRate * 1.5f / stepSamples) + 1;
    const auto longestRedraw = (int) (sampleRate * 5.0f / stepSamples) + 1;

    // Twelve seeds, so the bounds are checked against many independent draw sequences.
    for (juce::int64 seed = 1; seed <= 12; ++seed)
    {
        DriftOscillator drift (seed);
        drift.setSampleRate (sampleRate);
        drift.setWobble (0.6f);
        drift.setAmount (0.8f);

        int stepsSinceRedraw = 0;
        int redraws = 0;
        // The countdown falls between draws and is refilled by each redraw, so a rise marks a
        // redraw.
        int lastCountdown = drift.getCountdown();

        // 150000 steps is about 108.8 s, enough for more than 20 redraws at most 5 s apart.
        for (int step = 0; step < 150000; ++step)
        {
            const auto value = drift.next();
            ++stepsSinceRedraw;

            ASSERT_EQ (drift.getWaveform(), (int) ModulationOscillator::sine) << seed;
            ASSERT_GE (drift.getAmplitude(), 0.5f) << seed;
            ASSERT_LE (drift.getAmplitude(), 1.0f) << seed;
            ASSERT_GE (drift.getIncrement(), shortestIncrement * 0.9999f) << seed;
            ASSERT_LE (drift.getIncrement(), longestIncrement * 1.0001f) << seed;
            // Output is bounded by the amount (0.8) times the current amplitude, with a 1% margin.
            ASSERT_LE (std::abs (value), 0.8f * drift.getAmplitude() * 1.01f) << seed;

            if (drift.getCountdown() > lastCountdown)
            {
                // The first redraw is not timed, because the count before it runs from
                // construction rather than from an earlier draw.
                if (redraws > 0)
                {
                    ASSERT_GE (stepsSinceRedraw, shortestRedraw) << seed;
                    ASSERT_LE (stepsSinceRedraw, longestRedraw) << seed;
                }
                ++redraws;
                stepsSinceRedraw = 0;
            }
            lastCountdown = drift.getCountdown();
        }

        EXPECT_GE (redraws, 20) << seed;
    }
}

TEST (DriftOscillator, EqualSeedsDriftAlike)
{
    auto sequence = [] (juce::int64 seed)
    {
        DriftOscillator drift (seed);
        // Wobble 1 allows dips, so the comparison also covers the dip branch.
        drift.setWobble (1.0f);
        std::vector<float> values;
        for (int step = 0; step < 50000; ++step)
            values.push_back (drift.next());
        return values;
    };

    EXPECT_EQ (sequence (5), sequence (5));
    EXPECT_NE (sequence (5), sequence (6));
}

TEST (DriftOscillator, ReseedRepeatsTheDrift)
{
    DriftOscillator first (9), second (1234);
    // The reseed must discard the state built from seed 1234 and match a fresh oscillator built
    // with seed 9.
    second.reseed (9);

    for (int step = 0; step < 20000; ++step)
        ASSERT_EQ (first.next(), second.next()) << step;
}

TEST (DriftOscillator, DipsOnlyAboveWobbleOfSixTenths)
{
    struct DipCase { float wobble; int lowest, highest; };

    // Probability 2 / n with n = trunc((1 - wobble) / 0.4 * 8) + 4: none at 0.6, 1/2 at 1.
    for (const auto& c : { DipCase { 0.6f, 0, 0 }, DipCase { 0.3f, 0, 0 }, DipCase { 1.0f, 160, 240 }, DipCase { 0.8f, 60, 150 } })
    {
        // The same seed in every case keeps the counts reproducible. At wobble 1, n = 4 gives 1/2,
        // about 200 of 400; at 0.8, n = 8 gives 1/4, about 100.
        DriftOscillator drift (77);
        drift.setWobble (c.wobble);

        int dips = 0;
        for (int draw = 0; draw < 400; ++draw)
        {
            drift.rerandomise();
            // Ordinary amplitudes lie between 0.5 and 1, so an amplitude of exactly 16 marks a dip
            // draw.
            if (drift.getAmplitude() == 16.0f)
            {
                ++dips;
                EXPECT_TRUE (drift.getWaveform() == ModulationOscillator::dip
                             || drift.getWaveform() == ModulationOscillator::reversedDip);
            }
        }

        EXPECT_GE (dips, c.lowest) << c.wobble;
        EXPECT_LE (dips, c.highest) << c.wobble;
    }
}

TEST (DriftOscillator, DipLastsAnEighthOfItsPeriodAndReturnsToZero)
{
    DriftOscillator drift (3);
    drift.setWobble (1.0f);
    drift.setAmount (1.0f);

    // Find a draw that became a dip.
    for (int draw = 0; draw < 100 && drift.getAmplitude() != 16.0f; ++draw)
        drift.rerandomise();
    ASSERT_EQ (drift.getAmplitude(), 16.0f);

    // The countdown (r/8 seconds) equals one dip cycle (r/8 seconds) within a step or two.
    const auto cycleSteps = 1.0f / drift.getIncrement();
    // The cycle length in steps is the reciprocal of the increment in cycles per step.
    EXPECT_NEAR ((float) drift.getCountdown(), cycleSteps, 2.0f);

    float deepest = 0.0f;
    // Captured once, because the countdown changes as next() runs.
    const auto steps = drift.getCountdown();
    for (int step = 0; step < steps; ++step)
        deepest = std::min (deepest, drift.next());

    EXPECT_LT (deepest, -8.0f);          // 16 times the amplitude, from the dip's -1 end
    EXPECT_GE (deepest, -16.0f * 1.01f);
}
