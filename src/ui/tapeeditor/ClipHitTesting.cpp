/*
 * Turns a clip's start, end and fades, the tape length and the zoom into pixel rectangles for its
 * edge rows and fade handles, adding copies at the lane's left when the clip runs past the tape
 * end and wraps. getHitZone builds those rectangles for a point and tests them in a fixed order of
 * priority, then the fade curves, then the body. The curve test uses the same gain shape as
 * getFadeCurveGain, so hits follow the drawn curve. isSingleLoopPass judges from the loop period
 * and offset whether the clip crosses no loop boundary between its start and end. Touch layouts
 * widen edges and fade handles and let edge handles reach into the clip.
 */
#include "ClipHitTesting.h"
#include <cmath>

namespace
{
    // The edge width is how far the start and end handles reach outward past the clip's edge.
    constexpr int mouseEdgeWidth = 15, touchEdgeWidth = 18;
    // The inward reach on touch is half of the clip width beyond 24 px, capped at 12 px.
    constexpr int touchReachMax = 12, touchReachInset = 24;
    constexpr int mouseFadeHandleSize = 12, touchFadeHandleWidth = 22, touchFadeHandleHeight = 18;
    constexpr int minimumWidthForFadeHandles = 9;
    constexpr int wrappedFadeOutMinimumX = 9;
    constexpr int bandTop = 4, middleTop = 23, bottomTop = 42;
    constexpr int topHeight = 19, middleHeight = 19, bottomHeight = 21, bodyHeight = 59;
    // Pixels by which the start handles' span is widened on each side when deciding whether
    // wrapped handles would crowd them.
    constexpr int startGuardMargin = 4;
    constexpr int overlapWidening = 4;
    constexpr int marginStartRowsEnd = 22;
    constexpr float curveBottom = 63.0f, curveHeight = 59.0f;
    constexpr float mouseCurveTolerance = 5.0f, touchCurveTolerance = 12.0f;

    // Longest loop-pass search: the boundary is found in at most a few corrections of one period.
    constexpr int maxBoundarySteps = 4;

    // Half-open spans [x, x+width) and [from, to); a span with zero or negative width never
    // overlaps anything.
    bool spansOverlap (int x, int width, int from, int to)
    {
        return width > 0 && x < to && x + width > from;
    }

    // An empty rectangle never contains a point, which lets unset wrapped rectangles be tested
    // without checks.
    bool contains (const juce::Rectangle<int>& r, juce::Point<float> p)
    {
        return ! r.isEmpty() && r.toFloat().contains (p);
    }

    // The zone for two fade handles that may cross: the left one always adjusts the fade-in.
    ClipHitZone pickFadeHandle (const juce::Rectangle<int>& in, const juce::Rectangle<int>& out, juce::Point<float> p,
                                ClipHitZone overlap, ClipHitZone inZone, ClipHitZone outZone, bool testOverlap)
    {
        const auto inIn = contains (in, p);
        const auto inOut = contains (out, p);

        if (! inIn && ! inOut)
            return ClipHitZone::none;

        if (testOverlap)
        {
            // The overlap zone only applies to points already inside one handle; it widens their
            // common area by 4 px horizontally, not vertically, and needs a positive-area
            // intersection.
            const auto common = in.getIntersection (out);
            if (common.getWidth() > 0 && common.getHeight() > 0
                && common.withX (common.getX() - overlapWidening).withWidth (common.getWidth() + 2 * overlapWidening).toFloat().contains (p))
                return overlap;
        }

        // Equal centres count as fade-in on the left; a point inside both rectangles is decided by
        // the fade-in rectangle's side.
        const auto leftIsIn = in.toFloat().getCentreX() <= out.toFloat().getCentreX();
        if (inIn)
            return leftIsIn ? inZone : outZone;

        return leftIsIn ? outZone : inZone;
    }
}

// std::round sends halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundAwayFromZero (double value)
{
    return (int) std::round (value);
}

ClipHitRects getClipHitRects (const ClipLayout& layout)
{
    const auto& c = layout.clip;
    const auto pps = (double) layout.pixelsPerSecond;
    const auto L = (double) layout.tapeLength;
    const auto origin = laneTimeOrigin;

    const auto xs = roundAwayFromZero (c.start * pps) + origin;
    const auto xe = roundAwayFromZero (c.end * pps) + origin;
    // With the tape end inside the clip, xw is the clip end moved back by the tape's pixel length.
    // For example, at 10 pixels per second on a 100 s tape, a clip ending at 105 s gives xw 50 px
    // past the origin.
    const auto tapePixels = roundAwayFromZero (L * pps);
    const auto xL = tapePixels + origin;
    const auto xw = xe - tapePixels;

    const auto a = layout.touch ? touchEdgeWidth : mouseEdgeWidth;
    // Worked reach for touch: a 40 px clip gives (40-24)/2 = 8, a 100 px clip is capped at 12, and
    // a clip under 24 px gets 0. The mouse layout always gets 0.
    const auto o = layout.touch ? std::min (touchReachMax, std::max (xe - xs - touchReachInset, 0) / 2) : 0;
    const auto hw = layout.touch ? touchFadeHandleWidth : mouseFadeHandleSize;
    const auto hh = layout.touch ? touchFadeHandleHeight : mouseFadeHandleSize;

    ClipHitRects r;
    r.body = { xs, bandTop, xe - xs, bodyHeight };
    // The wrapped body exists only when the tape end lies strictly inside the clip, and it runs
    // from lane x 0 to xw, covering the margin as well.
    if (xs < xL && xL < xe)
        r.wrappedBody = { 0, bandTop, xw, bodyHeight };

    // Each start rectangle spans from a px before xs to o px after it; each end rectangle mirrors
    // this around xe.
    r.startTop = { xs - a, bandTop, o + a, topHeight };
    r.endTop = { xe - o, bandTop, o + a, topHeight };
    r.startMiddle = { xs - a, middleTop, o + a, middleHeight };
    r.endMiddle = { xe - o, middleTop, o + a, middleHeight };
    r.startBottom = { xs - a, bottomTop, o + a, bottomHeight };
    r.endBottom = { xe - o, bottomTop, o + a, bottomHeight };

    const auto guardFrom = xs - a - startGuardMargin;
    const auto guardTo = guardFrom + o + a + 2 * startGuardMargin;

    // Wrapped end handles also need the tape to be longer than the clip, and they are dropped when
    // they would fall within the widened start-handle span, so the start handles keep those hits.
    const auto wraps = xs < xL && tapePixels > xe - xs && xe > xL;
    if (wraps && ! spansOverlap (xw - o, o + a, guardFrom, guardTo))
    {
        r.wrappedEndTop = { xw - o, bandTop, o + a, topHeight };
        r.wrappedEndMiddle = { xw - o, middleTop, o + a, middleHeight };
        r.wrappedEndBottom = { xw - o, bottomTop, o + a, bottomHeight };
    }

    // Clips under 9 px wide get no fade handles at all. The fade-in handle's left edge sits where
    // the fade-in ends and the fade-out handle's right edge where the fade-out begins, truncated
    // rather than rounded.
    if (xe - xs >= minimumWidthForFadeHandles)
    {
        const auto start = (double) c.start, end = (double) c.end;
        r.fadeInHandle = { (int) ((start + c.fadeIn) * pps) + origin, bandTop, hw, hh };
        r.fadeOutHandle = { (int) ((end - c.fadeOut) * pps) + origin - hw, bandTop, hw, hh };

        // A wrapped fade handle may not lie beyond the wrapped clip end or past the clip's own
        // start.
        const auto wrappedLimit = std::min (end - L, start);

        const auto inTime = start + c.fadeIn - L;
        const auto inTrunc = (int) (inTime * pps);
        // For example, start 95 s, fade-in 8 s, end 105 s and L 100 s give inTime 3, which is
        // within the limit of min(5, 95) = 5, so the handle appears 30 px past the origin at 10
        // px/s.
        if (start < L && L < start + c.fadeIn && inTime <= wrappedLimit && inTrunc >= 0)
        {
            const juce::Rectangle<int> handle { inTrunc + origin, bandTop, hw, hh };
            if (! spansOverlap (handle.getX(), hw, guardFrom, guardTo))
                r.wrappedFadeInHandle = handle;
        }

        const auto outTime = end - c.fadeOut - L;
        const auto outTrunc = (int) (outTime * pps);
        // A wrapped fade-out handle also needs its right edge at least 9 px past the origin.
        if (start < L && L < end - c.fadeOut && outTime <= wrappedLimit && outTrunc >= wrappedFadeOutMinimumX)
        {
            const juce::Rectangle<int> handle { outTrunc + origin - hw, bandTop, hw, hh };
            if (! spansOverlap (handle.getX(), hw, guardFrom, guardTo))
                r.wrappedFadeOutHandle = handle;
        }
    }

    return r;
}

ClipHitZone getHitZone (const ClipLayout& layout, const ClipHitState& state, juce::Point<float> p)
{
    using Z = ClipHitZone;

    // Without a sample, or while recording, no part of a clip can be hit.
    if (! state.hasSample || state.recording)
        return Z::none;

    const auto r = getClipHitRects (layout);

    // When the state marks a single loop pass, the start middle row is tested before any other
    // rectangle.
    if (state.singleLoopPass && contains (r.startMiddle, p))
        return Z::startMiddle;

    const auto pps = (double) layout.pixelsPerSecond;
    const auto xs = roundAwayFromZero (layout.clip.start * pps) + laneTimeOrigin;
    const auto xe = roundAwayFromZero (layout.clip.end * pps) + laneTimeOrigin;
    const auto xL = roundAwayFromZero (layout.tapeLength * pps) + laneTimeOrigin;
    const auto integerX = (int) std::floor (p.x);

    // While the clip crosses the tape end, any point left of the lane's time origin within the top
    // rows' height (y 4 to 22) also grabs the clip start.
    if (contains (r.startTop, p)
        || (xe > xL && xs < xL && integerX < laneTimeOrigin && p.y >= bandTop && p.y <= marginStartRowsEnd))
        return Z::startTop;

    if (contains (r.startBottom, p))            return Z::startBottom;
    if (state.singleLoopPass && contains (r.endMiddle, p))         return Z::endMiddle;
    if (state.singleLoopPass && contains (r.wrappedEndMiddle, p))  return Z::wrappedEndMiddle;
    if (contains (r.endTop, p))                 return Z::endTop;
    if (contains (r.wrappedEndTop, p))          return Z::wrappedEndTop;
    if (contains (r.endBottom, p))              return Z::endBottom;
    if (contains (r.wrappedEndBottom, p))       return Z::wrappedEndBottom;

    // The overlap zone exists only for the clip's own fade handles; edge rows take priority over
    // both kinds of fade handle.
    if (const auto z = pickFadeHandle (r.fadeInHandle, r.fadeOutHandle, p, Z::fadeHandlesOverlap,
                                       Z::fadeInHandle, Z::fadeOutHandle, true); z != Z::none)
        return z;

    const auto bothWrapped = ! r.wrappedFadeInHandle.isEmpty() && ! r.wrappedFadeOutHandle.isEmpty();
    if (bothWrapped)
    {
        // Crossed wrapped handles are told apart by position like the clip's own; their overlap
        // has no zone of its own.
        if (const auto z = pickFadeHandle (r.wrappedFadeInHandle, r.wrappedFadeOutHandle, p, Z::wrappedFadeInHandle,
                                           Z::wrappedFadeInHandle, Z::wrappedFadeOutHandle, false); z != Z::none)
            return z;
    }
    else
    {
        if (contains (r.wrappedFadeInHandle, p))    return Z::wrappedFadeInHandle;
        if (contains (r.wrappedFadeOutHandle, p))   return Z::wrappedFadeOutHandle;
    }

    // Curves are tested only after every handle has missed, and before the body, so a curve hit
    // inside the body wins.
    if (hitTestFadeCurve (layout, p, true, false))    return Z::fadeInCurve;
    if (hitTestFadeCurve (layout, p, false, false))   return Z::fadeOutCurve;
    if (hitTestFadeCurve (layout, p, true, true))     return Z::wrappedFadeInCurve;
    if (hitTestFadeCurve (layout, p, false, true))    return Z::wrappedFadeOutCurve;

    if (contains (r.body, p) || contains (r.wrappedBody, p))
        return Z::body;

    return Z::none;
}

float getFadeCurveGain (float u, float curve)
{
    // The curve value maps to a blend factor k. A value of 0.5 gives k = 0, which is linear; 1 or
    // above gives k = 1, which is u⁴; 0 or below gives k = -1, which is 1-(1-u)⁴.
    const auto k = curve < 0.0f ? -1.0f : 2.0f * (std::min (curve, 1.0f) - 0.5f);
    const auto u4 = u * u * u * u;

    // For example, curve 0.75 gives k = 0.5, so at u = 0.5 the gain is 0.5 + 0.5·(0.0625 - 0.5) =
    // 0.28125.
    if (k >= 0.0f)
        return u + k * (u4 - u);

    const auto v = 1.0f - u;
    return u - k * ((1.0f - v * v * v * v) - u);
}

bool hitTestFadeCurve (const ClipLayout& layout, juce::Point<float> p, bool fadeIn, bool wrapped)
{
    const auto& c = layout.clip;
    const auto f = (double) (fadeIn ? c.fadeIn : c.fadeOut);
    // The negated comparison also rejects a NaN fade length along with zero and negative ones.
    if (! (f > 0.0))
        return false;

    const auto start = (double) c.start, end = (double) c.end, L = (double) layout.tapeLength;
    auto a = fadeIn ? start : end - f;
    auto b = fadeIn ? start + f : end;
    auto lo = a, hi = b;

    if (wrapped)
    {
        if (! (start < L && L < end))
            return false;

        // The wrapped part keeps the full span shifted by L for the curve's shape, but only the
        // stretch from 0 to the earliest of the wrapped end, the clip start and b can be hit.
        a -= L;
        b -= L;
        hi = std::min ({ end - L, start, b });
        lo = std::max (a, 0.0);
    }

    const auto pps = (double) layout.pixelsPerSecond;
    const auto xa = a * pps + laneTimeOrigin;
    const auto xb = b * pps + laneTimeOrigin;
    // A span of zero or negative pixel width is rejected here, before it could divide by zero
    // below.
    if (! (xb > xa))
        return false;

    const auto x = (double) p.x;
    if (x < lo * pps + laneTimeOrigin || x > hi * pps + laneTimeOrigin)
        return false;

    // The fade-out's u is reversed so that its gain falls from left to right, and y is measured up
    // from curveBottom, with gain 1 at the band top.
    auto u = (x - xa) / (xb - xa);
    if (! fadeIn)
        u = 1.0 - u;
    u = juce::jlimit (0.0, 1.0, u);

    const auto g = getFadeCurveGain ((float) u, fadeIn ? c.fadeInCurve : c.fadeOutCurve);
    const auto curveY = curveBottom - curveHeight * g;
    // Only the vertical distance to the curve counts, within 5 px for the mouse and 12 px for
    // touch.
    return std::abs (p.y - curveY) <= (layout.touch ? touchCurveTolerance : mouseCurveTolerance);
}

bool isSingleLoopPass (const ClipSettings& c, float sampleLength)
{
    const auto pitch = (double) c.pitch;
    // Guards: the pitch must be positive, the sample at least 0.01 s, the source loop about 0.01 s
    // or longer, the period finite and the clip's length positive; any failure returns false.
    const auto loop = (double) c.sourceLoopEnd - (double) c.sourceLoopStart;
    if (! (pitch > 0.0) || ! (sampleLength >= 0.01f) || ! (loop >= 0.009999))
        return false;

    // The period is the loop's tape length; for example, a 2 s source loop at pitch 2 passes once
    // a second on the tape.
    const auto p = loop / pitch;
    const auto start = (double) c.start, end = (double) c.end;
    if (! (p > 0.000001) || ! (end > start) || ! std::isfinite (p) || ! std::isfinite ((double) c.offset))
        return false;

    // Clips of about 50 ms or shorter always count as one pass.
    if (end - start <= 0.050001)
        return true;

    // The phase of the loop passes, then the first pass boundary after the start. fmod keeps the
    // phase exact without stepping through the periods one by one.
    auto x = std::fmod ((double) c.offset, p);
    // fmod keeps the sign of a negative offset, so the phase is shifted into [0, p).
    if (x < 0.0)
        x += p;

    // The boundaries sit at x plus whole periods, and the ceiling picks the first one at or after
    // the start. The loop corrects any rounding shortfall, and a boundary within 1 ms after the
    // start is treated as the start itself. For example, offset 0.3, p 1, start 2 and end 3.2 give
    // b = 2.3, which is short of 3.199, so the result is false.
    auto b = x + p * std::ceil ((start - x - 0.000001) / p);
    for (int i = 0; i < maxBoundarySteps && b < start - 0.000001; ++i)
        b += p;
    if (b <= start + 0.001)
        b += p;

    return b >= end - 0.001;
}
