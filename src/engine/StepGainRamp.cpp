/*
 * Moves a gain linearly to its target over length samples, one caller-sized step per advance; a
 * changed target restarts the full length from the current gain.
 */
#include "StepGainRamp.h"

#include <algorithm>

void StepGainRamp::jumpToTarget()
{
    current = target;
    stepsLeft = 0;
}

StepGainRamp::Step StepGainRamp::advance (float newTarget, int stepSamples)
{
    Step step;
    step.from = current;

    if (newTarget != target)
    {
        target = newTarget;
        stepsLeft = length;
    }

    if (stepsLeft < 1)
    {
        current = target;
    }
    else
    {
        const auto samplesThisStep = std::min (stepsLeft, stepSamples);
        const bool finishes = stepsLeft <= stepSamples;
        // Covers the same share of the distance as of the samples left: 0 to 1 over 64 samples
        // gives 0.5, then 1.
        current += (target - current) * (float) samplesThisStep / (float) stepsLeft;
        stepsLeft -= samplesThisStep;

        // Land exactly on the target, so a finished fade leaves no rounding residue.
        if (finishes)
            current = target;
    }

    step.to = current;
    return step;
}
