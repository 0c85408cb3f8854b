#include "PlateReverb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    constexpr int ringSamples = 32768;
    constexpr int ringMask = ringSamples - 1;

    // Where each tank element writes and reads, as offsets from the ring's write index; an element
    // written at w and read at r delays by r - w samples. No element writes between another's
    // write and read offsets.
    struct Region
    {
        int write;
        int read;
    };
    constexpr std::array<Region, 4> diffusers { { { 0, 149 }, { 151, 364 }, { 366, 684 }, { 686, 1212 } } };
    constexpr Region leftAllpass1 { 1214, 3395 };
    constexpr Region leftAllpass2 { 3397, 6086 };
    constexpr int leftOutputWrite = 6088;
    constexpr Region rightAllpass1 { 10590, 13114 };
    constexpr Region rightAllpass2 { 13116, 15312 };
    constexpr int rightOutputWrite = 15314;

    // The modulated reads: base delay in samples plus the modulation (0 to 1) times the depth.
    // The left half's output is read 4460 to 4500 samples late, the right half's 6261 to 6311.
    constexpr float leftOutputReadBase = 4460.0f;
    constexpr float leftOutputReadDepth = 40.0f;
    constexpr float rightOutputReadBase = 6261.0f;
    constexpr float rightOutputReadDepth = 50.0f;

    // Each modulation is a cosine between -lfoAmplitude and +lfoAmplitude that starts at its peak:
    // coefficient = 2 cos (w) and previous = lfoAmplitude cos (w) for a step angle w, one step every
    // lfoStepSamples, so about 0.415 Hz (A) and 0.251 Hz (B) at 44.1 kHz. In float the recursion
    // stays within 0.2 % of its amplitude over a day of steps, but the reads must never leave their
    // regions whatever rounding does, so the value is clamped to the amplitude as well.
    constexpr float lfoAmplitude = 0.5f;
    constexpr int lfoStepSamples = 32;
    constexpr float lfoAPrevious = 0.49999910593032837f;
    constexpr float lfoACoefficient = 1.9999964237213135f;
    constexpr float lfoBPrevious = 0.49999967217445374f;
    constexpr float lfoBCoefficient = 1.999998688697815f;

    constexpr float inputGain = 0.2f;
    constexpr float diffusion = 0.625f;     // every allpass
    constexpr float tankOutputGain = 2.0f;  // each channel is twice its half's output

    constexpr float tiltBypassThreshold = 0.001f;

    float finiteOrSilence (float sample) noexcept
    {
        return std::isfinite (sample) ? sample : 0.0f;
    }

    bool allFinite (const float* left, const float* right, std::size_t numSamples) noexcept
    {
        for (std::size_t i = 0; i < numSamples; ++i)
            if (! (std::isfinite (left[i]) && std::isfinite (right[i])))
                return false;
        return true;
    }
}

PlateReverb::PlateReverb()
    : ring (ringSamples, 0.0f),
      lfoA { lfoAPrevious, lfoAmplitude, lfoACoefficient },
      lfoB { lfoBPrevious, lfoAmplitude, lfoBCoefficient },
      preDelayLeft { std::vector<float> (preDelayRingSamples, 0.0f) },
      preDelayRight { std::vector<float> (preDelayRingSamples, 0.0f) },
      tiltFilter (tiltBypassThreshold)
{
}

void PlateReverb::prepare (float sampleRate) noexcept
{
    tiltFilter.prepare (sampleRate);
}

void PlateReverb::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    dampLeft = 0.0f;
    dampRight = 0.0f;

    for (auto* preDelayRing : { &preDelayLeft, &preDelayRight })
    {
        std::fill (preDelayRing->samples.begin(), preDelayRing->samples.end(), 0.0f);
        preDelayRing->index = 0;
    }

    tiltFilter.reset();
}

void PlateReverb::setPreDelay (float samples) noexcept
{
    if (std::isfinite (samples))
        preDelay = std::clamp (samples, 0.0f, maxPreDelaySamples);
}

void PlateReverb::setDecay (float newDecay) noexcept
{
    // Above 1 each trip round the tank would be louder than the last.
    if (std::isfinite (newDecay))
        decay = std::clamp (newDecay, 0.0f, 1.0f);
}

void PlateReverb::setCutoff (float cutoff) noexcept
{
    if (std::isfinite (cutoff))
        damping = std::clamp (cutoff, 0.0f, 1.0f);
}

void PlateReverb::setTilt (float newTilt) noexcept
{
    if (std::isfinite (newTilt))
        tilt = std::clamp (newTilt, -1.0f, 1.0f);
}

void PlateReverb::setSpread (float spread) noexcept
{
    stereoSpread.set (spread);
}

void PlateReverb::process (float* left, float* right, std::size_t numSamples) noexcept
{
    if (left == nullptr || right == nullptr)
        return;

    // The work buffers hold one step; a longer call runs step by step rather than overrunning them.
    for (std::size_t start = 0; start < numSamples; start += maxBlockSamples)
        processBlock (left + start, right + start, std::min (maxBlockSamples, numSamples - start));
}

void PlateReverb::processBlock (float* left, float* right, std::size_t numSamples) noexcept
{
    // A value that is not finite would stay in the tank for good.
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        left[i] = finiteOrSilence (left[i]);
        right[i] = finiteOrSilence (right[i]);
    }

    preDelayInto (preDelayLeft, left, workLeft.data(), numSamples);
    preDelayInto (preDelayRight, right, workRight.data(), numSamples);

    processTank (workLeft.data(), workRight.data(), numSamples);

    if (tiltFilter.beginBlock (tilt, numSamples))
        for (std::size_t i = 0; i < numSamples; ++i)
            tiltFilter.processFrame (workLeft[i], workRight[i]);

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        left[i] = stereoSpread.mix (left[i], workLeft[i]);
        right[i] = stereoSpread.mix (right[i], workRight[i]);
    }

    // Nothing above can produce a value that is not finite; should it ever happen, the tank would
    // keep it for good, so the effect starts again from silence instead of passing it on.
    if (! allFinite (left, right, numSamples))
    {
        reset();
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
    }
}

void PlateReverb::preDelayInto (PreDelayRing& preDelayRing, const float* input, float* output, std::size_t numSamples) noexcept
{
    auto& samples = preDelayRing.samples;
    auto& index = preDelayRing.index;
    auto wrap = [] (std::size_t position) { return position >= preDelayRingSamples ? position - preDelayRingSamples : position; };

    // The ring is written even while the pre-delay is off, so that a pre-delay rising from zero
    // reads the input that has just passed, not whatever was left from the last time it was on.
    const bool delaying = preDelay >= 1.0f;
    const auto whole = static_cast<std::size_t> (preDelay);
    const float fraction = preDelay - static_cast<float> (whole);

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        samples[index] = input[i];
        index = index == 0 ? preDelayRingSamples - 1 : index - 1;

        if (delaying)
        {
            const float a = samples[wrap (index + whole)];
            const float b = samples[wrap (index + whole + 1)];
            output[i] = a + (b - a) * fraction;
        }
        else
        {
            output[i] = input[i];
        }
    }
}

void PlateReverb::processTank (float* left, float* right, std::size_t numSamples) noexcept
{
    if (left == nullptr || right == nullptr)
        return;

    float* const tank = ring.data();
    auto at = [tank, this] (int offset) -> float& { return tank[(writeIndex + offset) & ringMask]; };

    // Two allpass forms with the feedback sign swapped; which one each element uses is part of the
    // tank's sound, so both are kept.
    auto allpassAdding = [&at] (Region region, float input)
    {
        const float delayed = at (region.read);
        const float v = delayed * diffusion + input;
        at (region.write) = v;
        return delayed - v * diffusion;
    };
    auto allpassSubtracting = [&at] (Region region, float input)
    {
        const float delayed = at (region.read);
        const float v = input - diffusion * delayed;
        at (region.write) = v;
        return delayed + diffusion * v;
    };
    auto modulatedRead = [&at] (int lineWrite, float base, float depth, float modulation)
    {
        const float position = base + (modulation + lfoAmplitude) * depth;
        const int whole = static_cast<int> (position);
        const float a = at (lineWrite + whole);
        const float b = at (lineWrite + whole + 1);
        return a + (b - a) * (position - static_cast<float> (whole));
    };

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        writeIndex = writeIndex <= 0 ? ringMask : writeIndex - 1;

        // Each modulation holds the value of its last step for the 32 samples until the next.
        if (writeIndex % lfoStepSamples == 0)
        {
            lfoA.step();
            lfoB.step();
        }
        const float modulationA = std::clamp (lfoA.previous, -lfoAmplitude, lfoAmplitude);
        const float modulationB = std::clamp (lfoB.previous, -lfoAmplitude, lfoAmplitude);

        float x = (left[i] + right[i]) * inputGain;
        for (const auto& diffuser : diffusers)
            x = allpassAdding (diffuser, x);

        // Left half, fed by the right half's output.
        const float fromRight = modulatedRead (rightOutputWrite, rightOutputReadBase, rightOutputReadDepth, modulationB);
        dampLeft += (decay * fromRight + x - dampLeft) * damping;
        float y = allpassSubtracting (leftAllpass1, dampLeft);
        y = allpassAdding (leftAllpass2, y);
        at (leftOutputWrite) = y;
        left[i] = tankOutputGain * y;

        // Right half, fed by the left half's output through the shorter line.
        const float fromLeft = modulatedRead (leftOutputWrite, leftOutputReadBase, leftOutputReadDepth, modulationA);
        dampRight += (decay * fromLeft + x - dampRight) * damping;
        y = allpassAdding (rightAllpass1, dampRight);
        y = allpassSubtracting (rightAllpass2, y);
        at (rightOutputWrite) = y;
        right[i] = tankOutputGain * y;
    }
}
