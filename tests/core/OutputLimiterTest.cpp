/*
 * Runs OutputLimiter over stereo blocks and checks where its envelope settles and what comes out.
 * The cases are constant full scale, full scale in opposite polarity on the two channels, and a
 * quiet single sample that passes with only the headroom gain applied.
 */
#include "core/OutputLimiter.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

TEST (OutputLimiter, ConstantFullScaleSettlesAtTheSaturatedHeadroom)
{
    OutputLimiter limiter;
    std::vector<float> left (32), right (32);

    // Two hundred 32-sample blocks give the envelope time to settle before the last sample is
    // read.
    for (int step = 0; step < 200; ++step)
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        limiter.process (left.data(), right.data(), 32);
    }

    EXPECT_NEAR (limiter.getEnvelope(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (left[31], 0.8f * 27.64f / 32.76f, 1.0e-4f);
    EXPECT_NEAR (right[31], 0.67497f, 1.0e-4f);
}

TEST (OutputLimiter, OppositePolarityDrivesTheEnvelopeThroughTheDifference)
{
    OutputLimiter limiter;
    std::vector<float> left (32), right (32);

    for (int step = 0; step < 200; ++step)
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), -1.0f);
        limiter.process (left.data(), right.data(), 32);
    }

    EXPECT_NEAR (limiter.getEnvelope(), 2.0f, 1.0e-3f);
    EXPECT_LT (left[31], 0.5f);   // pulled down by half before the curve
    // Inputs of opposite polarity give outputs that stay exact mirror images of each other.
    EXPECT_NEAR (left[31], -right[31], 1.0e-6f);
}

TEST (OutputLimiter, QuietSignalPassesWithHeadroomOnly)
{
    OutputLimiter limiter;
    float left = 0.01f, right = -0.01f;
    limiter.process (&left, &right, 1);
    // At this level only the 0.8 gain shows: 0.01 becomes 0.008, and -0.01 becomes -0.008.
    EXPECT_NEAR (left, 0.008f, 1.0e-5f);
    EXPECT_NEAR (right, -0.008f, 1.0e-5f);
}
