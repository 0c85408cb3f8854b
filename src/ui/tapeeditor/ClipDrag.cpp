/*
 * Turns a pointer drag on a tape clip into new ClipSettings. begin copies the clip into dragStart
 * and working and prepares the mode; checkThreshold holds the drag until the pointer has moved 3
 * pixels, choosing the fade side on the way. Each step converts the travel to seconds, snaps it
 * unless snapping is off or Command is held, clamps it to the mode's bounds and returns the whole
 * edited clip with a hint time. Moves and start edits may shift working by one tape length across
 * the tape's ends, and move snapping keeps a sticky hold between steps.
 */
#include "ClipDrag.h"
#include "ClipHitTesting.h"
#include <cmath>

namespace
{
    constexpr float thresholdPixels = 3.0f;
    constexpr float shortestClipSeconds = 0.01f;
    constexpr float shortestLoopSeconds = 0.01f;
    constexpr float pixelsPerCurveUnit = 50.0f;
    constexpr float curveCatchDistance = 0.06f;
    constexpr float curveCatchRounding = 1.0e-6f;   // 3 pixels from 0.5 is exactly at the catch's edge
    // A target within 10 pixels of the dragged edge catches it.
    constexpr float snapCatchPixels = 10.0f;
    // A sticky hold at the tape start lets go once the computed start is 20 pixels away from it.
    constexpr float stickyReleasePixels = 20.0f;
    // Loop boundaries are offered as targets only when one loop pass is at least this wide on
    // screen.
    constexpr float boundarySnapMinimumPixels = 20.0f;
    constexpr float playHeadEndClearancePixels = 0.5f;
    // Wrapped-edge targets sit 5 ms beyond the other edge's position one tape length away.
    constexpr float wrappedEdgeExtraSeconds = 0.005f;
    constexpr float rebaseStartFraction = 0.9f;
    // Repitching keeps the new length between s / 4 and 4 s, where s is pitch times length, so the
    // pitch stays within 0.25 to 4; the shortest clip length can lower the top.
    constexpr float repitchRange = 4.0f;

    // The longest walk over a clip's loop boundaries: a 900 s clip at 20 pixels per pass and a
    // high zoom stays far below it.
    constexpr int maxBoundaries = 100000;

    // A drag's delta bounds; an empty range collapses to one value so that no limit is pushed through.
    struct Bounds
    {
        float lo = -std::numeric_limits<float>::infinity();
        float hi = std::numeric_limits<float>::infinity();

        // Example: lo 0.5 and hi 0.2 settle on 0.2; lo 0.3 and hi -0.1 settle on 0; lo -0.2 and hi
        // -0.5 settle on -0.2.
        void settle()
        {
            if (hi < lo)
                lo = hi = hi > 0.0f ? hi : std::min (lo, 0.0f);
        }

        // Meant for settled bounds, where lo is at most hi.
        float clamp (float d) const { return d < lo ? lo : std::min (d, hi); }
    };
}

//==================================================================================================
bool ClipDrag::begin (ClipDragMode newMode, const ClipSettings& current, juce::Point<float> position,
                      bool snap, const Context& context)
{
    // Clears what an earlier drag left behind; working and dragStart are set fresh below.
    reset();
    mode = newMode;
    mouseDownPosition = position;
    snapEnabled = snap;
    dragStart = current;
    working = current;

    if (mode == ClipDragMode::moveClip)
    {
        // The first step compares against this start to see the clip cross a tape end.
        movePreviousStart = working.start;
        movePreviousValid = true;
    }

    if (mode == ClipDragMode::trimLoopStart || mode == ClipDragMode::trimLoopEnd)
    {
        // A loop trim that cannot be set up refuses the drag and leaves the state as reset leaves
        // it.
        if (! prepareLoopTrim (context))
        {
            reset();
            return false;
        }
    }

    // The clip lengths at which the clip plays at pitch 2, 1 and 0.5.
    const auto s = working.pitch * (working.end - working.start);
    // Example: pitch 1, clip 4 to 6 s, s = 2: dragging the end offers 5, 6 and 8 s, and lengths of
    // 1, 2 and 4 s give pitch 2, 1 and 0.5.
    snapPoints.clear();
    if (mode == ClipDragMode::repitchStart)
        snapPoints = { working.end - s / 2.0f, working.end - s, working.end - 2.0f * s };
    else if (mode == ClipDragMode::repitchEnd)
        snapPoints = { working.start + s / 2.0f, working.start + s, working.start + 2.0f * s };

    // A press on the margin handle of a wrapping clip edits the part that sounds from the tape start.
    const auto L = context.tapeLength;
    // Example: tape 8 s, clip 6 to 10 s pressed in the margin: working becomes 0 to 2 s, with the
    // offset 8 s earlier.
    if ((mode == ClipDragMode::resizeStart || mode == ClipDragMode::repitchStart)
        && 0.0f < working.start && working.start < L && L < working.end
        && mouseDownPosition.x < (float) laneTimeOrigin)
    {
        working.start = 0.0f;
        working.end -= L;
        working.offset -= L;
    }

    return true;
}

void ClipDrag::reset()
{
    // Only the deltas, the mode and the move flags; working, dragStart and snapPoints stay until
    // the next begin.
    startDelta = endDelta = offsetDelta = 0.0f;
    mode = ClipDragMode::none;
    started = false;
    moveSticky = false;
    movePreviousValid = false;
}

float ClipDrag::getHintTimeAtPress() const
{
    switch (getHintTimeSource (mode))
    {
        case HintTimeSource::start:         return working.start;
        case HintTimeSource::end:           return working.end;
        case HintTimeSource::fadeIn:        return working.fadeIn;
        case HintTimeSource::fadeOut:       return working.fadeOut;
        case HintTimeSource::loopDuration:
            // The loop's length in tape seconds; a non-positive pitch yields 0 rather than a
            // division.
            return working.pitch > 0.0f ? (working.sourceLoopEnd - working.sourceLoopStart) / working.pitch : 0.0f;
        case HintTimeSource::none:
        default:                            return 0.0f;
    }
}

ClipDrag::Threshold ClipDrag::checkThreshold (juce::Point<float> position)
{
    // Once started, later moves pass through without testing again.
    if (started)
        return Threshold::started;

    const auto dx = position.x - mouseDownPosition.x;
    const auto dy = position.y - mouseDownPosition.y;

    if (mode == ClipDragMode::adjustFade)
    {
        if (std::abs (dx) < thresholdPixels)
            return Threshold::waiting;

        // Right travel picks the fade-out and left the fade-in; until there are 3 pixels of
        // horizontal travel, the choice waits.
        mode = dx > 0.0f ? ClipDragMode::adjustFadeOut : ClipDragMode::adjustFadeIn;
    }

    // Curve drags start on vertical travel, every other mode on horizontal travel.
    const auto vertical = mode == ClipDragMode::adjustFadeInCurve || mode == ClipDragMode::adjustFadeOutCurve;
    if (std::abs (vertical ? dy : dx) < thresholdPixels)
        return Threshold::waiting;

    started = true;
    return Threshold::justStarted;
}

//==================================================================================================
ClipDrag::Step ClipDrag::step (juce::Point<float> position, float scrolledPixels, bool commandHeld, const Context& context)
{
    using M = ClipDragMode;

    const auto pps = context.pixelsPerSecond;
    const auto L = context.tapeLength;
    const auto S = context.sampleLength;
    const auto dy = position.y - mouseDownPosition.y;
    // Scrolling during the drag counts as travel, so an edge under a still pointer follows the
    // view.
    const auto dxPixels = scrolledPixels + position.x - mouseDownPosition.x;
    // The pointer's time on the tape, measured from the lane's time origin.
    const auto tMouse = (scrolledPixels + position.x - (float) laneTimeOrigin) / pps;
    // Negative when the pointer lies before the clip's current start.
    const auto rel = tMouse - (working.start + startDelta);

    const auto& W = working;
    const auto len = W.end - W.start;
    const auto s = W.pitch * len;
    const auto reversed = context.reversed;

    // Limits on the delta in seconds, chosen per mode before snapping.
    Bounds b;
    switch (mode)
    {
        case M::moveClip:      b.hi = longestTapeSeconds - W.end; break;
        // The start may come no closer than 0.01 s to the end; there is no lower limit, so
        // wrapping below 0 stays possible.
        case M::resizeStart:   b.hi = std::max (len - shortestClipSeconds, 0.0f); break;
        case M::resizeEnd:     b.lo = std::min (shortestClipSeconds - len, 0.0f); b.hi = longestTapeSeconds - W.end; break;
        case M::trimLoopStart:
            // The lower limit keeps the loop inside the sample (loop start not below 0, or loop
            // end not above the sample length when reversed) and the clip start not below 0; the
            // upper limit keeps 0.01 s of loop and of clip.
            b.lo = std::max ((reversed ? W.sourceLoopEnd - S : -W.sourceLoopStart) / W.pitch, -W.start);
            b.hi = std::min ((W.sourceLoopEnd - W.sourceLoopStart - shortestLoopSeconds) / W.pitch, len - shortestClipSeconds);
            break;
        case M::trimLoopEnd:
            b.lo = std::max ((W.sourceLoopStart - W.sourceLoopEnd + shortestLoopSeconds) / W.pitch, shortestClipSeconds - len);
            b.hi = std::min ((reversed ? W.sourceLoopStart : S - W.sourceLoopEnd) / W.pitch, longestTapeSeconds - W.end);
            break;
        case M::repitchStart:  b.lo = len - repitchRange * s; b.hi = len - std::max (s / repitchRange, shortestClipSeconds); break;
        case M::repitchEnd:    b.lo = std::max (s / repitchRange, shortestClipSeconds) - len; b.hi = repitchRange * s - len; break;
        // A fade-in stays between 0 and the clip length.
        case M::adjustFadeIn:  b.lo = -W.fadeIn; b.hi = len - W.fadeIn; break;
        // The fade-out shrinks as d grows, so its limits are mirrored.
        case M::adjustFadeOut: b.lo = W.fadeOut - len; b.hi = W.fadeOut; break;
        default: break;
    }
    b.settle();

    // Turning snapping off or holding Command drops the sticky hold and the crossing memory, so
    // snapping later resumes from scratch.
    if (mode == M::moveClip && (! snapEnabled || commandHeld))
    {
        moveSticky = false;
        movePreviousValid = false;
    }

    auto d = dxPixels / pps;
    // Snapping returns the delta that puts the edge on the target; the clamping comes afterwards.
    if (snapEnabled && ! commandHeld)
        d = snapDragDelta (d, rel, context);

    Step result;
    auto& v = result.hintTime;
    auto& out = result.values;

    switch (mode)
    {
        case M::moveClip:
        {
            // Only the end is limited; a start below 0 or past L is handled by wrapping.
            d = std::min (d, b.hi);
            const auto current = working.start + startDelta;
            // Example: tape 8 s, start 7 s, d 1.5: working moves back 8 s and the clip starts at
            // 0.5 s. With start 1 s and d -1.5, it moves forward and starts at 7.5 s.
            if (rel < 0.0f && current <= L && working.start + d > L)
                rebaseWorking (-L);
            else if (current >= 0.0f && working.start + d < 0.0f)
                rebaseWorking (L);

            // All three deltas are equal, so the audio moves with the clip.
            startDelta = endDelta = offsetDelta = d;
            v = working.start + d;
            break;
        }

        case M::resizeStart:
        case M::repitchStart:
        {
            d = std::min (d, b.hi);
            // repitchStart also takes the lower limit, so the pitch does not fall below 0.25.
            if (mode == M::repitchStart)
                d = std::max (d, b.lo);

            const auto current = working.start + startDelta;
            // A start reaching L wraps back one tape length only while the pointer lies more than
            // 0.9 tape lengths before the current start.
            if (current < L && working.start + d >= L && rel < -rebaseStartFraction * L)
                rebaseWorking (-L);
            else if (current >= 0.0f && working.start + d < 0.0f)
                rebaseWorking (L);

            startDelta = d;
            v = working.start + d;
            break;
        }

        case M::resizeEnd:
        case M::repitchEnd:
            endDelta = b.clamp (d);
            v = working.end + endDelta;
            break;

        default:
            break;
    }

    // Taken after any rebasing, so out carries the shifted start, end and offset.
    out = working;

    switch (mode)
    {
        case M::trimLoopStart:
            startDelta = b.clamp (d);
            if (! reversed)
            {
                // Example: pitch 2, startDelta 0.5: the loop start moves 1 s into the source and
                // the offset moves by 0.5 s of tape.
                auto n = std::min (startDelta * W.pitch + W.sourceLoopStart, W.sourceLoopEnd - shortestLoopSeconds);
                n = std::max (n, 0.0f);
                out.sourceLoopStart = n;
                offsetDelta = W.pitch > 0.0f ? (n - W.sourceLoopStart) / W.pitch : 0.0f;
            }
            else
            {
                // Reversed playback runs the loop from its end, so trimming the start lowers the
                // loop end instead.
                auto n = std::min (W.sourceLoopEnd - startDelta * W.pitch, S);
                n = std::max (n, W.sourceLoopStart + shortestLoopSeconds);
                out.sourceLoopEnd = n;
                offsetDelta = W.pitch > 0.0f ? (W.sourceLoopEnd - n) / W.pitch : 0.0f;
            }
            // The hint is the resulting loop length in tape seconds.
            v = W.pitch > 0.0f ? (out.sourceLoopEnd - out.sourceLoopStart) / W.pitch : 0.0f;
            break;

        case M::trimLoopEnd:
            // The end edge moves the loop's end, or its start when reversed, by pitch times the
            // delta; the offset stays.
            endDelta = b.clamp (d);
            if (! reversed)
            {
                auto n = std::min (endDelta * W.pitch + W.sourceLoopEnd, S);
                out.sourceLoopEnd = std::max (n, W.sourceLoopStart + shortestLoopSeconds);
            }
            else
            {
                auto n = std::min (W.sourceLoopStart - endDelta * W.pitch, W.sourceLoopEnd - shortestLoopSeconds);
                out.sourceLoopStart = std::max (n, 0.0f);
            }
            v = W.pitch > 0.0f ? (out.sourceLoopEnd - out.sourceLoopStart) / W.pitch : 0.0f;
            break;

        case M::adjustFadeIn:
        {
            const auto f = W.fadeIn + b.clamp (d);
            out.fadeIn = f;
            // Example: length 4 s, fade-out 2 s, new fade-in 3 s: the fade-out shrinks to 1 s.
            out.fadeOut = std::min (len - f, W.fadeOut);
            clampFades (out.fadeIn, out.fadeOut, len);
            v = f;
            break;
        }

        case M::adjustFadeOut:
        {
            // Dragging right shortens the fade-out.
            const auto f = W.fadeOut - b.clamp (d);
            out.fadeIn = std::min (len - f, W.fadeIn);
            out.fadeOut = f;
            clampFades (out.fadeIn, out.fadeOut, len);
            v = f;
            break;
        }

        case M::adjustFadeInCurve:
        case M::adjustFadeOutCurve:
        {
            const auto fadeIn = mode == M::adjustFadeInCurve;
            // 50 pixels of vertical travel change the curve by 1, within 0 to 1. Example: from
            // 0.5, dy 10 gives 0.7, while dy 3 gives 0.56, which is caught back to 0.5.
            auto c = juce::jlimit (0.0f, 1.0f, dy / pixelsPerCurveUnit + (fadeIn ? W.fadeInCurve : W.fadeOutCurve));
            if (std::abs (c - 0.5f) <= curveCatchDistance + curveCatchRounding)
                c = 0.5f;   // the linear shape catches

            (fadeIn ? out.fadeInCurve : out.fadeOutCurve) = c;
            // The hint is the fade length, which a curve drag leaves unchanged.
            v = fadeIn ? W.fadeIn : W.fadeOut;
            break;
        }

        default:
            break;
    }

    // A clip shorter than this (a loaded patch may hold one) has no length to stretch: dividing by
    // it would put a pitch that is not a number on the audio thread.
    const auto stretchable = len >= shortestClipSeconds;
    const auto repitching = mode == M::repitchStart || mode == M::repitchEnd;
    if (repitching && stretchable)
    {
        const auto newLength = len - startDelta + endDelta;
        // Keeps the offset at the same fraction of the clip. Example: clip 0 to 4 s, offset 1 s,
        // pitch 1, end moved by 4 s: the length becomes 8 s, the offset 2 s and the pitch 4 / 8 =
        // 0.5.
        offsetDelta = ((W.offset - W.start) / len) * newLength + W.start + startDelta - W.offset;
        // A non-positive new length leaves the pitch as it was.
        if (newLength > 0.0f)
            out.pitch = s / newLength;
    }

    out.start = W.start + startDelta;
    out.end = W.end + endDelta;
    out.offset = W.offset + offsetDelta;

    const auto n = out.end - out.start;
    // Repitching stretches the fades with the clip.
    if (repitching && stretchable)
    {
        const auto r = n / len;
        out.fadeIn = W.fadeIn * r;
        out.fadeOut = W.fadeOut * r;
        clampFades (out.fadeIn, out.fadeOut, n);
    }
    else if (mode == M::resizeStart || mode == M::resizeEnd || mode == M::trimLoopStart || mode == M::trimLoopEnd)
    {
        out.fadeIn = W.fadeIn;
        out.fadeOut = W.fadeOut;
        clampFades (out.fadeIn, out.fadeOut, n);
    }

    return result;
}

//==================================================================================================
float ClipDrag::loopPeriod (const Context& context) const
{
    // The loop length divided by pitch, in tape seconds; without a positive loop and pitch,
    // pitchedSampleLength from the context is used.
    const auto loop = working.sourceLoopEnd - working.sourceLoopStart;
    if (loop > 0.0f && working.pitch > 0.0f)
        return loop / working.pitch;

    return context.pitchedSampleLength;
}

float ClipDrag::nearestLoopBoundary (float t, float period) const
{
    // Boundaries fall every period from the offset, and t is rounded to one of them with
    // roundAwayFromZero.
    return working.offset + period * (float) roundAwayFromZero ((t - working.offset) / period);
}

void ClipDrag::rebaseWorking (float by)
{
    // Start, end and offset move together, so the clip still plays the same audio at the same
    // place within it.
    working.start += by;
    working.end += by;
    working.offset += by;
}

float ClipDrag::snapDragDelta (float d, float pointerToStart, const Context& context)
{
    using M = ClipDragMode;

    if (mode == M::moveClip)
        return snapMove (d, pointerToStart, context);

    const auto pps = context.pixelsPerSecond;
    const auto L = context.tapeLength;
    const auto P = context.tapePosition;
    // The play head is a target only while the tape is stopped.
    const auto headAllowed = ! context.tapeRunning;
    const auto p = loopPeriod (context);
    // A pass narrower than 20 pixels offers no boundary target.
    const auto boundariesAllowed = p > 0.0f && p * pps >= boundarySnapMinimumPixels;
    const auto& W = working;

    // The play head's position repeated every tape length, taking the repeat nearest t; with no
    // tape length, the head itself.
    const auto nearestHeadRepeat = [&] (float t)
    {
        return L > 0.0f ? L * (float) roundAwayFromZero ((t - P) / L) + P : P;
    };

    const auto startEdge = mode == M::resizeStart || mode == M::trimLoopStart || mode == M::repitchStart;
    const auto anchor = startEdge ? W.start : W.end;
    const auto edge = anchor + d;

    // The first candidate that catches wins; the result puts the edge exactly on it.
    std::vector<float> candidates;
    switch (mode)
    {
        case M::resizeStart:
            candidates.push_back (0.0f);
            if (boundariesAllowed)
                if (const auto b = nearestLoopBoundary (edge, p); W.end - b >= shortestClipSeconds)
                    candidates.push_back (b);
            // Example: tape 8 s, end 10 s: the start snaps to 1.995 s, 5 ms before the end seen
            // one tape length earlier.
            candidates.push_back (W.end - L - wrappedEdgeExtraSeconds);
            if (headAllowed) candidates.push_back (P);
            break;

        case M::resizeEnd:
            if (boundariesAllowed)
                if (const auto b = nearestLoopBoundary (edge, p); b - W.start >= shortestClipSeconds)
                    candidates.push_back (b);
            // The end snaps 5 ms past the start seen one tape length later, then to the tape end.
            candidates.push_back (L + W.start + wrappedEdgeExtraSeconds);
            candidates.push_back (L);
            if (headAllowed) candidates.push_back (nearestHeadRepeat (edge));
            break;

        case M::trimLoopStart:
            if (headAllowed) candidates.push_back (P);
            break;

        case M::trimLoopEnd:
            if (headAllowed) candidates.push_back (nearestHeadRepeat (edge));
            break;

        case M::repitchStart:
            // The lengths for pitch 2, 1 and 0.5 come before the tape targets, so they win when
            // several catch.
            candidates = snapPoints;
            candidates.push_back (W.end - L - wrappedEdgeExtraSeconds);
            if (headAllowed) candidates.push_back (P);
            break;

        case M::repitchEnd:
            candidates = snapPoints;
            candidates.push_back (L);
            candidates.push_back (L + W.start + wrappedEdgeExtraSeconds);
            if (headAllowed) candidates.push_back (nearestHeadRepeat (edge));
            break;

        default:
            return d;
    }

    // Example: 100 pixels per second, target 2.00 s, edge 2.05 s: they are 5 pixels apart, so the
    // delta becomes 2.00 minus the anchor.
    for (const auto candidate : candidates)
        if (std::abs (candidate - edge) * pps < snapCatchPixels)
            return candidate - anchor;

    return d;
}

float ClipDrag::snapMove (float d, float pointerToStart, const Context& context)
{
    const auto pps = context.pixelsPerSecond;
    const auto L = context.tapeLength;
    const auto P = context.tapePosition;

    const auto ns = working.start + d;
    const auto ne = working.end + d;

    // q is the start from the previous step; it is replaced now, before any of the returns below.
    const auto q = movePreviousStart;
    const auto qValid = movePreviousValid;
    movePreviousStart = ns;
    movePreviousValid = true;

    if (moveSticky)
    {
        // Inside 20 pixels of the hold, the clip stays put.
        if (std::abs (ns - moveStickyPosition) * pps < stickyReleasePixels)
        {
            // The start this step computes is the held one, so that travel beyond the wall keeps
            // being absorbed rather than passing it once the hold lets go.
            movePreviousStart = moveStickyPosition;
            return moveStickyPosition - working.start;
        }

        moveSticky = false;
    }

    // Pins the start to 0 by making the delta minus the current start.
    const auto stickAtTapeStart = [this]
    {
        moveSticky = true;
        moveStickyPosition = 0.0f;
        movePreviousStart = 0.0f;
        return -working.start;
    };

    if (qValid)
    {
        // The start reached 0 from the right, or left an exact 0 towards the left: the press point
        // moves by the overshoot, so later steps measure from where the start met 0.
        if ((q > 0.0f && ns <= 0.0f) || (q == 0.0f && ns < 0.0f))
        {
            mouseDownPosition.x += ns * pps;
            return stickAtTapeStart();
        }

        // With the pointer before the clip's start, a start passing L wraps to the tape start and
        // sticks there, and the press point moves by the overshoot past L.
        if (pointerToStart < 0.0f && ((q < L && L <= ns) || (q == L && ns > L)))
        {
            mouseDownPosition.x += (ns - L) * pps;
            rebaseWorking (-L);
            return stickAtTapeStart();
        }
    }

    const auto catches = [pps] (float candidate, float edge) { return std::abs (candidate - edge) * pps < snapCatchPixels; };

    // The end meeting the tape end is checked first.
    if (catches (L, ne))
        return L - working.end;

    // The head's distance from the nearest tape end or one of its repeats; a head sitting within
    // half a pixel of one is not offered as a separate target.
    const auto headFromTapeEnds = L > 0.0f ? std::abs (P - L * (float) roundAwayFromZero (P / L)) : std::abs (P);
    const auto headAllowed = ! context.tapeRunning && headFromTapeEnds * pps >= playHeadEndClearancePixels;

    if (headAllowed)
    {
        // The end is tried against the nearest repeat of the head first, then the start against
        // the head.
        const auto repeat = L > 0.0f ? L * (float) roundAwayFromZero ((ne - P) / L) + P : P;
        if (catches (repeat, ne))
            return repeat - working.end;
        if (catches (P, ns))
            return P - working.start;
    }

    const auto p = loopPeriod (context);
    if (p > 0.0f && p * pps > boundarySnapMinimumPixels)
    {
        // The first boundary at or after the start. Example: offset 0.5, period 2, start 1: ceil
        // (0.25) = 1, so the boundary is 2.5.
        auto boundary = working.offset + p * std::ceil ((working.start - working.offset) / p);
        for (int i = 0; i < maxBoundaries && boundary < working.end; ++i, boundary += p)
        {
            // A boundary at the start is skipped, because the start's own targets are checked
            // above.
            if (std::abs (boundary - working.start) * pps < playHeadEndClearancePixels)
                continue;

            // A boundary inside the clip can meet the tape end or the head, which moves the whole
            // clip so that the boundary lands there.
            if (catches (L, boundary + d))
                return L - boundary;
            if (headAllowed && catches (P, boundary + d))
                return P - boundary;
        }
    }

    return d;
}

//==================================================================================================
bool ClipDrag::prepareLoopTrim (const Context& context)
{
    auto& W = working;
    const auto pitch = (double) W.pitch;
    const auto len = (double) W.end - (double) W.start;
    const auto S = (double) context.sampleLength;
    const auto loop = (double) W.sourceLoopEnd - (double) W.sourceLoopStart;

    // Written as negated comparisons so that a NaN fails every test; the 0.01 s minimums are
    // checked a hair below 0.01.
    if (! (pitch > 0.0) || ! (len >= 0.009999) || ! (S >= 0.01) || ! (loop >= 0.009999))
        return false;

    const auto p = loop / pitch;
    if (! (p > 0.0))
        return false;

    // The start's phase inside its loop pass.
    auto x = (double) W.start - (double) W.offset;
    // A negative phase is first lifted by whole periods, since fmod keeps the sign.
    if (x < 0.0)
        x += p * std::ceil (-x / p);
    auto r = std::fmod (x, p);
    // Being within 1 ms of either boundary counts as being on it.
    if (r <= 0.001 || p - r <= 0.001)
        r = 0.0;

    const auto s = pitch * len;
    // longer means the clip outlasts one pass; overflow means the clip's source span, counted from
    // its phase, runs past the loop's end.
    const auto longer = len > p + 0.001;
    const auto overflow = r * pitch + s > pitch * 0.001 + loop;

    // A clip no longer than 50 ms that cannot fit keeps its loop, and only the offset moves so
    // that the start sits on a boundary.
    if (len <= 0.050001 && (longer || s < 0.009999 || overflow))
    {
        W.offset = (float) ((double) W.start - r);
        return true;
    }

    // A longer clip that does not fit inside one pass cannot be trimmed.
    if (longer || overflow)
        return false;

    double newStart, newEnd;
    // The loop shrinks to exactly the source the clip plays. Example: pitch 1, loop 2 to 6 s,
    // offset 0, clip 1 to 2 s give r 1 and s 1, so the new loop is 3 to 4 s, with the offset moved
    // to the start.
    if (! context.reversed)
    {
        newStart = W.sourceLoopStart + r * pitch;
        newEnd = newStart + s;
    }
    else
    {
        newEnd = W.sourceLoopEnd - r * pitch;
        newStart = newEnd - s;
    }

    newStart = juce::jlimit (0.0, S, newStart);
    newEnd = juce::jlimit (0.0, S, newEnd);

    // If clamping to the sample left less than 0.01 s, working is restored and the drag is
    // refused.
    if (newEnd - newStart < 0.009999)
    {
        W = dragStart;
        return false;
    }

    W.sourceLoopStart = (float) newStart;
    W.sourceLoopEnd = (float) newEnd;
    W.offset = W.start;
    return true;
}
