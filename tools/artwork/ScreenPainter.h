#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>

/**
    The display: the green backlit screen in its bezel that the pages open over the face, the
    pixel grid laid over it, the missing-samples table, the unlit delay display, and the two
    backgrounds of the menu bar (normal and MIDI learn).
*/
class ScreenPainter
{
public:
    /** Paints the image when the entry is one of this painter's; false for any other entry. */
    static bool paint (const ArtworkEntry& entry, juce::Image& image);

private:
    ScreenPainter() = delete;
};
