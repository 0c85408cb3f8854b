/*
 * Tests a drive stage that shapes each sample as atan(gain * x), with gain = 12 * drive + 0.8.
 * When a ramp length is set, the drive moves linearly towards a new target over that many samples
 * and keeps its last value between calls. Also tests applyTapeDrive, which runs the stage over a
 * stereo buffer, can leave channel 1 untouched, and allocates no memory.
 */
#include "engine/DriveStage.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    struct GainCase
    {
        float drive;
        float expectedGain;
    };

    class DriveStageSmallSignal : public ::testing::TestWithParam<GainCase> {};
}

TEST_P (DriveStageSmallSignal, GainIsTwelveTimesDrivePlusPointEight)
{
    const auto c = GetParam();
    DriveStage stage (c.drive);

    // At this size atan(g x) is within float rounding of g x, so the output divided by the input
    // gives the gain. For example, drive 0.25 gives 12 * 0.25 + 0.8 = 3.8.
    constexpr float tiny = 1.0e-5f;
    float first[] = { tiny, -tiny };
    stage.process (first, nullptr, 2);

    EXPECT_NEAR (first[0] / tiny, c.expectedGain, c.expectedGain * 1.0e-5f);
    EXPECT_NEAR (first[1] / -tiny, c.expectedGain, c.expectedGain * 1.0e-5f);
    EXPECT_FLOAT_EQ (DriveStage::getSmallSignalGain (c.drive), c.expectedGain);
}

INSTANTIATE_TEST_SUITE_P (Drives, DriveStageSmallSignal,
                          ::testing::Values (GainCase { 0.0f, 0.8f }, GainCase { 0.25f, 3.8f },
                                             GainCase { 0.5f, 6.8f }, GainCase { 1.0f, 12.8f }));

TEST (DriveStage, LargeSignalsStayWithinHalfPi)
{
    DriveStage stage (1.0f);
    float samples[] = { 1000.0f, -1000.0f, 3.0f };
    stage.process (samples, nullptr, 3);

    // atan(12.8 * 1000) lies within 1e-4 of pi / 2, so large inputs saturate.
    EXPECT_NEAR (samples[0], juce::MathConstants<float>::halfPi, 1.0e-3f);
    EXPECT_NEAR (samples[1], -juce::MathConstants<float>::halfPi, 1.0e-3f);
    EXPECT_FLOAT_EQ (samples[2], std::atan (12.8f * 3.0f));
}

TEST (DriveStage, DriveRampsPerSampleAndKeepsItsLastValue)
{
    DriveStage stage (0.0f);
    stage.setRampLength (4);
    stage.setDrive (1.0f);

    float samples[] = { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f };
    // A ramp of 4 from 0 to 1 moves 0.25 per sample, and the first sample already uses 0.25. After
    // two samples the drive is 0.5.
    stage.process (samples, nullptr, 2);
    EXPECT_FLOAT_EQ (stage.getLastValue(), 0.5f);
    EXPECT_FLOAT_EQ (samples[0], std::atan ((12.0f * 0.25f + 0.8f) * 0.1f));
    EXPECT_FLOAT_EQ (samples[1], std::atan ((12.0f * 0.5f + 0.8f) * 0.1f));

    // The last two ramp steps reach 1, and samples 4 and 5 then hold at 1.
    stage.process (samples + 2, nullptr, 4);
    EXPECT_FLOAT_EQ (stage.getLastValue(), 1.0f);
    EXPECT_FLOAT_EQ (samples[5], std::atan (12.8f * 0.1f));
}

TEST (DriveStage, ApplyTapeDriveLeavesTheSecondChannelWhenAsked)
{
    DriveStage effectDrive (0.0f);
    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    for (int i = 0; i < 8; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, 0.5f);
    }

    // With true, channel 1 is left as it was. Drive 0 gives a gain of 0.8 on channel 0.
    applyTapeDrive (effectDrive, buffer, true);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), std::atan (0.8f * 0.5f));
        EXPECT_EQ (buffer.getSample (1, i), 0.5f);
    }

    applyTapeDrive (effectDrive, buffer, false);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 7), std::atan (0.8f * 0.5f));
}

TEST (DriveStage, AllocatesNothing)
{
    DriveStage stage (0.25f);
    stage.setRampLength (4410);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();

    // Counts allocations from here on. Changing the target on every block while a 4410-sample ramp
    // is still running must not allocate.
    const AllocationCounter allocations;
    for (int i = 0; i < 100; ++i)
    {
        stage.setDrive ((float) (i % 3) * 0.3f);
        applyTapeDrive (stage, buffer, false);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}
