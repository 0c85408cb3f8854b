/*
 * The constructor sets the shared colours once, and buttons, labels and progress bars are drawn
 * flat. Button backgrounds come from five optional colours that variants fill in; a missing one
 * skips that fill or outline. The base therefore draws an on button white with a black outline,
 * any other enabled button as an outline only, and a disabled button that is off as nothing.
 * Buttons and labels both draw their text on one line with drawFittedText.
 */
#include "PopupLookAndFeel.h"

namespace
{
    const juce::String arialName { "Arial" };
    const juce::String helveticaName { "Helvetica" };

    constexpr float textButtonFontShare = 0.6f;
    constexpr float maxTextButtonFontHeight = 16.0f;
    constexpr float popupMenuFontHeight = 15.0f;
    constexpr float sliderPopupFontHeight = 13.0f;
    constexpr float disabledTextAlpha = 0.42f;
    constexpr float outlineThickness = 1.0f;
    constexpr int stripeMsPerPixel = 15;
    constexpr float stripeOpacity = 0.85f;

    const juce::Colour lightYellow { 0xffffffe0 };
    const juce::Colour tooltipText { 0xff0d0d0d };
    const juce::Colour displayGreen { 0xff64a45b };
    const juce::Colour menuBlue { 0xff358cab };
    const juce::Colour menuBlueHighlight { 0xff2c6883 };
    const juce::Colour menuBlueText { 0xff0c2028 };
}

PopupLookAndFeel::PopupLookAndFeel()
{
    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;

    setColour (juce::TooltipWindow::backgroundColourId, lightYellow);
    setColour (juce::TooltipWindow::textColourId, tooltipText);
    setColour (juce::TooltipWindow::outlineColourId, black);
    setColour (juce::BubbleComponent::backgroundColourId, lightYellow);
    setColour (juce::BubbleComponent::outlineColourId, black);
    setColour (juce::TextEditor::outlineColourId, black);
    setColour (juce::TextEditor::textColourId, black);
    setColour (juce::TextEditor::backgroundColourId, black.withAlpha (0.1f));
    setColour (juce::TextEditor::highlightedTextColourId, displayGreen);
    setColour (juce::TextEditor::highlightColourId, black.withAlpha (0.5f));
    setColour (juce::TextEditor::focusedOutlineColourId, black);
    setColour (juce::CaretComponent::caretColourId, black);
    setColour (juce::ProgressBar::foregroundColourId, black.withAlpha (0.4f));
    setColour (juce::ProgressBar::backgroundColourId, black.withAlpha (0.2f));
    setColour (juce::Label::textColourId, black.withAlpha (0.8f));
    setColour (juce::Label::textWhenEditingColourId, black.withAlpha (0.8f));
    setColour (juce::TextButton::textColourOnId, black);
    setColour (juce::TextButton::textColourOffId, white.withAlpha (0.8f));
    setColour (juce::PopupMenu::backgroundColourId, menuBlue);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menuBlueHighlight);
    setColour (juce::PopupMenu::textColourId, menuBlueText);
    setColour (juce::PopupMenu::headerTextColourId, menuBlueText);
    setColour (juce::PopupMenu::highlightedTextColourId, menuBlueText);

    buttonOnFill = white;
    buttonOutline = black;
}

PopupLookAndFeel::~PopupLookAndFeel() = default;

juce::Rectangle<float> PopupLookAndFeel::getButtonOutlineArea (const juce::Button& button)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // Example: a 40 × 20 button gives (0.5, 0.5, 39, 19), and a 1-pixel stroke centred there spans
    // 0 to 1 and 39 to 40 across; jmax keeps a button under one pixel from getting a negative
    // size.
    return { bounds.getX() + 0.5f, bounds.getY() + 0.5f,
             juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f) };
}

void PopupLookAndFeel::drawOutline (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Stroked, not drawRect: drawRect draws inside the area and would smear the line over two
    // half-covered pixels.
    juce::Path outline;
    outline.addRectangle (area);
    g.strokePath (outline, juce::PathStrokeType (outlineThickness));
}

void PopupLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool, bool shouldDrawButtonAsDown)
{
    const auto area = getButtonOutlineArea (button);

    // The toggle state is checked before the press, so a pressed button that is on keeps the on
    // fill.
    const auto& fill = button.getToggleState() ? buttonOnFill
                     : shouldDrawButtonAsDown  ? buttonDownFill
                                               : buttonFill;
    // The fill is drawn first so that the outline lies on top of it.
    if (fill.has_value())
    {
        g.setColour (*fill);
        g.fillRect (area);
    }

    const auto& outline = button.isEnabled() ? buttonOutline : buttonDisabledOutline;
    if (outline.has_value())
    {
        g.setColour (*outline);
        drawOutline (g, area);
    }
}

juce::Font PopupLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Example: a 20-pixel button gets 12, while a 30-pixel one would get 18 and is held to 16.
    return juce::Font (arialName, juce::jmin (textButtonFontShare * (float) buttonHeight, maxTextButtonFontHeight), juce::Font::plain);
}

void PopupLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // A pressed button takes the on text colour, just as an on one does.
    const auto lit = shouldDrawButtonAsDown || button.getToggleState();
    auto colour = button.findColour (lit ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    // The dimming multiplies the existing alpha, so the base's off colour at 0.8 ends at 0.8 ×
    // 0.42 ≈ 0.34.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (disabledTextAlpha);

    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void PopupLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                        double progress, const juce::String&)
{
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.setColour (background);
    g.fillRect (bar.getLocalBounds());

    if (progress >= 0.0 && progress <= 1.0)
    {
        g.setColour (foreground);
        // Example: a progress of 0.25 on a 200-pixel bar fills the left 50 pixels.
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) (progress * width), (float) height));
        return;
    }

    // Unknown progress: stripes that move one pixel every 15 ms and repeat every period.
    const auto period = 2 * height;
    // A height of zero or less gives no period, and the modulo below would then divide by zero.
    if (period <= 0)
        return;

    // Example: height 10 gives a period of 20; at 3090 ms the counter gives 3090 / 15 = 206 and
    // 206 % 20 = 6, so the stripes are shifted 6 pixels left.
    const auto offset = (int) ((juce::Time::getMillisecondCounter() / stripeMsPerPixel) % (juce::uint32) period);
    const auto halfPeriod = (float) period * 0.5f;

    juce::Path stripes;
    // Each stripe is a parallelogram half a period wide that leans left from top to bottom.
    // Starting at -offset and running to width + period covers both ends of the bar at every
    // offset.
    for (auto x = (float) -offset; x < (float) (width + period); x += (float) period)
        stripes.addQuadrilateral (x, 0.0f, x + halfPeriod, 0.0f, x, (float) height, x - halfPeriod, (float) height);

    const juce::Graphics::ScopedSaveState saved (g);
    // The stripes reach past the bar on both sides, so drawing is clipped to its bounds, and the
    // saved state undoes the clip when the function returns.
    g.reduceClipRegion (bar.getLocalBounds());
    g.setColour (foreground.withMultipliedAlpha (stripeOpacity));
    g.fillPath (stripes);
}

juce::Font PopupLookAndFeel::getPopupMenuFont()
{
    return juce::Font (arialName, popupMenuFontHeight, juce::Font::plain);
}

void PopupLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The editor draws itself while the label is edited.
    if (label.isBeingEdited())
        return;

    // getLabelFont is the inherited look-up, so the label's own font is used.
    g.setFont (getLabelFont (label));
    g.setColour (label.findColour (juce::Label::textColourId));
    // With one line allowed, drawFittedText squeezes or truncates text that does not fit instead
    // of wrapping it.
    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 1);
}

juce::Font PopupLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (helveticaName, sliderPopupFontHeight, juce::Font::plain);
}
