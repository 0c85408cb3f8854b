#include "TapeSaturator.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float driveInputReduction = 0.3f;   // the input is scaled by 1 - this x drive
    constexpr float attackCoefficient = 0.05f;
    constexpr float releaseCoefficient = 0.00002f;
    constexpr float curveInputGain = 0.8f;
}

void TapeSaturator::process (float* left, float* right, int numSamples, float drive)
{
    const auto pre = 1.0f - driveInputReduction * drive;

    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i] * pre;
        auto r = (right != nullptr ? right[i] : left[i]) * pre;

        // The side term lets wide stereo material pull the limiter down too.
        const auto peak = std::max ({ std::abs (r - l), std::abs (l), std::abs (r) });
        envelope += (peak - envelope) * (peak > envelope ? attackCoefficient : releaseCoefficient);

        const auto gain = envelope > 1.0f ? 1.0f / envelope : 1.0f;
        left[i] = shape (l * gain * curveInputGain);

        if (right != nullptr)
            right[i] = shape (r * gain * curveInputGain);
    }
}
