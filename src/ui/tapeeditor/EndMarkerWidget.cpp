/*
 * Draws the tape's end line and flag at the transport's tape length, and turns a drag of the flag
 * into writes of the normalised tape-length parameter. mouseDown records the pressed x, the
 * starting length and the snap setting, and opens both the host gesture and an undo step.
 * mouseDrag turns pointer travel into seconds through TimelineHelpers::dragSeconds, clamps the
 * result and writes the parameter. mouseUp closes the gesture and the drag. Each move repaints
 * only narrow strips at the old and the new length, not the whole component.
 */
#include "EndMarkerWidget.h"

#include "TapeEditor.h"
#include "TimelineHelpers.h"
#include "TimelineMaths.h"
#include "base/Preferences.h"
#include "core/ReelhouseAudioProcessor.h"
#include "engine/TapeTransport.h"
#include <cmath>

namespace
{
    constexpr float minLengthSeconds = 0.1f;
    // With the minimum added, a normalised value of 1 maps to 0.1 + 899.9 = 900 s.
    constexpr float lengthRangeSeconds = 899.9f;
    const juce::Colour inkColour { 0xcc000000 };
    const juce::Colour faintColour { 0x4d000000 };
    constexpr float lineTop = 10.5f, lineBottom = 299.0f, lineWidth = 2.0f;
    constexpr int areaLead = 24, areaWidth = 37;
}

EndMarkerWidget::EndMarkerWidget (ReelhouseAudioProcessor& p, juce::RangedAudioParameter& parameter)
    : processor (p), tapeLength (parameter)
{
    flag.addTriangle (0.0f, 10.5f, 0.0f, 21.5f, -11.0f, 16.5f);
}

EndMarkerWidget::~EndMarkerWidget() = default;

// Example: a normalised value of 0.5 gives 0.1 + 449.95 = 450.05 s.
float EndMarkerWidget::toSeconds (float normalised)
{
    return minLengthSeconds + normalised * lengthRangeSeconds;
}

float EndMarkerWidget::getMarkerX() const
{
    return TimelineMaths::secondsToX (processor.getTapeTransport().getTapeLength(), TimelineHelpers::getPixelsPerSecond (*this));
}

void EndMarkerWidget::repaintAt (float seconds)
{
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    // The strip begins areaLead pixels left of the marker, which covers the flag pointing 11 px to
    // the left of the line, and is areaWidth pixels wide.
    repaint ((int) std::lround (seconds * pps + (float) TimelineMaths::originPixels) - areaLead, 0, areaWidth, getHeight());
}

void EndMarkerWidget::tapeLengthChanged (float oldLength, float newLength)
{
    repaintAt (oldLength);
    repaintAt (newLength);
}

//==================================================================================================
bool EndMarkerWidget::hitTest (int x, int y)
{
    // Returning false lets clicks fall through to the components below while a recording pass
    // holds the length.
    if (processor.getTapeTransport().isTapeLengthHeld())
        return false;

    // The flag path is stored at x 0 and moved to the marker on each call, so it follows length
    // changes without being rebuilt.
    auto moved = flag;
    moved.applyTransform (juce::AffineTransform::translation (getMarkerX(), 0.0f));
    return TimelineHelpers::isNearPath (moved, { (float) x, (float) y });
}

void EndMarkerWidget::paint (juce::Graphics& g)
{
    const auto x = getMarkerX();
    g.setColour (processor.isLinearTapeMode() ? faintColour : inkColour);
    g.drawLine (x, lineTop, x, lineBottom, lineWidth);
    auto moved = flag;
    moved.applyTransform (juce::AffineTransform::translation (x, 0.0f));
    g.fillPath (moved);
}

//==================================================================================================
void EndMarkerWidget::mouseDown (const juce::MouseEvent& e)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);

    // dragging stays false on this early return, so the following drag and up events do nothing.
    if (page == nullptr || processor.getTapeTransport().isTapeLengthHeld())
        return;

    dragging = true;
    // Snap is read once, at the press, so changing the preference during a drag does not affect
    // that drag.
    snap = Preferences::getInstance()->getSnapToObjects();
    pressX = e.x;
    startLength = processor.getTapeTransport().getTapeLength();
    tapeLength.beginChangeGesture();
    processor.beginUndoableEdit ("Change Tape Length");
    // Dragging the end always leaves linear mode, inside the same step.
    processor.setTapeLengthMode (0, true);
    repaint();
    TimelineHelpers::beginDrag (*page, "Duration", startLength);
}

void EndMarkerWidget::mouseDrag (const juce::MouseEvent& e)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);

    if (! dragging || page == nullptr || ! (pps > 0.0f))
        return;

    // The old place is repainted from the parameter's value before the new value is written.
    repaintAt (toSeconds (tapeLength.getValue()));
    // Example: t = 450.05 is written as (450.05 - 0.1) / 899.9 = 0.5.
    const auto t = juce::jlimit (minLengthSeconds, TimelineMaths::maxTapeSeconds,
                                 TimelineHelpers::dragSeconds (*this, *page, processor, e, startLength, pressX, true, snap, false));
    tapeLength.setValueNotifyingHost ((t - minLengthSeconds) / lengthRangeSeconds);
    page->setHintTime (t);
    repaintAt (t);
}

void EndMarkerWidget::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // The whole component is repainted at release, not only a strip.
    repaint();
    dragging = false;
    tapeLength.endChangeGesture();
    TimelineHelpers::endDrag (*this, true);

    repaintAt (toSeconds (tapeLength.getValue()));
}
