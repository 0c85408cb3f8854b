#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/**
    The arithmetic of the tape editor's timeline, apart from any window: how slider positions,
    visible seconds and pixels relate, how fast a drag near an edge scrolls, the zoom animation's
    curve, when play-head following zooms or scrolls, the ruler's ticks and labels, and snapping.
    Plain functions of their arguments; any thread.
*/
namespace TimelineMaths
{
    /** Time 0 lies this far from the timeline's left edge. */
    inline constexpr int originPixels = 15;

    /** The margins of the timeline content: the origin plus 50 pixels after its end. */
    inline constexpr int marginPixels = 65;

    /** The width a viewport that is not laid out yet counts as. */
    inline constexpr int fallbackViewportWidth = 752;

    /** The longest tape and the shortest view, in seconds. */
    inline constexpr float maxTapeSeconds = 900.0f;
    inline constexpr float minVisibleSeconds = 1.0f;

    /** The viewport width that the conversions use: the width, or the fallback below 1 pixel. */
    int effectiveViewportWidth (int viewportWidth);

    /** The visible seconds in which that many seconds of content fit between the margins. */
    float visibleSecondsToFit (float seconds, int viewportWidth);

    /** The visible seconds for a zoom slider position 0..1 (cubic: 0 shows maxVisible, 1 shows 1 s). */
    float sliderPositionToVisibleSeconds (double position, float maxVisible);

    /** The slider position for visible seconds; 0 for values that are not finite numbers. */
    double visibleSecondsToSliderPosition (float visible, float maxVisible);

    /** The pixel x in timeline coordinates of a time. */
    inline float secondsToX (double seconds, float pixelsPerSecond) { return (float) seconds * pixelsPerSecond + (float) originPixels; }

    //==============================================================================================
    /** How deep a pointer at view x lies in a 40-pixel edge zone of a view that wide: -1..0 at the
        left, 0..1 at the right, 0 elsewhere. */
    float autoScrollDepth (float viewX, float viewWidth);

    /** The pixels to scroll on one drag step at that depth, after scrolling that long the same way:
        slow near the zone's inner border, faster deeper in, and after 1.5 s ramping over 4 s to
        the fast speed. Signed like the depth. */
    int autoScrollStep (float depth, double millisecondsScrolling);

    //==============================================================================================
    /** The zoom animation's length. */
    inline constexpr double animationMilliseconds = 220.0;

    /** The eased progress (smoothstep) after that many milliseconds of an animation. */
    double animationProgress (double elapsedMilliseconds);

    /** The visible seconds at eased progress e between from and to, interpolated in log space. */
    float animatedVisibleSeconds (float from, float to, double eased);

    //==============================================================================================
    /** What play-head following does on a tick. */
    struct FollowStep
    {
        enum Kind { none, zoom, scroll } kind = none;
        float toVisible = 0.0f;     ///< zoom: the visible seconds to animate to
        float anchor = 0.0f;        ///< zoom: where the play head should end up in the view, 0..1
        int viewX = 0;              ///< scroll: the new view x
    };

    /** The fraction of the view at which following acts: 0.8 forwards, 0.2 backwards. */
    float followEdgeFraction (int direction);

    /** One tick of following: the play head at tape position (seconds) in a view at viewX of that
        width, moving in that direction. Unless locked, following waits for the play head to reach
        the edge fraction, then doubles the shown seconds (up to 30) while fewer than 30 show, or
        else locks and scrolls with the play head. */
    FollowStep followStep (double position, float pixelsPerSecond, int viewX, int viewWidth,
                           int direction, bool locked, float maxVisible);

    /** The visible seconds that OUT animates to on a looped tape whose content reaches
        contentSeconds: the whole 900 s when the view already shows the content from its start,
        else the content. */
    float zoomOutTarget (float contentSeconds, int viewX, int viewWidth, float pixelsPerSecond, int viewportWidth);

    //==============================================================================================
    /** The ruler's scale at some pixels per second. */
    struct RulerScale
    {
        float majorSeconds = 60.0f;
        int subdivisions = 2;
        bool hundredths = false;    ///< labels "m:ss.hh" rather than "m:ss"
    };

    /** The ruler's major tick, subdivisions (2 when a minor tick would be 5 pixels or narrower) and
        label form for that scale. */
    RulerScale rulerScaleFor (float pixelsPerSecond);

    /** The label of the major tick at t seconds. */
    juce::String rulerLabel (double seconds, const RulerScale& scale);

    //==============================================================================================
    /** Snapping distance, in pixels. */
    inline constexpr float snapPixels = 10.0f;

    /** t after trying each candidate in order: t becomes a candidate closer than 10 pixels at that
        scale; later candidates are measured from what earlier ones made of t. */
    float snapTime (float seconds, float pixelsPerSecond, const std::vector<float>& candidates);

    //==============================================================================================
    /** A time as the hint line shows it: "1:05.25", "-0:03.50". Rounded to hundredths first, so
        59.996 s reads "1:00.00". */
    juce::String formatTime (double seconds);
}
