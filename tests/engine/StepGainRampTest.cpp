/*
 * Checks a gain ramp that is advanced in blocks. advance takes a target and a sample count and
 * returns the gain at the block's start and end, moving by the block's share of the ramp length
 * until it holds the target. A new target restarts from the current gain, and a length below one
 * becomes one.
 */
#include "engine/StepGainRamp.h"

#include <gtest/gtest.h>

TEST (StepGainRamp, ReachesItsTargetOverItsLengthInSteps)
{
    StepGainRamp ramp;
    ramp.setLength (220);   // 5 ms at 44100 Hz

    float previous = 0.0f;
    int steps = 0;
    for (; steps < 20 && ramp.getCurrent() < 1.0f; ++steps)
    {
        const auto step = ramp.advance (1.0f, 32);
        EXPECT_EQ (step.from, previous);
        EXPECT_GT (step.to, step.from);
        previous = step.to;
    }

    // The ramp is 220 samples long and moves in 32-sample blocks. Six full blocks reach 192
    // samples, and the seventh needs only the remaining 28, so it lands on 1 exactly.
    EXPECT_EQ (steps, 7);   // 6 x 32 samples and the last 28
    EXPECT_EQ (ramp.getCurrent(), 1.0f);

    const auto held = ramp.advance (1.0f, 32);
    EXPECT_EQ (held.from, 1.0f);
    EXPECT_EQ (held.to, 1.0f);
}

TEST (StepGainRamp, EachStepCoversItsShareOfTheWay)
{
    StepGainRamp ramp;
    ramp.setLength (64);

    const auto first = ramp.advance (1.0f, 32);
    EXPECT_FLOAT_EQ (first.to, 0.5f);
    const auto second = ramp.advance (1.0f, 32);
    EXPECT_EQ (second.to, 1.0f);
}

TEST (StepGainRamp, NewTargetRestartsFromWhereItIs)
{
    StepGainRamp ramp;
    ramp.setLength (128);
    ramp.advance (1.0f, 32);
    const auto halfway = ramp.advance (1.0f, 32).to;
    EXPECT_FLOAT_EQ (halfway, 0.5f);

    const auto turned = ramp.advance (0.0f, 32);
    EXPECT_EQ (turned.from, halfway);
    EXPECT_FLOAT_EQ (turned.to, 0.5f - 0.5f * 32.0f / 128.0f);
}

TEST (StepGainRamp, LengthBelowOneIsOneAndJumpEndsTheRamp)
{
    StepGainRamp ramp;
    ramp.setLength (0);
    EXPECT_EQ (ramp.getLength(), 1);
    EXPECT_EQ (ramp.advance (0.5f, 32).to, 0.5f);

    ramp.setLength (1000);
    ramp.advance (1.0f, 32);
    ramp.jumpToTarget();
    EXPECT_EQ (ramp.getCurrent(), 1.0f);
}
