/*
 * Looks up per-mode facts in a constant table indexed by the mode's numeric value, and maps a hit
 * zone plus the option key to a drag mode and to a cursor. The table lookups work together through
 * rowOf, which sends any value outside the table to the empty row, so an unknown mode reads as
 * none. The zone mappings are plain switches in which the wrapped zones behave exactly like the
 * clip's own end and fade zones.
 */
#include "ClipDragMode.h"

namespace
{
    // One row of facts per mode; rows must stay in the enum's declaration order, since the row
    // index is the mode's value (row 6 is timeline, which also gets the empty values).
    struct ModeRow
    {
        const char* undoName;
        const char* hintLabel;
        HintTimeSource hintTime;
        // True for moveClip, resizeEnd, trimLoopEnd and repitchEnd, the modes whose row here
        // allows extending the timeline.
        bool mayExtend;
    };

    // Indexed by the mode's value; row 0 stands for none.
    constexpr ModeRow modeRows[] = {
        { "", "", HintTimeSource::none, false },
        { "Move Clip", "Start", HintTimeSource::start, true },
        { "Resize/Loop Clip", "Start", HintTimeSource::start, false },
        { "Resize/Loop Clip", "End", HintTimeSource::end, true },
        { "Trim Loop Region", "Duration", HintTimeSource::loopDuration, false },
        { "Trim Loop Region", "Duration", HintTimeSource::loopDuration, true },
        { "", "", HintTimeSource::none, false },
        { "Repitch Clip", "Start", HintTimeSource::start, false },
        { "Repitch Clip", "End", HintTimeSource::end, true },
        { "Adjust Fade", "", HintTimeSource::none, false },
        { "Adjust Fade In", "Duration", HintTimeSource::fadeIn, false },
        { "Adjust Fade Out", "Duration", HintTimeSource::fadeOut, false },
        { "Adjust Fade In Curve", "Duration", HintTimeSource::fadeIn, false },
        { "Adjust Fade Out Curve", "Duration", HintTimeSource::fadeOut, false },
    };

    const ModeRow& rowOf (ClipDragMode mode)
    {
        // A value cast in from outside the enum, below 0 or from 14 up, falls back to row 0, so
        // its name and label are empty, its hint source is none and it may not extend the
        // timeline.
        const auto index = (int) mode;
        return index >= 0 && index < (int) std::size (modeRows) ? modeRows[index] : modeRows[0];
    }
}

// Each getter converts the row's text to a juce::String; empty text gives an empty String.
juce::String getDragModeName (ClipDragMode mode)      { return rowOf (mode).undoName; }
juce::String getHintLabel (ClipDragMode mode)         { return rowOf (mode).hintLabel; }
HintTimeSource getHintTimeSource (ClipDragMode mode)  { return rowOf (mode).hintTime; }
bool mayExtendTimeline (ClipDragMode mode)            { return rowOf (mode).mayExtend; }

// True for exactly six modes: the resize, loop-trim and repitch modes at either end; moves, fades
// and timeline presses return false.
bool isEdgeEditMode (ClipDragMode mode)
{
    switch (mode)
    {
        case ClipDragMode::resizeStart:
        case ClipDragMode::resizeEnd:
        case ClipDragMode::trimLoopStart:
        case ClipDragMode::trimLoopEnd:
        case ClipDragMode::repitchStart:
        case ClipDragMode::repitchEnd:
            return true;
        default:
            return false;
    }
}

// The option key only changes the top rows, swapping resize for repitch; the bottom rows always
// repitch and the middle rows always trim the loop whatever alt is.
ClipDragMode getDragModeForZone (ClipHitZone zone, bool alt)
{
    using Z = ClipHitZone;
    using M = ClipDragMode;

    switch (zone)
    {
        case Z::body:                  return M::moveClip;
        case Z::startTop:              return alt ? M::repitchStart : M::resizeStart;
        case Z::endTop:
        case Z::wrappedEndTop:         return alt ? M::repitchEnd : M::resizeEnd;
        case Z::startMiddle:           return M::trimLoopStart;
        case Z::endMiddle:
        case Z::wrappedEndMiddle:      return M::trimLoopEnd;
        case Z::startBottom:           return M::repitchStart;
        case Z::endBottom:
        case Z::wrappedEndBottom:      return M::repitchEnd;
        case Z::fadeHandlesOverlap:    return M::adjustFade;
        case Z::fadeInHandle:
        case Z::wrappedFadeInHandle:   return M::adjustFadeIn;
        case Z::fadeOutHandle:
        case Z::wrappedFadeOutHandle:  return M::adjustFadeOut;
        case Z::fadeInCurve:
        case Z::wrappedFadeInCurve:    return M::adjustFadeInCurve;
        case Z::fadeOutCurve:
        case Z::wrappedFadeOutCurve:   return M::adjustFadeOutCurve;
        case Z::none:
        // A press on no zone, or on a value outside the enum, drags the timeline instead of a
        // clip.
        default:                       return M::timeline;
    }
}

// The middle rows get the opposite side's cursor from the top rows: startMiddle shows
// rightEdgeResize and endMiddle leftEdgeResize, while startTop and endTop show left and right.
LaneCursor getCursorForZone (ClipHitZone zone, bool alt)
{
    using Z = ClipHitZone;

    switch (zone)
    {
        case Z::none:                  return LaneCursor::draggingHand;
        case Z::body:                  return LaneCursor::normal;
        case Z::startTop:              return alt ? LaneCursor::repitch : LaneCursor::leftEdgeResize;
        case Z::endTop:
        case Z::wrappedEndTop:         return alt ? LaneCursor::repitch : LaneCursor::rightEdgeResize;
        case Z::startMiddle:           return LaneCursor::rightEdgeResize;
        case Z::endMiddle:
        case Z::wrappedEndMiddle:      return LaneCursor::leftEdgeResize;
        case Z::startBottom:
        case Z::endBottom:
        case Z::wrappedEndBottom:      return LaneCursor::repitch;
        case Z::fadeHandlesOverlap:
        case Z::fadeInHandle:
        case Z::fadeOutHandle:
        case Z::wrappedFadeInHandle:
        case Z::wrappedFadeOutHandle:  return LaneCursor::leftRightResize;
        case Z::fadeInCurve:
        case Z::fadeOutCurve:
        case Z::wrappedFadeInCurve:
        case Z::wrappedFadeOutCurve:   return LaneCursor::curve;
        default:                       return LaneCursor::normal;
    }
}
