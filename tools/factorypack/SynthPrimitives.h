#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

/** The small signal pieces the factory sounds are built from: pitch, a band-limited saw and two
    filters. Offline use only, one voice per object. */
namespace SynthPrimitives
{
    constexpr double sampleRate = 44100.0;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    /** The frequency of a MIDI note, A4 = 69 = 440 Hz. */
    inline double noteHz (double midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0); }

    /** Seconds as a whole number of samples. */
    inline int toSamples (double seconds) { return (int) std::lround (seconds * sampleRate); }

    /** A sawtooth whose discontinuity is smoothed with a polynomial step, so that it does not alias. */
    struct BlepSaw
    {
        double phase = 0.0;

        float next (double hz)
        {
            const auto step = hz / sampleRate;
            auto value = 2.0 * phase - 1.0;

            if (phase < step)
            {
                const auto t = phase / step;
                value -= t + t - t * t - 1.0;
            }
            else if (phase > 1.0 - step)
            {
                const auto t = (phase - 1.0) / step;
                value -= t * t + t + t + 1.0;
            }

            phase += step;

            if (phase >= 1.0)
                phase -= 1.0;

            return (float) value;
        }
    };

    /** The state-variable filter in its trapezoidal form: low-pass, band-pass and high-pass at once. */
    struct Svf
    {
        double ic1 = 0.0, ic2 = 0.0;
        double low = 0.0, band = 0.0, high = 0.0;

        void process (double input, double cutoffHz, double q)
        {
            const auto g = std::tan (juce::MathConstants<double>::pi * juce::jlimit (10.0, 0.45 * sampleRate, cutoffHz) / sampleRate);
            const auto k = 1.0 / q;
            const auto a1 = 1.0 / (1.0 + g * (g + k));
            const auto v3 = input - ic2;
            const auto v1 = a1 * ic1 + g * a1 * v3;
            const auto v2 = ic2 + g * v1;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            low = v2;
            band = v1;
            high = input - k * v1 - v2;
        }
    };

    /** A one-pole low-pass, for gentle darkening and smoothing. */
    struct OnePole
    {
        double state = 0.0;

        double lowPass (double input, double cutoffHz)
        {
            const auto coefficient = 1.0 - std::exp (-twoPi * cutoffHz / sampleRate);
            state += coefficient * (input - state);
            return state;
        }
    };
}
