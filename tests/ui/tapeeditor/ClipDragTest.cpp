/*
 * Tests ClipDrag, which turns a press on a clip and later pointer positions into new clip
 * settings. Drag wraps the required call order: begin at press time, then checkThreshold and step
 * on each move, with each step measured from the original press. Cases cover clamping of move,
 * resize, fade, curve and repitch, loop trimming, the drag threshold, wrapping on the tape loop
 * and snapping. All positions use a 100-pixel-per-second scale with a 15-pixel left margin.
 */
#include "ui/tapeeditor/ClipDrag.h"
#include <gtest/gtest.h>

namespace
{
    // At 100 pixels per second one pixel is 10 ms, so a 20-pixel distance is 0.2 s and a 5-pixel
    // one 0.05 s.
    constexpr float pps = 100.0f;

    // A 900-second tape and a 4-second sample played at its own length, with the play head at zero
    // and the tape stopped.
    ClipDrag::Context context (float tapeLength = 900.0f)
    {
        ClipDrag::Context c;
        c.pixelsPerSecond = pps;
        c.tapeLength = tapeLength;
        c.sampleLength = 4.0f;
        c.pitchedSampleLength = 4.0f;
        c.tapePosition = 0.0f;
        return c;
    }

    // The clip loops over the whole 4-second sample unless a test narrows the loop.
    ClipSettings clip (float start, float end, float offset = 0.0f)
    {
        ClipSettings s;
        s.start = start;
        s.end = end;
        s.offset = offset;
        s.sourceLoopStart = 0.0f;
        s.sourceLoopEnd = 4.0f;
        return s;
    }

    // Seconds to pixels with a 15-pixel margin: 2 s lands at x 215.
    float xOf (float seconds) { return 15.0f + seconds * pps; }

    // Presses at a tape time and drags sideways by a time; the values of the last step.
    struct Drag
    {
        // Every press is at y 30; vertical travel comes only from the dy passed to by.
        Drag (ClipDragMode mode, const ClipSettings& start, float pressTime, bool snap = false,
              ClipDrag::Context ctx = context())
            : c (ctx), press (xOf (pressTime), 30.0f)
        {
            // begin can refuse a press, as for a clip loop-trimmed over more than one pass; ok
            // records that.
            ok = drag.begin (mode, start, press, snap, c);
        }

        // Positions are relative to the press, not to the previous step, so repeated calls replay
        // a pointer path.
        ClipDrag::Step by (float seconds, float dy = 0.0f, bool command = false)
        {
            const juce::Point<float> at (press.x + seconds * pps, press.y + dy);
            // The threshold check runs before step so the drag has started, and any adjustFade has
            // chosen its side, by the time values are computed.
            drag.checkThreshold (at);
            return drag.step (at, 0.0f, command, c);
        }

        ClipDrag::Context c;
        juce::Point<float> press;
        ClipDrag drag;
        bool ok = false;
    };
}

struct BoundCase
{
    const char* name;
    ClipDragMode mode;
    ClipSettings start;
    float pressTime;
    float dragSeconds;
    float dy;
    ClipSettings expected;   // the fields compared: start, end, offset, loop, fades, curves, pitch
};

TEST (ClipDragTest, ModesAndTheirBounds)
{
    using M = ClipDragMode;

    // A 2-second clip at 1 s whose offset equals its start.
    const auto base = clip (1.0f, 3.0f, 1.0f);
    auto faded = clip (0.0f, 2.0f);
    faded.fadeIn = 0.5f;
    faded.fadeOut = 0.5f;

    // Copies the settings and applies one change, so each expected value differs from its starting
    // clip only in the fields listed.
    const auto with = [] (ClipSettings s, auto&& change) { change (s); return s; };

    // Worked numbers: a move of 2000 s stops with end at the 900 s tape length, keeping the clip 2
    // s long; resizes stop 10 ms from the other edge (1.01, 2.99); a fade-in dragged past the clip
    // takes all 2 s and zeroes the fade-out; repitching a 2 s clip to 4 s gives pitch 0.5 and
    // doubles the fades, pitch stops at 0.25 (end 8) and at 4 (end 0.5); moving the start of a 2 s
    // clip to 1 s gives pitch 2 and halves the fades.
    const BoundCase cases[] = {
        { "move",                 M::moveClip, base, 2.0f, 1.0f, 0, with (base, [] (auto& s) { s.start = 2; s.end = 4; s.offset = 2; }) },
        { "move stops at 900",    M::moveClip, base, 2.0f, 2000.0f, 0, with (base, [] (auto& s) { s.start = 898; s.end = 900; s.offset = 898; }) },
        { "resize end",           M::resizeEnd, base, 3.0f, 0.5f, 0, with (base, [] (auto& s) { s.end = 3.5f; }) },
        { "resize end to 10 ms",  M::resizeEnd, base, 3.0f, -5.0f, 0, with (base, [] (auto& s) { s.end = 1.01f; }) },
        { "resize start to 10 ms",M::resizeStart, base, 1.0f, 5.0f, 0, with (base, [] (auto& s) { s.start = 2.99f; }) },
        { "fade in",              M::adjustFadeIn, faded, 0.5f, 1.0f, 0, with (faded, [] (auto& s) { s.fadeIn = 1.5f; }) },
        { "fade in takes all",    M::adjustFadeIn, faded, 0.5f, 3.0f, 0, with (faded, [] (auto& s) { s.fadeIn = 2.0f; s.fadeOut = 0.0f; }) },
        { "fade in to 0",         M::adjustFadeIn, faded, 0.5f, -1.0f, 0, with (faded, [] (auto& s) { s.fadeIn = 0.0f; }) },
        { "fade out",             M::adjustFadeOut, faded, 1.5f, -1.0f, 0, with (faded, [] (auto& s) { s.fadeOut = 1.5f; }) },
        { "curve down",           M::adjustFadeInCurve, faded, 0.2f, 0.0f, 3.5f, with (faded, [] (auto& s) { s.fadeInCurve = 0.57f; }) },
        { "curve catches 0.5",    M::adjustFadeInCurve, faded, 0.2f, 0.0f, 3.0f, with (faded, [] (auto& s) { s.fadeInCurve = 0.5f; }) },
        { "curve at most 1",      M::adjustFadeOutCurve, faded, 1.8f, 0.0f, 40.0f, with (faded, [] (auto& s) { s.fadeOutCurve = 1.0f; }) },
        { "curve at least 0",     M::adjustFadeOutCurve, faded, 1.8f, 0.0f, -30.0f, with (faded, [] (auto& s) { s.fadeOutCurve = 0.0f; }) },
        { "repitch end slower",   M::repitchEnd, faded, 2.0f, 2.0f, 0, with (faded, [] (auto& s) { s.end = 4; s.pitch = 0.5f; s.fadeIn = 1; s.fadeOut = 1; }) },
        { "repitch end at 0.25",  M::repitchEnd, faded, 2.0f, 10.0f, 0, with (faded, [] (auto& s) { s.end = 8; s.pitch = 0.25f; s.fadeIn = 2; s.fadeOut = 2; }) },
        { "repitch end at 4",     M::repitchEnd, faded, 2.0f, -1.9f, 0, with (faded, [] (auto& s) { s.end = 0.5f; s.pitch = 4; s.fadeIn = 0.125f; s.fadeOut = 0.125f; }) },
        { "repitch start faster", M::repitchStart, faded, 0.0f, 1.0f, 0, with (faded, [] (auto& s) { s.start = 1; s.offset = 1; s.pitch = 2; s.fadeIn = 0.25f; s.fadeOut = 0.25f; }) },
    };

    for (const auto& c : cases)
    {
        Drag d (c.mode, c.start, c.pressTime);
        ASSERT_TRUE (d.ok) << c.name;
        // dy only matters for the curve cases, where the drag is vertical.
        const auto v = d.by (c.dragSeconds, c.dy).values;
        const auto& e = c.expected;
        // A 1e-4 tolerance absorbs float error in derived values such as pitch and scaled fades.
        EXPECT_NEAR (v.start, e.start, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.end, e.end, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.offset, e.offset, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.pitch, e.pitch, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.sourceLoopStart, e.sourceLoopStart, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.sourceLoopEnd, e.sourceLoopEnd, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.fadeIn, e.fadeIn, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.fadeOut, e.fadeOut, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.fadeInCurve, e.fadeInCurve, 1.0e-4f) << c.name;
        EXPECT_NEAR (v.fadeOutCurve, e.fadeOutCurve, 1.0e-4f) << c.name;
    }
}

TEST (ClipDragTest, LoopTrimFirstFitsTheLoopToWhatTheClipPlays)
{
    // A clip 1 s to 2 s playing the first second of a 4-second loop.
    Drag end (ClipDragMode::trimLoopEnd, clip (1.0f, 2.0f, 1.0f), 2.0f);
    ASSERT_TRUE (end.ok);
    EXPECT_FLOAT_EQ (end.drag.getWorking().sourceLoopStart, 0.0f);
    EXPECT_FLOAT_EQ (end.drag.getWorking().sourceLoopEnd, 1.0f);
    EXPECT_FLOAT_EQ (end.drag.getHintTimeAtPress(), 1.0f);

    // Dragging the end 0.5 s lengthens the clip and the loop together; the offset stays at 1 s.
    const auto longer = end.by (0.5f);
    EXPECT_FLOAT_EQ (longer.values.end, 2.5f);
    EXPECT_FLOAT_EQ (longer.values.sourceLoopEnd, 1.5f);
    EXPECT_FLOAT_EQ (longer.values.offset, 1.0f);
    EXPECT_FLOAT_EQ (longer.hintTime, 1.5f);
    // A 10 s drag would exceed the 4-second sample, so the loop end stops at 4.
    EXPECT_FLOAT_EQ (end.by (10.0f).values.sourceLoopEnd, 4.0f);   // at most the sample

    // Dragging the start moves the clip start, the loop start and the offset together.
    Drag start (ClipDragMode::trimLoopStart, clip (1.0f, 2.0f, 1.0f), 1.0f);
    ASSERT_TRUE (start.ok);
    const auto later = start.by (0.25f);
    EXPECT_FLOAT_EQ (later.values.start, 1.25f);
    EXPECT_FLOAT_EQ (later.values.sourceLoopStart, 0.25f);
    EXPECT_FLOAT_EQ (later.values.offset, 1.25f);
    // Half a second earlier would put the loop start at -0.5 s, so the start stops at 1 s, where
    // the loop start is 0.
    EXPECT_FLOAT_EQ (start.by (-0.5f).values.start, 1.0f);   // not before the sample's start

    // A clip that plays more than one pass cannot be loop-trimmed: the press does nothing.
    Drag refused (ClipDragMode::trimLoopEnd, clip (0.0f, 6.0f), 6.0f);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.drag.getMode(), ClipDragMode::none);
}

TEST (ClipDragTest, ZeroLengthClipIsNeverRepitched)
{
    // A clip with no length gives no ratio to derive a pitch from; the step must leave pitch at 1
    // and every value finite.
    Drag d (ClipDragMode::repitchEnd, clip (1.0f, 1.0f), 1.0f);
    ASSERT_TRUE (d.ok);
    const auto v = d.by (1.0f).values;
    EXPECT_TRUE (std::isfinite (v.pitch));
    EXPECT_FLOAT_EQ (v.pitch, 1.0f);
    EXPECT_TRUE (std::isfinite (v.offset));
    EXPECT_TRUE (std::isfinite (v.fadeIn));
}

TEST (ClipDragTest, ThresholdAndFadeSide)
{
    auto faded = clip (0.0f, 2.0f);
    faded.fadeIn = faded.fadeOut = 1.0f;

    ClipDrag drag;
    const auto c = context();
    // The press at x 115 is 1 s, where both 1-second fades meet, so the side is not yet known.
    ASSERT_TRUE (drag.begin (ClipDragMode::adjustFade, faded, { 115.0f, 8.0f }, false, c));
    // 2 pixels sideways stays below the threshold even with 22 pixels of vertical travel, which
    // this mode ignores.
    EXPECT_EQ (drag.checkThreshold ({ 117.0f, 30.0f }), ClipDrag::Threshold::waiting);
    EXPECT_EQ (drag.getMode(), ClipDragMode::adjustFade);
    // 3 pixels to the right crosses it: justStarted is reported once and the mode resolves to
    // fade-out; later moves report started.
    EXPECT_EQ (drag.checkThreshold ({ 118.0f, 8.0f }), ClipDrag::Threshold::justStarted);
    EXPECT_EQ (drag.getMode(), ClipDragMode::adjustFadeOut);
    EXPECT_EQ (drag.checkThreshold ({ 119.0f, 8.0f }), ClipDrag::Threshold::started);

    ASSERT_TRUE (drag.begin (ClipDragMode::adjustFade, faded, { 115.0f, 8.0f }, false, c));
    // 3 pixels to the left resolves the same press to fade-in.
    EXPECT_EQ (drag.checkThreshold ({ 112.0f, 8.0f }), ClipDrag::Threshold::justStarted);
    EXPECT_EQ (drag.getMode(), ClipDragMode::adjustFadeIn);

    // Curves start on vertical travel only.
    ASSERT_TRUE (drag.begin (ClipDragMode::adjustFadeInCurve, faded, { 50.0f, 30.0f }, false, c));
    // 10 pixels sideways does not start a curve drag, while 3 pixels down does.
    EXPECT_EQ (drag.checkThreshold ({ 60.0f, 32.0f }), ClipDrag::Threshold::waiting);
    EXPECT_EQ (drag.checkThreshold ({ 50.0f, 33.0f }), ClipDrag::Threshold::justStarted);
}

TEST (ClipDragTest, MoveWithoutSnappingWrapsAtTheTapeStart)
{
    // A 10-second tape: moving the 1 s start back 1.5 s gives -0.5, which wraps to 9.5, and the
    // end goes on past the tape length to 11.5.
    Drag d (ClipDragMode::moveClip, clip (1.0f, 3.0f, 1.0f), 2.0f, false, context (10.0f));
    const auto v = d.by (-1.5f).values;
    EXPECT_FLOAT_EQ (v.start, 9.5f);
    EXPECT_FLOAT_EQ (v.end, 11.5f);
    EXPECT_FLOAT_EQ (v.offset, 9.5f);
}

TEST (ClipDragTest, SnappingMoveStopsAtTheTapeStartUntilThePointerComesBack)
{
    Drag d (ClipDragMode::moveClip, clip (1.0f, 3.0f, 1.0f), 2.0f, true, context (10.0f));
    EXPECT_FLOAT_EQ (d.by (-0.5f).values.start, 0.5f);
    // The raw start would be -0.5 s; with snapping it stops at 0 instead of wrapping.
    EXPECT_FLOAT_EQ (d.by (-1.5f).values.start, 0.0f);   // the wall; 0.5 s of overshoot is absorbed
    EXPECT_FLOAT_EQ (d.by (-3.0f).values.start, 0.0f);   // further left stays at the wall
    EXPECT_FLOAT_EQ (d.by (-5.0f).values.start, 0.0f);

    // Back to the right: the clip stays at the wall for 20 pixels of the pointer's way back.
    EXPECT_FLOAT_EQ (d.by (-4.9f).values.start, 0.0f);
    // The pointer's leftmost point was -5.0 s; after 20 pixels back the start follows the distance
    // travelled back, 0.3 s at -4.7, while -4.9 is only 10 pixels back and stays at 0.
    EXPECT_NEAR (d.by (-4.7f).values.start, 0.3f, 1.0e-4f);
}

TEST (ClipDragTest, SnappingFirstCatchWins)
{
    // Resize end near the tape end of a 10-second loop: L + start + 5 ms comes before L.
    auto c = context (10.0f);
    c.tapePosition = 5.0f;
    Drag end (ClipDragMode::resizeEnd, clip (0.0f, 2.0f), 2.0f, true, c);
    // The raw end is 2 + 7.99 = 9.99 s, within reach of both 10 and 10.005; the result shows which
    // one catches.
    EXPECT_FLOAT_EQ (end.by (7.99f).values.end, 10.005f);

    // Loop boundaries catch first when they are at least 20 pixels apart.
    auto looped = clip (0.0f, 2.0f);
    looped.sourceLoopEnd = 1.0f;
    Drag boundary (ClipDragMode::resizeEnd, looped, 2.0f, true, c);
    // A 1-second loop puts boundaries at whole seconds; the raw end 2.96 is 4 pixels from 3.
    EXPECT_FLOAT_EQ (boundary.by (0.96f).values.end, 3.0f);

    // Commands suspend snapping.
    EXPECT_FLOAT_EQ (boundary.by (0.96f, 0.0f, true).values.end, 2.96f);

    // Move: the start catches on the play head; a running tape offers no play head.
    Drag move (ClipDragMode::moveClip, clip (1.0f, 3.0f, 1.0f), 2.0f, true, c);
    // The raw start 1 + 3.95 = 4.95 s is 5 pixels from the play head at 5 s.
    EXPECT_FLOAT_EQ (move.by (3.95f).values.start, 5.0f);

    c.tapeRunning = true;
    Drag running (ClipDragMode::moveClip, clip (1.0f, 3.0f, 1.0f), 2.0f, true, c);
    // Same drag with the tape running: nothing catches and the start stays at 4.95.
    EXPECT_FLOAT_EQ (running.by (3.95f).values.start, 4.95f);
}

TEST (ClipDragTest, RepitchOffersPitchTwoOneAndHalf)
{
    Drag d (ClipDragMode::repitchEnd, clip (1.0f, 3.0f), 3.0f, true);
    // For a 2-second clip at 1 s the points are the ends at pitch 2, 1 and 0.5: lengths 1, 2 and 4
    // give ends 2, 3 and 5.
    ASSERT_EQ (d.drag.getSnapPoints().size(), 3u);
    EXPECT_FLOAT_EQ (d.drag.getSnapPoints()[0], 2.0f);
    EXPECT_FLOAT_EQ (d.drag.getSnapPoints()[1], 3.0f);
    EXPECT_FLOAT_EQ (d.drag.getSnapPoints()[2], 5.0f);

    const auto v = d.by (1.95f).values;   // 5 pixels short of the clip length for pitch 0.5
    EXPECT_FLOAT_EQ (v.end, 5.0f);
    EXPECT_FLOAT_EQ (v.pitch, 0.5f);
}

TEST (ClipDragTest, PressOnTheMarginEditsTheWrappedPart)
{
    ClipDrag drag;
    // x 10 lies in the 15-pixel margin, so the press edits the part of the 8-to-13 s clip that
    // wraps past 10 s: 0 to 3 s with an offset of 8 - 10 = -2, while getDragStart keeps the
    // settings as pressed.
    ASSERT_TRUE (drag.begin (ClipDragMode::resizeStart, clip (8.0f, 13.0f, 8.0f), { 10.0f, 10.0f }, false, context (10.0f)));
    EXPECT_FLOAT_EQ (drag.getWorking().start, 0.0f);
    EXPECT_FLOAT_EQ (drag.getWorking().end, 3.0f);
    EXPECT_FLOAT_EQ (drag.getWorking().offset, -2.0f);
    EXPECT_FLOAT_EQ (drag.getDragStart().start, 8.0f);
}
