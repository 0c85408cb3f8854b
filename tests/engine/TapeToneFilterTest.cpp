/*
 * Tests TapeToneFilter, a stereo filter prepared at a sample rate and switched by setBypassed: its
 * response to steady sines at three frequencies, an exact pass-through when bypassed, and cleared
 * state after switching the bypass on and off.
 */
#include "engine/TapeToneFilter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;

    // The gain in dB the filter gives a steady sine of the frequency.
    double gainDb (TapeToneFilter& filter, double frequency)
    {
        // The first 0.1 s is discarded so the filter's start-up transient is not counted; the
        // following second is measured.
        constexpr int settle = 4410;
        constexpr int measure = 44100;
        double in = 0.0, out = 0.0;

        for (int i = 0; i < settle + measure; ++i)
        {
            const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
            auto left = x, right = x;
            filter.process (&left, &right, 1);

            if (i >= settle)
            {
                in += (double) x * x;
                out += (double) left * left;
            }
        }

        // The ratio of output to input energy over the measured second, in dB.
        return 10.0 * std::log10 (out / in);
    }
}

TEST (TapeToneFilter, NormalTapeIsThreeDecibelsDownAtSixKilohertz)
{
    TapeToneFilter filter;
    filter.prepare (sampleRate);

    // -3.01 dB at 6 kHz, flat at 100 Hz and below -8 dB at 15 kHz: a low-pass whose corner sits at
    // 6 kHz.
    EXPECT_NEAR (gainDb (filter, 6000.0), -3.01, 0.05);
    EXPECT_NEAR (gainDb (filter, 100.0), 0.0, 0.01);
    EXPECT_LT (gainDb (filter, 15000.0), -8.0);
}

TEST (TapeToneFilter, ChromeTapeIsAnExactBypass)
{
    TapeToneFilter filter;
    filter.prepare (sampleRate);
    filter.setBypassed (true);

    std::vector<float> left, right;
    for (int i = 0; i < 1000; ++i)
    {
        left.push_back (std::sin ((float) i * 1.3f) * 0.7f);
        right.push_back (std::cos ((float) i * 0.4f) * 0.2f);
    }

    auto processedLeft = left;
    auto processedRight = right;
    filter.process (processedLeft.data(), processedRight.data(), (int) left.size());

    // Bypass must leave every float unchanged, not just near its input.
    EXPECT_EQ (processedLeft, left);
    EXPECT_EQ (processedRight, right);
}

TEST (TapeToneFilter, SwitchingToChromeClearsTheFilters)
{
    TapeToneFilter used, fresh;
    used.prepare (sampleRate);
    fresh.prepare (sampleRate);

    std::vector<float> loud (64, 1.0f);
    auto loudRight = loud;
    // A constant 1.0 charges the filter's state, so any state left after the bypass switch would
    // show in the next output.
    used.process (loud.data(), loudRight.data(), 64);

    used.setBypassed (true);
    // Switching the bypass on and off must clear that state, so the next samples match a fresh
    // filter exactly.
    used.setBypassed (false);

    float a[] = { 0.25f, 0.5f }, b[] = { 0.25f, 0.5f };
    float c[] = { 0.25f, 0.5f }, d[] = { 0.25f, 0.5f };
    used.process (a, b, 2);
    fresh.process (c, d, 2);
    EXPECT_EQ (a[0], c[0]);
    EXPECT_EQ (a[1], c[1]);
    EXPECT_EQ (b[1], d[1]);
}
