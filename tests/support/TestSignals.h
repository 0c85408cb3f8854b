#pragma once

#include <cstddef>
#include <random>
#include <vector>

/** Small signals the DSP tests feed their units. */
namespace TestSignals
{
    /** A unit impulse followed by silence. */
    inline std::vector<float> impulse (std::size_t length)
    {
        std::vector<float> signal (length, 0.0f);
        if (length > 0)
            signal[0] = 1.0f;
        return signal;
    }

    /** Full-scale white noise, the same for the same seed. */
    inline std::vector<float> noise (std::size_t length, unsigned seed)
    {
        std::minstd_rand generator (seed);
        std::uniform_real_distribution<float> fullScale (-1.0f, 1.0f);
        std::vector<float> signal (length);
        for (auto& sample : signal)
            sample = fullScale (generator);
        return signal;
    }
}
