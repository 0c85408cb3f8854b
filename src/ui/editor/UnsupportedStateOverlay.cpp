/*
 * Paints a dimmed cover over the editor with a centred rounded box that holds a bold title and a
 * version-specific explanation. The helpers are static so the message's width and area can be
 * worked out without an instance, and paint goes through the same helpers, so the text that is
 * measured is the text that is drawn.
 */
#include "UnsupportedStateOverlay.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    const juce::String fontName { "Arial" };

    constexpr float coverAlpha = 0.7f;
    constexpr int boxWidth = 620;
    constexpr int boxHeight = 250;
    constexpr float cornerRadius = 8.0f;
    constexpr float outlineThickness = 1.0f;
    const juce::Colour boxFill { (juce::uint8) 38, (juce::uint8) 38, (juce::uint8) 38, (juce::uint8) 255 };
    const juce::Colour boxOutline { (juce::uint8) 100, (juce::uint8) 100, (juce::uint8) 100, (juce::uint8) 255 };
    const juce::Colour messageColour { (juce::uint8) 210, (juce::uint8) 210, (juce::uint8) 210, (juce::uint8) 255 };

    constexpr float titleFontHeight = 24.0f;
    constexpr float messageFontHeight = 15.0f;
    constexpr int textInsetX = 44;
    constexpr int textWidth = 532;
    constexpr int titleTop = 34;
    constexpr int titleHeight = 44;
    constexpr int messageTop = 96;
    constexpr int messageHeight = 120;
    constexpr int messageMaxLines = 6;
    // Lower bound of the width search: the message column is never narrowed below half the text
    // column, 266 pixels.
    constexpr int narrowestMessageWidth = textWidth / 2;

    juce::Rectangle<int> getBox (juce::Rectangle<int> bounds)
    {
        // Centres the fixed-size box in bounds: in a 950-wide cover it starts at 165, and in a
        // cover narrower than the box the offset goes negative, so the box overhangs both sides
        // evenly.
        return { bounds.getX() + (bounds.getWidth() - boxWidth) / 2, bounds.getY() + (bounds.getHeight() - boxHeight) / 2, boxWidth, boxHeight };
    }
    // A horizontal scale of 1 lets drawFittedText wrap or cut the message but never squash it
    // sideways.
    constexpr float messageMinimumScale = 1.0f;
}

UnsupportedStateOverlay::UnsupportedStateOverlay()
{
    // Claims clicks for itself and its children, so the components beneath the cover get none.
    setInterceptsMouseClicks (true, true);
}

UnsupportedStateOverlay::~UnsupportedStateOverlay() = default;

void UnsupportedStateOverlay::setStateFormatVersion (int version)
{
    // An unchanged version skips the repaint.
    if (version == stateFormatVersion)
        return;

    stateFormatVersion = version;
    repaint();
}

juce::String UnsupportedStateOverlay::getTitle()
{
    return "A newer Spoolwick version is required";
}

juce::String UnsupportedStateOverlay::getMessage (int version)
{
    return "This session uses state format " + juce::String (version)
         + ", while this version of Spoolwick supports formats up to " + juce::String (highestSupportedStateFormat)
         + ".\n\nTo protect the session, its original plugin state has been preserved unchanged. "
           "Update Spoolwick to open it. Controls are disabled in this instance.";
}

juce::Font UnsupportedStateOverlay::getMessageFont()
{
    return juce::Font (fontName, messageFontHeight, juce::Font::plain);
}

int UnsupportedStateOverlay::getMessageWidth (int version)
{
    // Wrapped at the column's full width, the first sentence left its last word, "2.", alone on a
    // line. The narrowest width that takes no more lines balances every paragraph's lines.
    const auto font = getMessageFont();
    const auto message = getMessage (version);
    const auto height = getWrappedTextHeight (font, message, (float) textWidth);

    auto narrowest = narrowestMessageWidth, widest = textWidth;
    // Binary search over [266, 532] for the narrowest width whose wrapped height does not exceed
    // the full column's, relying on height never growing as width widens. The first middle is 399:
    // if it fits, widest becomes 399, otherwise narrowest becomes 400. When no narrower width
    // fits, 532 is returned.
    while (narrowest < widest)
    {
        const auto middle = (narrowest + widest) / 2;
        if (getWrappedTextHeight (font, message, (float) middle) <= height)
            widest = middle;
        else
            narrowest = middle + 1;
    }
    return widest;
}

juce::Rectangle<int> UnsupportedStateOverlay::getMessageArea (juce::Rectangle<int> coverBounds, int version)
{
    const auto box = getBox (coverBounds);
    const auto width = getMessageWidth (version);
    // Centres the narrowed column inside the text column: a width of 480 starts at the box's x
    // plus 44 plus 26.
    return { box.getX() + textInsetX + (textWidth - width) / 2, box.getY() + messageTop, width, messageHeight };
}

void UnsupportedStateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (coverAlpha));

    const auto box = getBox (getLocalBounds()).toFloat();
    const auto left = (int) box.getX(), top = (int) box.getY();

    g.setColour (boxFill);
    g.fillRoundedRectangle (box, cornerRadius);
    g.setColour (boxOutline);
    g.drawRoundedRectangle (box, cornerRadius, outlineThickness);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (fontName, titleFontHeight, juce::Font::bold));
    g.drawText (getTitle(), juce::Rectangle<int> (left + textInsetX, top + titleTop, textWidth, titleHeight),
                juce::Justification::centred, true);

    g.setColour (messageColour);
    g.setFont (getMessageFont());
    // Uses the font getMessageWidth measured with, so the wrapping matches, in at most six lines.
    g.drawFittedText (getMessage (stateFormatVersion), getMessageArea (getLocalBounds(), stateFormatVersion),
                      juce::Justification::centred, messageMaxLines, messageMinimumScale);
}
