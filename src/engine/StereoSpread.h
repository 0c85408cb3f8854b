#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

/**
    How far a send effect's output replaces its input: an equal-power pair of gains, the input at
    cos and the effect at sin of the spread times a quarter turn. Spread 0 passes the input alone,
    1 the effect alone. A value type; the owner's thread.
*/
struct StereoSpread
{
    float dry = 1.0f;
    float wet = 0.0f;

    /** Takes a spread from 0 to 1; a value that is not finite changes nothing. */
    void set (float spread) noexcept
    {
        if (! std::isfinite (spread))
            return;

        const auto angle = std::clamp (spread, 0.0f, 1.0f) * std::numbers::pi_v<float> * 0.5f;
        dry = std::cos (angle);
        wet = std::sin (angle);
    }

    /** The mix of one input and one effect sample. */
    float mix (float input, float effect) const noexcept { return input * dry + effect * wet; }
};
