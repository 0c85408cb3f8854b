#include "SendEffectTilt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr float defaultSampleRateHz = 44100.0f;
    constexpr float baseHz = 440.0f;          // the corner at the dark end and near zero on the bright side
    constexpr float lowRangeHz = 13000.0f;    // how far the low-pass opens above the base near zero
    constexpr float highRangeHz = 5000.0f;    // how far the high-pass rises above the base at +1

    // The crossfade starts at this magnitude of tilt and reaches 1 after a further mixRampTilt.
    constexpr float mixStartTilt = 0.05f;
    constexpr float mixFullTilt = 0.15f;
    constexpr float mixRampTilt = 0.1f;

    // tan (pi x) as an odd polynomial, close over the corners' range: no transcendental call per block.
    constexpr float tangentCoefficient5 = 55.787388f;
    constexpr float tangentCoefficient3 = 10.108047f;
    constexpr float tangentCoefficient1 = std::numbers::pi_v<float>;

    // R2 = 1 / Q with Q = 1: a gentle corner with no droop, whose small resonance peaks at
    // Q / sqrt (1 - 1 / (4 Q^2)) = 2 / sqrt (3) in both the low-pass and the high-pass.
    constexpr float filterDamping = 1.0f;
    constexpr float resonancePeakGain = 1.1547005f;

    float mixTarget (float magnitude) noexcept
    {
        if (magnitude < mixStartTilt)
            return 0.0f;
        if (magnitude < mixFullTilt)
            return (magnitude - mixStartTilt) / mixRampTilt;
        return 1.0f;
    }
}

SendEffectTilt::SendEffectTilt (float threshold) noexcept
    : bypassThreshold (threshold),
      base (baseHz / defaultSampleRateHz),
      lowRange (lowRangeHz / defaultSampleRateHz),
      highRange (highRangeHz / defaultSampleRateHz)
{
}

void SendEffectTilt::prepare (float sampleRate) noexcept
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0f))
        return;

    base = baseHz / sampleRate;
    lowRange = lowRangeHz / sampleRate;
    highRange = highRangeHz / sampleRate;
}

void SendEffectTilt::reset() noexcept
{
    leftState = {};
    rightState = {};
}

bool SendEffectTilt::beginBlock (float tilt, std::size_t numSamples) noexcept
{
    // Written so that a NaN tilt bypasses too.
    if (numSamples == 0 || ! (std::abs (tilt) > bypassThreshold))
        return false;

    float x = 0.0f;
    if (tilt < 0.0f)
    {
        const float open = 1.0f + tilt;
        x = open * open * open * lowRange + base;
    }
    else
    {
        x = tilt * tilt * tilt * highRange + base;
    }

    lowPassTap = tilt < 0.0f;
    const float xSquared = x * x;
    g = ((tangentCoefficient5 * xSquared + tangentCoefficient3) * xSquared + tangentCoefficient1) * x;
    dampingPlusG = filterDamping + g;
    h = 1.0f / (g * g + filterDamping * g + 1.0f);

    const float target = mixTarget (std::abs (tilt));
    mixStep = (target - mix) / static_cast<float> (numSamples);

    // The crossfade moves in a straight line, so its largest value in the block is at one end; the
    // blend of dry and filtered signal cannot exceed the blend of their largest gains.
    largestGain = 1.0f + (resonancePeakGain - 1.0f) * std::max (mix, target);
    return true;
}
