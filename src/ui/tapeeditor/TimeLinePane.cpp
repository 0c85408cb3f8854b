/*
 * Builds the tape editor's timeline: four track lanes under a ruler, a play-head strip, three
 * locators, the play head and the tape-end marker. It follows the tape-length parameter and the
 * processor's notices by posting message-thread updates. These resize the strip, move the end
 * marker and give each lane the old and new length. Presses no lane handle takes arrive here
 * directly or forwarded by a lane and become a vertical-drag zoom or a horizontal pan of the
 * enclosing viewport. A touch tracker turns several fingers into pinch zoom and pan; while it is
 * active the single-pointer drag does nothing.
 */
#include "TimeLinePane.h"

#include "TapeEditor.h"
#include "TimelineHelpers.h"
#include "TimelineMaths.h"
#include "core/ParamIDs.h"
#include "engine/SampleAudioFormat.h"
#include "engine/TapeTransport.h"
#include "ui/kit/DesktopInput.h"
#include "ui/kit/GUIHelpers.h"
#include <cmath>

namespace
{
    constexpr int numLanes = 4;
    constexpr int rulerHeight = 31;
    constexpr int stripY = 21, stripHeight = 10;
    constexpr int locatorOffsets[] = { 15, 7, 0 };
    // A drag picks zoom or pan only once its dominant axis moves faster than 0.01 px/ms, that is
    // 10 px per second.
    constexpr float decisionSpeed = 0.01f;      // pixels per millisecond
    // Worked case: vy = 0.2 px/ms gives a zoom factor of 1.1 for that event; vy = -0.2 gives 0.9.
    constexpr float zoomPerSpeed = 0.5f;
    // During an unbounded drag the pointer is held at least 16 px inside the viewport's visible
    // area.
    constexpr int pointerInset = 16;
}

TimeLinePane::TimeLinePane (ReelhouseAudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : processor (p),
      parameterState (state),
      locator1 (p, parameterFor (ParamIDs::numbered (ParamIDs::locatorPos, 1)), "L1", locatorOffsets[0]),
      locator2 (p, parameterFor (ParamIDs::numbered (ParamIDs::locatorPos, 2)), "L2", locatorOffsets[1]),
      locator3 (p, parameterFor (ParamIDs::numbered (ParamIDs::locatorPos, 3)), "L3", locatorOffsets[2]),
      playHead (p),
      endMarker (p, parameterFor (ParamIDs::tapeLength)),
      weakThis (this)
{
    // The loaders' own choice of reader, so no sample is ever decoded here by a reader it does not
    // name.
    formatManager.registerFormat (new SampleAudioFormat(), true);

    // The lanes are added before the ruler and markers, so every marker lies above them. Of the
    // locators L1 is added last, so it is on top, and the play head is topmost.
    for (int track = 1; track <= numLanes; ++track)
        lanes.push_back (createLane (track));

    for (auto& lane : lanes)
        addAndMakeVisible (*lane);

    addAndMakeVisible (ruler);
    addAndMakeVisible (playHeadStrip);
    addAndMakeVisible (locator3);
    addAndMakeVisible (locator2);
    addAndMakeVisible (locator1);
    addAndMakeVisible (endMarker);
    addAndMakeVisible (playHead);

    // The cached length is the old length that the first updateTapeLength reports to the end
    // marker and the lanes.
    cachedTapeLength = processor.getTapeTransport().getTapeLength();

    // The pointer is kept so the destructor detaches from the same parameter, in the reverse order
    // of attaching.
    tapeLengthParameter = &parameterFor (ParamIDs::tapeLength);
    tapeLengthParameter->addListener (this);
    processor.addUIListener (this);
}

TimeLinePane::~TimeLinePane()
{
    processor.removeUIListener (this);
    tapeLengthParameter->removeListener (this);
}

juce::RangedAudioParameter& TimeLinePane::parameterFor (const juce::String& id) const
{
    auto* parameter = parameterState.getParameter (id);
    // An unknown id is caught only by the debug assertion; the dereference follows regardless.
    jassert (parameter != nullptr);
    return *parameter;
}

//==================================================================================================
// The lanes.
std::unique_ptr<juce::Component> TimeLinePane::createLane (int track)
{
    // The pane passes itself as the gesture owner, so every lane reports its presses here.
    return std::make_unique<TapeTrackLane> (track, processor, thumbnailWorkers, *this);
}

void TimeLinePane::laneTapeLengthChanged (juce::Component& lane, float oldLength, float newLength)
{
    // The cast holds because every entry in lanes comes from createLane.
    static_cast<TapeTrackLane&> (lane).tapeLengthChanged (oldLength, newLength);
}

void TimeLinePane::repaintLanes()
{
    for (auto& lane : lanes)
        static_cast<TapeTrackLane&> (*lane).repaintAll();
}

//==================================================================================================
void TimeLinePane::resized()
{
    const auto w = getWidth();

    for (size_t i = 0; i < lanes.size(); ++i)
        lanes[i]->setBounds (0, laneTop + (int) i * laneHeight, w, laneHeight);

    ruler.setBounds (0, 0, w, rulerHeight);
    layOutPlayHeadStrip();

    // Each marker spans the whole pane, so it can draw at any x and y.
    for (juce::Component* marker : { (juce::Component*) &playHead, (juce::Component*) &locator1, (juce::Component*) &locator2,
                                     (juce::Component*) &locator3, (juce::Component*) &endMarker })
        marker->setBounds (getLocalBounds());
}

void TimeLinePane::layOutPlayHeadStrip()
{
    // Worked case: 60 s of effective tape at 20 px/s gives 1200 px plus originPixels; jmax keeps
    // the width from going negative.
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    const auto width = (int) std::lround (processor.getTapeTransport().getEffectiveTapeLength() * pps + TimelineMaths::originPixels);
    playHeadStrip.setBounds (0, stripY, juce::jmax (0, width), stripHeight);
}

float TimeLinePane::getPlayHeadX() const
{
    return playHead.getX();
}

//==================================================================================================
void TimeLinePane::setMarkersEnabled (bool enabled)
{
    markersEnabled = enabled;

    for (juce::Component* marker : { (juce::Component*) &locator1, (juce::Component*) &locator2, (juce::Component*) &locator3,
                                     (juce::Component*) &playHead, (juce::Component*) &playHeadStrip })
        marker->setVisible (enabled);

    updateEndMarkerVisibility();
    repaint();
}

void TimeLinePane::updateEndMarkerVisibility()
{
    auto& transport = processor.getTapeTransport();
    // The end marker shows only while markers are enabled, and is hidden when the transport holds
    // the tape length with pass mode 1.
    endMarker.setVisible (markersEnabled && ! (transport.isTapeLengthHeld() && transport.getPassMode() == 1));
}

void TimeLinePane::refreshAll()
{
    // Clearing the flag lets the next parameter change post again. The cache is resynced here
    // without telling the lanes of the change.
    refreshPending = false;
    cachedTapeLength = processor.getTapeTransport().getTapeLength();

    for (juce::Component* part : { (juce::Component*) &ruler, (juce::Component*) &locator1, (juce::Component*) &locator2,
                                   (juce::Component*) &locator3, (juce::Component*) &endMarker, (juce::Component*) &playHead,
                                   (juce::Component*) &playHeadStrip })
        part->repaint();

    repaintLanes();
    repaint();
}

void TimeLinePane::updateTapeLength (bool refreshZoom)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);

    // Without a page the cache is left as it was, so a later call still reports the change from
    // the old length.
    if (page == nullptr)
        return;

    if (refreshZoom)
        page->updateZoomRange (0.0f);

    const auto oldLength = cachedTapeLength;
    const auto newLength = processor.getTapeTransport().getTapeLength();
    cachedTapeLength = newLength;
    endMarker.tapeLengthChanged (oldLength, newLength);
    ruler.repaint();
    layOutPlayHeadStrip();

    for (auto& lane : lanes)
        laneTapeLengthChanged (*lane, oldLength, newLength);
}

//==================================================================================================
void TimeLinePane::parameterValueChanged (int, float)
{
    // Parameter callbacks can come from any thread, so the work is posted to the message thread.
    // Changes are ignored while the transport holds the length.
    if (processor.getTapeTransport().isTapeLengthHeld())
        return;

    // A burst of changes (a drag of the end, automation) costs one refresh.
    bool expected = false;
    // Only the first change since the last refresh posts. The flag is cleared before the update
    // runs, so a change arriving during the update posts again.
    if (! refreshPending.compare_exchange_strong (expected, true))
        return;

    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* pane = weak.getComponent())
        {
            pane->refreshPending = false;
            pane->updateTapeLength (false);
        }
    });
}

void TimeLinePane::effectiveTapeLengthChanged()
{
    // Unlike parameter changes, each of these notices posts its own update, which also refreshes
    // the zoom range.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* pane = weak.getComponent())
            pane->updateTapeLength (true);
    });
}

void TimeLinePane::tapeLengthModeChanged()
{
    // The cached length is left unchanged. Re-zooming and the strip layout need the page, but the
    // repaints happen without it.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        auto* pane = weak.getComponent();

        if (pane == nullptr)
            return;

        if (auto* page = TimelineHelpers::findTapeEditor (*pane))
        {
            page->updateZoomRange (0.0f);
            pane->layOutPlayHeadStrip();
        }

        pane->endMarker.repaint();
        pane->ruler.repaint();
        pane->playHead.repaint();
        pane->playHeadStrip.repaint();
        pane->repaintLanes();
        pane->repaint();
    });
}

//==================================================================================================
void TimeLinePane::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Forcing the update shows the hand cursor at once rather than on the next movement.
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void TimeLinePane::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void TimeLinePane::mouseDown (const juce::MouseEvent& e)
{
    // A press forwarded by a lane has already been counted by the lane's call to gestureMouseDown,
    // so only direct presses are counted here.
    if (e.eventComponent == this)
        gestureMouseDown (e);

    dragMode = 0;

    if (isGestureActive())
        return;

    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    lastDragTime = e.eventTime.toMilliseconds();
    lastScreenPosition = e.getScreenPosition().toFloat();
    panRemainder = 0.0f;
    // pressTime is the tape time under the press: x = 215 with an origin of 15 px at 20 px/s gives
    // 10 s; a zero scale gives 0.
    pressTime = pps > 0.0f ? (e.getEventRelativeTo (this).position.x - (float) TimelineMaths::originPixels) / pps : 0.0f;

    if (DesktopInput::allowsUnboundedDrag() && e.source.canDoUnboundedMovement())
    {
        unboundedDrag = true;
        // The pointer's screen position is saved so the release can put it back where the press
        // began.
        savedMousePosition = e.source.getScreenPosition();
        DesktopInput::setUnboundedDrag (e.source, true);
    }
    else
    {
        unboundedDrag = false;
    }
}

void TimeLinePane::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        gestureMouseDrag (e);

    if (isGestureActive())
        return;

    const auto time = e.eventTime.toMilliseconds();
    const auto dt = (float) (time - lastDragTime);

    // An event with the same millisecond stamp is skipped. lastScreenPosition keeps its old value,
    // so that motion is added to the next delta and no division by zero occurs.
    if (dt <= 0.0f)
        return;

    const auto screen = e.getScreenPosition().toFloat();
    const auto* component = e.eventComponent;
    // Both points are mapped into the event component, so the delta is in local pixels even when
    // the component is scaled.
    const auto d = component->getLocalPoint (nullptr, screen) - component->getLocalPoint (nullptr, lastScreenPosition);
    const auto vy = d.y / dt;
    const auto vx = std::abs (d.x / dt);

    // The choice is made once per press. Worked case: a move of (3, -12) in 20 ms gives vx 0.15
    // and vy -0.6, so zoom wins, with a factor of 1 + 0.5 x -0.6 = 0.7.
    if (dragMode == 0)
    {
        if (std::abs (vy) > decisionSpeed && std::abs (vy) > vx)
            dragMode = 1;
        else if (vx > decisionSpeed && vx > std::abs (vy))
            dragMode = 2;
    }

    if (dragMode == 1)
    {
        if (auto* page = TimelineHelpers::findTapeEditor (*this))
            page->zoomAroundPoint ((int) std::lround (pressTime * page->getPixelsPerSecond()), 1.0f + zoomPerSpeed * vy);
    }
    else if (dragMode == 2)
    {
        // Fractional pixels carry over: three moves of 0.4 add to 1.2, which scrolls 1 px and
        // keeps 0.2. Subtracting the step from the view position makes the content follow the
        // pointer.
        panRemainder += d.x;
        const auto step = (int) std::lround (panRemainder);

        if (step != 0)
        {
            if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
                viewport->setViewPosition (viewport->getViewPositionX() - step, viewport->getViewPositionY());

            panRemainder -= (float) step;
        }
    }

    lastScreenPosition = screen;
    lastDragTime = time;

    if (unboundedDrag)
        keepPointerInside();
}

void TimeLinePane::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        gestureMouseUp (e);

    if (unboundedDrag)
    {
        DesktopInput::setUnboundedDrag (e.source, false);
        DesktopInput::moveCursor (e.source, savedMousePosition);
        unboundedDrag = false;
    }

    panRemainder = 0.0f;
}

// The pointer is kept inside the part of the viewport that lies on its display. When the pointer
// leaves it, it is moved to the centre, and lastScreenPosition is set there so the next delta is
// measured from the new place and does not jump.
void TimeLinePane::keepPointerInside()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (viewport == nullptr)
        return;

    const auto screenBounds = viewport->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds);

    if (display == nullptr)
        return;

    auto inner = display->totalArea.getIntersection (screenBounds).reduced (pointerInset);
    // A very short viewport would leave an empty rectangle, so its height is forced to 32 px from
    // its top.
    if (inner.getHeight() < 2 * pointerInset)
        inner.setHeight (2 * pointerInset);

    if (! inner.contains (lastScreenPosition.roundToInt()))
    {
        lastScreenPosition = inner.getCentre().toFloat();
        DesktopInput::moveCursor (juce::Desktop::getInstance().getMainMouseSource(), lastScreenPosition);
    }
}

// A trackpad pinch zooms around the pointer's x in pane coordinates.
void TimeLinePane::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    if (auto* page = TimelineHelpers::findTapeEditor (*this))
        page->zoomAroundPoint (e.getEventRelativeTo (this).x, scaleFactor);
}

//==================================================================================================
float TimeLinePane::screenToLocalFactor (const juce::MouseEvent& e) const
{
    const auto* component = e.eventComponent;
    // This is how many global pixels one local pixel spans, and the result is its inverse: a
    // component scaled by 2 gives 0.5. A near-zero span gives 1.
    const auto difference = component->localPointToGlobal (juce::Point<float> (1.0f, 0.0f)).x
                            - component->localPointToGlobal (juce::Point<float> (0.0f, 0.0f)).x;
    return difference > 0.0001f ? 1.0f / difference : 1.0f;
}

void TimeLinePane::gestureMouseDown (const juce::MouseEvent& e)
{
    const auto wasActive = touches.isActive();
    touches.touchDown (e.source.getIndex(), e.getScreenPosition().toFloat(), (double) e.eventTime.toMilliseconds());

    // The single-pointer choice restarts when touches first become active or while the tracker is
    // zooming.
    if (touches.isActive() && (! wasActive || touches.getState() == TouchGestureTracker::zooming))
        dragMode = 0;
}

void TimeLinePane::gestureMouseDrag (const juce::MouseEvent& e)
{
    const auto action = touches.touchMoved (e.source.getIndex(), e.getScreenPosition().toFloat(),
                                            (double) e.eventTime.toMilliseconds(), screenToLocalFactor (e));

    if (! touches.isActive())
        return;

    // Any move the tracker counts as active cancels the single-pointer choice; a zoomScale of 0
    // means this move is not a zoom step.
    dragMode = 0;

    if (action.zoomScale > 0.0f)
    {
        if (auto* page = TimelineHelpers::findTapeEditor (*this))
            page->zoomAroundPoint ((int) std::lround (getLocalPoint (nullptr, action.zoomCentre).x), action.zoomScale);
    }

    if (action.panStep != 0)
        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
            viewport->setViewPosition (viewport->getViewPositionX() - action.panStep, viewport->getViewPositionY());
}

void TimeLinePane::gestureMouseUp (const juce::MouseEvent& e)
{
    touches.touchUp (e.source.getIndex(), (double) e.eventTime.toMilliseconds());
    dragMode = 0;
}

bool TimeLinePane::isGestureActive() const
{
    return touches.isActive();
}

// The lanes ask this before starting or continuing a clip edit.
bool TimeLinePane::isGestureIdle() const
{
    return ! touches.isActive();
}
