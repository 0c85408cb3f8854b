#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>

/**
    The instrument face behind every control: the dark anodised body with its track strips,
    printed legends and knob scales, the master section, the nameplate, the counter window, the
    cassette bay, the transport bed, the brushed tape-character plate and the delay and reverb
    sections; once for the plug-in and once for the standalone application, whose transport row
    has no auto key and whose option keys differ. Also the trimmer panel, the service board that
    replaces the tape-character plate when it is opened.

    Positions follow the layout of the face's controls, so that every knob, key and fader lands
    on its printed scale, slot or well.
*/
class FacePainter
{
public:
    /** Paints the image when the entry is one of this painter's; false for any other entry. */
    static bool paint (const ArtworkEntry& entry, juce::Image& image);

private:
    FacePainter() = delete;
};
