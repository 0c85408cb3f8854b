#pragma once

#include <juce_core/juce_core.h>
#include <algorithm>
#include <array>
#include <cmath>

/**
    The level of a stereo signal as the windows' meters show it: per channel the RMS of roughly the
    last 1024 samples (a running sum of squares that leaks 1/1024 of itself per sample), its root
    taken once per call. Written only by the audio thread; the windows read the two levels without
    a lock at 30 Hz (a torn read only affects one repaint).
*/
struct LevelMeterSource
{
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    float leftSumOfSquares = 0.0f;
    float rightSumOfSquares = 0.0f;

    /** Measures numSamples of a left and a right channel. Audio thread. */
    void measure (const float* left, const float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += chunkSamples)
        {
            const auto count = std::min (chunkSamples, numSamples - start);
            leftSumOfSquares = accumulate (leftSumOfSquares, left + start, count);
            rightSumOfSquares = accumulate (rightSumOfSquares, right + start, count);
        }

        if (numSamples > 0)
        {
            leftLevel = std::sqrt (leftSumOfSquares / windowSamples);
            rightLevel = std::sqrt (rightSumOfSquares / windowSamples);
        }
    }

    /** The length of the running window, in samples. */
    static constexpr float windowSamples = 1024.0f;

private:
    static constexpr int chunkSamples = 32;
    static constexpr int lanes = 8;

    // What is left of a square after k more samples, for k = chunkSamples down to 0 (1023/1024 is
    // exact in a float, so each product rounds once, as the sample-by-sample recursion would).
    static constexpr std::array<float, chunkSamples + 1> leftAfter = []
    {
        std::array<float, chunkSamples + 1> powers {};
        float power = 1.0f;
        for (int k = 0; k <= chunkSamples; ++k)
        {
            powers[(size_t) (chunkSamples - k)] = power;
            power *= 1.0f - 1.0f / windowSamples;
        }
        return powers;
    }();

    // The recursion sum = sum - sum / 1024 + x^2 over a chunk, unrolled into its weighted sum so the
    // squares add up side by side rather than each waiting for the last.
    static float accumulate (float sum, const float* x, int count) noexcept
    {
        const auto* weights = leftAfter.data() + (chunkSamples + 1 - count);   // weight of x[i]: r^(count - 1 - i)
        float partial[lanes] {};
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            for (int lane = 0; lane < lanes; ++lane)
                partial[lane] += weights[i + lane] * (x[i + lane] * x[i + lane]);

        for (; i < count; ++i)
            partial[0] += weights[i] * (x[i] * x[i]);

        auto total = leftAfter[(size_t) (chunkSamples - count)] * sum;
        for (auto value : partial)
            total += value;
        return total;
    }
};
