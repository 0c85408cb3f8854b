#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>

/**
    The push keys and caps of the instrument: transport keys of brushed aluminium with a lamp
    slit, illuminated track keys (arm, solo, mute, auto fade), the small locator, effect and
    option keys, the menu bar's icon buttons, the buttons printed on the display pages, the fader
    caps and the slide switch's cap.

    Three-frame keys hold idle, pressed and lit; four-frame keys add a highlighted state; the menu
    bar's and the display pages' two-frame buttons hold idle and on (or pressed).
*/
class KeyPainter
{
public:
    /** Paints the image when the entry is one of this painter's; false for any other entry. */
    static bool paint (const ArtworkEntry& entry, juce::Image& image);

private:
    KeyPainter() = delete;
};
