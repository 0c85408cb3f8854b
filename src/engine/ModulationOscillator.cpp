/*
 * Steps a phase through one of several shapes, giving a left value and a right value a quarter
 * cycle ahead. An optional one-pole smoother follows each value. Its coefficients are recomputed
 * lazily on the next step after the smoothing or its frequency changes. A one-shot settle flag
 * lets the smoothers jump to the raw values; the flag starts set, so the first step is already
 * settled.
 */
#include "ModulationOscillator.h"

#include <cmath>

namespace
{
    // Half the period of the parabolic sine; not quite pi, which puts its zeros at +-3.1459 and 0.
    constexpr float sineHalfPeriod = 3.1459f;
    constexpr double sineLinear = 1.2714962287211664;
    constexpr double sineQuadratic = 0.4041756782123663;
    constexpr double sineCorrection = 0.225;

    constexpr float dipScale = 1.000987f;
    constexpr float dipRate = 6.921614f;
    constexpr float dipLift = 0.0009872102f;   // brings the dip back to 0 at the cycle end

    // The smoother's cut-off: ((1 - smoothing)^4 * range + floor) times the oscillator frequency,
    // then a fitted approximation of tan(pi v).
    constexpr float smoothingRange = 100.0f;
    constexpr float smoothingFloor = 2.0f;
    constexpr float tanCubic = 11.583945f;
    constexpr float pi = 3.14159265358979f;

    constexpr int maxSettlePasses = 64;
    constexpr float settledDifference = 0.01f;

    // Uses floor, so negative inputs wrap too: -0.25 gives 0.75.
    float fractionalPart (float value)
    {
        return value - std::floor (value);
    }

    // The state is held by reference, so each step writes straight back into the oscillator's
    // stored left or right state. With h = 1 / (1 + g), g = 0 passes half the input through.
    struct OnePole
    {
        float g, h;
        float& state;

        float step (float input)
        {
            const auto output = (g * input + state) * h;
            state = g * (input - output) + output;
            return output;
        }
    };
}

ModulationOscillator::ModulationOscillator (juce::int64 seed)
    : random (seed)
{
}

void ModulationOscillator::setSmoothingFrequency (float cyclesPerStep)
{
    smoothingFrequency = cyclesPerStep;
    coefficientsDirty = true;
}

void ModulationOscillator::setSmoothing (float amount)
{
    smoothing = amount;
    coefficientsDirty = true;
}

void ModulationOscillator::updateSmootherCoefficients()
{
    const auto inverse = 1.0f - smoothing;
    // The cut-off multiplier falls as smoothing rises: smoothing 0.5 gives 0.5^4 * 100 + 2 = 8.25
    // times the frequency, and smoothing 1 gives 2.
    const auto v = ((inverse * inverse * inverse * inverse) * smoothingRange + smoothingFloor) * smoothingFrequency;
    const auto g = (tanCubic * v * v + pi) * v;
    const auto h = 1.0f / (1.0f + g);
    leftG = rightG = g;
    leftH = rightH = h;
    coefficientsDirty = false;
}

float ModulationOscillator::rawValue (float p, bool isLeft) const
{
    switch (waveform)
    {
        case sampleAndHold:
            return isLeft ? heldLeft : heldRight;

        case square:
            return p > 0.5f ? -1.0f : 1.0f;

        case saw:
            return 1.0f - 2.0f * p;

        case triangle:
            return p <= 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;

        case sine:
        {
            // Maps p from 0..1 onto -3.1459..3.1459. Tracing p = 0.25 gives x near -1.573 and y
            // near -1, so the result is +1; p = 0.75 gives -1.
            const float x = 2.0f * p * sineHalfPeriod - sineHalfPeriod;
            const double y = sineLinear * x - sineQuadratic * x * std::abs (x);
            return (float) -(y + sineCorrection * (y * std::abs (y) - y));
        }

        case dip:
            // Dips move the left value only; the right stays at 0.
            return isLeft ? -dipScale * std::exp (-dipRate * p) + dipLift : 0.0f;

        case reversedDip:
            return isLeft ? -dipScale * std::exp (-dipRate * (1.0f - p)) + dipLift : 0.0f;

        default:
            return 0.0f;
    }
}

float ModulationOscillator::next()
{
    if (coefficientsDirty)
        updateSmootherCoefficients();

    const auto pLeft = fractionalPart (phase + phaseOffset);
    // Wraps pLeft + 0.25, so the right value always runs a quarter cycle ahead of the left, offset
    // included.
    const auto pRight = fractionalPart (pLeft + 0.25f);

    // A phase below one increment has just wrapped: time for the next random pair.
    if (waveform == sampleAndHold && pLeft < increment)
    {
        heldLeft = 2.0f * random.nextFloat() - 1.0f;
        heldRight = 2.0f * random.nextFloat() - 1.0f;
    }

    const auto rawLeft = rawValue (pLeft, true);
    const auto rawRight = rawValue (pRight, false);

    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;

    auto left = rawLeft;
    auto right = rawRight;

    if (smoothing > 0.0f)
    {
        OnePole leftPole { leftG, leftH, leftState };
        OnePole rightPole { rightG, rightH, rightState };
        // Settling repeats the filter up to 64 times on the same input. It stops once both outputs
        // are within 0.01 of their raw values; otherwise each step filters once.
        const auto passes = settle ? maxSettlePasses : 1;

        for (int pass = 0; pass < passes; ++pass)
        {
            left = leftPole.step (rawLeft);
            right = rightPole.step (rawRight);

            if (std::abs (rawLeft - left) <= settledDifference && std::abs (rawRight - right) <= settledDifference)
                break;
        }
    }

    // Cleared even when smoothing is off, so a stale settle request never reaches a later step.
    settle = false;
    rightOutput = right;
    return left;
}
