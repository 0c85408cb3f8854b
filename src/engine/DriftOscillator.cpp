/*
 * Draws a random sine period and amplitude for the base oscillator, then counts steps down to the
 * next draw. Above the wobble threshold a draw can instead switch the oscillator to a dip shape
 * for one short cycle. The sample rate must be set before draws, since it turns seconds into step
 * counts and cycles per step.
 */
#include "DriftOscillator.h"

namespace
{
    constexpr float stepSamples = 32.0f;

    // A drawn period r runs from 3 to 10 seconds; the next draw comes after r / 2 seconds.
    constexpr float shortestPeriodSeconds = 3.0f;
    constexpr float periodRangeSeconds = 7.0f;
    constexpr float redrawFractionOfPeriod = 0.5f;

    constexpr float lowestAmplitude = 0.5f;
    constexpr float amplitudeRange = 0.5f;

    // Dips: possible above this wobble, with probability 2 / n where n runs from 12 to 4.
    constexpr float dipWobbleThreshold = 0.6f;
    constexpr float dipChanceRange = 0.4f;
    constexpr float dipChanceSpan = 8.0f;
    constexpr int dipChanceFloor = 4;
    constexpr float dipAmplitude = 16.0f;
    constexpr float dipFractionOfPeriod = 0.125f;
    constexpr int dipCountdownDivisor = 4;
}

DriftOscillator::DriftOscillator (juce::int64 seed)
    : ModulationOscillator (seed)
{
    setWaveform (sine);
    rerandomise();
}

void DriftOscillator::reseed (juce::int64 seed)
{
    setSeed (seed);
    rerandomise();
}

float DriftOscillator::next()
{
    // The test runs before the decrement, so a countdown of N gives N + 1 steps between draws,
    // counting the step that draws.
    if (countdown-- < 1)
        rerandomise();

    return ModulationOscillator::next() * amount * amplitude;
}

void DriftOscillator::rerandomise()
{
    const auto r = random.nextFloat() * periodRangeSeconds + shortestPeriodSeconds;
    // Half the drawn period, counted in 32-sample steps. At 44100 Hz with r = 3 s this is 44100 *
    // 3 * 0.5 / 32 = 2067.19, which truncates to 2067.
    countdown = (int) (sampleRate * r * redrawFractionOfPeriod / stepSamples);
    amplitude = random.nextFloat() * amplitudeRange + lowestAmplitude;

    if (wobble > dipWobbleThreshold)
    {
        // The chance grows with wobble: at 0.8 the count is (0.2 / 0.4 * 8) + 4 = 8, so one draw
        // in four becomes a dip.
        const auto n = (int) ((1.0f - wobble) / dipChanceRange * dipChanceSpan) + dipChanceFloor;
        const auto k = random.nextInt (n);

        if (k == 0 || k == 1)
        {
            // A quarter of half the period is r / 8, the same time as one dip cycle. At 44100 Hz
            // with r = 4 s that is 689 steps against a cycle of 689.06 steps, so the next draw
            // arrives as the dip ends.
            countdown /= dipCountdownDivisor;
            amplitude = dipAmplitude;
            // The dip starts at its cycle start. Its smoother is emptied and then settled, so the
            // first step lands on the dip's raw value instead of gliding from the sine.
            setPhase (0.0f);
            clearSmootherStates();
            settleSmoother();
            setWaveform (k == 0 ? reversedDip : dip);

            const auto cyclesPerStep = stepSamples / (r * dipFractionOfPeriod * sampleRate);
            setIncrement (cyclesPerStep);
            setSmoothingFrequency (cyclesPerStep);
            return;
        }
    }

    setWaveform (sine);
    const auto cyclesPerStep = stepSamples / (r * sampleRate);
    setIncrement (cyclesPerStep);
    setSmoothingFrequency (cyclesPerStep);
}
