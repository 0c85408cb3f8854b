#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>

/**
    The rotary controls: machined aluminium knobs with knurled rims for the tape character, fluted
    mixer knobs with coloured caps for the tracks and effects, a small knurled potentiometer and a
    screwdriver trimmer for the trimmer panel.

    Every strip holds its frames from the lowest value (pointer at -135 degrees from the top) to
    the highest (+135 degrees) in equal steps. Lighting stays fixed while the knurl, ridges and
    pointer turn, as on a real knob under a lamp.
*/
class KnobPainter
{
public:
    /** Paints the strip when the entry is one of the knobs; false for any other entry. */
    static bool paint (const ArtworkEntry& entry, juce::Image& strip);

private:
    KnobPainter() = delete;
};
