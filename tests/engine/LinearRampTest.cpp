/*
 * Tests a linear ramp that moves from its current value to a target in equal steps over a set
 * number of next() calls and then holds there.
 */
#include "engine/LinearRamp.h"

#include <gtest/gtest.h>

TEST (LinearRamp, ReachesItsTargetOnTheLastStep)
{
    LinearRamp ramp;
    ramp.setLength (4);
    ramp.setTarget (1.0f);

    // Length 4 from 0 adds 0.25 per call, so the first call already returns 0.25.
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f };
    for (const auto value : expected)
        EXPECT_FLOAT_EQ (ramp.next(), value);
}

TEST (LinearRamp, EndsExactlyOnTargetsThatDoNotDivideEvenly)
{
    LinearRamp ramp;
    ramp.setLength (13);
    ramp.setTarget (0.05f);

    // 0.05 / 13 has no exact float form, yet after 13 steps the ramp must land exactly on its
    // target.
    for (int step = 0; step < 13; ++step)
        ramp.next();
    EXPECT_EQ (ramp.getCurrent(), 0.05f);
}

TEST (LinearRamp, NewTargetStartsFromWhereItIs)
{
    LinearRamp ramp;
    ramp.setLength (4);
    ramp.setTarget (1.0f);
    ramp.next();
    ramp.next();                       // 0.5
    ramp.setTarget (0.0f);            // four steps from 0.5 down

    const float expected[] = { 0.375f, 0.25f, 0.125f, 0.0f };
    for (const auto value : expected)
        EXPECT_FLOAT_EQ (ramp.next(), value);
}

TEST (LinearRamp, NoLengthJumps)
{
    LinearRamp ramp;
    // No length has been set, so the target is taken at once.
    ramp.setTarget (0.7f);
    EXPECT_EQ (ramp.getCurrent(), 0.7f);
    EXPECT_EQ (ramp.next(), 0.7f);
}

TEST (LinearRamp, RoundingSizedChangesAreIgnored)
{
    LinearRamp ramp;
    ramp.setLength (10);
    ramp.setTarget (1.0f);
    ramp.setCurrentToTarget();

    // 1.0e-8 is below the float spacing near 1 (about 1.19e-7), so the target and output must stay
    // at 1.
    ramp.setTarget (1.0f + 1.0e-8f);
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_EQ (ramp.getTarget(), 1.0f);

    // A 0.001 change is large enough to start a new ramp.
    ramp.setTarget (1.001f);
    EXPECT_GT (ramp.next(), 1.0f);
}
