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

    // The shelves run over the whole buffer first; the gains then ramp as they always have.
    if (channelMode == stereo)
    {
        Biquad::processPair (left, leftSamples, right, rightSamples, n);

        auto gain0 = currentGain[0], gain1 = currentGain[1];
        for (int i = 0; i < n; ++i)
        {
            gain0 += step0;
            leftSamples[i] *= gain0;
            gain1 += step1;
            rightSamples[i] *= gain1;
        }
        currentGain = { gain0, gain1 };
        return;
    }

    // Mono: one filtered channel in both outputs; the second gain keeps ramping so a later switch
    // to stereo starts from where it would have been.
    filter.process (leftSamples, n);

    auto gain0 = currentGain[0], gain1 = currentGain[1];
    for (int i = 0; i < n; ++i)
    {
        gain0 += step0;
        const auto y = leftSamples[i] * gain0;
        leftSamples[i] = y;
        rightSamples[i] = y;
        gain1 += step1;
    }
    currentGain = { gain0, gain1 };
}
