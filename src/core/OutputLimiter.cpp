#include "OutputLimiter.h"
#include <algorithm>
#include <cmath>

namespace
{
    constexpr float attackCoefficient = 0.05f;
    constexpr float releaseCoefficient = 0.00002f;
    constexpr float headroomGain = 0.8f;

    // x (x^2 + 27) / (9 x^2 + 27): close to x for small signals, flattening towards 1.
    float saturate (float x) noexcept
    {
        const auto squared = x * x;
        return x * (squared + 27.0f) / (9.0f * squared + 27.0f);
    }
}

void OutputLimiter::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = left[i], r = right[i];
        const auto peak = std::max ({ std::abs (l), std::abs (r), std::abs (r - l) });
        const auto difference = peak - envelope;
        envelope += difference * (difference > 0.0f ? attackCoefficient : releaseCoefficient);

        const auto gain = (envelope > 1.0f ? 1.0f / envelope : 1.0f) * headroomGain;
        left[i] = saturate (l * gain);
        right[i] = saturate (r * gain);
    }
}
