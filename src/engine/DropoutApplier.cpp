#include "DropoutApplier.h"

DropoutApplier::DropoutApplier() = default;

void DropoutApplier::setDropoutState (const Biquad& firstShelf, const Biquad& secondShelf, float firstGain, float secondGain)
{
    left.copyFrom (firstShelf);
    right.copyFrom (secondShelf);
    targetGain = { firstGain, secondGain };
}

void DropoutApplier::reset()
{
    left.reset();
    right.reset();
    currentGain = { 1.0f, 1.0f };
}

void DropoutApplier::process (juce::AudioBuffer<float>& buffer)
{
    const auto n = buffer.getNumSamples();
    if (n < 1 || buffer.getNumChannels() < 2)
        return;

    auto* leftSamples = buffer.getWritePointer (0);
    auto* rightSamples = buffer.getWritePointer (1);

    const bool useSecond = channelMode == monoSecond;
    auto& filter = useSecond ? right : left;
    const auto firstTarget = useSecond ? targetGain[1] : targetGain[0];
    const auto step0 = (firstTarget - currentGain[0]) / (float) n;
    const auto step1 = (targetGain[1] - currentGain[1]) / (float) n;

    if (channelMode == stereo)
    {
        for (int i = 0; i < n; ++i)
        {
            currentGain[0] += step0;
            leftSamples[i] = left.tick (leftSamples[i]) * currentGain[0];
            currentGain[1] += step1;
            rightSamples[i] = right.tick (rightSamples[i]) * currentGain[1];
        }
        return;
    }

    // Mono: one filtered channel in both outputs; the second gain keeps ramping so a later switch
    // to stereo starts from where it would have been.
    for (int i = 0; i < n; ++i)
    {
        currentGain[0] += step0;
        const auto y = filter.tick (leftSamples[i]) * currentGain[0];
        leftSamples[i] = y;
        rightSamples[i] = y;
        currentGain[1] += step1;
    }
}
