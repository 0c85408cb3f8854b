#pragma once

#include <juce_core/juce_core.h>

/**
    The level of a stereo signal as the windows' meters show it: per channel one square-root
    iteration per sample towards the RMS of roughly the last 1024 samples. Written only by the audio
    thread; the windows read the two levels without a lock at 30 Hz (a torn read only affects one
    repaint).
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
        for (int i = 0; i < numSamples; ++i)
        {
            step (leftLevel, leftSumOfSquares, left[i]);
            step (rightLevel, rightSumOfSquares, right[i]);
        }
    }

    /** The length of the running window, in samples. */
    static constexpr float windowSamples = 1024.0f;

private:
    static void step (float& level, float& sum, float x) noexcept
    {
        const auto meanSquare = sum / windowSamples;
        sum = sum - meanSquare + x * x;
        level = level > 0.0f ? 0.5f * (level + meanSquare / level) : 0.5f * meanSquare;
    }
};
