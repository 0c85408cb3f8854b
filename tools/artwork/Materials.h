#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>
#include <functional>

/**
    The shared drawing vocabulary of the artwork: colours, filmstrip frames, legends, shadows,
    glows, metal and plastic surfaces, screws and wood.

    Every painter draws in logical pixels on a context already scaled by artworkScale; the helpers
    that work per pixel (textures, blurs) render at the stored resolution and map one to one.
    Everything is deterministic: random grain comes from fixed seeds. The functions may run on
    several threads at once, each on its own image.
*/
class Materials
{
public:
    //==============================================================================================
    // Colours of the instrument

    /** The display green of the interface and its dark partner. */
    static juce::Colour green();
    static juce::Colour darkGreen();

    /** Printed legends on the dark panels. */
    static juce::Colour cream();

    /** The dark anodised body of the instrument. */
    static juce::Colour panelDark();

    /** Brushed aluminium plates. */
    static juce::Colour aluminium();

    /** Lit LED and lamp colours. */
    static juce::Colour ledGreen();
    static juce::Colour ledRed();
    static juce::Colour ledAmber();

    /** A colour made brighter (amount above 0) or darker (below 0) by mixing towards white or
        black; amount from -1 to 1. */
    static juce::Colour shade (juce::Colour colour, float amount);

    //==============================================================================================
    // Frames

    /** Paints every frame of a strip: the callback gets a context clipped to the frame and scaled
        so that the frame spans entry.width x entry.height logical pixels from (0, 0). */
    static void paintFrames (juce::Image& strip, const ArtworkEntry& entry,
                             const std::function<void (juce::Graphics&, int frame)>& paintFrame);

    /** A context on a still image, scaled to logical pixels. */
    static void paintStill (juce::Image& image, const std::function<void (juce::Graphics&)>& paint);

    //==============================================================================================
    // Text

    /** Liberation Sans of that height (the font's full height, logical pixels). */
    static juce::Font font (float height, bool bold);

    /** The outline of a line of text placed in an area; tracking adds space between letters as a
        proportion of the height. Laying out glyphs is serialised, since typefaces load glyphs
        lazily and are shared by the painting threads. */
    static juce::Path textPath (const juce::String& text, const juce::Font& font,
                                juce::Rectangle<float> area, juce::Justification justification,
                                float tracking = 0.0f);

    /** Fills a line of text in the context's current colour or brush. */
    static void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                          juce::Rectangle<float> area, juce::Justification justification,
                          float tracking = 0.0f);

    /** A printed legend: the text over a faint dark drop that lifts it from the surface. */
    static void drawLegend (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                            juce::Rectangle<float> area, juce::Justification justification,
                            juce::Colour colour, float tracking = 0.08f);

    /** An engraved legend on metal: dark letters with a lit lower edge. */
    static void drawEngraved (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                              juce::Rectangle<float> area, juce::Justification justification,
                              juce::Colour colour, float tracking = 0.1f);

    //==============================================================================================
    // Light and shadow

    /** A soft shadow of a shape, blurred by the radius (logical pixels) and moved by the offset. */
    static void drawShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                            float blurRadius, juce::Point<float> offset = {});

    /** A shadow cast inside a shape by its rim, as in a recess; the offset points away from the
        light. */
    static void drawInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                                 float blurRadius, juce::Point<float> offset);

    /** A raised edge: a light rim at the top and a dark rim at the bottom (swapped when sunken). */
    static void drawBevel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                           float lightAlpha, float darkAlpha, bool sunken, float width = 1.0f);

    /** A recessed well: dark fill, inner shadow from the top and a lit lower lip. */
    static void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                          juce::Colour fill, float depth = 1.0f);

    //==============================================================================================
    // Surfaces

    /** Fills a shape with brushed metal: streaks along x (or along y when vertical) over the
        base colour; grain sets the streaks' strength (0 to 1). */
    static void fillBrushed (juce::Graphics& g, const juce::Path& shape, juce::Colour base,
                             float grain, juce::uint32 seed, bool vertical = false);

    /** Fills a shape with a fine speckle over the base colour, as anodised or powder-coated
        metal; grain sets its strength. */
    static void fillSpeckled (juce::Graphics& g, const juce::Path& shape, juce::Colour base,
                              float grain, juce::uint32 seed);

    /** A disc of spun (lathe-turned) metal: concentric grain with the bow-tie highlight that such
        metal shows under a light from the top left. Diameter in logical pixels. */
    static juce::Image spunDisc (float diameter, juce::Colour base, juce::uint32 seed);

    /** Draws an image made at the stored resolution with its top left at a logical point. */
    static void drawPixelImage (juce::Graphics& g, const juce::Image& image, juce::Point<float> topLeft,
                                float opacity = 1.0f);

    /** Draws an image made at the stored resolution centred on a logical point. */
    static void drawPixelImageCentred (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre);

    /** A strip of wood with its grain along y, as the instrument's end cheeks. */
    static void fillWood (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 seed);

    //==============================================================================================
    // Details

    /** A countersunk screw head with its slot at the given angle (radians). */
    static void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

    /** A round LED: dark glass when unlit, a lit dome with a halo when lit. */
    static void drawLed (juce::Graphics& g, juce::Point<float> centre, float radius,
                         juce::Colour colour, bool lit);

    /** The scale of a rotary control: ticks from -135 to 135 degrees around a centre, the ends
        and (when bipolar) the middle drawn longer. */
    static void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius,
                               float outerRadius, int ticks, bool bipolar, juce::Colour colour);

private:
    Materials() = delete;
};
