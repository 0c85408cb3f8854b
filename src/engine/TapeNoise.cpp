#include "TapeNoise.h"

namespace
{
    // Paul Kellet's economy pink-noise filter: three leaky integrators and a direct term.
    constexpr float poles[] = { 0.99765f, 0.963f, 0.57f };
    constexpr float weights[] = { 0.099046f, 0.2965164f, 1.0526913f };
    constexpr float directWeight = 0.1848f;

    constexpr float whiteOffset = 0.5f;   // centres the generator's 0..1 floats on zero
}

float TapeNoise::Channel::next (float white)
{
    for (size_t i = 0; i < pink.size(); ++i)
        pink[i] = poles[i] * pink[i] + weights[i] * white;

    const auto pinkSample = pink[0] + pink[1] + pink[2] + directWeight * white;
    return lowPass.processSample (tone.tick (pinkSample));
}

TapeNoise::TapeNoise (juce::int64 seed)
    : random (seed)
{
}

void TapeNoise::reset()
{
    for (auto* channel : { &leftChannel, &rightChannel })
    {
        channel->pink = {};
        channel->tone.reset();
        channel->lowPass.reset();
    }
}

void TapeNoise::setToneFilters (const Biquad& shelf, float lowPassG, float lowPassA, bool stereo)
{
    leftChannel.tone.copyFrom (shelf);
    leftChannel.lowPass.setCoefficients (lowPassG, lowPassA);

    if (stereo)
    {
        rightChannel.tone.copyFrom (shelf);
        rightChannel.lowPass.setCoefficients (lowPassG, lowPassA);
    }
}

void TapeNoise::addTo (float* left, float* right, int numSamples, float level)
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] += leftChannel.next (random.nextFloat() - whiteOffset) * level;

        if (right != nullptr)
            right[i] += rightChannel.next (random.nextFloat() - whiteOffset) * level;
    }
}
