#include "Biquad.h"

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double halfLn2 = 0.34657359027997264;   // ln(2) / 2, the cookbook's bandwidth factor
}

Biquad::Biquad() = default;

// Stores all five settings before one recomputation, rather than five recomputations with mixed
// old and new values.
void Biquad::setAll (int newType, float newGainDb, float newFrequency, float newSampleRate, float newBandwidth)
{
    type = newType;
    gainDb = newGainDb;
    frequency = newFrequency;
    sampleRate = newSampleRate;
    bandwidth = newBandwidth;
    calculateCoefficients();
}

void Biquad::setType (int newType)                      { type = newType; calculateCoefficients(); }
void Biquad::setFrequency (float newFrequency)          { frequency = newFrequency; calculateCoefficients(); }
void Biquad::setBandwidth (float newBandwidth)          { bandwidth = newBandwidth; calculateCoefficients(); }
void Biquad::setSampleRate (float newSampleRate)        { sampleRate = newSampleRate; calculateCoefficients(); }
void Biquad::setGainDb (float newGainDb)                { gainDb = newGainDb; calculateCoefficients(); }

// The angle cache is not taken along, so the next setter on this filter fills its own cache from
// the copied settings.
void Biquad::copyFrom (const Biquad& other)
{
    coefficients = other.coefficients;
    passThrough = other.passThrough;
    type = other.type;
    sampleRate = other.sampleRate;
    frequency = other.frequency;
    bandwidth = other.bandwidth;
    gainDb = other.gainDb;
}

void Biquad::reset()
{
    x1 = x2 = y1 = y2 = 0.0f;
}

void Biquad::calculateCoefficients()
{
    // The precision of each quantity is part of the filter's sound: A and alpha in double, the
    // angle's sine and cosine in single precision.
    const double A = std::pow (10.0, (double) gainDb / 40.0);

    // Each cache key starts at -1, so the first call always fills the cache. Later calls that
    // change only gain or type reuse the sine, cosine and alpha.
    if (angle.frequency != frequency || angle.sampleRate != sampleRate || angle.bandwidth != bandwidth)
    {
        angle.frequency = frequency;
        angle.sampleRate = sampleRate;
        angle.bandwidth = bandwidth;
        angle.w0 = (float) (2.0 * pi * (double) frequency / (double) sampleRate);
        angle.s = std::sin (angle.w0);
        angle.c = std::cos (angle.w0);
        // For example, 1000 Hz at 44100 Hz with one octave gives w0 ≈ 0.1425 and s ≈ 0.1420. The
        // sinh term is sinh(0.3466 × 1.0034) ≈ 0.3548, so alpha ≈ 0.0504.
        angle.alpha = (double) angle.s * std::sinh (halfLn2 * (double) bandwidth * (double) angle.w0 / (double) angle.s);
    }

    const float s = angle.s;
    const float c = angle.c;
    const double alpha = angle.alpha;

    // An unknown type keeps these values, where numerator equals denominator, so the filter ends
    // up as the exact pass-through.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    switch (type)
    {
        case lowPass:
            b0 = (1.0 - c) / 2.0;  b1 = 1.0 - c;  b2 = (1.0 - c) / 2.0;
            a0 = 1.0 + alpha;      a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;

        case highPass:
            b0 = (1.0 + c) / 2.0;  b1 = -(1.0 + c); b2 = (1.0 + c) / 2.0;
            a0 = 1.0 + alpha;      a1 = -2.0 * c;   a2 = 1.0 - alpha;
            break;

        case bandPass:
            b0 = alpha;            b1 = 0.0;      b2 = -alpha;
            a0 = 1.0 + alpha;      a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;

        case notch:
            b0 = 1.0;              b1 = -2.0 * c; b2 = 1.0;
            a0 = 1.0 + alpha;      a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;

        // At 0 dB, A is 1, so the b and a terms match and the stage becomes pass-through.
        case peaking:
            b0 = 1.0 + alpha * A;  b1 = -2.0 * c; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;  a1 = -2.0 * c; a2 = 1.0 - alpha / A;
            break;

        // The shelves use the cached sine but not alpha, so bandwidth only affects when the cache
        // refreshes.
        case lowShelf:
        {
            const double k = std::sqrt (2.0 * A) * s;   // 2 sqrt(A) alpha at a shelf slope of 1
            b0 = A * ((A + 1.0) - (A - 1.0) * c + k);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - k);
            a0 = (A + 1.0) + (A - 1.0) * c + k;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - k;
            break;
        }

        case highShelf:
        {
            const double k = std::sqrt (2.0 * A) * s;
            b0 = A * ((A + 1.0) + (A - 1.0) * c + k);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - k);
            a0 = (A + 1.0) - (A - 1.0) * c + k;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - k;
            break;
        }

        default:
            break;
    }

    // Dividing by a0 leaves the implied a0 at 1, which is why tick() needs only five coefficients.
    coefficients.b0 = (float) (b0 / a0);
    coefficients.b1 = (float) (b1 / a0);
    coefficients.b2 = (float) (b2 / a0);
    coefficients.a1 = (float) (a1 / a0);
    coefficients.a2 = (float) (a2 / a0);

    // Direct Form I at b == a computes x + (b1 x1 + b2 x2) - (a1 y1 + a2 y2), which is x in exact
    // arithmetic but not in floats; running the identity directly keeps neutral stages bit-exact.
    passThrough = coefficients.b0 == 1.0f && coefficients.b1 == coefficients.a1 && coefficients.b2 == coefficients.a2;
}
