/*
 * Stateless arithmetic for the timeline. It maps the zoom slider to visible seconds and back on a
 * cubic curve, works out edge auto-scroll steps that speed up the longer the pointer stays in the
 * zone, and eases zoom animations on a log scale. It also decides whether a running play head
 * needs a scroll or a zoom-out, picks ruler spacing and labels, snaps times and formats them. The
 * constants shared with callers (margin, origin, snap distance, tape limits) are defined outside
 * this file.
 */
#include "TimelineMaths.h"

#include <cmath>

namespace TimelineMaths
{
namespace
{
    constexpr float autoScrollZonePixels = 40.0f;
    constexpr float autoScrollSlowFactor = 24.0f;
    constexpr float autoScrollFastPixels = 240.0f;
    constexpr double autoScrollRampDelaySeconds = 1.5;
    constexpr double autoScrollRampSeconds = 4.0;

    constexpr float followForwardFraction = 0.8f;
    constexpr float followBackwardFraction = 0.2f;
    constexpr float followForwardAnchor = 0.65f;
    constexpr float followBackwardAnchor = 0.35f;
    constexpr float followMaxZoomSeconds = 30.0f;
    constexpr int followMinViewWidth = 66;

    // Eases 0..1 with zero slope at both ends: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
    double smoothstep (double u) { return u * u * (3.0 - 2.0 * u); }
}

int effectiveViewportWidth (int viewportWidth)
{
    return viewportWidth < 1 ? fallbackViewportWidth : viewportWidth;
}

float visibleSecondsToFit (float seconds, int viewportWidth)
{
    const auto w = (float) effectiveViewportWidth (viewportWidth);
    // Widens the span so that the seconds fill the width minus marginPixels. When the margin
    // leaves no room, the seconds come back unchanged.
    return w - (float) marginPixels > 0.0f ? seconds * w / (w - (float) marginPixels) : seconds;
}

float sliderPositionToVisibleSeconds (double position, float maxVisible)
{
    // The inverted position is cubed: 0 gives maxVisible, 1 gives 1 s, and 0.5 with maxVisible 601
    // gives 600 x 0.125 + 1 = 76 s.
    const auto inverse = 1.0 - juce::jlimit (0.0, 1.0, position);
    return (float) ((maxVisible - 1.0) * inverse * inverse * inverse + 1.0);
}

double visibleSecondsToSliderPosition (float visible, float maxVisible)
{
    if (! std::isfinite (visible))
        return 0.0;

    if (visible < minVisibleSeconds)
        return 1.0;

    // This is the inverse of the cube above. When maxVisible is 1 the division is 0 / 0, and the
    // NaN check turns that into 0.
    const auto position = 1.0 - std::cbrt ((visible - 1.0) / (maxVisible - 1.0));
    return std::isnan (position) ? 0.0 : juce::jlimit (0.0, 1.0, position);
}

//==================================================================================================
float autoScrollDepth (float viewX, float viewWidth)
{
    float depth = 0.0f;

    // The zones are 40 px wide at each end. For example, viewX 10 gives (10 - 40) / 40 = -0.75,
    // and viewX 790 in an 800 px view gives (790 - 760) / 40 = 0.75; a pointer beyond an edge is
    // clamped to +-1.
    if (viewX <= autoScrollZonePixels - 1.0f)
        depth = (viewX - autoScrollZonePixels) / autoScrollZonePixels;
    else if (viewX > viewWidth - autoScrollZonePixels)
        depth = (viewX - (viewWidth - autoScrollZonePixels)) / autoScrollZonePixels;

    return juce::jlimit (-1.0f, 1.0f, depth);
}

int autoScrollStep (float depth, double millisecondsScrolling)
{
    if (depth == 0.0f)
        return 0;

    const auto a = std::abs (depth);
    // The step blends from slow to fast: k stays 0 for the first 1.5 s and rises to 1 over the
    // next 4 s. At full depth slow is 24 px and fast is 240 px, so at 3.5 s (k = 0.5, eased 0.5)
    // the step is 24 + 216 x 0.5 = 132 px.
    const auto slow = juce::jmax (autoScrollSlowFactor * a * a, 1.0f);
    const auto fast = (std::sqrt (a) * 0.85f + 0.15f) * autoScrollFastPixels;
    const auto k = juce::jlimit (0.0, 1.0, (millisecondsScrolling / 1000.0 - autoScrollRampDelaySeconds) / autoScrollRampSeconds);
    const auto step = (int) std::lround (slow + (fast - slow) * smoothstep (k));
    return depth > 0.0f ? step : -step;
}

//==================================================================================================
double animationProgress (double elapsedMilliseconds)
{
    // The elapsed time is clamped to one animation length and eased, so the result stays in 0..1.
    return smoothstep (juce::jlimit (0.0, 1.0, elapsedMilliseconds / animationMilliseconds));
}

float animatedVisibleSeconds (float from, float to, double eased)
{
    // Interpolating the logarithms changes the zoom by the same factor per unit of progress, so 10
    // s to 1000 s passes 100 s halfway. Spans are clamped to at least 1 s, which keeps the logs at
    // 0 or above.
    const auto a = std::log ((double) juce::jmax (1.0f, from));
    const auto b = std::log ((double) juce::jmax (1.0f, to));
    return (float) std::exp (a + (b - a) * eased);
}

//==================================================================================================
float followEdgeFraction (int direction)
{
    return direction < 0 ? followBackwardFraction : followForwardFraction;
}

FollowStep followStep (double position, float pixelsPerSecond, int viewX, int viewWidth,
                       int direction, bool locked, float maxVisible)
{
    FollowStep step;

    // The default step is returned unchanged when the view is narrower than 66 px or there is no
    // scale.
    if (viewWidth < followMinViewWidth || ! (pixelsPerSecond > 0.0f))
        return step;

    const auto fraction = followEdgeFraction (direction);
    const auto scrollTo = [&]
    {
        step.kind = FollowStep::scroll;
        // Puts the play head at the edge fraction of the width. For example, 10 s at 50 px/s in a
        // 1000 px view moving forward gives 500 - 800 + originPixels.
        step.viewX = (int) std::lround (position * pixelsPerSecond) - (int) std::lround ((float) viewWidth * fraction) + originPixels;
    };

    if (locked)
    {
        scrollTo();
        return step;
    }

    const auto playHeadInView = (float) position * pixelsPerSecond + (float) originPixels - (float) viewX;
    const auto edge = (float) viewWidth * fraction;
    // The play head has reached its edge when it is at or past 80% of the view going forward, or
    // at or before 20% going backward.
    const bool reached = direction < 0 ? playHeadInView <= edge : playHeadInView >= edge;

    if (! reached)
        return step;

    const auto visible = ((float) viewWidth - (float) marginPixels) / pixelsPerSecond;

    // While under 30 s are shown, the view zooms out instead of scrolling: the visible span
    // doubles, up to 30 s, and is refitted for the margin and capped at maxVisible. For example, 8
    // s becomes the fit of 16 s, anchored at 0.65 going forward or 0.35 going back.
    if (visible < followMaxZoomSeconds - 0.01f)
    {
        step.kind = FollowStep::zoom;
        step.toVisible = juce::jmin (visibleSecondsToFit (juce::jmin (2.0f * visible, followMaxZoomSeconds), viewWidth), maxVisible);
        step.anchor = direction < 0 ? followBackwardAnchor : followForwardAnchor;
        return step;
    }

    scrollTo();
    return step;
}

float zoomOutTarget (float contentSeconds, int viewX, int viewWidth, float pixelsPerSecond, int viewportWidth)
{
    const auto right = (float) (viewX + viewWidth);
    // Once the view already shows the content plus 64 px from near the start, the target becomes
    // the whole tape; otherwise it is the content. So one zoom-out fits the content and a second
    // one fits the whole tape.
    const bool showsWholeContent = right >= contentSeconds * pixelsPerSecond + 64.0f
                                   && right < maxTapeSeconds * pixelsPerSecond + 64.0f
                                   && viewX <= 16;
    return visibleSecondsToFit (showsWholeContent ? maxTapeSeconds : contentSeconds, viewportWidth);
}

//==================================================================================================
RulerScale rulerScaleFor (float pixelsPerSecond)
{
    struct Row { float below; float major; int subdivisions; bool hundredths; };
    static constexpr Row rows[] = { { 1.0f,   60.0f, 2,  false },
                                    { 2.5f,   60.0f, 10, true },
                                    { 8.0f,   30.0f, 10, true },
                                    { 20.0f,  10.0f, 10, true },
                                    { 70.0f,  5.0f,  5,  true },
                                    { 200.0f, 1.0f,  10, true },
                                    { 999.0f, 0.5f,  5,  true } };

    // The first row whose bound exceeds the scale is used; 200 px/s or more (and NaN, which fails
    // every comparison) keeps the last row. For example, 5 px/s picks the 8.0 row: 30 s majors in
    // 10 parts.
    auto row = rows[std::size (rows) - 1];

    for (const auto& candidate : rows)
    {
        if (candidate.below > pixelsPerSecond)
        {
            row = candidate;
            break;
        }
    }

    RulerScale scale { row.major, row.subdivisions, row.hundredths };

    // When the minor ticks would be 5 px or less apart, only the midpoint tick is kept.
    if (! (scale.majorSeconds * pixelsPerSecond / (float) scale.subdivisions > 5.0f))
        scale.subdivisions = 2;

    return scale;
}

juce::String rulerLabel (double seconds, const RulerScale& scale)
{
    // Rounding to the nearest major multiple removes the error accumulated in i x step, so
    // 89.99999 with 30 s majors reads "1:30.00".
    const auto t = std::round (seconds / scale.majorSeconds) * scale.majorSeconds;
    const auto minutes = (int) (t / 60.0);
    const auto rest = t - 60.0 * minutes;
    return scale.hundredths ? juce::String::formatted ("%i:%05.2f", minutes, rest)
                            : juce::String::formatted ("%i:%02.0f", minutes, rest);
}

//==================================================================================================
float snapTime (float seconds, float pixelsPerSecond, const std::vector<float>& candidates)
{
    // With no scale every distance would be 0 pixels, and t would jump to the last candidate.
    if (! (pixelsPerSecond > 0.0f))
        return seconds;

    // Each candidate within snapPixels replaces the time, and the later candidates are measured
    // from the replaced time, so in a chain of close candidates the last one wins.
    for (auto candidate : candidates)
        if (std::abs (pixelsPerSecond * (seconds - candidate)) < snapPixels)
            seconds = candidate;

    return seconds;
}

//==================================================================================================
juce::String formatTime (double seconds)
{
    if (! std::isfinite (seconds))
        return "-:--.--";

    // Whole hundredths first: splitting minutes before rounding lets 59.996 s read "0:60.00".
    const auto hundredths = (juce::int64) std::llround (std::abs (seconds) * 100.0);
    // For example, 59.996 s rounds to 6000 hundredths, which is 1 minute and 0 rest, so it reads
    // "1:00.00". The minus sign appears only when something non-zero is left after rounding, so
    // -0.004 reads "0:00.00".
    const auto minutes = hundredths / 6000;
    const auto rest = (double) (hundredths - minutes * 6000) / 100.0;
    return juce::String::formatted ("%s%i:%05.2f", seconds < 0.0 && hundredths > 0 ? "-" : "", (int) minutes, rest);
}
}
