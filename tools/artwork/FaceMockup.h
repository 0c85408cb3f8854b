#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>
#include <map>
#include <string_view>

/**
    An assembled picture of the editor for judging the artwork: the menu bar over the instrument
    face with every control's image placed where the editor puts it, some of them turned or lit,
    and a second picture with the display page open. Only the preview uses it; the plug-in lays
    itself out.
*/
class FaceMockup
{
public:
    /** The drawn images by entry name, at stored resolution. */
    using Images = std::map<std::string_view, juce::Image>;

    /** The editor (950 x 679 logical pixels) at stored resolution; with pageOpen, the missing
        samples page is shown and the trimmer panel is open. */
    static juce::Image render (const Images& images, bool pageOpen);

private:
    FaceMockup() = delete;
};
