/*
 * Tests TapeSaturator: a static shape curve close to tanh, and process, which scales each sample
 * by a pre-gain taken from its last argument and by 0.8, tracks an envelope with a fast attack and
 * slow release, and passes the result through the curve. A null right pointer makes process mono.
 */
#include "engine/TapeSaturator.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

TEST (TapeSaturator, CurveIsThePadeFormOfTanh)
{
    for (const auto x : { 0.0f, 0.1f, 0.5f, 1.0f, -0.7f })
        EXPECT_NEAR (TapeSaturator::shape (x), std::tanh (x), 0.025f) << x;

    // The rational form x(27 + x²)/(27 + 9x²) gives 28/36 at x = 1, and being odd in x it gives
    // the negative at -1.
    EXPECT_FLOAT_EQ (TapeSaturator::shape (1.0f), 28.0f / 36.0f);
    EXPECT_FLOAT_EQ (TapeSaturator::shape (-1.0f), -28.0f / 36.0f);
}

TEST (TapeSaturator, SmallSignalsPassAtPointEightOfTheDrivenLevel)
{
    TapeSaturator saturator;
    float left[] = { 1.0e-4f };
    float right[] = { -2.0e-4f };
    saturator.process (left, right, 1, 0.5f);

    // pre = 1 - 0.3 x 0.5, then 0.8 into an almost linear curve.
    EXPECT_NEAR (left[0], 1.0e-4f * 0.85f * 0.8f, 1.0e-9f);
    EXPECT_NEAR (right[0], -2.0e-4f * 0.85f * 0.8f, 1.0e-9f);
}

TEST (TapeSaturator, EnvelopeAttacksFastAndReleasesSlowly)
{
    TapeSaturator saturator;
    std::vector<float> loud (200, 4.0f);
    saturator.process (loud.data(), nullptr, (int) loud.size(), 0.0f);
    // An attack of 0.05 per sample brings the envelope above 3.9 after 200 samples of 4.
    EXPECT_GT (saturator.getEnvelope(), 3.9f);   // 1 - 0.95^200 of the way there

    // Above 1 the envelope scales the curve's input down to keep it near its linear part.
    EXPECT_NEAR (loud.back(), TapeSaturator::shape (4.0f / saturator.getEnvelope() * 0.8f), 1.0e-3f);

    std::vector<float> quiet (200, 0.0f);
    const auto before = saturator.getEnvelope();
    saturator.process (quiet.data(), nullptr, (int) quiet.size(), 0.0f);
    // The release moves 0.00002 of the way per sample, so 200 silent samples only multiply the
    // envelope by (1 - 0.00002)^200.
    EXPECT_NEAR (saturator.getEnvelope(), before * std::pow (1.0f - 0.00002f, 200.0f), 1.0e-3f);
}

TEST (TapeSaturator, MonoReadsAndWritesOnlyTheLeftChannel)
{
    TapeSaturator mono, stereo;
    float monoLeft[] = { 0.3f, -0.6f };
    mono.process (monoLeft, nullptr, 2, 0.2f);

    float left[] = { 0.3f, -0.6f };
    float right[] = { 0.3f, -0.6f };
    stereo.process (left, right, 2, 0.2f);

    // Mono on the left alone must equal the stereo left when both channels carry the same signal.
    EXPECT_EQ (monoLeft[0], left[0]);
    EXPECT_EQ (monoLeft[1], left[1]);
}

TEST (TapeSaturator, WideStereoPullsTheEnvelope)
{
    TapeSaturator saturator;
    float left[] = { 0.9f };
    float right[] = { -0.9f };
    saturator.process (left, right, 1, 0.0f);
    // This opposite-phase pair drives the envelope as 1.8, twice either channel, after one attack
    // step of 0.05 from zero, so the envelope follows the channel difference and not just a mid
    // signal that would be zero here.
    EXPECT_NEAR (saturator.getEnvelope(), 1.8f * 0.05f, 1.0e-6f);
}
