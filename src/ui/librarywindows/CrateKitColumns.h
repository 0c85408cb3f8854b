#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The columns that the installed and the downloads pages share: name, maker, version and size,
    at fixed offsets into a row, with the headers above the list lined up with them. Message thread.
*/
namespace CrateKitColumns
{
    /** The lists' frame on the pages, and the list box inside it (2 pixels in on every side). */
    const juce::Rectangle<int> listFrameBounds { 50, 132, 620, 218 };
    constexpr int listInset = 2;

    /** Where the columns start in a row, and how wide the fixed ones are. */
    constexpr int nameX = 8, nameWidth = 304;
    constexpr int makerX = 320, makerWidth = 132;
    constexpr int versionX = 460, versionWidth = 57;
    constexpr int sizeX = 525;

    /** The height of the lists' rows. */
    constexpr int rowHeight = 24;

    /** "Name", "Maker", "Version" and "Size" above the columns of a list whose frame lies at
        listFrameBounds on the page. */
    void paintHeaders (juce::Graphics& g);

    /** The rows' font. */
    juce::Font rowFont();

    /** Draws one cell's text, cut with an ellipsis. */
    void drawCell (juce::Graphics& g, const juce::String& text, int x, int width, int height,
                   juce::Justification justification = juce::Justification::centredLeft);

    /** A 1-pixel black frame around the component's bounds. */
    void paintFrame (juce::Graphics& g, const juce::Component& component);
}
