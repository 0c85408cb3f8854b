#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The typefaces compiled into the program, and the mapping of the interface's font names onto
    them.

    The interface asks for its fonts by name ("Arial", "Helvetica", plain or bold) and writes its
    counters and value displays in a display face. Linux systems rarely have the first two, and
    the framework does not alias them, so a look-and-feel's getTypefaceForFont asks
    getTypefaceForFont here first: "Arial", "Helvetica" and "Liberation Sans" map to the embedded
    Liberation Sans (metric-compatible with both), bold styles to its bold face, and the display
    face's family name to the embedded fourteen-segment face.

    Each typeface is made once from the compiled-in bytes and shared; the set is released when the
    framework shuts down and made again on the next request. All functions may be called from any
    thread.
*/
class Fonts
{
public:
    /** The family name of the embedded display face, used for counters and value displays. */
    static constexpr const char* displayFontName = "DSEG14 Classic";

    /** The family name of the embedded sans face that stands in for "Arial" and "Helvetica". */
    static constexpr const char* sansFontName = "Liberation Sans";

    /** The embedded Liberation Sans Regular. */
    static juce::Typeface::Ptr getSansRegular();

    /** The embedded Liberation Sans Bold. */
    static juce::Typeface::Ptr getSansBold();

    /** The embedded fourteen-segment display face. */
    static juce::Typeface::Ptr getDisplay();

    /** A font of the display face, the given height in pixels. */
    static juce::Font getDisplayFont (float heightPixels);

    /** The display face's file bytes, for components that make their own typeface from them. */
    static juce::MemoryBlock getDisplayFontData();

    /** The embedded typeface standing in for the font's name and style, or nullptr when the name
        is not one of those above (the caller then falls back to the system's fonts). Names are
        compared ignoring case; a style with "Bold" in it picks the bold face; the display face
        has one style for all. */
    static juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font);

private:
    Fonts() = delete;
};
