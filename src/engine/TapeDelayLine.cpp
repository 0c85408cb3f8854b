#include "TapeDelayLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr float defaultSampleRateHz = 44100.0f;

    // Each block the glide covers glideRatePerSecond / sampleRate of the remaining distance: a time
    // constant of about 64 ms at any rate with 32-sample blocks.
    constexpr float glideRatePerSecond = 500.0f;
    constexpr float fadeSeconds = 0.01f;
    constexpr float activeThresholdSeconds = 0.002f;
    constexpr float tiltBypassThreshold = 0.01f;

    // The cubic reads one sample newer than its whole delay, and the newest sample sits at index + 1:
    // below two samples it would read the slot that is about to be written, the oldest in the line.
    constexpr float minimumReadDelaySamples = 2.0f;


    float finiteOrSilence (float sample) noexcept
    {
        return std::isfinite (sample) ? sample : 0.0f;
    }

    // 4-point cubic Hermite (Catmull-Rom): exact at fraction 0, and its gain never exceeds 1, so a
    // feedback of 1 with a fractional delay cannot grow.
    // y0 is the sample 'whole' samples old, newer the one after it, y1 and y2 the two before it.
    float interpolate (float newer, float y0, float y1, float y2, float fraction) noexcept
    {
        const float c1 = (y1 - newer) * 0.5f;
        const float c3 = c1 + 2.0f * (y0 - y1) + (y2 - y0) * 0.5f;
        const float c2 = -(y0 - y1 + c1 + c3);
        return ((c3 * fraction + c2) * fraction + c1) * fraction + y0;
    }

    bool allFinite (const float* left, const float* right, std::size_t numSamples) noexcept
    {
        for (std::size_t i = 0; i < numSamples; ++i)
            if (! (std::isfinite (left[i]) && std::isfinite (right[i])))
                return false;
        return true;
    }
}

TapeDelayLine::TapeDelayLine()
    : lineLeft (lineSamples, 0.0f),
      lineRight (lineSamples, 0.0f),
      tiltFilter (tiltBypassThreshold),
      timeSmoothing (glideRatePerSecond / defaultSampleRateHz),
      fadeStep (1.0f / (fadeSeconds * defaultSampleRateHz)),
      activeThreshold (activeThresholdSeconds * defaultSampleRateHz)
{
}

void TapeDelayLine::prepare (float sampleRate) noexcept
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0f))
        return;

    tiltFilter.prepare (sampleRate);
    // Both capped at one step: at absurdly low rates a larger step would overshoot.
    timeSmoothing = std::min (glideRatePerSecond / sampleRate, 1.0f);
    fadeStep = std::min (1.0f / (fadeSeconds * sampleRate), 1.0f);
    activeThreshold = activeThresholdSeconds * sampleRate;
}

void TapeDelayLine::reset() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;
    tiltFilter.reset();
    fadeGain = 0.0f;
}

void TapeDelayLine::setDelayTime (float samples) noexcept
{
    // A host tempo of 0 makes the synced time infinite; gliding towards it would leave the time
    // undefined for good, so the last good time holds until a finite one arrives.
    if (std::isfinite (samples))
        targetDelayTime = std::clamp (samples, 0.0f, maxDelaySamples);
}

void TapeDelayLine::setFeedback (float gain) noexcept
{
    // Above 1 every repeat would be louder than the last, until the line overflowed.
    if (std::isfinite (gain))
        feedback = std::clamp (gain, 0.0f, 1.0f);
}

void TapeDelayLine::setTilt (float newTilt) noexcept
{
    if (std::isfinite (newTilt))
        tilt = std::clamp (newTilt, -1.0f, 1.0f);
}

void TapeDelayLine::setSpread (float spread) noexcept
{
    stereoSpread.set (spread);
}

void TapeDelayLine::advanceDelayTime() noexcept
{
    glideDelayTime();
    previousDelayTime = delayTime;
}

void TapeDelayLine::glideDelayTime() noexcept
{
    // Close to the target the step falls below the float resolution and the glide would stop short
    // (by up to most of a sample at long delays); arriving then makes a settled time exact.
    const float next = delayTime + (targetDelayTime - delayTime) * timeSmoothing;
    delayTime = next == delayTime ? targetDelayTime : next;
}

void TapeDelayLine::process (float* left, float* right, std::size_t numSamples) noexcept
{
    if (numSamples == 0 || left == nullptr || right == nullptr)
        return;

    glideDelayTime();
    const bool tilting = tiltFilter.beginBlock (tilt, numSamples);

    if (delayTime >= activeThreshold)
        processEchoing (left, right, numSamples, tilting);
    else
        processPassingThrough (left, right, numSamples, tilting);

    // Nothing above can produce a value that is not finite; should it ever happen, the lines would
    // keep it for good, so the effect starts again from silence instead of passing it on.
    if (! allFinite (left, right, numSamples))
    {
        reset();
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
    }
}

void TapeDelayLine::processEchoing (float* left, float* right, std::size_t numSamples, bool tilting) noexcept
{
    const float timeStep = (delayTime - previousDelayTime) / static_cast<float> (numSamples);

    // The tilt's small resonance would make each repeat near its corner louder than the last at high
    // feedback, growing until the numbers overflow; the feedback is held where the loop's gain stays
    // at most 1, so the strongest setting sustains, as it does untilted.
    const float loopFeedback = tilting ? std::min (feedback, 1.0f / tiltFilter.getLargestGain()) : feedback;

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const float dryLeft = finiteOrSilence (left[i]);
        const float dryRight = finiteOrSilence (right[i]);

        const float delay = std::max (previousDelayTime + timeStep * static_cast<float> (i + 1),
                                      minimumReadDelaySamples);
        const auto whole = static_cast<std::size_t> (delay);
        const float fraction = delay - static_cast<float> (whole);

        // Four neighbours around the read point; 'whole' is at most the line length, so one
        // subtraction brings any of them back into the ring.
        auto wrap = [] (std::size_t index) { return index >= lineSamples ? index - lineSamples : index; };
        const std::size_t at0 = wrap (writeIndex + whole);
        const std::size_t newer = at0 == 0 ? lineSamples - 1 : at0 - 1;
        const std::size_t at1 = wrap (at0 + 1);
        const std::size_t at2 = wrap (at1 + 1);

        const float wetLeft = interpolate (lineLeft[newer], lineLeft[at0], lineLeft[at1], lineLeft[at2], fraction);
        const float wetRight = interpolate (lineRight[newer], lineRight[at0], lineRight[at1], lineRight[at2], fraction);

        float inLeft = wetLeft * loopFeedback + dryLeft;
        float inRight = wetRight * loopFeedback + dryRight;

        if (tilting)
            tiltFilter.processFrame (inLeft, inRight);

        // Ramping up from wherever the gain stands, so a fade-out cut short by a new activation turns
        // round instead of jumping back to full gain.
        if (fadeGain < 1.0f)
        {
            fadeGain = std::min (fadeGain + fadeStep, 1.0f);
            inLeft *= fadeGain;
            inRight *= fadeGain;
        }

        lineLeft[writeIndex] = inLeft;
        lineRight[writeIndex] = inRight;
        stepWriteIndex();

        left[i] = stereoSpread.mix (dryLeft, wetLeft);
        right[i] = stereoSpread.mix (dryRight, wetRight);
    }

    previousDelayTime = delayTime;
}

void TapeDelayLine::processPassingThrough (float* left, float* right, std::size_t numSamples, bool tilting) noexcept
{
    // previousDelayTime stays where the last echoing block left it, so the next activation glides on
    // from the time that was in force when the echo stopped.
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const float dryLeft = finiteOrSilence (left[i]);
        const float dryRight = finiteOrSilence (right[i]);

        float wetLeft = dryLeft;
        float wetRight = dryRight;
        if (tilting)
            tiltFilter.processFrame (wetLeft, wetRight);

        fadeGain = std::max (fadeGain - fadeStep, 0.0f);
        lineLeft[writeIndex] = wetLeft * fadeGain;
        lineRight[writeIndex] = wetRight * fadeGain;
        stepWriteIndex();

        left[i] = stereoSpread.mix (dryLeft, wetLeft);
        right[i] = stereoSpread.mix (dryRight, wetRight);
    }
}

void TapeDelayLine::stepWriteIndex() noexcept
{
    writeIndex = writeIndex == 0 ? lineSamples - 1 : writeIndex - 1;
}
