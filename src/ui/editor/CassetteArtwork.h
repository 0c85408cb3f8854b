#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

class CrateKitRegistry;

/*
    The cassette's label artwork: where it comes from and what the cassette window shows.

    A location is "preset://" and a design number 1 to 15 (the built-in "Tape01.png" to
    "Tape15.png"), or custom artwork: "file://" and a full path, "patch://" a cassette's path, "/"
    and an entry of that cassette, or "pack://" a packID, "/" and a path whose last part names an
    artwork image of that installed pack. Custom artwork must be a PNG of exactly 442 x 282 pixels;
    its size is read from the PNG header before anything is decoded, so a location cannot make the
    window decode a huge picture. Message thread.
*/
namespace CassetteArtwork
{
    /** The pixel size of every label design and of custom artwork. */
    constexpr int width = 442;
    constexpr int height = 282;

    /** The number of built-in designs. */
    constexpr int numDesigns = 15;

    /** The location of built-in design 1 to 15. */
    juce::String designLocation (int design);

    /** The design after (forward) or before the one of the location, wrapping between 15 and 1;
        any location other than "preset://" gives design 1. */
    int stepDesign (const juce::String& location, bool forward);

    /** The width and height in a PNG's header, read from the stream's current position; empty when
        the stream does not start with a PNG signature and header. */
    std::optional<juce::Point<int>> readPngSize (juce::InputStream& stream);

    /** Why a picture cannot be custom artwork, or nothing when it can. */
    enum class Problem { none, wrongSize, unreadable };

    /** Decodes custom artwork from a stream after checking its header: a 442 x 282 image, or a
        null image with the problem. */
    juce::Image decodeCustom (juce::InputStream& stream, Problem* problem = nullptr);

    /** The label the window shows for a location: a built-in design, custom artwork drawn over
        design 2, or design 1 when the location cannot be resolved. Images of cassettes and packs
        are kept in the framework's image cache under the location's hash. */
    juce::Image resolve (const juce::String& location, const CrateKitRegistry* registry);
}
