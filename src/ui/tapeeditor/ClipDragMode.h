#pragma once

#include <juce_core/juce_core.h>

/** What a press on a tape editor lane edits; 0 is none. */
enum class ClipDragMode
{
    none = 0,
    moveClip,
    resizeStart,
    resizeEnd,
    trimLoopStart,
    trimLoopEnd,
    timeline,
    repitchStart,
    repitchEnd,
    adjustFade,
    adjustFadeIn,
    adjustFadeOut,
    adjustFadeInCurve,
    adjustFadeOutCurve
};

/** The handle of a clip under a point; 0 is none. */
enum class ClipHitZone
{
    none = 0,
    body,
    startTop,
    endTop,
    wrappedEndTop,
    startMiddle,
    endMiddle,
    wrappedEndMiddle,
    startBottom,
    endBottom,
    wrappedEndBottom,
    fadeHandlesOverlap,
    fadeInHandle,
    fadeOutHandle,
    wrappedFadeInHandle,
    wrappedFadeOutHandle,
    fadeInCurve,
    fadeOutCurve,
    wrappedFadeInCurve,
    wrappedFadeOutCurve
};

/** The mouse cursors of a lane. */
enum class LaneCursor { draggingHand, normal, leftEdgeResize, rightEdgeResize, leftRightResize, repitch, curve };

/** What the hint line shows at the press of a mode. */
enum class HintTimeSource { none, start, end, loopDuration, fadeIn, fadeOut };

/** The undo step's name of a mode; empty for none, timeline and anything outside the modes. Any thread. */
juce::String getDragModeName (ClipDragMode mode);

/** The hint line's label of a mode; empty for none, timeline, adjustFade and anything else. Any thread. */
juce::String getHintLabel (ClipDragMode mode);

/** Which clip value the hint line shows when a press of the mode begins. Any thread. */
HintTimeSource getHintTimeSource (ClipDragMode mode);

/** Whether a drag of the mode may extend the timeline while it scrolls at the right edge. Any thread. */
bool mayExtendTimeline (ClipDragMode mode);

/** Whether the clip view draws its extra edge guides while a press of the mode lasts. Any thread. */
bool isEdgeEditMode (ClipDragMode mode);

/** The drag mode that a press on the zone selects; alt is the option key. Any thread. */
ClipDragMode getDragModeForZone (ClipHitZone zone, bool alt);

/** The cursor over the zone; alt is the option key. Any thread. */
LaneCursor getCursorForZone (ClipHitZone zone, bool alt);
