/*
 * Exercises the pure pitch helpers: ratio and semitone conversion, the drag stepping used by the
 * pitch widget, the clip offset kept aligned across a repitch, the two pitch resets, and the value
 * text. Each test feeds fixed inputs and compares against hand-worked numbers.
 */
#include "ui/tapeeditor/PitchMaths.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace PitchMaths;

TEST (PitchMathsTest, SemitonesOfRatiosHaveCentResolution)
{
    struct Case { float ratio; float semitones; };
    const Case cases[] = { { 1.0f, 0.0f }, { 2.0f, 12.0f }, { 0.5f, -12.0f }, { std::pow (2.0f, 1.0f / 12.0f), 1.0f },
                           { std::pow (2.0f, 0.507f / 12.0f), 0.51f }, { 4.0f, 24.0f }, { 0.0f, 0.0f }, { -1.0f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (semitonesFromRatio (c.ratio), c.semitones, 1e-4f) << c.ratio;

    EXPECT_NEAR (ratioFromSemitones (12.0f), 2.0f, 1e-6f);
    // -0.504 gives the ratio of -0.50, so this direction rounds to cents too.
    EXPECT_NEAR (ratioFromSemitones (-0.504f), std::pow (2.0f, -0.5f / 12.0f), 1e-6f);
}

TEST (PitchMathsTest, DragStepsByFourPixelsASemitoneAndTwentyWithShift)
{
    struct Case
    {
        const char* name;
        float dy; bool cents; bool shift; bool command; float atPress; float value;
    };

    // From these cases, a semitone takes 4 px, or 20 px with Shift; in cents mode a pixel is 5
    // cents, or 1 cent per 5 px with Shift. Cents upward from 0 absorb the first 5 px: 8 px gives
    // 3 × 0.05 = 0.15. Command removes that zone, and the results are clamped to ±24.
    const Case cases[] = {
        { "4 px up from 1",               4.0f,   false, false, false, 1.0f,   2.0f },
        { "8 px up from 1",               8.0f,   false, false, false, 1.0f,   3.0f },
        { "4 px down from 1",            -4.0f,   false, false, false, 1.0f,   0.0f },
        { "20 px with Shift",             20.0f,  false, true,  false, 1.0f,   2.0f },
        { "4 px with Shift is too little", 4.0f,  false, true,  false, 1.0f,   1.0f },
        { "cents: 20 px is a semitone",   20.0f,  true,  false, false, 1.0f,   2.0f },
        { "cents: 1 px is 5 cents",       1.0f,   true,  false, false, 1.0f,   1.05f },
        { "cents with Shift",             20.0f,  true,  true,  false, 1.0f,   1.04f },
        { "up from 0 passes the sticky zone",  4.0f, false, false, false, 0.0f, 1.0f },
        { "cents up from 0 stick at 0",   5.0f,   true,  false, false, 0.0f,   0.0f },
        { "cents up from 0 leave later",  8.0f,   true,  false, false, 0.0f,   0.15f },
        { "command: no sticky zone",      5.0f,   true,  false, true,  0.0f,   0.25f },
        { "down from 0 at once",         -4.0f,   false, false, false, 0.0f,  -1.0f },
        { "the top limit",                400.0f, false, false, false, 20.0f,  24.0f },
        { "the bottom limit",            -400.0f, false, false, false, -20.0f, -24.0f },
    };

    // The accumulator starts at 0, so `dy` is the whole move since the press.
    for (const auto& c : cases)
        EXPECT_NEAR (dragStep (0.0f, c.dy, c.cents, c.shift, c.command, c.atPress).value, c.value, 1e-4f) << c.name;
}

TEST (PitchMathsTest, CrossingZeroHoldsForHalfASemitone)
{
    // From -2 semitones upwards in cents: the value reaches 0 and stays there for half a semitone.
    std::vector<float> values;
    float accumulator = 0.0f;

    for (int i = 0; i < 60; ++i)
    {
        // The accumulator is carried from step to step while the press value stays -2: the 40th
        // pixel reaches 0, the 51st leaves it, and the 60th gives 10 × 0.05 = 0.5.
        const auto step = dragStep (accumulator, 1.0f, true, false, false, -2.0f);
        accumulator = step.accumulator;
        values.push_back (step.value);
    }

    const auto zeros = std::count_if (values.begin(), values.end(), [] (float v) { return std::abs (v) < 1e-4f; });
    EXPECT_EQ (zeros, 11);      // 0.5 semitone at 5 cents a pixel, both ends included
    EXPECT_NEAR (values.back(), 0.5f, 1e-4f);
}

TEST (PitchMathsTest, TheAccumulatorStaysWithinTheLimits)
{
    // Far beyond the top, a move back down acts at once.
    auto step = dragStep (0.0f, 1000.0f, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ (step.value, 24.0f);
    // The accumulator is clamped at the limit, so 4 px back down gives 23 immediately instead of
    // first unwinding 1000 px.
    step = dragStep (step.accumulator, -4.0f, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ (step.value, 23.0f);
}

TEST (PitchMathsTest, TheOffsetKeepsTheClipAligned)
{
    // Doubling the pitch halves the distance in the sample from the clip's start.
    EXPECT_FLOAT_EQ (alignedOffset (2.0f, 6.0f, 1.0f, 2.0f), 4.0f);
    // All three cases fit first + (second − first) × third / fourth: 2 + 4 × 2 / 1 = 10.
    EXPECT_FLOAT_EQ (alignedOffset (2.0f, 6.0f, 2.0f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ (alignedOffset (0.0f, 3.0f, 1.5f, 1.5f), 3.0f);
}

TEST (PitchMathsTest, ResetsDropTheWholeOrTheCents)
{
    EXPECT_FLOAT_EQ (resetRatio (true, 3.4f), 1.0f);
    // Without the whole reset, the fraction is dropped toward zero on both sides: 3.4 becomes 3
    // and -3.4 becomes -3.
    EXPECT_NEAR (resetRatio (false, 3.4f), std::pow (2.0f, 3.0f / 12.0f), 1e-6f);
    EXPECT_NEAR (resetRatio (false, -3.4f), std::pow (2.0f, -3.0f / 12.0f), 1e-6f);
}

TEST (PitchMathsTest, ValueTexts)
{
    struct Case { int track; float semitones; const char* text; };
    // Two decimals with an explicit sign; zero, including 0.004 rounded to 0.00, gets a space
    // instead of a sign.
    const Case cases[] = { { 1, 1.0f, "Track 1 Pitch: +1.00" }, { 2, -0.5f, "Track 2 Pitch: -0.50" }, { 3, 0.0f, "Track 3 Pitch:  0.00" },
                           { 4, 12.346f, "Track 4 Pitch: +12.35" }, { 1, -24.0f, "Track 1 Pitch: -24.00" }, { 1, 0.004f, "Track 1 Pitch:  0.00" } };

    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.track, c.semitones), c.text) << c.semitones;
}
