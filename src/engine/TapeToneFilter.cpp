/*
 * Runs both channels through one-pole low-passes that share one coefficient, derived from the 6
 * kHz cut-off over the sample rate. Bypass skips processing and clears the state as it begins.
 */
#include "TapeToneFilter.h"

namespace
{
    constexpr double defaultSampleRate = 44100.0;
}

TapeToneFilter::TapeToneFilter()
{
    prepare (defaultSampleRate);
}

void TapeToneFilter::prepare (double sampleRate)
{
    // Rejects zero, negative and NaN rates and keeps the previous coefficient.
    if (! (sampleRate > 0.0))
        return;

    // At 44100 Hz the argument is 6000 / 44100, about 0.136.
    const auto g = OnePoleLowPass::approximateTan ((float) (cutoffHz / sampleRate));
    left.setCoefficient (g);
    right.setCoefficient (g);
}

void TapeToneFilter::reset()
{
    left.reset();
    right.reset();
}

void TapeToneFilter::setBypassed (bool shouldBypass)
{
    if (shouldBypass == bypassed)
        return;

    bypassed = shouldBypass;
    if (bypassed)
        reset();
}

void TapeToneFilter::process (float* leftSamples, float* rightSamples, int numSamples)
{
    if (bypassed)
        return;

    OnePoleLowPass::processPair (left, leftSamples, &right, rightSamples, numSamples);
}
