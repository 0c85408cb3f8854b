#include "TapeNoise.h"

#include <algorithm>
#include <limits>

namespace
{
    // Paul Kellet's economy pink-noise filter: three leaky integrators and a direct term.
    constexpr float poles[] = { 0.99765f, 0.963f, 0.57f };
    constexpr float weights[] = { 0.099046f, 0.2965164f, 1.0526913f };
    constexpr float directWeight = 0.1848f;

    constexpr float whiteOffset = 0.5f;   // centres the generator's 0..1 floats on zero

    // The generator is the 48-bit linear congruential one of juce::Random, so a seed gives the hiss
    // it always gave. Two draws apart it is again such a generator (multiplier squared, increment
    // a c + c), so the left and right draws of a stereo step run as two chains side by side.
    constexpr juce::uint64 multiplier = 0x5deece66dULL;
    constexpr juce::uint64 increment = 11;
    constexpr juce::uint64 mask = 0xffffffffffffULL;
    constexpr juce::uint64 multiplierTwice = (multiplier * multiplier) & mask;
    constexpr juce::uint64 incrementTwice = (multiplier * increment + increment) & mask;

    constexpr juce::uint64 advance (juce::uint64 seed, juce::uint64 times, juce::uint64 plus)
    {
        return (seed * times + plus) & mask;
    }

    // juce::Random::nextFloat() of the seed just drawn: its bits 16 to 47 over 2^32, below 1.
    inline float toFloat (juce::uint64 seed)
    {
        const auto result = (float) (juce::uint32) (seed >> 16) * (1.0f / 4294967296.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    constexpr int chunkSamples = 32;

    // The pink filter over white noise in place, a second channel beside the first when given.
    void runPink (std::array<float, 3>& first, float* firstSamples,
                  std::array<float, 3>* second, float* secondSamples, int numSamples)
    {
        // Both channels in one loop when there are two: each integrator waits on its last result.
        const auto pinkOf = [] (std::array<float, 3>& state, float white)
        {
            state[0] = poles[0] * state[0] + weights[0] * white;
            state[1] = poles[1] * state[1] + weights[1] * white;
            state[2] = poles[2] * state[2] + weights[2] * white;
            return state[0] + state[1] + state[2] + directWeight * white;
        };

        auto a = first;
        if (second == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
                firstSamples[i] = pinkOf (a, firstSamples[i]);
            first = a;
            return;
        }

        auto b = *second;
        for (int i = 0; i < numSamples; ++i)
        {
            firstSamples[i] = pinkOf (a, firstSamples[i]);
            secondSamples[i] = pinkOf (b, secondSamples[i]);
        }
        first = a;
        *second = b;
    }
}

TapeNoise::TapeNoise (juce::int64 seed)
    : state ((juce::uint64) seed)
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

void TapeNoise::Channel::pinkFrom (float* samples, int numSamples)
{
    runPink (pink, samples, nullptr, nullptr, numSamples);
}

void TapeNoise::addTo (float* left, float* right, int numSamples, float level)
{
    // Each chunk: the white noise first, then each filter over the whole chunk, then the sum.
    float noiseLeft[chunkSamples], noiseRight[chunkSamples];

    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        const auto count = std::min (chunkSamples, numSamples - start);

        if (right != nullptr)
        {
            auto seedLeft = advance (state, multiplier, increment);
            auto seedRight = advance (state, multiplierTwice, incrementTwice);
            for (int i = 0; i < count; ++i)
            {
                noiseLeft[i] = toFloat (seedLeft) - whiteOffset;
                noiseRight[i] = toFloat (seedRight) - whiteOffset;
                state = seedRight;
                seedLeft = advance (seedLeft, multiplierTwice, incrementTwice);
                seedRight = advance (seedRight, multiplierTwice, incrementTwice);
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                state = advance (state, multiplier, increment);
                noiseLeft[i] = toFloat (state) - whiteOffset;
            }
        }

        auto* l = left + start;

        if (right != nullptr)
        {
            runPink (leftChannel.pink, noiseLeft, &rightChannel.pink, noiseRight, count);
            Biquad::processPair (leftChannel.tone, noiseLeft, rightChannel.tone, noiseRight, count);
            OnePoleLowPass::processPair (leftChannel.lowPass, noiseLeft, &rightChannel.lowPass, noiseRight, count);

            auto* r = right + start;
            for (int i = 0; i < count; ++i)
            {
                l[i] += noiseLeft[i] * level;
                r[i] += noiseRight[i] * level;
            }
        }
        else
        {
            leftChannel.pinkFrom (noiseLeft, count);
            leftChannel.tone.process (noiseLeft, count);
            leftChannel.lowPass.process (noiseLeft, count);
            for (int i = 0; i < count; ++i)
                l[i] += noiseLeft[i] * level;
        }
    }
}
