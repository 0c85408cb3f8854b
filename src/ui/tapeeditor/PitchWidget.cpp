/*
 * Shows a track's pitch as a signed semitone box and a cent box, and changes it by dragging or by
 * a reset click. A press records the track's pitch and offset and picks a box by the half that was
 * clicked. Each drag event passes the accumulator and the press-time semitones to
 * PitchMaths::dragStep and applies the result to the track at once, with the offset recomputed
 * from the press-time values. The release commits the track's current pitch and offset through
 * processor.repitchTrack and reads the pitch back. The shown value is semitones plus dragOffset,
 * and semitones is reread from the track only while no drag runs.
 */
#include "PitchWidget.h"

#include "PitchMaths.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIHelpers.h"
#include <cmath>

namespace
{
    const juce::Colour inkColour { 0x80000000 };
    constexpr float disabledOpacity = 0.25f;
    constexpr int boxWidth = 25, boxHeight = 18, boxGap = 2;
    // The drag states; only noDrag lets readPitch overwrite semitones.
    constexpr int noDrag = 0, semitoneDrag = 1, centDrag = 2;
}

// weakThis is the guard that the posted callbacks in clipDataChanged capture.
PitchWidget::PitchWidget (ReelhouseAudioProcessor& p, TapeTrack* t) : processor (p), track (t), weakThis (this)
{
    if (track != nullptr)
        track->addListener (this);

    // With no track, semitones keeps its default of 0.
    readPitch();
}

PitchWidget::~PitchWidget()
{
    if (track != nullptr)
        track->removeListener (this);
}

void PitchWidget::readPitch()
{
    // During a drag, semitones must keep the press-time pitch: dragStep measures from it and
    // dragOffset is relative to it, so a mid-drag reread would shift both.
    if (dragMode == noDrag && track != nullptr)
        semitones = PitchMaths::semitonesFromRatio (track->getPitch());
}

void PitchWidget::clipDataChanged (TapeTrack&)
{
    // May come from another thread: the whole update runs on the message thread.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        // If the widget is deleted before the posted call runs, the SafePointer yields null and
        // nothing is touched.
        if (auto* widget = weak.getComponent())
        {
            widget->readPitch();
            widget->repaint();
        }
    });
}

juce::String PitchWidget::getValueText() const
{
    // A missing track is reported as track 0.
    return PitchMaths::valueText (track != nullptr ? track->getTrackNumber() : 0, getShownSemitones());
}

// Callers check track for null first. The offset is always derived from the pitch and offset
// captured at press, so every drag step starts from the same base and steps do not compound.
void PitchWidget::applyPitch (float ratio)
{
    track->setPitch (ratio);
    track->setOffset (PitchMaths::alignedOffset (track->getStart(), offsetAtPress, pitchAtPress, ratio));
}

//==================================================================================================
void PitchWidget::paint (juce::Graphics& g)
{
    // whole truncates toward zero and cents is the unsigned hundredths of the remainder: -1.25
    // gives whole -1 and cents 25, drawn as "-", "01" and "25"; -0.5 draws as "-00.50" because the
    // sign comes from v.
    const auto v = getShownSemitones();
    const auto whole = (int) v;
    const auto cents = (int) std::lround (std::abs ((v - (float) whole) * 100.0f));
    const auto w = getWidth(), h = getHeight();
    const auto half = w / 2;
    // Puts the 18-pixel boxes with their centre at 40% of the height.
    const auto y = (int) (0.4f * (float) h) - 9;
    const auto enabled = isEnabled();
    const auto ink = [&] (float opacity) { g.setColour (inkColour.withMultipliedAlpha (enabled ? opacity : disabledOpacity)); };

    ink (1.0f);
    g.drawRect (getLocalBounds(), 1);

    const juce::Rectangle<int> semitoneBox (half - boxWidth - boxGap, y, boxWidth, boxHeight);
    const juce::Rectangle<int> centBox (half + boxGap, y, boxWidth, boxHeight);
    // The box being dragged gets the darker fill.
    g.setColour (juce::Colours::black.withAlpha (dragMode == semitoneDrag ? 0.2f : 0.1f));
    g.fillRect (semitoneBox);
    g.setColour (juce::Colours::black.withAlpha (dragMode == centDrag ? 0.2f : 0.1f));
    g.fillRect (centBox);

    g.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    ink (0.6f);
    // "+" only above half a cent; any negative value shows "-"; otherwise no sign.
    const auto sign = v > 0.005f ? "+" : (v < 0.0f ? "-" : "");
    g.drawText (sign, 0, y, half - boxWidth - boxGap, boxHeight, juce::Justification::centred, true);
    g.drawText (juce::String::formatted ("%02i", std::abs (whole)), semitoneBox, juce::Justification::centred, true);
    g.drawText (juce::String::formatted ("%02i", cents), centBox, juce::Justification::centred, true);
    // The dot is centred across both boxes, so it sits in the gap between them.
    g.drawText (".", half - boxWidth - boxGap, y, 2 * (boxWidth + boxGap), boxHeight, juce::Justification::centred, true);

    g.setFont (juce::Font ("Arial", 9.0f, juce::Font::bold));
    ink (0.5f);
    g.drawText ("SEMI", half - boxWidth - boxGap, h / 2, boxWidth, h / 2, juce::Justification::centred, true);
    g.drawText ("CENT", half + boxGap, h / 2, boxWidth, h / 2, juce::Justification::centred, true);
}

//==================================================================================================
void PitchWidget::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || track == nullptr)
        return;

    // These press-time values are the base for alignedOffset for the whole gesture, including a
    // reset.
    pitchAtPress = track->getPitch();
    offsetAtPress = track->getOffset();
    const bool leftHalf = e.x < getWidth() / 2;

    // Command-click or double click resets: the left box goes to ratio 1, the right box to the
    // whole semitones with the cents dropped. The change is committed at once, and the box is left
    // with no drag, so the following drag events do nothing.
    if (e.mods.isCommandDown() || e.getNumberOfClicks() > 1)
    {
        const auto ratio = PitchMaths::resetRatio (leftHalf, semitones);
        applyPitch (ratio);
        dragOffset = 0.0f;
        processor.repitchTrack (track->getTrackNumber(), ratio, track->getOffset());
        readPitch();
        showValueHud (*this, getValueText());
        hideValueHud (*this);
        dragMode = noDrag;
    }
    else
    {
        dragMode = leftHalf ? semitoneDrag : centDrag;
        showValueHud (*this, getValueText());
    }

    // Every press starts a fresh gesture: no carried movement, offset or accumulator.
    lastY = e.position.y;
    dragOffset = 0.0f;
    accumulator = 0.0f;
    repaint();
}

void PitchWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || dragMode == noDrag || track == nullptr)
        return;

    // dy is positive when the mouse moves up. semitones is still the press-time value here because
    // readPitch is blocked during the drag.
    const auto step = PitchMaths::dragStep (accumulator, lastY - e.position.y, dragMode == centDrag,
                                            e.mods.isShiftDown(), e.mods.isCommandDown(), semitones);
    accumulator = step.accumulator;
    // Storing the difference makes getShownSemitones return step.value. Example: 2 semitones at
    // press and a step to 4 gives a dragOffset of 2.
    dragOffset = step.value - semitones;
    applyPitch (PitchMaths::ratioFromSemitones (step.value));
    showValueHud (*this, getValueText());
    // Advancing lastY means each event passes only the movement since the previous one.
    lastY = e.position.y;
    repaint();
}

void PitchWidget::mouseUp (const juce::MouseEvent&)
{
    // A reset press or an ignored press leaves noDrag, so its release commits nothing. isEnabled
    // is not checked here, so a drag that began while enabled is still committed.
    if (dragMode == noDrag || track == nullptr)
        return;

    // The mode is cleared before readPitch so the committed pitch is read back into semitones, and
    // dragOffset is zeroed so the value is not counted twice.
    dragMode = noDrag;
    dragOffset = 0.0f;
    processor.repitchTrack (track->getTrackNumber(), track->getPitch(), track->getOffset());
    readPitch();
    hideValueHud (*this);
    repaint();
}
