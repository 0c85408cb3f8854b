/*
 * Tests Biquad against the analytic responses of the cookbook designs. magnitudeAt evaluates the
 * transfer function from the filter's own coefficients at DC, at the centre frequency or at
 * Nyquist, and parameterised cases compare it with expected gains. Further tests run a sine
 * through tick and check that neutral peaking and shelf filters pass input bit-exactly. They also
 * check that copyFrom moves coefficients but not history, that bandwidth leaves shelf coefficients
 * alone, and that the single setters reach the same coefficients as setAll.
 */
#include "engine/Biquad.h"

#include <gtest/gtest.h>
#include <ostream>
#include <cmath>
#include <complex>
#include <random>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = 3.14159265358979323846;

    // |H(e^jw)| evaluated from the filter's own coefficients.
    double magnitudeAt (const Biquad& filter, double frequencyHz)
    {
        const auto& c = filter.getCoefficients();
        // z^-1 on the unit circle at the probe frequency; the coefficients are widened to double
        // so the evaluation adds no float error of its own.
        const auto z1 = std::polar (1.0, -2.0 * pi * frequencyHz / sampleRate);
        const auto z2 = z1 * z1;
        const auto numerator = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
        // The leading 1 means the coefficients are read as already divided by a0.
        const auto denominator = 1.0 + (double) c.a1 * z1 + (double) c.a2 * z2;
        return std::abs (numerator / denominator);
    }

    double decibelsToGain (double db)                   { return std::pow (10.0, db / 20.0); }

    // The cookbook's quality factor for a bandwidth in octaves at a centre frequency: the analogue
    // prototype's gain at its centre, which the bilinear transform keeps.
    double qualityFor (double frequencyHz, double bandwidth)
    {
        const auto w0 = 2.0 * pi * frequencyHz / sampleRate;
        return 1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0 * bandwidth * w0 / std::sin (w0)));
    }

    enum class Probe { dc, centre, nyquist };

    struct MagnitudeCase
    {
        const char* name;
        int type;
        float gainDb;
        float frequency;
        float bandwidth;
        Probe probe;
        double expected;   // NaN: the quality factor of the frequency and bandwidth
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const MagnitudeCase& c, std::ostream* os)   { *os << c.name; }

    // Low and high pass centre cases expect the quality factor, the gain a second-order section
    // has at its corner; shelf centre cases expect half the decibel gain, so +12 dB expects 6 dB,
    // about 1.995.
    const MagnitudeCase magnitudeCases[] = {
        { "LowPassPassesDc",           Biquad::lowPass,   0.0f,  1000.0f, 1.0f, Probe::dc,      1.0 },
        { "LowPassCentreIsQ",          Biquad::lowPass,   0.0f,  1000.0f, 1.0f, Probe::centre,  NAN },
        { "LowPassStopsNyquist",       Biquad::lowPass,   0.0f,  1000.0f, 1.0f, Probe::nyquist, 0.0 },
        { "HighPassStopsDc",           Biquad::highPass,  0.0f,  2500.0f, 0.5f, Probe::dc,      0.0 },
        { "HighPassCentreIsQ",         Biquad::highPass,  0.0f,  2500.0f, 0.5f, Probe::centre,  NAN },
        { "HighPassPassesNyquist",     Biquad::highPass,  0.0f,  2500.0f, 0.5f, Probe::nyquist, 1.0 },
        { "BandPassPeaksAtUnity",      Biquad::bandPass,  0.0f,  3000.0f, 1.0f, Probe::centre,  1.0 },
        { "BandPassStopsDc",           Biquad::bandPass,  0.0f,  3000.0f, 1.0f, Probe::dc,      0.0 },
        { "NotchRemovesCentre",        Biquad::notch,     0.0f,  5000.0f, 1.0f, Probe::centre,  0.0 },
        { "NotchPassesDc",             Biquad::notch,     0.0f,  5000.0f, 1.0f, Probe::dc,      1.0 },
        { "PeakingGainAtCentre",       Biquad::peaking,   6.0f,  2000.0f, 1.0f, Probe::centre,  decibelsToGain (6.0) },
        { "PeakingCutAtCentre",        Biquad::peaking, -10.0f,  2000.0f, 2.0f, Probe::centre,  decibelsToGain (-10.0) },
        { "PeakingLeavesDc",           Biquad::peaking,   6.0f,  2000.0f, 1.0f, Probe::dc,      1.0 },
        { "LowShelfFullGainAtDc",      Biquad::lowShelf, 12.0f,   150.0f, 1.0f, Probe::dc,      decibelsToGain (12.0) },
        { "LowShelfHalfGainAtMidpoint",Biquad::lowShelf, 12.0f,   150.0f, 1.0f, Probe::centre,  decibelsToGain (6.0) },
        { "LowShelfLeavesNyquist",     Biquad::lowShelf, 12.0f,   150.0f, 1.0f, Probe::nyquist, 1.0 },
        { "HighShelfFullCutAtNyquist", Biquad::highShelf, -9.0f, 7500.0f, 1.0f, Probe::nyquist, decibelsToGain (-9.0) },
        { "HighShelfHalfCutAtMidpoint",Biquad::highShelf, -9.0f, 7500.0f, 1.0f, Probe::centre,  decibelsToGain (-4.5) },
        { "HighShelfLeavesDc",         Biquad::highShelf, -9.0f, 7500.0f, 1.0f, Probe::dc,      1.0 },
    };

    class BiquadMagnitude : public ::testing::TestWithParam<MagnitudeCase> {};
}

TEST_P (BiquadMagnitude, MatchesCookbookResponse)
{
    const auto& c = GetParam();
    Biquad filter;
    filter.setAll (c.type, c.gainDb, c.frequency, (float) sampleRate, c.bandwidth);

    // The probe is 0 Hz, the filter's own frequency, or half the sample rate, 24000 Hz.
    const auto probeHz = c.probe == Probe::dc ? 0.0 : c.probe == Probe::centre ? (double) c.frequency : sampleRate / 2.0;
    const auto expected = std::isnan (c.expected) ? qualityFor (c.frequency, c.bandwidth) : c.expected;

    // The tolerance is 0.2 % of gains above 1 and an absolute 0.002 otherwise, so expected zeros
    // at DC or Nyquist are held to 0.002.
    EXPECT_NEAR (magnitudeAt (filter, probeHz), expected, 2.0e-3 * std::max (1.0, expected));
}

INSTANTIATE_TEST_SUITE_P (Cookbook, BiquadMagnitude, ::testing::ValuesIn (magnitudeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Biquad, TickRunsTheResponse)
{
    // A steady sine at the centre of a +6 dB peak comes out twice as large.
    Biquad filter;
    filter.setAll (Biquad::peaking, 6.0f, 2000.0f, (float) sampleRate, 1.0f);

    float peak = 0.0f;
    // One second at 48 kHz; only samples from 43200 on count, after the start-up transient has had
    // 0.9 s to decay.
    for (int i = 0; i < 48000; ++i)
    {
        const auto y = filter.tick ((float) std::sin (2.0 * pi * 2000.0 * i / sampleRate));
        if (i >= 43200)
            peak = std::max (peak, std::abs (y));
    }

    // +6 dB is a factor of about 1.995, so the peak of a unit sine must land within 0.01 of it.
    EXPECT_NEAR (peak, decibelsToGain (6.0), 0.01);
}

TEST (Biquad, NeutralShelvesPassSamplesExactly)
{
    for (const auto type : { (int) Biquad::highShelf, (int) Biquad::lowShelf, (int) Biquad::peaking })
    {
        Biquad filter;
        // At 0 dB these types must pass input unchanged, checked with ASSERT_EQ rather than a
        // tolerance.
        filter.setAll (type, 0.0f, 6000.0f, 44100.0f, 1.0f);

        // A fixed seed makes the noise, and any failing sample, repeatable.
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int i = 0; i < 4096; ++i)
        {
            const auto x = noise (generator);
            ASSERT_EQ (filter.tick (x), x) << "type " << type << " sample " << i;
        }
    }
}

TEST (Biquad, CopyFromKeepsOwnHistory)
{
    // A filter that takes another's coefficients every sample sounds exactly like one that always
    // had them: only coefficients travel, never history.
    Biquad reference, follower, source;
    reference.setAll (Biquad::highShelf, -12.0f, 8560.0f, 44100.0f, 1.0f);
    follower.setAll (Biquad::lowPass, 0.0f, 300.0f, 44100.0f, 2.0f);
    source.setAll (Biquad::highShelf, -12.0f, 8560.0f, 44100.0f, 1.0f);

    std::mt19937 generator (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < 64; ++i)
        source.tick (noise (generator));   // the source's own history differs

    for (int i = 0; i < 2048; ++i)
    {
        const auto x = noise (generator);
        // Copying before every sample would disturb the output if copyFrom touched history; equal
        // outputs show it does not.
        follower.copyFrom (source);
        ASSERT_EQ (follower.tick (x), reference.tick (x)) << "sample " << i;
    }

    // Type and gain travel along with the coefficients.
    EXPECT_EQ (follower.getType(), (int) Biquad::highShelf);
    EXPECT_EQ (follower.getGainDb(), -12.0f);
}

TEST (Biquad, BandwidthDoesNotShapeShelves)
{
    for (const auto type : { (int) Biquad::lowShelf, (int) Biquad::highShelf })
    {
        Biquad narrow, wide;
        // Bandwidths of 0.3 and 3.0 differ tenfold, yet the shelf coefficients must be
        // bit-identical.
        narrow.setAll (type, 8.0f, 1200.0f, 44100.0f, 0.3f);
        wide.setAll (type, 8.0f, 1200.0f, 44100.0f, 3.0f);

        const auto& a = narrow.getCoefficients();
        const auto& b = wide.getCoefficients();
        EXPECT_EQ (a.b0, b.b0);
        EXPECT_EQ (a.b1, b.b1);
        EXPECT_EQ (a.b2, b.b2);
        EXPECT_EQ (a.a1, b.a1);
        EXPECT_EQ (a.a2, b.a2);
    }
}

TEST (Biquad, SettersReshapeLikeSetAll)
{
    Biquad stepwise, direct;
    stepwise.setAll (Biquad::lowPass, 0.0f, 1000.0f, 44100.0f, 1.0f);
    stepwise.setType (Biquad::highShelf);
    stepwise.setGainDb (4.0f);
    stepwise.setFrequency (5000.0f);
    // After the four setters, the coefficients must match setAll with the same values and the
    // bandwidth of 1 kept from the first call.
    stepwise.setSampleRate (48000.0f);
    direct.setAll (Biquad::highShelf, 4.0f, 5000.0f, 48000.0f, 1.0f);

    EXPECT_EQ (stepwise.getCoefficients().b0, direct.getCoefficients().b0);
    EXPECT_EQ (stepwise.getCoefficients().a1, direct.getCoefficients().a1);
    EXPECT_EQ (stepwise.getCoefficients().a2, direct.getCoefficients().a2);
}
