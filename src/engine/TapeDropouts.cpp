/*
 * Turns two random sources into a tape-dropout effect, one step at a time. Two sample-and-hold
 * oscillators are seeded apart and start a quarter phase apart. Each step, their values are scaled
 * by a ramped depth into deviations d1 and d2, and each deviation sets one shelf's gain and,
 * through dipFor, one level dip. prepare() sets the sample rate that the step rate and the ramp
 * length depend on, and copyTo() passes the latest step's shelves and dips to an applier.
 */
#include "TapeDropouts.h"
#include "DropoutApplier.h"

#include <cmath>

namespace
{
    constexpr float shelfFrequencyHz = 8560.0f;
    constexpr float shelfBandwidthOctaves = 1.0f;
    constexpr float secondSourcePhase = 0.25f;
    constexpr float sourceSmoothing = 1.0f;

    constexpr float initialAmount = 0.2f;
    constexpr float depthExponent = 1.5f;
    constexpr double rampSecondsPerStepSample = 0.0003125;   // 10 ms of 32-sample steps per Hz

    constexpr float valuesPerSecond = 8.5f;
    constexpr float stepSamples = 32.0f;
    constexpr float decibelsPerUnit = 20.0f;
    constexpr float dipThreshold = -0.5f;

    // Keeps the second source's sequence apart from the first's for every seed.
    constexpr juce::int64 secondSourceSeedOffset = 0x5bd1e995;

    // There is no dip while d is -0.5 or above. Below that the level falls along a parabola: d =
    // -0.75 gives x = -0.5 and a dip of 0.75, and d = -1 gives 0.
    float dipFor (float d)
    {
        if (d >= dipThreshold)
            return 1.0f;

        const auto x = 2.0f * (d + 0.5f);
        return 1.0f - x * x;
    }
}

TapeDropouts::TapeDropouts (juce::int64 seed)
    : source1 (seed), source2 (seed + secondSourceSeedOffset)
{
    for (auto* source : { &source1, &source2 })
    {
        source->setWaveform (ModulationOscillator::sampleAndHold);
        source->setSmoothing (sourceSmoothing);
    }
    source2.setPhase (secondSourcePhase);

    shelf1.setAll (Biquad::highShelf, 0.0f, shelfFrequencyHz, sampleRate, shelfBandwidthOctaves);
    shelf2.setAll (Biquad::highShelf, 0.0f, shelfFrequencyHz, sampleRate, shelfBandwidthOctaves);

    depth.setTarget (std::pow (initialAmount, depthExponent));
}

void TapeDropouts::setSeed (juce::int64 seed)
{
    source1.setSeed (seed);
    source2.setSeed (seed + secondSourceSeedOffset);
}

void TapeDropouts::prepare (float sampleRateHz)
{
    sampleRate = sampleRateHz;
    shelf1.setSampleRate (sampleRateHz);
    shelf2.setSampleRate (sampleRateHz);
    // At 48000 Hz this is floor(15.0) = 15 steps, and 15 × 32 = 480 samples, which is 10 ms.
    depth.setLength ((int) std::floor ((double) sampleRateHz * rampSecondsPerStepSample));
    depth.setCurrentToTarget();
}

void TapeDropouts::setAmount (float amount)
{
    if (std::isfinite (amount))
        depth.setTarget (std::pow (juce::jlimit (0.0f, 1.0f, amount), depthExponent));
}

void TapeDropouts::process (float speed)
{
    // This is the increment per step. At speed 1 and 48000 Hz it is 8.5 × 32 / 48000 ≈ 0.00567,
    // about one new value every 176 steps. abs() makes reverse play run the sources like forward
    // play, and speed 0 gives an increment of 0.
    const auto rate = std::abs (speed) * valuesPerSecond * stepSamples / sampleRate;

    for (auto* source : { &source1, &source2 })
    {
        source->setIncrement (rate);
        source->setSmoothingFrequency (rate);
    }

    const auto currentDepth = depth.next();
    const auto d1 = (source1.next() - 1.0f) * currentDepth * 0.5f;
    const auto d2 = (source2.next() - 1.0f) * currentDepth * 0.5f;

    shelf1.setGainDb (decibelsPerUnit * d1);
    shelf2.setGainDb (decibelsPerUnit * d2);

    dip1 = dipFor (d1);
    dip2 = dipFor (d2);
}

void TapeDropouts::copyTo (DropoutApplier& applier) const
{
    applier.setDropoutState (shelf1, shelf2, dip1, dip2);
}
