#pragma once

#include "ClipDragMode.h"
#include "ClipSettings.h"
#include "TimelineMaths.h"
#include <juce_graphics/juce_graphics.h>

/*
    Where a press lands on a tape editor lane: the rectangles of the clip's handles, the hit zone
    under a point and the fade curves' own hit test. Lane coordinates: the x of tape time t is
    laneTimeOrigin + t x pixelsPerSecond, y grows downward from the lane's top. Pure functions of
    their arguments; any thread.
*/

/** The x in lane pixels of tape time 0: the timeline's margin left of the tape start. */
inline constexpr int laneTimeOrigin = TimelineMaths::originPixels;

/** The clip and the view it is seen in. */
struct ClipLayout
{
    ClipSettings clip;
    float tapeLength = 900.0f;         ///< L: the loop length of a looped tape, 900 on a linear one
    float pixelsPerSecond = 1.0f;
    bool touch = false;                ///< the event comes from a touch source
};

/** The handle rectangles of a clip; a rectangle that does not exist is empty. */
struct ClipHitRects
{
    juce::Rectangle<int> body, wrappedBody;
    juce::Rectangle<int> startTop, endTop, wrappedEndTop;
    juce::Rectangle<int> startMiddle, endMiddle, wrappedEndMiddle;
    juce::Rectangle<int> startBottom, endBottom, wrappedEndBottom;
    juce::Rectangle<int> fadeInHandle, fadeOutHandle, wrappedFadeInHandle, wrappedFadeOutHandle;
};

/** What decides whether a clip has handles at all. */
struct ClipHitState
{
    bool hasSample = false;            ///< the track's sample name is not empty
    bool recording = false;            ///< the track records
    bool singleLoopPass = false;       ///< isSingleLoopPass: the loop-trim handles exist
};

/** The nearest integer, halves away from zero. */
int roundAwayFromZero (double value);

/** The handle rectangles for the layout. */
ClipHitRects getClipHitRects (const ClipLayout& layout);

/** The zone under a point, the first match in the lane's order of precedence. */
ClipHitZone getHitZone (const ClipLayout& layout, const ClipHitState& state, juce::Point<float> position);

/** Whether the point lies on the drawn fade curve (5 pixels, 12 for touch); wrapped asks about
    the part of the fade that sounds from the tape start. */
bool hitTestFadeCurve (const ClipLayout& layout, juce::Point<float> position, bool fadeIn, bool wrapped);

/** The gain 0 to 1 of a fade at progress u (0 to 1) for a curve value: 0.5 is linear, 1 bends
    toward u^4, 0 toward 1 - (1 - u)^4. */
float getFadeCurveGain (float u, float curve);

/** Whether the clip plays at most one pass of its source loop (no loop boundary inside it). False
    without a usable pitch, sample (sampleLength in seconds) or loop. */
bool isSingleLoopPass (const ClipSettings& clip, float sampleLength);
