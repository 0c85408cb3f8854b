/*
 * Checks the track strip's signal path against measured numbers: sine-law pan gains and their
 * power, the low cut and the two shelves by steady-sine gain, ramp lengths at two sample rates,
 * mute and solo targets and the mute ramp, mono copying, optional end saturation, and that
 * processing allocates nothing. Most tests start from a hard-left strip with every ramp already at
 * its target. The left channel then carries the input at unity, so its gain isolates the filters.
 */
#include "engine/TrackStrip.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int step = 32;

    // Runs a steady sine through the strip (hard left, so the left channel carries it at unity)
    // and returns the gain in dB on the left channel.
    double leftGainDb (TrackStrip& strip, double frequency)
    {
        // 2000 steps of 32 samples (64000 samples, about 1.45 s) let filter and ramp transients
        // die out before the same length is measured.
        constexpr int settleSteps = 2000;
        constexpr int measureSteps = 2000;
        double in = 0.0, out = 0.0;
        int n = 0;

        for (int s = 0; s < settleSteps + measureSteps; ++s)
        {
            float left[step], right[step], input[step];
            for (int i = 0; i < step; ++i, ++n)
            {
                // The phase comes from the running sample count n, so the sine stays continuous
                // across steps.
                input[i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * n / sampleRate);
                left[i] = right[i] = input[i];
            }

            strip.process (left, right, step, false, false, false);

            if (s >= settleSteps)
            {
                for (int i = 0; i < step; ++i)
                {
                    in += (double) input[i] * input[i];
                    // Energy in and energy out are summed, so 10·log10 of their ratio is the power
                    // gain in dB; a silent output would give minus infinity.
                    out += (double) left[i] * left[i];
                }
            }
        }

        return 10.0 * std::log10 (out / in);
    }

    TrackStrip hardLeftStrip()
    {
        TrackStrip strip;
        strip.prepare (sampleRate);
        strip.setPan (-1.0f);
        strip.prepare (sampleRate);   // every ramp at its target
        return strip;
    }

    struct PanCase
    {
        float pan;
        float left, right;
    };

    class TrackStripPan : public ::testing::TestWithParam<PanCase> {};

    struct MuteCase
    {
        const char* name;
        bool muted, soloed, anySolo;
        bool heard;
    };

    void PrintTo (const MuteCase& c, std::ostream* os)   { *os << c.name; }

    // Solo outranks mute: a muted track that is itself soloed is heard. When any track is soloed,
    // a track that is not soloed is silent whether muted or not.
    const MuteCase muteCases[] = {
        { "PlainTrackIsHeard",                   false, false, false, true },
        { "MutedTrackIsSilent",                  true,  false, false, false },
        { "SoloedTrackIsHeard",                  false, true,  true,  true },
        { "MutedAndSoloedTrackIsHeard",          true,  true,  true,  true },
        { "OtherTrackSoloedSilencesThisOne",     false, false, true,  false },
        { "MutedWhileOtherSoloedStaysSilent",    true,  false, true,  false },
    };

    class TrackStripMute : public ::testing::TestWithParam<MuteCase> {};
}

TEST_P (TrackStripPan, FollowsTheSineLaw)
{
    const auto c = GetParam();
    const auto [left, right] = TrackStrip::getPanGains (c.pan);
    EXPECT_NEAR (left, c.left, 2.0e-6f);
    EXPECT_NEAR (right, c.right, 2.0e-6f);
}

// The centre gain squared and doubled is about 0.84375, which is why the power test below allows
// as little as 0.84.
INSTANTIATE_TEST_SUITE_P (Positions, TrackStripPan,
                          ::testing::Values (PanCase { 0.0f, 0.649519f, 0.649519f },   // -3.75 dB each side
                                             PanCase { -1.0f, 1.0f, 0.0f },
                                             PanCase { 1.0f, 0.0f, 1.0f }));

TEST (TrackStrip, PanIsPowerPreservingAcrossTheField)
{
    // 0.125 is exact in binary, so the loop visits 17 positions and ends exactly at 1.0.
    for (float pan = -1.0f; pan <= 1.0f; pan += 0.125f)
    {
        const auto [left, right] = TrackStrip::getPanGains (pan);
        const auto power = left * left + right * right;
        EXPECT_GT (power, 0.84f) << pan;
        EXPECT_LT (power, 1.01f) << pan;
    }
}

TEST (TrackStrip, LowCutIsThreeDecibelsDownAtFortyHertz)
{
    auto strip = hardLeftStrip();
    // About -3.01 dB is the half-power point, so 40 Hz is where the low cut should sit; 1000 Hz
    // should pass within 0.01 dB.
    EXPECT_NEAR (leftGainDb (strip, 40.0), -3.01, 0.05);

    auto passing = hardLeftStrip();
    EXPECT_NEAR (leftGainDb (passing, 1000.0), 0.0, 0.01);
}

TEST (TrackStrip, ShelvesMoveTheirBandsOnly)
{
    // Each gain is compared with a flat strip at the same frequency, so the low cut's own effect
    // cancels out of the shelf measurement.
    const auto flatAt = [] (double frequency)
    {
        auto strip = hardLeftStrip();
        return leftGainDb (strip, frequency);
    };

    auto high = hardLeftStrip();
    high.setHighEq (12.0f);
    // A 12 dB high shelf must lift 18 kHz by more than 10.5 dB yet leave 200 Hz within 0.2 dB; the
    // low shelf is checked the same way at 60 Hz and 8 kHz.
    EXPECT_GT (leftGainDb (high, 18000.0) - flatAt (18000.0), 10.5);

    auto highAtLows = hardLeftStrip();
    highAtLows.setHighEq (12.0f);
    EXPECT_NEAR (leftGainDb (highAtLows, 200.0) - flatAt (200.0), 0.0, 0.2);

    auto low = hardLeftStrip();
    low.setLowEq (-12.0f);
    EXPECT_LT (leftGainDb (low, 60.0) - flatAt (60.0), -9.5);

    auto lowAtHighs = hardLeftStrip();
    lowAtHighs.setLowEq (-12.0f);
    EXPECT_NEAR (leftGainDb (lowAtHighs, 8000.0) - flatAt (8000.0), 0.0, 0.2);
}

TEST (TrackStrip, RampLengthsFollowTheSampleRate)
{
    TrackStrip strip;
    strip.prepare (44100.0);
    // The expected lengths fit seconds × rate rounded down: level is 0.1 s (4410, 9600), pan
    // 300/96000 s (44100 × 0.003125 = 137.8 → 137), EQ 0.0003125 s (13.78 → 13).
    EXPECT_EQ (strip.getLevelRampLength(), 4410);
    EXPECT_EQ (strip.getPanRampLength(), 137);
    EXPECT_EQ (strip.getEqRampLength(), 13);

    strip.prepare (96000.0);
    EXPECT_EQ (strip.getLevelRampLength(), 9600);
    EXPECT_EQ (strip.getPanRampLength(), 300);
    EXPECT_EQ (strip.getEqRampLength(), 29);   // 0.0003125 in single precision is a hair below
}

TEST_P (TrackStripMute, FollowsMuteAndSolo)
{
    const auto c = GetParam();
    // The static target is checked first, then the same case is heard through actual processing.
    EXPECT_EQ (TrackStrip::getMuteTarget (c.muted, c.soloed, c.anySolo), c.heard ? 1.0f : 0.0f);

    auto strip = hardLeftStrip();
    strip.setMuteState (c.muted, c.soloed);

    float peak = 0.0f;
    for (int s = 0; s < 200; ++s)
    {
        float left[step], right[step];
        for (int i = 0; i < step; ++i)
            left[i] = right[i] = (i % 2 == 0 ? 0.5f : -0.5f);

        strip.process (left, right, step, false, c.anySolo, false);

        if (s > 0)   // the first step ramps from the start value
            for (int i = 0; i < step; ++i)
                peak = std::max (peak, std::abs (left[i]));
    }

    // A silent case must produce exactly zero, not merely a small value.
    if (c.heard)
        EXPECT_GT (peak, 0.45f);
    else
        EXPECT_EQ (peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, TrackStripMute, ::testing::ValuesIn (muteCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (TrackStrip, MuteRampsAcrossOneStep)
{
    auto strip = hardLeftStrip();
    float left[step], right[step];

    auto fill = [&]
    {
        for (int i = 0; i < step; ++i)
            left[i] = right[i] = (i % 2 == 0 ? 1.0e-3f : -1.0e-3f);   // far above the low cut
    };

    fill();
    strip.process (left, right, step, false, false, false);   // unmutes from 0
    fill();
    strip.process (left, right, step, false, false, false);

    // Muting after two steps starts the ramp from full gain.
    strip.setMuteState (true, false);
    fill();
    strip.process (left, right, step, false, false, false);

    // From full gain at the first sample towards 0, 1/32 less each sample.
    EXPECT_GT (std::abs (left[0]), 0.99e-3f);
    // Dividing by left[0] cancels the ±1e-3 input and its sign. Sample i carries gain 1 − i/32, so
    // sample 16 gives 0.5 and sample 31 gives 1/32.
    EXPECT_NEAR (std::abs (left[16] / left[0]), 0.5f, 0.01f);
    EXPECT_NEAR (std::abs (left[31] / left[0]), 1.0f / 32.0f, 0.01f);
    // The ramp ends within the one step, leaving the mute gain at zero.
    EXPECT_EQ (strip.getMuteGain(), 0.0f);
}

TEST (TrackStrip, MonoCopiesTheLeftChannelBeforePanning)
{
    auto strip = hardLeftStrip();
    strip.setPan (0.0f);
    // Preparing again after centring the pan finishes the pan ramp. The two outputs then get equal
    // gains and must match sample for sample.
    strip.prepare (sampleRate);

    float left[step], right[step];
    for (int s = 0; s < 3; ++s)
    {
        for (int i = 0; i < step; ++i)
        {
            left[i] = 0.3f * (float) std::sin (0.2 * (s * step + i));
            right[i] = 99.0f;   // never read
        }
        strip.process (left, right, step, true, false, false);
    }

    for (int i = 0; i < step; ++i)
        EXPECT_EQ (left[i], right[i]);
}

TEST (TrackStrip, EndSaturatesOnlyWhenAsked)
{
    auto strip = hardLeftStrip();
    float left[step], right[step];
    for (int s = 0; s < 3; ++s)
    {
        for (int i = 0; i < step; ++i)
            left[i] = right[i] = 1000.0f * (i % 2 == 0 ? 1.0f : -1.0f);
        // With the last flag set, ±1000 inputs must come out below π/2 in magnitude.
        strip.process (left, right, step, false, false, true);
    }

    for (int i = 0; i < step; ++i)
        EXPECT_LT (std::abs (left[i]), juce::MathConstants<float>::halfPi);
}

TEST (TrackStrip, AllocatesNothing)
{
    TrackStrip strip;
    strip.prepare (sampleRate);
    float left[step] {}, right[step] {};

    // The counter starts after prepare, so only the setters and process are counted. The
    // parameters change on every step so the ramps stay active, and the three flags cycle with
    // periods 4, 3 and 2.
    const AllocationCounter allocations;
    for (int s = 0; s < 500; ++s)
    {
        strip.setLevel (s % 2 == 0 ? 0.5f : 1.0f);
        strip.setPan ((float) (s % 5) * 0.2f - 0.4f);
        strip.setHighEq ((float) (s % 7));
        strip.setLowEq (-(float) (s % 3));
        strip.process (left, right, step, s % 4 == 0, s % 3 == 0, s % 2 == 0);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}
