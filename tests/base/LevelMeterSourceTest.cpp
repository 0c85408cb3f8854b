/*
 * Checks that the meter's levels settle at the root mean square of steady input: a full-scale 1
 * kHz sine at 48 kHz on the left (RMS ≈ 0.7071) and a constant 0.5 on the right, fed as 2000
 * blocks of 32 samples.
 */
#include "base/LevelMeterSource.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

TEST (LevelMeterSource, ApproachesTheRootMeanSquare)
{
    LevelMeterSource meter;
    std::vector<float> left (32), right (32);

    for (int step = 0; step < 2000; ++step)
    {
        for (int i = 0; i < 32; ++i)
        {
            // The sample index step × 32 + i keeps the sine's phase continuous across blocks.
            left[(size_t) i] = std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) (step * 32 + i) / 48000.0f);
            right[(size_t) i] = 0.5f;
        }
        meter.measure (left.data(), right.data(), 32);
    }

    EXPECT_NEAR (meter.leftLevel, 0.7071f, 0.01f);
    EXPECT_NEAR (meter.rightLevel, 0.5f, 0.005f);
}
