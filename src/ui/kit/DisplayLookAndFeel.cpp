/*
 * Recolours the popup look for the display pages and draws plain scroll bars. The constructor puts
 * the menu and button-text colours into the colour table and sets the inherited button fill and
 * outline members to translucent black. displayFont is made once from the embedded display face.
 */
#include "DisplayLookAndFeel.h"
#include "Fonts.h"

namespace
{
    const juce::Colour menuBackground { 0xff69aa61 };
    const juce::Colour menuHighlight { 0xff589051 };
    const juce::Colour menuText { 0xff193016 };

    constexpr float scrollbarAlpha = 0.8f;
    constexpr int thumbInset = 2;
    constexpr int scrollbarWidth = 15;

    // When Fonts gives a null typeface, the font falls back to the framework's default font.
    juce::Font makeDisplayFont()
    {
        if (auto typeface = Fonts::getDisplay())
            return juce::Font (typeface);

        return {};
    }
}

DisplayLookAndFeel::DisplayLookAndFeel() : displayFont (makeDisplayFont())
{
    const auto black = juce::Colours::black;

    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    setColour (juce::PopupMenu::textColourId, menuText);
    setColour (juce::PopupMenu::headerTextColourId, menuText);
    setColour (juce::PopupMenu::highlightedTextColourId, menuText);
    setColour (juce::TextButton::textColourOnId, black.withAlpha (0.8f));
    setColour (juce::TextButton::textColourOffId, black.withAlpha (0.8f));

    // The idle, down and on fills rise in alpha from 0.15 to 0.5, so a more active button reads
    // darker.
    buttonOnFill = black.withAlpha (0.5f);
    buttonDownFill = black.withAlpha (0.25f);
    buttonFill = black.withAlpha (0.15f);
    buttonOutline = black.withAlpha (0.7f);
    buttonDisabledOutline = black.withAlpha (0.15f);
}

DisplayLookAndFeel::~DisplayLookAndFeel()
{
    displayFont = juce::Font();
}

void DisplayLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour (juce::Colours::black.withAlpha (scrollbarAlpha));
    g.drawRect (x, y, width, height, 1);

    // The thumb is inset 2 pixels on each side. On a 15-pixel vertical bar it is 11 wide, and a
    // 40-pixel thumb is drawn 36 long, starting 2 below thumbStartPosition.
    if (isScrollbarVertical)
        g.fillRect (x + thumbInset, y + thumbStartPosition + thumbInset, width - 2 * thumbInset, thumbSize - 2 * thumbInset);
    else
        g.fillRect (x + thumbStartPosition + thumbInset, y + thumbInset, thumbSize - 2 * thumbInset, height - 2 * thumbInset);
}

int DisplayLookAndFeel::getDefaultScrollbarWidth()
{
    return scrollbarWidth;
}
