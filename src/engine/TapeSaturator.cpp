#include "TapeSaturator.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float driveInputReduction = 0.3f;   // the input is scaled by 1 - this x drive
    constexpr float attackCoefficient = 0.05f;
    constexpr float releaseCoefficient = 0.00002f;
    constexpr float curveInputGain = 0.8f;
    constexpr int blockSamples = 32;   // the engine's step
}

void TapeSaturator::process (float* left, float* right, int numSamples, float drive)
{
    const auto pre = 1.0f - driveInputReduction * drive;

    for (int start = 0; start < numSamples; start += blockSamples)
    {
        const auto count = std::min (blockSamples, numSamples - start);
        auto* l = left + start;
        auto* r = right != nullptr ? right + start : nullptr;

        // The envelope is a recursion, so it runs sample by sample first; the curve then runs as
        // one loop over the block.
        float gains[blockSamples];
        for (int i = 0; i < count; ++i)
        {
            const auto x = l[i] * pre;
            const auto y = (r != nullptr ? r[i] : l[i]) * pre;

            // The side term lets wide stereo material pull the limiter down too.
            const auto peak = std::max ({ std::abs (y - x), std::abs (x), std::abs (y) });
            envelope += (peak - envelope) * (peak > envelope ? attackCoefficient : releaseCoefficient);
            gains[i] = envelope > 1.0f ? 1.0f / envelope : 1.0f;
        }

        for (int i = 0; i < count; ++i)
            l[i] = shape (l[i] * pre * gains[i] * curveInputGain);

        if (r != nullptr)
            for (int i = 0; i < count; ++i)
                r[i] = shape (r[i] * pre * gains[i] * curveInputGain);
    }
}
