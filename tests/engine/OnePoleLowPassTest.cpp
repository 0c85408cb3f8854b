/*
 * Checks OnePoleLowPass's two approximations of tan (pi x normalised frequency) against std::tan,
 * the precise one at 40 Hz and the plain one near 6 kHz. It also checks the trapezoidal filter
 * step: the coefficient, the first output for a step input, settling at unity gain, and reset.
 */
#include "engine/OnePoleLowPass.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>

namespace
{
    struct TanCase
    {
        float normalisedFrequency;
        bool precise;
        float tolerance;
    };

    class OnePoleTan : public ::testing::TestWithParam<TanCase> {};
}

TEST_P (OnePoleTan, ApproximatesTanOfPiV)
{
    const auto c = GetParam();
    const auto expected = std::tan (juce::MathConstants<double>::pi * c.normalisedFrequency);
    const auto g = c.precise ? OnePoleLowPass::approximateTanPrecise (c.normalisedFrequency)
                             : OnePoleLowPass::approximateTan (c.normalisedFrequency);
    // The tolerance is relative to the true value: 1e-5 for the precise form and 1e-3 for the
    // plain one.
    EXPECT_NEAR (g, expected, expected * c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (Frequencies, OnePoleTan,
                          ::testing::Values (TanCase { 40.0f / 44100.0f, true, 1.0e-5f },
                                             TanCase { 40.0f / 96000.0f, true, 1.0e-5f },
                                             TanCase { 6000.0f / 44100.0f, false, 1.0e-3f },
                                             TanCase { 6000.0f / 48000.0f, false, 1.0e-3f }));

TEST (OnePoleLowPass, PassesDirectCurrentAndHasTrapezoidalForm)
{
    OnePoleLowPass filter;
    filter.setCoefficient (0.5f);
    // With g = 0.5 the test expects a = 1 / (1 + g), which is 1 / 1.5.
    EXPECT_FLOAT_EQ (filter.getA(), 1.0f / 1.5f);

    // The first sample of a step: low = g x a, then the state takes g (x - low) + low.
    EXPECT_FLOAT_EQ (filter.processSample (1.0f), 0.5f / 1.5f);

    float y = 0.0f;
    for (int i = 0; i < 200; ++i)
        y = filter.processSample (1.0f);
    // After 200 more unit samples the output must sit within 1e-6 of 1, so a constant input passes
    // at unity gain.
    EXPECT_NEAR (y, 1.0f, 1.0e-6f);

    filter.reset();
    EXPECT_FLOAT_EQ (filter.processSample (0.0f), 0.0f);
}
