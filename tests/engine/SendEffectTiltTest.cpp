#include "engine/SendEffectTilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
    constexpr std::size_t stepSamples = 32;
    constexpr float delayBypass = 0.01f;

    // Gain of the tilt for a steady sine: the RMS of the second half of two seconds of output over the
    // input's RMS, so the filter has long settled.
    float sineGain (float tilt, float frequencyHz, float sampleRate)
    {
        SendEffectTilt filter (delayBypass);
        filter.prepare (sampleRate);

        const auto total = static_cast<std::size_t> (2.0f * sampleRate) / stepSamples * stepSamples;
        double inputSquares = 0.0;
        double outputSquares = 0.0;
        std::vector<float> left (stepSamples), right (stepSamples);

        for (std::size_t start = 0; start < total; start += stepSamples)
        {
            for (std::size_t i = 0; i < stepSamples; ++i)
                left[i] = right[i] = static_cast<float> (
                    std::sin (2.0 * std::numbers::pi * frequencyHz * static_cast<double> (start + i) / sampleRate));

            const std::vector<float> input = left;
            if (filter.beginBlock (tilt, stepSamples))
                for (std::size_t i = 0; i < stepSamples; ++i)
                    filter.processFrame (left[i], right[i]);

            if (start >= total / 2)
                for (std::size_t i = 0; i < stepSamples; ++i)
                {
                    inputSquares += input[i] * input[i];
                    outputSquares += left[i] * left[i];
                }
        }
        return static_cast<float> (std::sqrt (outputSquares / inputSquares));
    }

    struct ResponseCase
    {
        const char* name;
        float tilt;
        float frequencyHz;
        float sampleRate;
        float minimumGain;
        float maximumGain;
    };

    const ResponseCase responseCases[] = {
        // Fully dark: a 440 Hz low-pass keeps the lows and removes the highs, at any sample rate.
        { "darkKeepsLows", -1.0f, 100.0f, 44100.0f, 0.97f, 1.08f },
        { "darkRemovesHighs", -1.0f, 5000.0f, 44100.0f, 0.0f, 0.01f },
        { "darkRemovesHighsAt96k", -1.0f, 5000.0f, 96000.0f, 0.0f, 0.01f },
        // Fully bright: a 5440 Hz high-pass removes the lows and keeps the highs.
        { "brightRemovesLows", 1.0f, 100.0f, 44100.0f, 0.0f, 0.001f },
        { "brightKeepsHighs", 1.0f, 15000.0f, 44100.0f, 0.95f, 1.1f },
        // Half way into the crossfade: half of the signal is filtered (here almost entirely removed).
        { "crossfadeHalfWay", 0.1f, 50.0f, 44100.0f, 0.47f, 0.51f },
        // Inside the crossfade's dead band: filtered but mixed in at nothing.
        { "deadBandLeavesSignal", 0.03f, 100.0f, 44100.0f, 0.9999f, 1.0001f },
    };
}

class SendEffectTiltResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (SendEffectTiltResponse, ShapesASteadySine)
{
    const auto& c = GetParam();
    const float gain = sineGain (c.tilt, c.frequencyHz, c.sampleRate);
    EXPECT_GE (gain, c.minimumGain);
    EXPECT_LE (gain, c.maximumGain);
}

INSTANTIATE_TEST_SUITE_P (Cases, SendEffectTiltResponse, ::testing::ValuesIn (responseCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (SendEffectTilt, BypassesAtOrBelowItsThresholdAndKeepsTheCrossfade)
{
    SendEffectTilt filter (delayBypass);
    filter.prepare (44100.0f);

    ASSERT_TRUE (filter.beginBlock (-1.0f, stepSamples));
    float left = 1.0f, right = 1.0f;
    for (std::size_t i = 0; i < stepSamples; ++i)
        filter.processFrame (left, right);
    EXPECT_NEAR (filter.getMix(), 1.0f, 1.0e-6f);

    EXPECT_FALSE (filter.beginBlock (delayBypass, stepSamples));
    EXPECT_FALSE (filter.beginBlock (-delayBypass, stepSamples));
    EXPECT_FALSE (filter.beginBlock (std::nanf (""), stepSamples));
    EXPECT_FALSE (filter.beginBlock (-1.0f, 0));
    EXPECT_NEAR (filter.getMix(), 1.0f, 1.0e-6f);

    EXPECT_TRUE (filter.beginBlock (0.0101f, stepSamples));
}

TEST (SendEffectTilt, CrossfadeRampsAcrossOneBlockFromWhereItStood)
{
    SendEffectTilt filter (delayBypass);
    filter.prepare (44100.0f);

    ASSERT_TRUE (filter.beginBlock (-1.0f, stepSamples));
    std::vector<float> mixes;
    for (std::size_t i = 0; i < stepSamples; ++i)
    {
        float left = 0.0f, right = 0.0f;
        filter.processFrame (left, right);
        mixes.push_back (filter.getMix());
    }
    EXPECT_NEAR (mixes.front(), 1.0f / stepSamples, 1.0e-6f);
    EXPECT_NEAR (mixes[stepSamples / 2 - 1], 0.5f, 1.0e-6f);
    EXPECT_NEAR (mixes.back(), 1.0f, 1.0e-6f);

    // A tilt of -0.1 wants half the filtered signal: the next block glides from 1 down to 0.5.
    ASSERT_TRUE (filter.beginBlock (-0.1f, stepSamples));
    float left = 0.0f, right = 0.0f;
    filter.processFrame (left, right);
    EXPECT_NEAR (filter.getMix(), 1.0f - 0.5f / stepSamples, 1.0e-5f);
}

TEST (SendEffectTilt, ResetClearsTheFiltersButNotTheCrossfade)
{
    SendEffectTilt filter (delayBypass);
    filter.prepare (44100.0f);

    // A settled low-pass passes a constant fully.
    float left = 0.0f, right = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        ASSERT_TRUE (filter.beginBlock (-1.0f, stepSamples));
        for (std::size_t i = 0; i < stepSamples; ++i)
        {
            left = right = 1.0f;
            filter.processFrame (left, right);
        }
    }
    EXPECT_NEAR (left, 1.0f, 1.0e-4f);

    // After a reset the low-pass starts again from rest, fully mixed in from the first frame.
    filter.reset();
    ASSERT_TRUE (filter.beginBlock (-1.0f, stepSamples));
    left = right = 1.0f;
    filter.processFrame (left, right);
    EXPECT_LT (left, 0.01f);
    EXPECT_FLOAT_EQ (left, right);
}
