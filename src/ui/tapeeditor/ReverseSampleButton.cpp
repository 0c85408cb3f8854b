/*
 * Draws the REV key from the track's reversed state and reverses the clip on release. The track is
 * looked up by number on every use, so a missing track means no listener and an unlit key. The
 * track's callbacks only mark the key for repaint, and the next paint reads the state.
 */
#include "ReverseSampleButton.h"

#include "core/ReelhouseAudioProcessor.h"

namespace
{
    const juce::Colour inkColour { 0x80000000 };
    const juce::Colour pressedColour { 0x1a000000 };
    const juce::Colour litColour { 0xff64a45b };
    constexpr float disabledOpacity = 0.25f;
    constexpr float arrowHalf = 6.0f, arrowHeightFraction = 0.4f;
}

ReverseSampleButton::ReverseSampleButton (ReelhouseAudioProcessor& p, int track) : processor (p), trackNumber (track)
{
    if (auto* t = processor.getTrack (trackNumber))
        t->addListener (this);
}

ReverseSampleButton::~ReverseSampleButton()
{
    if (auto* t = processor.getTrack (trackNumber))
        t->removeListener (this);
}

void ReverseSampleButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    auto colour = inkColour;

    if (! isEnabled())
        g.setOpacity (disabledOpacity);

    const auto* track = processor.getTrack (trackNumber);
    const auto setColour = [&] (juce::Colour c)
    {
        // When disabled, every colour is drawn at a quarter of its alpha.
        g.setColour (isEnabled() ? c : c.withMultipliedAlpha (disabledOpacity));
    };

    // Lit: the key is filled with ink, and the text and arrow are then drawn in green on top.
    if (track != nullptr && track->isReversed())
    {
        setColour (colour);
        g.fillRect (bounds);
        colour = litColour;
    }
    else
    {
        // While pressed and unlit, a light fill shows the press.
        if (pressed)
        {
            setColour (pressedColour);
            g.fillRect (bounds);
        }

        setColour (colour);
        g.drawRect (bounds, 1.0f);
    }

    setColour (colour);
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    g.setFont (juce::Font ("Arial", 9.0f, juce::Font::bold));
    g.drawText ("REV", juce::Rectangle<float> (0.0f, h / 2.0f, w, h / 2.0f), juce::Justification::centred, true);

    juce::Path arrow;
    const auto y = arrowHeightFraction * h;
    // The tip is on the left and the base on the right, 12 pixels tall, at 40% of the height.
    arrow.addTriangle (w / 2.0f - arrowHalf, y, w / 2.0f + arrowHalf, y - arrowHalf, w / 2.0f + arrowHalf, y + arrowHalf);
    g.fillPath (arrow);
}

void ReverseSampleButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    pressed = true;
    repaint();
}

void ReverseSampleButton::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // Every enabled release reverses the clip; the release position is not checked against the
    // bounds.
    pressed = false;
    processor.reverseClip (trackNumber);
    repaint();
}

// All three callbacks only schedule a repaint, since paint reads the reversed state itself.
void ReverseSampleButton::clipLoaded (TapeTrack&, bool, bool)      { markForRepaint(); }
void ReverseSampleButton::clipReversedChanged (TapeTrack&, bool)   { markForRepaint(); }
void ReverseSampleButton::clipDataChanged (TapeTrack&)             { markForRepaint(); }
