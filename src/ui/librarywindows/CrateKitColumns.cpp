/*
 * Draws what the list pages share: the column headers at a fixed height above the list, cells cut
 * with an ellipsis, and a plain frame around a component.
 */
#include "CrateKitColumns.h"

namespace
{
    constexpr int headerY = 112, headerHeight = 18;
    constexpr int sizeHeaderWidth = 85;
    constexpr float headerAlpha = 0.75f;
    constexpr float headerFontHeight = 12.0f, rowFontHeight = 14.0f;
}

void CrateKitColumns::paintHeaders (juce::Graphics& g)
{
    // The headers stand over the columns, which start at the list box's left edge.
    const auto left = listFrameBounds.getX() + listInset;
    g.setColour (juce::Colours::black.withAlpha (headerAlpha));
    g.setFont (juce::Font ("Arial", headerFontHeight, juce::Font::bold));
    g.drawText ("Name", left + nameX, headerY, nameWidth, headerHeight, juce::Justification::centredLeft, true);
    g.drawText ("Maker", left + makerX, headerY, makerWidth, headerHeight, juce::Justification::centredLeft, true);
    g.drawText ("Version", left + versionX, headerY, versionWidth, headerHeight, juce::Justification::centredLeft, true);
    // Right-aligned in a fixed 85-pixel width from the size column's start, as the size cells are
    // right-aligned.
    g.drawText ("Size", left + sizeX, headerY, sizeHeaderWidth, headerHeight, juce::Justification::centredRight, true);
}

juce::Font CrateKitColumns::rowFont()
{
    return juce::Font ("Arial", rowFontHeight, juce::Font::plain);
}

void CrateKitColumns::drawCell (juce::Graphics& g, const juce::String& text, int x, int width, int height,
                                juce::Justification justification)
{
    // Each cell spans the whole row from y 0, because rows paint in their own coordinates.
    g.drawText (text, x, 0, width, height, justification, true);
}

void CrateKitColumns::paintFrame (juce::Graphics& g, const juce::Component& component)
{
    g.setColour (juce::Colours::black);
    g.drawRect (component.getLocalBounds(), 1);
}
