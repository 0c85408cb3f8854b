/*
 * Draws one locator flag at its parameter's position and lets the user drag it. A drag starts an
 * undo step and a host gesture, writes each clamped position as a normalised value, and ends the
 * gesture when the mouse is released. Parameter changes can arrive on any thread. They are
 * combined through refreshPending into a single message-thread call, guarded by a SafePointer,
 * which repaints the previously shown place (shownSeconds) and the new one.
 */
#include "LocatorWidget.h"

#include "TapeEditor.h"
#include "TimelineHelpers.h"
#include "TimelineMaths.h"
#include "base/Preferences.h"
#include "core/ReelhouseAudioProcessor.h"
#include <cmath>

namespace
{
    const juce::Colour flagColour { 0xff64a45b };
    constexpr int areaLead = 3, areaWidth = 36;
    constexpr float flagStemTop = 14.0f;
}

LocatorWidget::LocatorWidget (ReelhouseAudioProcessor& p, juce::RangedAudioParameter& param, const juce::String& flagName, int flagOffset)
    : processor (p), parameter (param), name (flagName), offset (flagOffset), weakThis (this)
{
    // The pentagon spans x -9 to 9 and ends in a tip at (0, 14), which is where the stem drawn in
    // paint begins (flagStemTop).
    flag.startNewSubPath (-9.0f, 1.0f);
    flag.lineTo (9.0f, 1.0f);
    flag.lineTo (9.0f, 10.0f);
    flag.lineTo (0.0f, 14.0f);
    flag.lineTo (-9.0f, 10.0f);
    flag.closeSubPath();

    // shownSeconds is set here so that the first parameter change repaints the place the flag was
    // first drawn.
    shownSeconds = getSeconds();
    parameter.addListener (this);
}

LocatorWidget::~LocatorWidget()
{
    parameter.removeListener (this);
}

float LocatorWidget::getSeconds() const
{
    // The parameter's normalised value is scaled by TimelineMaths::maxTapeSeconds.
    return parameter.getValue() * TimelineMaths::maxTapeSeconds;
}

int LocatorWidget::getFlagX() const
{
    return (int) std::lround (getSeconds() * TimelineHelpers::getPixelsPerSecond (*this)) + TimelineMaths::originPixels;
}

void LocatorWidget::repaintAt (float seconds)
{
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);
    repaint ((int) std::lround (seconds * pps) - areaLead, 0, areaWidth, getHeight());
}

//==================================================================================================
bool LocatorWidget::hitTest (int x, int y)
{
    auto moved = flag;
    // The path is moved to the flag's x and down by this flag's own offset, so flags at different
    // heights do not overlap.
    moved.applyTransform (juce::AffineTransform::translation ((float) getFlagX(), (float) offset));
    return TimelineHelpers::isNearPath (moved, { (float) x, (float) y });
}

void LocatorWidget::paint (juce::Graphics& g)
{
    const auto x0 = getFlagX();
    auto moved = flag;
    moved.applyTransform (juce::AffineTransform::translation ((float) x0, (float) offset));

    g.setColour (flagColour);
    g.fillPath (moved);
    g.setColour (juce::Colours::black);
    g.strokePath (moved, stroke);
    g.setFont (juce::Font ("Arial", 10.0f, juce::Font::plain));
    // The name is centred in a 20 x 12 box on the flag's x, at the top of the flag.
    g.drawText (name, x0 - 10, offset, 20, 12, juce::Justification::centred, true);
    g.drawLine ((float) x0, (float) offset + flagStemTop, (float) x0, (float) getHeight());
}

//==================================================================================================
void LocatorWidget::mouseDown (const juce::MouseEvent& e)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);

    if (page == nullptr)
        return;

    // dragSeconds starts at the press position so that the first drag step repaints the flag's old
    // place.
    startSeconds = dragSeconds = getSeconds();
    // The undo step is opened before the gesture starts. The parameter's name is limited to 20
    // characters.
    processor.beginUndoableEdit ("Change " + parameter.getName (20));
    parameter.beginChangeGesture();
    pressX = e.x;
    dragging = true;
    snap = Preferences::getInstance()->getSnapToObjects();
    TimelineHelpers::beginDrag (*page, "Position", startSeconds);
}

void LocatorWidget::mouseDrag (const juce::MouseEvent& e)
{
    auto* page = TimelineHelpers::findTapeEditor (*this);
    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);

    if (! dragging || page == nullptr || ! (pps > 0.0f))
        return;

    // A negative dragSeconds means no drag position has been drawn.
    if (dragSeconds >= 0.0f)
        repaintAt (dragSeconds);

    const auto t = juce::jlimit (0.0f, TimelineMaths::maxTapeSeconds,
                                 TimelineHelpers::dragSeconds (*this, *page, processor, e, startSeconds, pressX, true, snap, false));
    parameter.setValueNotifyingHost (t / TimelineMaths::maxTapeSeconds);
    page->setHintTime (t);
    dragSeconds = t;
    repaintAt (t);
}

void LocatorWidget::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    if (dragSeconds >= 0.0f)
        repaintAt (dragSeconds);

    parameter.endChangeGesture();
    dragging = false;
    TimelineHelpers::endDrag (*this, true);

    // The settled position is repainted, then dragSeconds is set to -1 so that the next drag
    // starts clean.
    repaintAt (getSeconds());
    dragSeconds = -1.0f;
}

//==================================================================================================
void LocatorWidget::parameterValueChanged (int, float)
{
    // exchange returns the previous flag, so only the first change in a burst posts a call. That
    // call reads the latest value, so many changes produce one pair of repaints.
    if (refreshPending.exchange (true))
        return;

    juce::MessageManager::callAsync ([weak = weakThis]
    {
        auto* widget = weak.getComponent();

        if (widget == nullptr)
            return;

        // The flag is cleared before the value is read, so a change that arrives afterwards posts
        // a new refresh.
        widget->refreshPending = false;
        const auto old = widget->shownSeconds;
        widget->shownSeconds = widget->getSeconds();

        if (old >= 0.0f)
            widget->repaintAt (old);

        widget->repaintAt (widget->shownSeconds);
    });
}
