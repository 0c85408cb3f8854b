/*
 * A PopupLookAndFeel variant for the dark menu bar. The constructor replaces the inherited blue
 * popup colours and button text colours with greys. The button background is drawn from a fixed
 * light grey and ignores the inherited optional fill and outline colours.
 */
#include "MenuLookAndFeel.h"

namespace
{
    const juce::Colour lightGrey { 0xffcccccc };
    const juce::Colour menuBackground { 0xff222222 };
    const juce::Colour menuHighlight { 0xff111111 };
    const juce::Colour menuText { 0xffb7b7b7 };
    const juce::Colour menuHighlightedText { 0xffdcdcdc };

    constexpr float disabledOpacity = 0.5f;
    constexpr float hoverOpacity = 0.25f;
}

MenuLookAndFeel::MenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    setColour (juce::PopupMenu::textColourId, menuText);
    setColour (juce::PopupMenu::headerTextColourId, menuText);
    setColour (juce::PopupMenu::highlightedTextColourId, menuHighlightedText);
    // Black text sits on the light grey fill of a pressed or on button, and light grey text on the
    // dark bar otherwise.
    setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    setColour (juce::TextButton::textColourOffId, lightGrey);
}

MenuLookAndFeel::~MenuLookAndFeel() = default;

void MenuLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area = getButtonOutlineArea (button);
    const auto colour = button.isEnabled() ? lightGrey : lightGrey.withMultipliedAlpha (disabledOpacity);

    g.setColour (colour);
    drawOutline (g, area);

    // The fill goes over the outline in the same colour, so a pressed or on button reads as one
    // solid block.
    if (shouldDrawButtonAsDown || button.getToggleState())
    {
        g.fillRect (area);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        // A disabled button under the mouse is dimmed twice: 0.5 times 0.25 leaves an alpha of
        // 0.125.
        g.setColour (colour.withMultipliedAlpha (hoverOpacity));
        g.fillRect (area);
    }
}
