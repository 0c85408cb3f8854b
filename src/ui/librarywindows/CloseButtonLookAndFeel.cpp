/*
 * Paints the close button from one colour field that is read at paint time. The background pass
 * fills faintly only while the button is hovered or pressed. The text pass ignores the label and
 * draws an inset X inside a 1-pixel frame, dimmed when the button is disabled.
 */
#include "CloseButtonLookAndFeel.h"

namespace
{
    constexpr float downFillAlpha = 0.18f, hoverFillAlpha = 0.1f;
    constexpr float enabledAlpha = 0.95f, disabledAlpha = 0.35f;
    constexpr int crossInset = 3;
    constexpr float crossThickness = 1.5f;
}

CloseButtonLookAndFeel::CloseButtonLookAndFeel() = default;
CloseButtonLookAndFeel::~CloseButtonLookAndFeel() = default;

void CloseButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool highlighted, bool down)
{
    if (! highlighted && ! down)
        return;

    g.setColour (colour.withAlpha (down ? downFillAlpha : hoverFillAlpha));
    g.fillRect (button.getLocalBounds());
}

void CloseButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds();
    const auto x = (float) bounds.getX(), y = (float) bounds.getY();
    // Clamped at zero so a button too small for the insets draws no reversed cross; for a 20-pixel
    // button the X runs from 3 to 17 on each axis.
    const auto w = (float) juce::jmax (bounds.getWidth() - 2 * crossInset, 0);
    const auto h = (float) juce::jmax (bounds.getHeight() - 2 * crossInset, 0);
    const auto inset = (float) crossInset;

    g.setColour (colour.withAlpha (button.isEnabled() ? enabledAlpha : disabledAlpha));
    g.drawLine (x + inset, y + inset, x + inset + w, y + inset + h, crossThickness);
    g.drawLine (x + inset + w, y + inset, x + inset, y + inset + h, crossThickness);
    g.drawRect (bounds, 1);
}
