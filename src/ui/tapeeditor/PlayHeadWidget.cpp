/*
 * Draws the play head and lets it be dragged to relocate the transport. A 30 Hz timer reads the
 * transport position, turns it into x at the current pixels per second, and repaints only the
 * narrow columns the head leaves and enters, or the whole swept span while recording. A drag keeps
 * its own time in dragSeconds apart from x. The release calls locatorTriggered and sets
 * jumpPending, so updateX keeps drawing the head at the released time until the transport reports
 * a position other than the one read at release. The timer also calls the tape editor's
 * followRecordingPlayHead on every tick.
 */
#include "PlayHeadWidget.h"

#include "TapeEditor.h"
#include "TimelineHelpers.h"
#include "TimelineMaths.h"
#include "base/Preferences.h"
#include "core/ReelhouseAudioProcessor.h"
#include "engine/TapeTransport.h"
#include <cmath>

namespace
{
    const juce::Colour inkColour { 0xcc000000 };
    constexpr int timerHz = 30;
    // x starts at -10000, below this threshold, so any x at or below it counts as not yet computed
    // and is neither drawn nor repainted.
    constexpr float noX = -9999.0f;
    constexpr float lineTop = 31.0f, lineBottom = 299.0f;
    constexpr float headTipY = 32.0f, headBaseY = 21.5f, headHalfWidth = 5.5f;
    // Repaint columns are 25 pixels wide, centred on the head, covering the 11-pixel-wide
    // triangle.
    constexpr int columnHalfWidth = 12, columnWidth = 25;
    // The tolerance, in seconds, for treating two tape positions as the same.
    constexpr double samePosition = 1e-6;

    juce::Path headAt (float x)
    {
        juce::Path head;
        // The tip points down at y 32 and the base lies at y 21.5.
        head.addTriangle (x, headTipY, x - headHalfWidth, headBaseY, x + headHalfWidth, headBaseY);
        return head;
    }
}

PlayHeadWidget::PlayHeadWidget (ReelhouseAudioProcessor& p) : processor (p)
{
    startTimerHz (timerHz);
}

PlayHeadWidget::~PlayHeadWidget()
{
    stopTimer();
}

//==================================================================================================
void PlayHeadWidget::updateX (float pps)
{
    // The transport's position is written by the audio thread; it is read here through its atomic.
    const auto position = processor.getTapeTransport().getTapePosition();

    // Example: released at 5 s while the transport stood at 2 s; x stays at 5 s until the
    // transport leaves 2 s.
    if (jumpPending && std::abs (position - (double) positionAtRelease) < samePosition)
    {
        x = TimelineMaths::secondsToX (dragSeconds, pps);
        return;
    }

    // Once the transport has moved, the hold ends for good and x follows the transport again.
    jumpPending = false;
    x = TimelineMaths::secondsToX (position, pps);
}

void PlayHeadWidget::repaintColumn (float columnX)
{
    if (columnX > noX)
        repaint ((int) std::floor (columnX) - columnHalfWidth, 0, columnWidth, getHeight());
}

void PlayHeadWidget::setPixelsPerSecond (float pps)
{
    // Both the column being left and the one being entered must be repainted.
    const auto old = x;
    updateX (pps);
    repaintColumn (old);
    repaintColumn (x);

    if (dragging)
        repaintColumn (TimelineMaths::secondsToX (dragSeconds, pps));
}

void PlayHeadWidget::timerCallback()
{
    // The follow logic runs on every tick, whether or not the head moved.
    if (auto* page = TimelineHelpers::findTapeEditor (*this))
        page->followRecordingPlayHead();

    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    const auto old = x;
    updateX (pps);

    // While dragging, the drag head's column is repainted even if the live head did not move.
    if (old == x && ! dragging)
        return;

    // Each repaint renders the window again through the OpenGL context. Zoomed out, the tape moves
    // the head a fraction of a pixel per tick: it stays where it is drawn until it reaches the next
    // pixel of the screen.
    if (! dragging && ! jumpPending && old > noX && x > noX)
    {
        // pixelsPerUnit is the screen pixels per component unit, never below 1. At scale 2, moving
        // from 100.2 to 100.4 stays in screen pixel 200 and is skipped; moving to 100.6 reaches
        // pixel 201 and repaints.
        const auto pixelsPerUnit = juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (this));
        if (std::floor (old * pixelsPerUnit) == std::floor (x * pixelsPerUnit))
        {
            // Going back to old means the next tick compares against the drawn position, so small
            // moves add up until they cross a screen pixel.
            x = old;
            return;
        }
    }

    if (processor.getTapeTransport().isRecording() && old > noX && x > noX)
    {
        // The lanes under the head draw the stretch just recorded, so the whole sweep repaints.
        const auto left = (int) std::floor (juce::jmin (old, x)) - columnHalfWidth;
        // The +1 covers the pixel that ceil rounds up to.
        const auto right = (int) std::ceil (juce::jmax (old, x)) + columnHalfWidth + 1;
        repaint (left, 0, right - left, getHeight());
        repaintColumn (x);
    }
    else
    {
        repaintColumn (old);
        repaintColumn (x);
    }

    if (dragging)
        repaintColumn (TimelineMaths::secondsToX (dragSeconds, pps));
}

//==================================================================================================
bool PlayHeadWidget::isOnHead (juce::Point<float> point, float headX) const
{
    return TimelineHelpers::isNearPath (headAt (headX), point);
}

bool PlayHeadWidget::hitTest (int px, int py)
{
    auto& transport = processor.getTapeTransport();

    // While the tape runs the head is not hit, so clicks pass to whatever lies beneath.
    if (transport.isTapeRunning())
        return false;

    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    // The hit area follows the live transport position, not the drawn x.
    return isOnHead ({ (float) px, (float) py }, TimelineMaths::secondsToX (transport.getTapePosition(), pps));
}

void PlayHeadWidget::paint (juce::Graphics& g)
{
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    g.setColour (inkColour);

    const auto drawHead = [&g] (float headX, bool withHead)
    {
        if (headX <= noX)
            return;

        g.drawLine (headX, lineTop, headX, lineBottom);

        if (withHead)
            g.fillPath (headAt (headX));
    };

    if (! dragging)
    {
        drawHead (x, true);
        return;
    }

    const auto dragX = TimelineMaths::secondsToX (dragSeconds, pps);

    // While the tape runs, the moving position keeps a line with no head, and only the dragged
    // head gets a triangle.
    if (processor.getTapeTransport().isTapeRunning())
        drawHead (x, false);

    drawHead (dragX, true);
}

//==================================================================================================
void PlayHeadWidget::mouseDown (const juce::MouseEvent& e)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);

    // The negated comparison also rejects a NaN scale.
    if (page == nullptr || ! (pps > 0.0f))
        return;

    auto& transport = processor.getTapeTransport();
    dragging = true;
    // Snapping is read once per drag.
    snap = Preferences::getInstance()->getSnapToObjects();
    pressX = e.x;

    const auto headX = TimelineMaths::secondsToX (transport.getTapePosition(), pps);

    // Grabbing the head while stopped keeps its exact time. Any other press jumps to the pressed
    // time, clamped to the tape, and pressX moves to that time's pixel. Example: at 100 px/s, a
    // press 250 px right of the origin gives 2.5 s; a press left of the origin gives 0 s with
    // pressX at the origin.
    if (! transport.isTapeRunning() && isOnHead (e.position, headX))
    {
        pressSeconds = (float) transport.getTapePosition();
    }
    else
    {
        pressSeconds = juce::jlimit (0.0f, TimelineMaths::maxTapeSeconds, (float) (e.x - TimelineMaths::originPixels) / pps);
        pressX = (int) std::lround (pressSeconds * pps) + TimelineMaths::originPixels;
    }

    dragSeconds = pressSeconds;
    TimelineHelpers::beginDrag (*page, "Position", pressSeconds);
    repaintColumn (TimelineMaths::secondsToX (dragSeconds, pps));
}

void PlayHeadWidget::mouseDrag (const juce::MouseEvent& e)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);

    if (! dragging || page == nullptr || ! (pps > 0.0f))
        return;

    const auto t = TimelineHelpers::dragSeconds (*this, *page, processor, e, pressSeconds, pressX, false, snap, true);

    // Columns are repainted both before and after dragSeconds changes, so the old and new drag
    // positions are both cleared and drawn.
    repaintColumn (x);
    repaintColumn (TimelineMaths::secondsToX (dragSeconds, pps));

    // The drag is kept within the transport's effective tape length.
    dragSeconds = juce::jlimit (0.0f, (float) processor.getTapeTransport().getEffectiveTapeLength(), t);
    page->setHintTime (dragSeconds);

    repaintColumn (x);
    repaintColumn (TimelineMaths::secondsToX (dragSeconds, pps));
}

void PlayHeadWidget::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    auto& transport = processor.getTapeTransport();
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    // If the drag ends on the current position, no jump is pending and the head follows the
    // transport at once.
    positionAtRelease = (float) transport.getTapePosition();
    jumpPending = std::abs (dragSeconds - positionAtRelease) > samePosition;
    // Setting x to the drag time straight away stops the head flashing back to the old position
    // before the transport jumps.
    x = TimelineMaths::secondsToX (dragSeconds, pps);
    transport.locatorTriggered (dragSeconds);
    dragging = false;
    TimelineHelpers::endDrag (*this, false);

    repaint();
}
