/*
 * Tests a modulation oscillator whose next() returns the left value at the current phase and then
 * advances the phase by the increment, wrapping at 1. The right value, read from getRightOutput,
 * runs a quarter cycle later. The tests also cover phase offset, seeded sample-and-hold that
 * redraws only on a wrap, and smoothing. The helper valueAt builds a fresh oscillator with
 * increment 0, so next() reads the waveform at exactly the set phase.
 */
#include "engine/ModulationOscillator.h"

#include <gtest/gtest.h>
#include <ostream>
#include <cmath>
#include <set>
#include <vector>

namespace
{
    struct ShapeCase
    {
        const char* name;
        int waveform;
        float expected[4];   // left value at phases 0, 0.25, 0.5, 0.75
        float tolerance;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const ShapeCase& c, std::ostream* os)   { *os << c.name; }

    // The dip falls from -1 at the cycle start back towards 0: -1.000987 e^(-6.921614 p) + 0.000987.
    const ShapeCase shapeCases[] = {
        { "Square",      ModulationOscillator::square,      {  1.0f,  1.0f,  1.0f, -1.0f }, 0.0f },
        { "Saw",         ModulationOscillator::saw,         {  1.0f,  0.5f,  0.0f, -0.5f }, 1.0e-6f },
        { "Triangle",    ModulationOscillator::triangle,    { -1.0f,  0.0f,  1.0f,  0.0f }, 1.0e-6f },
        { "Sine",        ModulationOscillator::sine,        {  0.0f,  1.0f,  0.0f, -1.0f }, 2.0e-3f },
        { "Dip",         ModulationOscillator::dip,         { -1.0f, -0.1764f, -0.03046f, -0.004585f }, 2.0e-4f },
        { "ReversedDip", ModulationOscillator::reversedDip, {  0.0f, -0.004585f, -0.03046f, -0.1764f }, 2.0e-4f },
    };

    class OscillatorShape : public ::testing::TestWithParam<ShapeCase> {};

    float valueAt (int waveform, float phase, float* right = nullptr)
    {
        ModulationOscillator oscillator;
        oscillator.setWaveform (waveform);
        oscillator.setIncrement (0.0f);
        oscillator.setPhase (phase);
        const auto left = oscillator.next();
        if (right != nullptr)
            *right = oscillator.getRightOutput();
        return left;
    }
}

TEST_P (OscillatorShape, ValuesAtQuarterPhases)
{
    const auto& c = GetParam();
    const float phases[] = { 0.0f, 0.25f, 0.5f, 0.75f };

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (valueAt (c.waveform, phases[i]), c.expected[i], c.tolerance) << "phase " << phases[i];
}

TEST_P (OscillatorShape, RightRunsAQuarterCycleLater)
{
    const auto& c = GetParam();
    // The dip shapes leave the right output at 0.
    const bool rightIsSilent = c.waveform == ModulationOscillator::dip || c.waveform == ModulationOscillator::reversedDip;
    const float phases[] = { 0.0f, 0.25f, 0.5f, 0.75f };

    for (int i = 0; i < 4; ++i)
    {
        float right = 0.0f;
        valueAt (c.waveform, phases[i], &right);
        // The right value at phase p equals the left value at p + 0.25, which is the next quarter
        // wrapped round.
        EXPECT_NEAR (right, rightIsSilent ? 0.0f : c.expected[(i + 1) % 4], c.tolerance) << "phase " << phases[i];
    }
}

INSTANTIATE_TEST_SUITE_P (Shapes, OscillatorShape, ::testing::ValuesIn (shapeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ModulationOscillator, PhaseAdvancesAndWrapsOncePerStep)
{
    ModulationOscillator oscillator;
    oscillator.setWaveform (ModulationOscillator::saw);
    oscillator.setIncrement (0.3f);

    // The saw is 1 - 2p. The read happens before the advance, so the first value is for phase 0;
    // 0.9 + 0.3 wraps to 0.2, giving 0.6.
    const float expected[] = { 1.0f, 0.4f, -0.2f, -0.8f, 0.6f };   // phases 0, 0.3, 0.6, 0.9, 0.2
    for (const auto value : expected)
        EXPECT_NEAR (oscillator.next(), value, 1.0e-5f);
}

TEST (ModulationOscillator, PhaseOffsetShiftsBothValues)
{
    ModulationOscillator oscillator;
    oscillator.setWaveform (ModulationOscillator::saw);
    oscillator.setIncrement (0.0f);
    // The offset moves the left value to the saw at 0.5 (0) and the right value to 0.75 (-0.5).
    oscillator.setPhaseOffset (0.5f);

    EXPECT_NEAR (oscillator.next(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (oscillator.getRightOutput(), -0.5f, 1.0e-6f);
}

TEST (ModulationOscillator, SampleAndHoldDrawsOnlyWhenThePhaseWraps)
{
    ModulationOscillator oscillator (11);
    oscillator.setWaveform (ModulationOscillator::sampleAndHold);
    // An increment of 0.125 wraps every 8 steps, so only steps 0, 8, 16 and so on may change the
    // value.
    oscillator.setIncrement (0.125f);

    std::vector<float> values;
    for (int step = 0; step < 100; ++step)
    {
        const auto value = oscillator.next();
        ASSERT_GE (value, -1.0f);
        ASSERT_LE (value, 1.0f);

        if (step % 8 != 0)
            ASSERT_EQ (value, values.back()) << "changed inside a cycle at step " << step;
        values.push_back (value);
    }

    // 100 steps give 13 draws, and more than 8 distinct values shows the draws really vary.
    EXPECT_GT (std::set<float> (values.begin(), values.end()).size(), 8u);

    // Standing still: no phase wrap, no new value.
    oscillator.setIncrement (0.0f);
    const auto held = oscillator.next();
    for (int step = 0; step < 100; ++step)
        ASSERT_EQ (oscillator.next(), held);
}

TEST (ModulationOscillator, EqualSeedsGiveEqualRandomValues)
{
    auto sequence = [] (juce::int64 seed)
    {
        ModulationOscillator oscillator (seed);
        oscillator.setWaveform (ModulationOscillator::sampleAndHold);
        oscillator.setIncrement (0.5f);
        // Smoothing is on, so the smoothed left and right outputs must also depend only on the
        // seed.
        oscillator.setSmoothing (0.5f);

        std::vector<float> values;
        for (int step = 0; step < 200; ++step)
        {
            values.push_back (oscillator.next());
            values.push_back (oscillator.getRightOutput());
        }
        return values;
    };

    EXPECT_EQ (sequence (42), sequence (42));
    EXPECT_NE (sequence (42), sequence (43));
}

TEST (ModulationOscillator, SettleStartsTheSmootherAtTheValue)
{
    ModulationOscillator oscillator;
    oscillator.setWaveform (ModulationOscillator::square);
    oscillator.setIncrement (0.001f);
    oscillator.setSmoothing (1.0f);

    // Even with full smoothing the first value is near 1, so the smoother starts at the waveform
    // value and does not rise from 0.
    EXPECT_NEAR (oscillator.next(), 1.0f, 0.01f);
}

TEST (ModulationOscillator, SmoothingSoftensTheEdges)
{
    // A square at 0.05 cycles per step, heavily smoothed: it never jumps across its range in one
    // step, stays within it, and still reaches most of it.
    ModulationOscillator smoothed;
    smoothed.setWaveform (ModulationOscillator::square);
    smoothed.setIncrement (0.05f);
    smoothed.setSmoothingFrequency (0.05f);
    smoothed.setSmoothing (1.0f);

    float previous = smoothed.next();
    float lowest = previous;
    for (int step = 0; step < 400; ++step)
    {
        const auto value = smoothed.next();
        // An unsmoothed square would jump by 2, from +1 to -1, in a single step.
        ASSERT_LT (std::abs (value - previous), 1.0f);
        ASSERT_LE (std::abs (value), 1.0f);
        lowest = std::min (lowest, value);
        previous = value;
    }

    EXPECT_LT (lowest, -0.5f);
}
