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
    // The envelope is a recursion, so it runs sample by sample first; the curve, a division per
    // sample, then runs as plain loops over the chunk, which the compiler vectorises.
    constexpr int chunkSamples = 32;
    float gains[chunkSamples];

    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        const auto count = std::min (chunkSamples, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;

        for (int i = 0; i < count; ++i)
        {
            const auto peak = std::max ({ std::abs (l[i]), std::abs (r[i]), std::abs (r[i] - l[i]) });
            const auto difference = peak - envelope;
            envelope += difference * (difference > 0.0f ? attackCoefficient : releaseCoefficient);
            gains[i] = (envelope > 1.0f ? 1.0f / envelope : 1.0f) * headroomGain;
        }

        for (int i = 0; i < count; ++i)
            l[i] = saturate (l[i] * gains[i]);

        for (int i = 0; i < count; ++i)
            r[i] = saturate (r[i] * gains[i]);
    }
}
