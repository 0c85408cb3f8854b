// TapeTrackLane: the clip drags. Each step writes the clip into the track so that sound and picture
// follow the pointer; the release commits the track's values as one undo step named after the edit.
#include "TapeTrackLane.h"
#include "TapeEditor.h"
#include "TimeLinePane.h"
#include "TimelineGestureOwner.h"
#include "core/ReelhouseAudioProcessor.h"
#include "base/Preferences.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    constexpr int autoRepeatMs = 30;
}

// Menu presses are dealt with here and never reach the gesture owner. Every other press goes to
// the gesture owner first, so a second finger can turn an edit into a pane gesture. The drag state
// is cleared before the idle check, so even a press that joins a touch gesture leaves no drag, HUD
// or auto-repeat behind.
void TapeTrackLane::mouseDown (const juce::MouseEvent& e)
{
    // The right button only: Ctrl is the key that suspends snapping.
    if (e.mods.isPopupMenu())
    {
        if (! isRecording())
            handlePopupMenu();
        return;
    }

    gestureOwner.gestureMouseDown (e);
    if (auto* editor = findEditor())
        editor->resetAutoScroll();
    resetDragState();

    if (! gestureOwner.isGestureIdle())
        return;

    const auto mode = getDragModeForZone (e);
    const auto snap = Preferences::getInstance()->getSnapToObjects();

    // When begin refuses the press, the reset runs again so that nothing begun for this press
    // stays visible.
    if (! drag.begin (mode, readClipSettings(), e.position, snap, getDragContext()))
    {
        resetDragState();
        return;
    }

    // A press that takes no handle still stores mode timeline, so the drag and the release that
    // follow are forwarded to the pane too.
    if (mode == ClipDragMode::timeline)
    {
        if (auto* pane = findPane())
            pane->mouseDown (e);
        return;
    }

    if (const auto name = getDragModeName (mode); name.isNotEmpty())
        showValueHud (*this, name);
    if (isEdgeEditMode (mode))
        clipView.markForRepaint();

    if (auto* editor = findEditor())
    {
        // adjustFade has not chosen its side yet, so the hint stays hidden until mouseDrag picks a
        // side and switches the mode.
        if (mode == ClipDragMode::adjustFade)
        {
            editor->setHint (false, {});
        }
        else
        {
            editor->setHint (true, getHintLabel (mode));
            editor->setHintTime (drag.getHintTimeAtPress());
        }
    }
}

void TapeTrackLane::mouseDrag (const juce::MouseEvent& e)
{
    gestureOwner.gestureMouseDrag (e);

    const auto mode = drag.getMode();
    // The settings are written back only if the drag already passed its threshold and changed the
    // track. The processor is never called here, so the cancelled edit leaves no undo step.
    if (! gestureOwner.isGestureIdle())
    {
        // A second touch: the clip goes back to where it was and the edit ends without a step.
        if (mode != ClipDragMode::none && mode != ClipDragMode::timeline)
        {
            if (drag.hasStarted())
                applyClipSettings (drag.getDragStart());

            resetDragState();
            if (auto* editor = findEditor())
                editor->setHint (false, {});
            markForRepaint();
        }
        return;
    }

    if (mode == ClipDragMode::none)
        return;

    if (mode == ClipDragMode::timeline)
    {
        if (auto* pane = findPane())
            pane->mouseDrag (e);
        return;
    }

    auto* editor = findEditor();
    // checkThreshold can change the mode: adjustFade turns into its fade side. While it answers
    // waiting, nothing is written to the track.
    const auto threshold = drag.checkThreshold (e.position);

    if (drag.getMode() != mode)
    {
        // adjustFade has chosen its side.
        showValueHud (*this, getDragModeName (drag.getMode()));
        if (editor != nullptr)
        {
            editor->setHint (true, getHintLabel (drag.getMode()));
            editor->setHintTime (drag.getHintTimeAtPress());
        }
    }

    if (threshold == ClipDrag::Threshold::waiting)
        return;

    // The loop region prepared at the press reaches the track when the drag really starts.
    if (threshold == ClipDrag::Threshold::justStarted
        && (drag.getMode() == ClipDragMode::trimLoopStart || drag.getMode() == ClipDragMode::trimLoopEnd))
        applyClipSettings (drag.getWorking());

    // JUCE keeps resending drag events every 30 ms, so auto-scroll carries on while the pointer
    // rests near an edge; resetDragState stops it with 0.
    beginDragAutoRepeat (autoRepeatMs);

    // The pixels scrolled go to step so the clip stays under the pointer while the content moves
    // beneath it.
    const auto scrolled = editor != nullptr ? editor->autoScrollForDrag (e, mayExtendTimeline (drag.getMode())) : 0;
    const auto context = getDragContext();
    // The negated comparison rejects zero, negative and NaN scales alike.
    if (! (context.pixelsPerSecond > 0.0f))
        return;

    // The qualified call after this step selects the free applyClipSettings, not the member of the
    // same name.
    const auto result = drag.step (e.position, (float) scrolled, e.mods.isCommandDown(), context);

    if (editor != nullptr)
    {
        // Worked case: at 100 px/s a clip end of 12 s lies at 1200 px; on a 1000 px lane the
        // editor's zoom range is widened to 12 s.
        if (context.pixelsPerSecond * result.values.end > (float) getWidth())
            editor->updateZoomRange (result.values.end);
        editor->setHintTime (result.hintTime);
    }

    ::applyClipSettings (*track, result.values, true);
    markForRepaint();
}

void TapeTrackLane::mouseUp (const juce::MouseEvent& e)
{
    gestureOwner.gestureMouseUp (e);

    const auto mode = drag.getMode();
    if (mode == ClipDragMode::none)
        return;

    if (mode == ClipDragMode::timeline)
    {
        if (auto* pane = findPane())
            pane->mouseUp (e);
        resetDragState();
        return;
    }

    auto* editor = findEditor();
    // Only a drag that passed its threshold changed the track, so only it is committed, as one
    // processor call named after its mode; a bare click commits nothing.
    if (drag.hasStarted())
    {
        const auto v = readClipSettings();
        processor.setClipSettings (trackNumber, getDragModeName (drag.getMode()), v.start, v.end, v.offset, v.pitch,
                                   v.sourceLoopStart, v.sourceLoopEnd, v.fadeIn, v.fadeOut, v.fadeInCurve, v.fadeOutCurve);
        resetDragState();
        if (editor != nullptr)
            editor->updateZoomRange (0.0f);
    }
    else
    {
        resetDragState();
    }

    if (editor != nullptr)
        editor->setHint (false, {});
}

// Clearing the mode makes later drag and release events of this press return early; 0 stops the
// auto-repeat.
void TapeTrackLane::resetDragState()
{
    drag.reset();
    beginDragAutoRepeat (0);
    if (auto* editor = findEditor())
        editor->resetAutoScroll();
    hideValueHud (*this);
    clipView.markForRepaint();
}
