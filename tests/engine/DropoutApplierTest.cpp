/*
 * Tests a dropout applier that multiplies each channel by a gain and passes it through a
 * high-shelf biquad, both supplied through setDropoutState. Each gain ramps from its previous
 * value across the buffer, so tests that only care about settled values process twice and check
 * the second buffer. In stereo mode each channel keeps its own gain and shelf. In the mono modes
 * the first channel's input goes to both outputs, using the first or second channel's gain and
 * shelf as the mode selects.
 */
#include "engine/DropoutApplier.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{
    // A shelf at 8560 Hz for 44.1 kHz with Q 1; at 0 dB it leaves the signal unchanged.
    Biquad shelf (float gainDb)
    {
        Biquad filter;
        filter.setAll (Biquad::highShelf, gainDb, 8560.0f, 44100.0f, 1.0f);
        return filter;
    }

    juce::AudioBuffer<float> constantBuffer (float left, float right, int numSamples = 32)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, numSamples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, numSamples);
        return buffer;
    }

    struct ModeCase
    {
        const char* name;
        int mode;
        float expectedLeft, expectedRight;   // the settled output of left 1, right 2 at gains 0.5 and 0.25
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const ModeCase& c, std::ostream* os)   { *os << c.name; }

    // Stereo gives 1 x 0.5 = 0.5 on the left and 2 x 0.25 = 0.5 on the right.
    const ModeCase modeCases[] = {
        { "StereoKeepsEachChannelsOwnDip",    DropoutApplier::stereo,     0.5f,  0.5f },   // 1 x 0.5, 2 x 0.25
        { "MonoFirstUsesTheFirstDip",         DropoutApplier::monoFirst,  0.5f,  0.5f },   // left 1 x 0.5 in both
        { "MonoSecondUsesTheSecondDip",       DropoutApplier::monoSecond, 0.25f, 0.25f },  // left 1 x 0.25 in both
    };

    class DropoutApplierModes : public ::testing::TestWithParam<ModeCase> {};
}

TEST_P (DropoutApplierModes, AppliesTheRightChannelsDips)
{
    const auto& c = GetParam();
    DropoutApplier applier;
    applier.setChannelMode (c.mode);
    // Neutral shelves, so only the gains shape the output.
    applier.setDropoutState (shelf (0.0f), shelf (0.0f), 0.5f, 0.25f);

    auto first = constantBuffer (1.0f, 2.0f);
    applier.process (first);
    // The first pass ramps the gains to their targets; this second pass should then run at a
    // steady gain.
    auto second = constantBuffer (1.0f, 2.0f);
    applier.process (second);

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_FLOAT_EQ (second.getSample (0, i), c.expectedLeft) << i;
        EXPECT_FLOAT_EQ (second.getSample (1, i), c.expectedRight) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (ChannelModes, DropoutApplierModes, ::testing::ValuesIn (modeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (DropoutApplier, GainsRampAcrossTheBuffer)
{
    DropoutApplier applier;
    // Channel 0 dips to 0 while channel 1 stays at 1.
    applier.setDropoutState (shelf (0.0f), shelf (0.0f), 0.0f, 1.0f);

    auto buffer = constantBuffer (1.0f, 1.0f, 10);
    applier.process (buffer);

    // From 1 towards 0 in ten equal steps, the first sample already one step down; the other
    // channel stays at 1.
    for (int i = 0; i < 10; ++i)
    {
        // For example, i = 0 gives 0.9 and i = 9 gives 0, so the target is reached on the buffer's
        // last sample.
        EXPECT_NEAR (buffer.getSample (0, i), 1.0f - 0.1f * (float) (i + 1), 1.0e-6f) << i;
        // Compared exactly: a gain of 1 from a start of 1 with a 0 dB shelf must leave the samples
        // unchanged.
        EXPECT_EQ (buffer.getSample (1, i), 1.0f) << i;
    }
}

TEST (DropoutApplier, MonoSecondFiltersThroughTheSecondShelf)
{
    // The first shelf cuts 20 dB of treble, the second is neutral: a mono track on the second
    // channel passes untouched, one on the first does not.
    juce::AudioBuffer<float> alternating (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        // Alternating +1 and -1 is the highest frequency a 44.1 kHz buffer can hold, where a -20
        // dB treble shelf cuts hardest.
        alternating.setSample (0, i, (i % 2) == 0 ? 1.0f : -1.0f);
        // The second channel is silent, so mono output here comes from the first channel's input.
        alternating.setSample (1, i, 0.0f);
    }

    DropoutApplier second, first;
    second.setChannelMode (DropoutApplier::monoSecond);
    first.setChannelMode (DropoutApplier::monoFirst);
    // Both appliers get the same state and differ only in channel mode.
    for (auto* applier : { &second, &first })
        applier->setDropoutState (shelf (-20.0f), shelf (0.0f), 1.0f, 1.0f);

    auto secondBuffer = alternating;
    auto firstBuffer = alternating;
    second.process (secondBuffer);
    first.process (firstBuffer);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (secondBuffer.getSample (0, i), alternating.getSample (0, i));
        EXPECT_EQ (secondBuffer.getSample (1, i), alternating.getSample (0, i));
        EXPECT_EQ (firstBuffer.getSample (1, i), firstBuffer.getSample (0, i));
    }
    // Once the filter has settled, -20 dB (a factor of 0.1) at this frequency leaves well under
    // 0.2.
    EXPECT_LT (std::abs (firstBuffer.getSample (0, 63)), 0.2f);
}

TEST (DropoutApplier, ResetReturnsToNoDip)
{
    DropoutApplier applier;
    applier.setDropoutState (shelf (0.0f), shelf (0.0f), 0.0f, 0.0f);
    auto buffer = constantBuffer (1.0f, 1.0f);
    applier.process (buffer);

    // After reset, the first sample already comes out at exactly 1, so the gain restarts at 1 and
    // does not ramp up from the earlier 0.
    applier.reset();
    applier.setDropoutState (shelf (0.0f), shelf (0.0f), 1.0f, 1.0f);
    buffer = constantBuffer (1.0f, 1.0f);
    applier.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 31), 1.0f);
}
