#include "LinearRamp.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float relativeTolerance = 1.1920929e-7f;     // one unit of float rounding
    constexpr float absoluteTolerance = 1.1754944e-38f;    // the smallest normal float
}

void LinearRamp::setTarget (float newTarget)
{
    const auto difference = std::abs (newTarget - target);
    if (difference <= std::max (std::abs (newTarget), std::abs (target)) * relativeTolerance
        || difference <= absoluteTolerance)
        return;

    if (length < 1)
    {
        current = target = newTarget;
        stepsLeft = 0;
        return;
    }

    target = newTarget;
    stepsLeft = length;
    step = (newTarget - current) / (float) length;
}

void LinearRamp::setCurrentToTarget()
{
    current = target;
    stepsLeft = 0;
}

float LinearRamp::next()
{
    if (stepsLeft > 0)
    {
        if (--stepsLeft == 0)
            current = target;
        else
            current += step;
    }

    return current;
}

void LinearRamp::fill (float* values, int count)
{
    int i = 0;
    for (; i < count && stepsLeft > 0; ++i)
        values[i] = next();

    // At rest the value no longer changes: the rest of the block is one value.
    std::fill (values + i, values + std::max (i, count), current);
}
