#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>

/**
    The cassette: fifteen label designs (the second a plain one, the ground of custom artwork),
    the glass lid of the deck, and the reels seen through the cassette's window, turning (one
    full turn over the strip, the last frame equal to the first) and blurred for winding.
*/
class CassettePainter
{
public:
    /** Paints the image when the entry is one of this painter's; false for any other entry. */
    static bool paint (const ArtworkEntry& entry, juce::Image& image);

private:
    CassettePainter() = delete;
};
