/*
 * Table-driven unit tests of the tape editor's timeline functions: fitting a span into a viewport
 * with a 65-pixel margin, the cubic zoom slider and its inverse, auto-scroll edge zones and
 * speeds, the 220 ms zoom easing in log space, playhead following, the zoom-out toggle, ruler
 * scales and labels, snapping and time formatting. Each test loops over its cases and tags
 * failures with the inputs. The recurring 752 is a view width, and 687 is that width less the
 * 65-pixel margin.
 */
#include "ui/tapeeditor/TimelineMaths.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace TimelineMaths;

namespace
{
    struct FitCase { float seconds; int viewportWidth; float expected; };

    // Visible seconds = seconds × width / (width − 65), so 100 s in 752 px gives about 109.46 s,
    // putting the content across 687 px.
    const FitCase fitCases[] = {
        { 100.0f, 752, 100.0f * 752.0f / 687.0f },
        { 100.0f, 0,   100.0f * 752.0f / 687.0f },      // not laid out: counts as 752 wide
        { 100.0f, 400, 100.0f * 400.0f / 335.0f },
        { 100.0f, 65,  100.0f },                        // no room beside the margins
        { 0.0f,   752, 0.0f },
    };
}

TEST (TimelineMathsTest, VisibleSecondsLeaveTheSixtyFivePixelMargin)
{
    for (const auto& c : fitCases)
        EXPECT_NEAR (visibleSecondsToFit (c.seconds, c.viewportWidth), c.expected, 1e-3f) << c.seconds << " s in " << c.viewportWidth;
}

TEST (TimelineMathsTest, SliderPositionsMapCubicallyOntoVisibleSeconds)
{
    // The cases fit visible = (max − 1)(1 − p)³ + 1: p = 0.5 gives 899 × 0.125 + 1, and p = 0.75
    // at max 100 gives 99 / 64 + 1.
    struct Case { double position; float maxVisible; float visible; };
    const Case cases[] = {
        { 0.0,  900.0f, 900.0f },
        { 1.0,  900.0f, 1.0f },
        { 0.5,  900.0f, 899.0f * 0.125f + 1.0f },
        { 0.75, 100.0f, 99.0f / 64.0f + 1.0f },
        { 0.0,  1.0f,   1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (sliderPositionToVisibleSeconds (c.position, c.maxVisible), c.visible, 1e-3f) << c.position;
        // The inverse recovers the position, except that with max 1 there is no zoom range and it
        // gives 0.
        EXPECT_NEAR (visibleSecondsToSliderPosition (c.visible, c.maxVisible), c.maxVisible > 1.0f ? c.position : 0.0, 1e-5)
            << c.visible << " of " << c.maxVisible;
    }
}

TEST (TimelineMathsTest, SliderPositionsOfOddValues)
{
    // Out-of-range inputs clamp: under 1 s to the closest end (1.0); above the maximum, NaN or
    // infinity to the farthest (0.0).
    EXPECT_EQ (visibleSecondsToSliderPosition (0.5f, 900.0f), 1.0);             // closer than 1 s
    EXPECT_EQ (visibleSecondsToSliderPosition (2000.0f, 900.0f), 0.0);          // beyond the limit
    EXPECT_EQ (visibleSecondsToSliderPosition (std::nanf (""), 900.0f), 0.0);
    EXPECT_EQ (visibleSecondsToSliderPosition (INFINITY, 900.0f), 0.0);
    EXPECT_EQ (visibleSecondsToSliderPosition (5.0f, 1.0f), 0.0);               // nothing to zoom
}

TEST (TimelineMathsTest, AutoScrollNeedsTheFortyPixelEdgeZones)
{
    struct Case { float x; float depth; };
    // Depth is (x − 40) / 40 in the left zone and (x − 712) / 40 in the right, clamped to ±1: x =
    // 20 gives −0.5, x = 732 gives 0.5, and 40 to 712 gives 0.
    const Case cases[] = { { 0.0f, -1.0f }, { -30.0f, -1.0f }, { 20.0f, -0.5f }, { 39.0f, -1.0f / 40.0f }, { 40.0f, 0.0f },
                           { 400.0f, 0.0f }, { 712.0f, 0.0f }, { 732.0f, 0.5f }, { 752.0f, 1.0f }, { 900.0f, 1.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (autoScrollDepth (c.x, 752.0f), c.depth) << c.x;
}

TEST (TimelineMathsTest, AutoScrollSpeedsGrowWithDepthAndTime)
{
    struct Case { float depth; double milliseconds; int step; };
    // Slow speed is 24·a² with at least one pixel, signed like the depth; after 1.5 s it ramps
    // linearly over 4 s to the fast speed, so at 3.5 s full depth gives (24 + 240) / 2 = 132.
    const Case cases[] = {
        { 0.0f,    0.0,    0 },
        { 1.0f,    0.0,    24 },        // slow: 24 a^2
        { 0.5f,    0.0,    6 },
        { 0.025f,  0.0,    1 },         // at least a pixel
        { -1.0f,   0.0,    -24 },
        { 1.0f,    1500.0, 24 },        // the ramp starts after 1.5 s ...
        { 1.0f,    3500.0, 132 },       // ... is half way after 3.5 s ...
        { 1.0f,    5500.0, 240 },       // ... and fast after 5.5 s
        { 0.25f,   9000.0, 138 },       // fast: (sqrt a x 0.85 + 0.15) x 240
        { -0.25f,  9000.0, -138 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (autoScrollStep (c.depth, c.milliseconds), c.step) << c.depth << " after " << c.milliseconds;
}

TEST (TimelineMathsTest, ZoomAnimationIsA220MillisecondSmoothstepInLogSpace)
{
    struct Case { double milliseconds; double eased; };
    // Eased value 3u² − 2u³ with u = ms / 220 clamped to 0..1: u = 0.25 gives 0.1875 − 0.03125 =
    // 0.15625.
    const Case cases[] = { { -10.0, 0.0 }, { 0.0, 0.0 }, { 55.0, 0.15625 }, { 110.0, 0.5 }, { 165.0, 0.84375 }, { 220.0, 1.0 }, { 500.0, 1.0 } };

    for (const auto& c : cases)
        EXPECT_NEAR (animationProgress (c.milliseconds), c.eased, 1e-9) << c.milliseconds;

    // Interpolates the logarithms, so halfway between 1 and 100 is 10 and between 900 and 1 is 30.
    EXPECT_NEAR (animatedVisibleSeconds (1.0f, 100.0f, 0.5), 10.0f, 1e-4f);      // the geometric mean
    EXPECT_NEAR (animatedVisibleSeconds (900.0f, 1.0f, 0.5), 30.0f, 1e-3f);
    EXPECT_NEAR (animatedVisibleSeconds (0.2f, 100.0f, 0.5), 10.0f, 1e-4f);      // below 1 s counts as 1
    EXPECT_NEAR (animatedVisibleSeconds (4.0f, 9.0f, 1.0), 9.0f, 1e-4f);
}

TEST (TimelineMathsTest, FollowingZoomsOutUntilThirtySecondsThenScrolls)
{
    struct Case
    {
        const char* name;
        double position; float pps; int viewX; int viewWidth; int direction; bool locked; float maxVisible;
        FollowStep::Kind kind; float toVisible; float anchor; int newViewX;
    };

    // At 50 pixels per second a 752-pixel view shows 13.74 s between its margins.
    const auto at50 = 687.0f / 50.0f;
    // The playhead sits at 15 + position × pps − viewX; passing 80 % of the width forwards, or 20
    // % backwards, zooms to twice the visible span, capped at 30 s and at the maximum, anchored at
    // 0.65 or 0.35. Once 30 s or more are visible, or when locked, it scrolls instead, putting the
    // playhead at pixel 602: 15 + 40 × 20 − 602 = 213. The locked case at 1 s expects a negative
    // view position, −567.
    const Case cases[] = {
        { "before the edge",        10.0, 50.0f, 0, 752, 1, false, 900.0f, FollowStep::none,   0.0f, 0.0f, 0 },
        { "at 0.8 forwards",        (0.8 * 752 - 15) / 50.0 + 0.001, 50.0f, 0, 752, 1, false, 900.0f,
                                    FollowStep::zoom, visibleSecondsToFit (2.0f * at50, 752), 0.65f, 0 },
        { "the 30 s cap",           20.0, 30.0f, 0, 752, 1, false, 900.0f, FollowStep::zoom, visibleSecondsToFit (30.0f, 752), 0.65f, 0 },
        { "the zoom-out limit",     20.0, 30.0f, 0, 752, 1, false, 25.0f, FollowStep::zoom, 25.0f, 0.65f, 0 },
        { "wide enough: scroll",    40.0, 20.0f, 0, 752, 1, false, 900.0f, FollowStep::scroll, 0.0f, 0.0f, 800 - 602 + 15 },
        { "locked scrolls always",  1.0,  20.0f, 0, 752, 1, true,  900.0f, FollowStep::scroll, 0.0f, 0.0f, 20 - 602 + 15 },
        { "backwards at 0.2",       20.0, 50.0f, 900, 752, -1, false, 900.0f, FollowStep::zoom, visibleSecondsToFit (2.0f * at50, 752), 0.35f, 0 },
        { "backwards, not yet",     30.0, 50.0f, 900, 752, -1, false, 900.0f, FollowStep::none, 0.0f, 0.0f, 0 },
        { "narrow view",            40.0, 20.0f, 0, 65, 1, true, 900.0f, FollowStep::none, 0.0f, 0.0f, 0 },
        { "not laid out",           40.0, 0.0f, 0, 752, 1, true, 900.0f, FollowStep::none, 0.0f, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        const auto step = followStep (c.position, c.pps, c.viewX, c.viewWidth, c.direction, c.locked, c.maxVisible);
        EXPECT_EQ (step.kind, c.kind) << c.name;

        if (c.kind == FollowStep::zoom)
        {
            EXPECT_NEAR (step.toVisible, c.toVisible, 1e-3f) << c.name;
            EXPECT_FLOAT_EQ (step.anchor, c.anchor) << c.name;
        }
        else if (c.kind == FollowStep::scroll)
        {
            EXPECT_EQ (step.viewX, c.newViewX) << c.name;
        }
    }
}

TEST (TimelineMathsTest, OutAlternatesBetweenTheContentAndNineHundredSeconds)
{
    // 100 s of content fitted into a 752-pixel view from its start.
    const auto pps = 687.0f / 100.0f;
    // Fitted to the content from its start, zooming out goes to the full 900 s.
    EXPECT_NEAR (zoomOutTarget (100.0f, 0, 752, pps, 752), visibleSecondsToFit (900.0f, 752), 1e-3f);
    // Scrolled away from the start, or zoomed in: fit the content first.
    EXPECT_NEAR (zoomOutTarget (100.0f, 100, 752, pps, 752), visibleSecondsToFit (100.0f, 752), 1e-3f);
    EXPECT_NEAR (zoomOutTarget (100.0f, 0, 752, 20.0f, 752), visibleSecondsToFit (100.0f, 752), 1e-3f);
    // Already showing all 900 s: back to the content.
    EXPECT_NEAR (zoomOutTarget (100.0f, 0, 752, 687.0f / 900.0f, 752), visibleSecondsToFit (100.0f, 752), 1e-3f);
}

TEST (TimelineMathsTest, RulerScalesFollowTheTable)
{
    struct Case { float pps; float major; int subdivisions; bool hundredths; };
    // Sample points of the scale table: below 1 px/s, one-minute majors in halves without
    // hundredths; from 250 px/s upwards, half-second majors in fifths.
    const Case cases[] = {
        { 0.1f,    60.0f, 2,  false },
        { 0.9f,    60.0f, 2,  false },
        { 1.0f,    60.0f, 10, true },
        { 2.5f,    30.0f, 10, true },
        { 10.0f,   10.0f, 10, true },
        { 50.0f,   5.0f,  5,  true },
        { 100.0f,  1.0f,  10, true },
        { 250.0f,  0.5f,  5,  true },
        { 2000.0f, 0.5f,  5,  true },
    };

    for (const auto& c : cases)
    {
        const auto scale = rulerScaleFor (c.pps);
        EXPECT_FLOAT_EQ (scale.majorSeconds, c.major) << c.pps;
        EXPECT_EQ (scale.subdivisions, c.subdivisions) << c.pps;
        EXPECT_EQ (scale.hundredths, c.hundredths) << c.pps;
    }
}

TEST (TimelineMathsTest, RulerLabels)
{
    const auto coarse = rulerScaleFor (0.9f);
    // Coarse labels are m:ss; values a hair past a whole minute still print it.
    EXPECT_EQ (rulerLabel (0.0, coarse), "0:00");
    EXPECT_EQ (rulerLabel (60.0, coarse), "1:00");
    EXPECT_EQ (rulerLabel (120.0000001, coarse), "2:00");
    EXPECT_EQ (rulerLabel (600.0, coarse), "10:00");

    const auto fine = rulerScaleFor (250.0f);
    EXPECT_EQ (rulerLabel (0.0, fine), "0:00.00");
    EXPECT_EQ (rulerLabel (0.5, fine), "0:00.50");
    // Fine labels add hundredths, and rounding carries into the seconds: 0.99999 becomes 0:01.00.
    EXPECT_EQ (rulerLabel (0.99999, fine), "0:01.00");
    EXPECT_EQ (rulerLabel (61.5, fine), "1:01.50");
}

TEST (TimelineMathsTest, SnappingTakesCandidatesWithinTenPixelsInOrder)
{
    struct Case { const char* name; float t; float pps; std::vector<float> candidates; float snapped; };
    // A candidate snaps when it is strictly under 10 px away; candidates are tried in order, each
    // measured from the already snapped time: 10.5 goes to 10.0, and 10.8 is then 8 px away, so it
    // wins.
    const Case cases[] = {
        { "within 10 px",            10.5f,  10.0f, { 10.0f, 5.0f }, 10.0f },
        { "just inside",             10.99f, 10.0f, { 10.0f }, 10.0f },
        { "10 px is too far",        11.0f,  10.0f, { 10.0f }, 11.0f },
        { "later from the new t",    10.5f,  10.0f, { 10.0f, 10.8f }, 10.8f },
        { "the zoom decides",        10.5f,  100.0f, { 10.0f }, 10.5f },
        { "no candidates",           3.0f,   10.0f, {}, 3.0f },
        { "no scale: no snapping",   3.0f,   0.0f, { 1.0f, 2.0f }, 3.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (snapTime (c.t, c.pps, c.candidates), c.snapped) << c.name;
}

TEST (TimelineMathsTest, TimeTextsRoundToHundredthsFirst)
{
    struct Case { double seconds; const char* text; };
    // Rounding to hundredths comes before splitting off minutes: 59.996 becomes 60.00, so
    // "1:00.00"; −0.001 rounds to zero and loses its sign.
    const Case cases[] = { { 65.25, "1:05.25" }, { -3.5, "-0:03.50" }, { 59.996, "1:00.00" }, { 0.0, "0:00.00" },
                           { 599.999, "10:00.00" }, { 59.994, "0:59.99" }, { -0.001, "0:00.00" }, { 900.0, "15:00.00" } };

    for (const auto& c : cases)
        EXPECT_EQ (formatTime (c.seconds), c.text) << c.seconds;

    // NaN prints as a dashed placeholder rather than digits.
    EXPECT_EQ (formatTime (std::nan ("")), "-:--.--");
}
