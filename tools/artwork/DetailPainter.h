#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>

/**
    Small pieces: the tape counter's seven-segment digits (large and small, ten digits and a
    blank frame), its colon and decimal point, the glass over the LED meters and the drive lamp,
    the shadow over the on-screen keyboard and the repitch cursor.
*/
class DetailPainter
{
public:
    /** Paints the image when the entry is one of this painter's; false for any other entry. */
    static bool paint (const ArtworkEntry& entry, juce::Image& image);

private:
    DetailPainter() = delete;
};
