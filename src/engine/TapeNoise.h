#pragma once

#include "Biquad.h"
#include "OnePoleLowPass.h"
#include <juce_core/juce_core.h>
#include <array>

/**
    The hiss of a track's tape: white noise through an economy pink-noise filter, coloured by the
    transport's tone shelf and speed low-pass (whose coefficients the track copies in every step),
    scaled by the noise level and added to the signal.

    Each channel keeps its own filter states. The white noise comes from the unit's own generator,
    drawn left then right for every sample, so equal seeds give identical hiss (the generator is
    juce::Random's, run inline). A plain DSP unit:
    audio thread, allocates nothing.
*/
class TapeNoise
{
public:
    /** A generator started from the seed; pass-through tone filters. */
    explicit TapeNoise (juce::int64 seed);

    /** Restarts the generator from a seed. */
    void setSeed (juce::int64 seed)                 { state = (juce::uint64) seed; }

    /** Clears the pink and tone filter states (not the generator). */
    void reset();

    /** Takes the tone shelf's coefficients (keeping this unit's filter history) and the speed
        low-pass coefficients g and a = 1 / (1 + g), for the left channel and, for stereo, the right. */
    void setToneFilters (const Biquad& shelf, float lowPassG, float lowPassA, bool stereo);

    /** Adds numSamples of noise at the level (a gain) to the left channel and, when given, to the
        right channel. */
    void addTo (float* left, float* right, int numSamples, float level);

private:
    struct Channel
    {
        std::array<float, 3> pink {};
        Biquad tone;
        OnePoleLowPass lowPass;

        /** Runs white noise through the pink filter in place. */
        void pinkFrom (float* samples, int numSamples);
    };

    juce::uint64 state;
    Channel leftChannel, rightChannel;
};
