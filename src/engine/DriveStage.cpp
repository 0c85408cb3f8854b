#include "DriveStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The stage works through its input in blocks of this many samples (the engine's step).
    constexpr int blockSamples = 32;

    constexpr float halfPi = 1.5707964f;

    // atan (t) / t as a polynomial in t^2 on 0 <= t <= 1, lowest power first: the Chebyshev
    // interpolant of degree 7. With the reflection atan (x) = pi/2 - atan (1/x) above 1 it stays
    // within 1.8e-7 of the arctangent for every float input, about one unit of float rounding at
    // the output's largest values.
    constexpr float atanFit[] = { 9.999998808e-01f, -3.333181143e-01f, 1.996696144e-01f, -1.400329024e-01f,
                                  9.868865460e-02f, -5.882975459e-02f, 2.378051914e-02f, -4.559792113e-03f };

    // Four lanes at a time (or eight, below); the compiler does not vectorise the selects below on
    // its own.
    using Float4 = float __attribute__ ((vector_size (16)));

    // Branch-free, for one float or a vector of them: both sides of each choice are worked out and
    // one is kept. In place, so that no vector crosses a call boundary (whose ABI depends on AVX).
    template <typename Value>
    inline __attribute__ ((always_inline)) void approximateAtan (Value& x)
    {
        const Value magnitude = x < 0.0f ? -x : x;
        const Value inverse = 1.0f / magnitude;
        const Value t = magnitude > 1.0f ? inverse : magnitude;
        const Value u = t * t;

        Value sum = u * atanFit[7] + atanFit[6];
        for (int i = 5; i >= 0; --i)
            sum = sum * u + atanFit[i];

        const Value near = t * sum;
        const Value far = halfPi - near;
        const Value y = magnitude > 1.0f ? far : near;
        x = x < 0.0f ? -y : y;
    }

    // Lanes of the vector type at a time, the rest one by one.
    template <typename Vector>
    inline __attribute__ ((always_inline)) void driveLanes (float* samples, const float* gains, int count)
    {
        constexpr int lanes = (int) (sizeof (Vector) / sizeof (float));
        int i = 0;
        for (; i + lanes <= count; i += lanes)
        {
            Vector x, k;
            std::memcpy (&x, samples + i, sizeof (x));
            std::memcpy (&k, gains + i, sizeof (k));
            x = k * x;
            approximateAtan (x);
            std::memcpy (samples + i, &x, sizeof (x));
        }

        for (; i < count; ++i)
        {
            auto x = gains[i] * samples[i];
            approximateAtan (x);
            samples[i] = x;
        }
    }

   #if defined (__GNUC__) && (defined (__x86_64__) || defined (__i386__))
    // Eight lanes where the processor has AVX (asked once at run time; SSE2 is the baseline). The
    // operations are the same as with four lanes (no fused multiply-adds), so the results are too.
    using Float8 = float __attribute__ ((vector_size (32)));

    __attribute__ ((target ("avx"))) void driveWide (float* samples, const float* gains, int count)
    {
        driveLanes<Float8> (samples, gains, count);
    }

    const bool hasAvx = []
    {
        __builtin_cpu_init();   // this may run before the library's own initialiser
        return __builtin_cpu_supports ("avx") != 0;
    }();

    void drive (float* samples, const float* gains, int count)
    {
        if (hasAvx)
            driveWide (samples, gains, count);
        else
            driveLanes<Float4> (samples, gains, count);
    }
   #else
    void drive (float* samples, const float* gains, int count)
    {
        driveLanes<Float4> (samples, gains, count);
    }
   #endif
}

DriveStage::DriveStage (float initialDrive)
    : lastValue (initialDrive)
{
    ramp.setTarget (initialDrive);
}

void DriveStage::setDrive (float targetDrive)
{
    if (std::isfinite (targetDrive))
        ramp.setTarget (targetDrive);
}

void DriveStage::jumpToTarget()
{
    ramp.setCurrentToTarget();
    lastValue = ramp.getCurrent();
}

void DriveStage::process (float* first, float* second, int numSamples)
{
    for (int start = 0; start < numSamples; start += blockSamples)
    {
        const auto count = std::min (blockSamples, numSamples - start);

        // The drive ramps per sample; its gains are worked out first so the curve runs as one loop.
        float gains[blockSamples];
        ramp.fill (gains, count);
        lastValue = gains[count - 1];
        for (int i = 0; i < count; ++i)
            gains[i] = getSmallSignalGain (gains[i]);

        drive (first + start, gains, count);
        if (second != nullptr)
            drive (second + start, gains, count);
    }
}

void applyTapeDrive (DriveStage& stage, juce::AudioBuffer<float>& buffer, bool firstChannelOnly)
{
    if (buffer.getNumChannels() < 1)
        return;

    const bool both = ! firstChannelOnly && buffer.getNumChannels() > 1;
    stage.process (buffer.getWritePointer (0), both ? buffer.getWritePointer (1) : nullptr, buffer.getNumSamples());
}
