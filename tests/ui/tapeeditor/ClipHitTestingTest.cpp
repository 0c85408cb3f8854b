/*
 * Tests the hit-testing helpers that map a pointer on a clip lane to a zone and a zone to a drag
 * mode, undo name, hint label and cursor. Rectangles come from getClipHitRects for a ClipLayout,
 * and getHitZone resolves a point using those rectangles, the fade curves and a three-flag state.
 * Expected values are worked in pixels from a 15-pixel left margin, a body spanning y 4 to 63, and
 * handles stacked as top, middle and bottom. isSingleLoopPass decides whether the middle handles
 * are offered.
 */
#include "ui/tapeeditor/ClipHitTesting.h"
#include <gtest/gtest.h>

namespace
{
    // Each layout loops over a 4-second source and defaults to a 900-second tape and mouse-sized
    // handles.
    ClipLayout layout (float start, float end, float pps, float tapeLength = 900.0f, bool touch = false)
    {
        ClipLayout l;
        l.clip.start = start;
        l.clip.end = end;
        l.clip.sourceLoopEnd = 4.0f;
        l.pixelsPerSecond = pps;
        l.tapeLength = tapeLength;
        l.touch = touch;
        return l;
    }

    // From the cases below: a false first flag gives no zone, a true middle flag gives no zone,
    // and the third flag enables the middle handles.
    const ClipHitState withSample { true, false, false };
    const ClipHitState singlePass { true, false, true };
}

struct HitRectCase
{
    const char* name;
    bool touch;
    // A pointer to member lets one table check a different rectangle per case.
    juce::Rectangle<int> ClipHitRects::* rect;
    juce::Rectangle<int> expected;
};

TEST (ClipHitTestingTest, HandleRectanglesForMouseAndTouch)
{
    // A clip 2 s to 6 s at 10 pixels per second: x 35 to 75; fades 1 s and 0.5 s.
    const HitRectCase cases[] = {
        { "body",            false, &ClipHitRects::body,          { 35, 4, 40, 59 } },
        { "startTop",        false, &ClipHitRects::startTop,      { 20, 4, 15, 19 } },
        { "endTop",          false, &ClipHitRects::endTop,        { 75, 4, 15, 19 } },
        { "startMiddle",     false, &ClipHitRects::startMiddle,   { 20, 23, 15, 19 } },
        { "endBottom",       false, &ClipHitRects::endBottom,     { 75, 42, 15, 21 } },
        { "fadeIn",          false, &ClipHitRects::fadeInHandle,  { 45, 4, 12, 12 } },
        { "fadeOut",         false, &ClipHitRects::fadeOutHandle, { 58, 4, 12, 12 } },
        { "no wrap",         false, &ClipHitRects::wrappedBody,   {} },
        // Touch: 18 pixels outside, reaching 8 pixels into this 40-pixel clip; larger fade handles.
        { "touch startTop",  true,  &ClipHitRects::startTop,      { 17, 4, 26, 19 } },
        { "touch endTop",    true,  &ClipHitRects::endTop,        { 67, 4, 26, 19 } },
        { "touch bottom",    true,  &ClipHitRects::startBottom,   { 17, 42, 26, 21 } },
        { "touch fadeIn",    true,  &ClipHitRects::fadeInHandle,  { 45, 4, 22, 18 } },
        { "touch fadeOut",   true,  &ClipHitRects::fadeOutHandle, { 48, 4, 22, 18 } },
    };

    for (const auto& c : cases)
    {
        auto l = layout (2.0f, 6.0f, 10.0f, 900.0f, c.touch);
        l.clip.fadeIn = 1.0f;
        l.clip.fadeOut = 0.5f;
        EXPECT_EQ (getClipHitRects (l).*(c.rect), c.expected) << c.name;
    }
}

TEST (ClipHitTestingTest, TouchReachIsAtMostTwelvePixels)
{
    // A 100-pixel clip from x 15: the handle starts at 15 - 18 = -3 and is 30 wide, reaching only
    // 12 pixels inside.
    const auto wide = getClipHitRects (layout (0.0f, 10.0f, 10.0f, 900.0f, true));
    EXPECT_EQ (wide.startTop, juce::Rectangle<int> (-3, 4, 30, 19));

    const auto narrow = getClipHitRects (layout (0.0f, 2.0f, 10.0f, 900.0f, true));
    // A 20-pixel clip: 18 pixels wide, so the handle reaches no distance inside it.
    EXPECT_EQ (narrow.startTop.getWidth(), 18);
}

TEST (ClipHitTestingTest, WrappingClipHasWrappedHandlesUnlessTheyMeetTheStartGuard)
{
    // L = 10 s: a clip 8 s to 13 s wraps; its wrapped part ends at x 45.
    const auto wraps = getClipHitRects (layout (8.0f, 13.0f, 10.0f, 10.0f));
    // The wrapped part starts at x 0, covering the margin, and ends at 15 + 10 × 3 = 45, where its
    // end handles begin.
    EXPECT_EQ (wraps.wrappedBody, juce::Rectangle<int> (0, 4, 45, 59));
    EXPECT_EQ (wraps.wrappedEndTop, juce::Rectangle<int> (45, 4, 15, 19));
    EXPECT_EQ (wraps.wrappedEndBottom, juce::Rectangle<int> (45, 42, 15, 21));

    // A clip 1 s to 10.5 s: its wrapped end (x 20) lies in the start guard (x 6 to 29): dropped.
    const auto guarded = getClipHitRects (layout (1.0f, 10.5f, 10.0f, 10.0f));
    // The wrapped body is still drawn; only its end handles are dropped.
    EXPECT_FALSE (guarded.wrappedBody.isEmpty());
    EXPECT_TRUE (guarded.wrappedEndTop.isEmpty());
    EXPECT_TRUE (guarded.wrappedEndMiddle.isEmpty());
    EXPECT_TRUE (guarded.wrappedEndBottom.isEmpty());

    // A clip longer than the tape does not wrap its handles.
    EXPECT_TRUE (getClipHitRects (layout (2.0f, 14.0f, 10.0f, 10.0f)).wrappedEndTop.isEmpty());
}

struct ZoneCase
{
    const char* name;
    ClipLayout layout;
    ClipHitState state;
    juce::Point<float> point;
    ClipHitZone expected;
};

TEST (ClipHitTestingTest, ZonesInTheirOrder)
{
    using Z = ClipHitZone;

    auto fades = layout (0.0f, 2.0f, 100.0f);   // x 15 to 215
    fades.clip.fadeIn = 0.96f;                  // handle 110..122
    fades.clip.fadeOut = 1.0f;                  // handle 103..115: they overlap at 110..115

    auto crossed = layout (0.0f, 2.0f, 100.0f);
    crossed.clip.fadeIn = 1.5f;                 // handle 165..177
    crossed.clip.fadeOut = 1.5f;                // handle 53..65

    auto curve = layout (0.0f, 2.0f, 100.0f);
    curve.clip.fadeIn = 1.0f;                   // linear: at x 65 the curve lies at y 33.5
    auto touchCurve = curve;
    touchCurve.touch = true;

    // At 10 pixels per second this clip spans x 35 to 75; x 25 falls in the start handles (20 to
    // 35) and x 80 in the end handles (75 to 90).
    const auto plain = layout (2.0f, 6.0f, 10.0f);
    const auto wrapping = layout (8.0f, 13.0f, 10.0f, 10.0f);
    auto wrappingShort = wrapping;
    wrappingShort.clip.end = 9.0f;

    // The zone order shows here: the start middle handle exists only for a single pass; in the
    // margin the start wins at the top but the body is hit below it; within the fade handles, a
    // point left of the overlap is fade-in and right of it is fade-out, even when the rectangles
    // are crossed; curve hits reach 5 pixels below the line for a mouse (38.5 vs 33.5) and 11.5
    // for touch.
    const ZoneCase cases[] = {
        { "no sample",               plain, { false, false, false }, { 50, 30 }, Z::none },
        { "recording",               plain, { true, true, true },    { 50, 30 }, Z::none },
        { "body",                    plain, withSample,              { 50, 30 }, Z::body },
        { "outside",                 plain, withSample,              { 150, 30 }, Z::none },
        { "start top",               plain, withSample,              { 25, 10 }, Z::startTop },
        { "start middle, one pass",  plain, singlePass,              { 25, 30 }, Z::startMiddle },
        { "start middle, no pass",   plain, withSample,              { 25, 30 }, Z::none },
        { "start bottom",            plain, withSample,              { 25, 50 }, Z::startBottom },
        { "end top",                 plain, withSample,              { 80, 10 }, Z::endTop },
        { "end middle, one pass",    plain, singlePass,              { 80, 30 }, Z::endMiddle },
        { "end bottom",              plain, withSample,              { 80, 50 }, Z::endBottom },
        { "wrapped end top",         wrapping, withSample,           { 50, 10 }, Z::wrappedEndTop },
        { "wrapped end middle",      wrapping, singlePass,           { 50, 30 }, Z::wrappedEndMiddle },
        { "wrapped end bottom",      wrapping, withSample,           { 50, 50 }, Z::wrappedEndBottom },
        { "wrapped body",            wrapping, withSample,           { 30, 50 }, Z::body },
        { "margin takes the start",  wrapping, withSample,           { 10, 10 }, Z::startTop },
        { "margin below the top",    wrapping, withSample,           { 10, 30 }, Z::body },
        { "margin of a short clip",  wrappingShort, withSample,      { 10, 10 }, Z::none },
        { "fade overlap",            fades, withSample,              { 112, 8 }, Z::fadeHandlesOverlap },
        { "overlap widened by 4",    fades, withSample,              { 107, 8 }, Z::fadeHandlesOverlap },
        { "crossed left is fade-in", fades, withSample,              { 104, 8 }, Z::fadeInHandle },
        { "crossed right is out",    fades, withSample,              { 121, 8 }, Z::fadeOutHandle },
        { "far crossed left",        crossed, withSample,            { 55, 8 }, Z::fadeInHandle },
        { "far crossed right",       crossed, withSample,            { 170, 8 }, Z::fadeOutHandle },
        { "fade curve, mouse",       curve, withSample,              { 65, 38.5f }, Z::fadeInCurve },
        { "off the curve, mouse",    curve, withSample,              { 65, 39 }, Z::body },
        { "fade curve, touch",       touchCurve, withSample,         { 65, 45 }, Z::fadeInCurve },
        { "off the curve, touch",    touchCurve, withSample,         { 65, 46 }, Z::body },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getHitZone (c.layout, c.state, c.point), c.expected) << c.name;
}

TEST (ClipHitTestingTest, FadeHandlesNeedNinePixels)
{
    // At 100 pixels per second 0.08 s is 8 pixels, too narrow for fade handles; 0.09 s is 9 and
    // gets both.
    EXPECT_TRUE (getClipHitRects (layout (0.0f, 0.08f, 100.0f)).fadeInHandle.isEmpty());
    EXPECT_FALSE (getClipHitRects (layout (0.0f, 0.09f, 100.0f)).fadeInHandle.isEmpty());
    EXPECT_FALSE (getClipHitRects (layout (0.0f, 0.09f, 100.0f)).fadeOutHandle.isEmpty());
}

TEST (ClipHitTestingTest, FadeCurveFollowsItsShape)
{
    auto l = layout (0.0f, 2.0f, 100.0f);
    l.clip.fadeOut = 1.0f;
    // A 1-second fade-out from 1 s; x 165 is 1.5 s, its midpoint.
    l.clip.fadeOutCurve = 1.0f;   // toward u^4: at the middle of the fade-out, u = 0.5, gain 0.0625

    // The curve's y falls from the bottom at 63 by gain times the 59-pixel body height.
    const auto y = 63.0f - 59.0f * 0.0625f;
    // 4 pixels below the curve still hits; 6 pixels above does not.
    EXPECT_TRUE (hitTestFadeCurve (l, { 165.0f, y + 4.0f }, false, false));
    EXPECT_FALSE (hitTestFadeCurve (l, { 165.0f, y - 6.0f }, false, false));
    EXPECT_FALSE (hitTestFadeCurve (l, { 165.0f, y }, true, false));   // no fade-in
    EXPECT_FALSE (hitTestFadeCurve (l, { 165.0f, y }, false, true));   // the clip does not wrap

    // Curve 0.5 is linear; curve 0 gives 1 - 0.0625 at the midpoint, and -3 is clamped to the same
    // value.
    EXPECT_FLOAT_EQ (getFadeCurveGain (0.5f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (getFadeCurveGain (0.5f, 0.0f), 1.0f - 0.0625f);
    EXPECT_FLOAT_EQ (getFadeCurveGain (0.5f, -3.0f), 1.0f - 0.0625f);
}

struct SinglePassCase
{
    const char* name;
    float start, end, offset, loopStart, loopEnd, pitch, sampleLength;
    bool expected;
};

TEST (ClipHitTestingTest, SingleLoopPass)
{
    // The pass length is loop length over pitch, so pitch 2 halves a 2-second loop to 1 s and a
    // 1.5-second clip crosses a boundary; a 50 ms clip counts even over a 20 ms loop; zero pitch,
    // a sample or loop of 5 ms, an empty clip and a huge offset on a tiny loop all give false.
    const SinglePassCase cases[] = {
        { "inside the first pass",       0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 1.0f, 4.0f, true },
        { "exactly one pass",            2.0f, 4.0f, 0.0f, 0.0f, 2.0f, 1.0f, 4.0f, true },
        { "crosses a boundary",          1.0f, 2.5f, 0.0f, 0.0f, 2.0f, 1.0f, 4.0f, false },
        { "longer than a pass",          0.0f, 3.0f, 0.0f, 0.0f, 2.0f, 1.0f, 4.0f, false },
        { "pitch halves the pass",       0.0f, 1.5f, 0.0f, 0.0f, 2.0f, 2.0f, 4.0f, false },
        { "negative offset",             0.5f, 1.4f, -3.5f, 0.0f, 2.0f, 1.0f, 4.0f, true },
        { "short clip always",           0.99f, 1.04f, 0.0f, 0.0f, 0.02f, 1.0f, 4.0f, true },
        { "no pitch",                    0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 4.0f, false },
        { "sample too short",            0.0f, 1.0f, 0.0f, 0.0f, 2.0f, 1.0f, 0.005f, false },
        { "loop too short",              0.0f, 1.0f, 0.0f, 0.0f, 0.005f, 1.0f, 4.0f, false },
        { "empty clip",                  1.0f, 1.0f, 0.0f, 0.0f, 2.0f, 1.0f, 4.0f, false },
        { "far offset, tiny period",     0.0f, 1.0f, -1.0e7f, 0.0f, 0.01f, 1.0f, 4.0f, false },
    };

    for (const auto& c : cases)
    {
        ClipSettings s;
        s.start = c.start;
        s.end = c.end;
        s.offset = c.offset;
        s.sourceLoopStart = c.loopStart;
        s.sourceLoopEnd = c.loopEnd;
        s.pitch = c.pitch;
        EXPECT_EQ (isSingleLoopPass (s, c.sampleLength), c.expected) << c.name;
    }
}

struct ModeCase
{
    ClipHitZone zone;
    bool alt;
    ClipDragMode mode;
    const char* undoName;
    const char* hintLabel;
    LaneCursor cursor;
};

TEST (ClipHitTestingTest, ZonesSelectModesNamesLabelsAndCursors)
{
    using Z = ClipHitZone;
    using M = ClipDragMode;
    using C = LaneCursor;

    // The first entry shows that no zone yields the timeline drag and an empty name and label; the
    // alt flag swaps resize for repitch and, on a start middle, still gives loop trimming.
    const ModeCase cases[] = {
        { Z::none,                 false, M::timeline,           "",                      "",         C::draggingHand },
        { Z::body,                 true,  M::moveClip,           "Move Clip",             "Start",    C::normal },
        { Z::startTop,             false, M::resizeStart,        "Resize/Loop Clip",      "Start",    C::leftEdgeResize },
        { Z::startTop,             true,  M::repitchStart,       "Repitch Clip",          "Start",    C::repitch },
        { Z::endTop,               false, M::resizeEnd,          "Resize/Loop Clip",      "End",      C::rightEdgeResize },
        { Z::wrappedEndTop,        true,  M::repitchEnd,         "Repitch Clip",          "End",      C::repitch },
        { Z::startMiddle,          true,  M::trimLoopStart,      "Trim Loop Region",      "Duration", C::rightEdgeResize },
        { Z::endMiddle,            false, M::trimLoopEnd,        "Trim Loop Region",      "Duration", C::leftEdgeResize },
        { Z::wrappedEndMiddle,     false, M::trimLoopEnd,        "Trim Loop Region",      "Duration", C::leftEdgeResize },
        { Z::startBottom,          false, M::repitchStart,       "Repitch Clip",          "Start",    C::repitch },
        { Z::wrappedEndBottom,     false, M::repitchEnd,         "Repitch Clip",          "End",      C::repitch },
        { Z::fadeHandlesOverlap,   false, M::adjustFade,         "Adjust Fade",           "",         C::leftRightResize },
        { Z::wrappedFadeInHandle,  false, M::adjustFadeIn,       "Adjust Fade In",        "Duration", C::leftRightResize },
        { Z::fadeOutHandle,        true,  M::adjustFadeOut,      "Adjust Fade Out",       "Duration", C::leftRightResize },
        { Z::fadeInCurve,          false, M::adjustFadeInCurve,  "Adjust Fade In Curve",  "Duration", C::curve },
        { Z::wrappedFadeOutCurve,  false, M::adjustFadeOutCurve, "Adjust Fade Out Curve", "Duration", C::curve },
    };

    for (const auto& c : cases)
    {
        const auto mode = getDragModeForZone (c.zone, c.alt);
        EXPECT_EQ (mode, c.mode) << (int) c.zone;
        EXPECT_EQ (getDragModeName (mode), juce::String (c.undoName)) << (int) c.zone;
        EXPECT_EQ (getHintLabel (mode), juce::String (c.hintLabel)) << (int) c.zone;
        EXPECT_EQ (getCursorForZone (c.zone, c.alt), c.cursor) << (int) c.zone;
    }

    // Values outside the enumeration, above or below, give an empty undo name rather than another
    // mode's name.
    EXPECT_EQ (getDragModeName ((ClipDragMode) 14), "");
    EXPECT_EQ (getDragModeName ((ClipDragMode) -1), "");
    EXPECT_EQ (getHintLabel (ClipDragMode::none), "");
}
