#include "UnsupportedStateOverlay.h"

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
    constexpr float messageMinimumScale = 1.0f;
}

UnsupportedStateOverlay::UnsupportedStateOverlay()
{
    setInterceptsMouseClicks (true, true);
}

UnsupportedStateOverlay::~UnsupportedStateOverlay() = default;

void UnsupportedStateOverlay::setStateFormatVersion (int version)
{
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

void UnsupportedStateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (coverAlpha));

    const auto bounds = getLocalBounds();
    const auto left = bounds.getX() + (bounds.getWidth() - boxWidth) / 2;
    const auto top = bounds.getY() + (bounds.getHeight() - boxHeight) / 2;
    const auto box = juce::Rectangle<int> (left, top, boxWidth, boxHeight).toFloat();

    g.setColour (boxFill);
    g.fillRoundedRectangle (box, cornerRadius);
    g.setColour (boxOutline);
    g.drawRoundedRectangle (box, cornerRadius, outlineThickness);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (fontName, titleFontHeight, juce::Font::bold));
    g.drawText (getTitle(), juce::Rectangle<int> (left + textInsetX, top + titleTop, textWidth, titleHeight),
                juce::Justification::centred, true);

    g.setColour (messageColour);
    g.setFont (juce::Font (fontName, messageFontHeight, juce::Font::plain));
    g.drawFittedText (getMessage (stateFormatVersion),
                      juce::Rectangle<int> (left + textInsetX, top + messageTop, textWidth, messageHeight),
                      juce::Justification::centred, messageMaxLines, messageMinimumScale);
}
