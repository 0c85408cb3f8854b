/*
 * Paints rotary knob film strips, one frame per pointer position, for the names listed in a fixed
 * style table; any other name returns false before the image is touched. paint looks up the style,
 * and for aluminium and potentiometer knobs it builds a spun-disc top image once per strip. That
 * image is then shared by every frame that Materials::paintFrames asks for. Each frame index maps
 * linearly onto a 270 degree sweep, and the style's kind picks one of four painters. Ridged bodies
 * are shaded per ridge from the dot product of the ridge's current facing with a fixed top-left
 * light, so the highlight stays put while the ridges turn.
 */
#include "KnobPainter.h"
#include "Materials.h"
#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The pointer's sweep, clockwise from the top.
    constexpr float startDegrees = -135.0f;
    // Frame 0 points to the lower left and the last frame to the lower right; with 127 frames,
    // frame 63 gives value 0.5 and so 0 degrees, straight up.
    constexpr float sweepDegrees = 270.0f;

    // Light from the top left: the unit vector pointing at the lamp.
    const juce::Point<float> towardsLight { -0.7071f, -0.7071f };

    // Aluminium knobs: skirt, knurled body and turned top as fractions of the frame size.
    constexpr float aluminiumSkirtRadius = 0.42f;
    // The turned top's radius is the body radius minus the knurl width, 0.295 of the frame; on a
    // 64 px frame that is about 18.9 px.
    constexpr float aluminiumBodyRadius = 0.345f;
    constexpr float aluminiumKnurlWidth = 0.05f;

    // Mixer knobs: fluted body and coloured cap as fractions of the frame size and body.
    constexpr float mixerBodyRadius = 0.37f;
    // Unlike the other constants this is a fraction of the body radius, so the cap is 0.37 * 0.6 =
    // 0.222 of the frame.
    constexpr float mixerCapRadius = 0.6f;

    // Every kind has a case in the switch inside paint, so adding a kind needs a new case there as
    // well as table entries.
    enum class Kind { aluminium, mixer, potentiometer, trimmer };

    struct KnobStyle
    {
        Kind kind;
        juce::Colour cap;       // cap colour of mixer knobs
        // The aluminium, mixer and potentiometer painters divide by this count, so those kinds
        // need a non-zero value; the trimmer painter never reads it.
        int ridges;             // knurl teeth or flutes around the body
        bool darkPointerOnCap;  // light caps carry a dark pointer
    };

    // Angle 0 gives (0, -1), straight up in screen coordinates where y grows downward, and pi/2
    // gives (1, 0), so angles run clockwise on screen.
    juce::Point<float> direction (float angle)
    {
        return { std::sin (angle), -std::cos (angle) };
    }

    // Example: -pi/4 gives direction (-0.707, -0.707), dot product 1, lighting 1; 3pi/4 gives dot
    // -1, lighting 0; straight up gives about 0.85.
    float lightingOf (float angle)
    {
        // 0 on the side turned away from the lamp, 1 on the side facing it.
        return (direction (angle).getDotProduct (towardsLight) + 1.0f) * 0.5f;
    }

    // A four-sided slice between two radii spanning angle +/- halfWidth; its inner and outer edges
    // are straight chords, which is close enough to arcs for narrow ridges.
    juce::Path wedge (juce::Point<float> centre, float innerRadius, float outerRadius, float angle, float halfWidth)
    {
        juce::Path path;
        path.startNewSubPath (centre + direction (angle - halfWidth) * innerRadius);
        path.lineTo (centre + direction (angle - halfWidth) * outerRadius);
        path.lineTo (centre + direction (angle + halfWidth) * outerRadius);
        path.lineTo (centre + direction (angle + halfWidth) * innerRadius);
        path.closeSubPath();
        return path;
    }

    juce::Path disc (juce::Point<float> centre, float radius)
    {
        juce::Path path;
        path.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return path;
    }

    void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
    {
        juce::Path line;
        line.startNewSubPath (from);
        line.lineTo (to);
        // Rounded caps give every pointer and groove round ends.
        g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    //==============================================================================================
    void paintAluminium (juce::Graphics& g, float size, float angle, const KnobStyle& style, const juce::Image& top)
    {
        // The knob sits half a pixel above the frame's geometric centre; the mixer painter uses
        // the same offset, the potentiometer 0.3 px and the trimmer none.
        const juce::Point<float> centre (size * 0.5f, size * 0.5f - 0.5f);
        const float skirtRadius = size * aluminiumSkirtRadius;
        const float bodyRadius = size * aluminiumBodyRadius;
        const float topRadius = bodyRadius - size * aluminiumKnurlWidth;

        // The shadow is painted first and offset downward so the skirt covers all but its lower
        // rim, matching light from above.
        Materials::drawShadow (g, disc (centre, skirtRadius), juce::Colours::black.withAlpha (0.7f),
                               size * 0.04f, { 0.0f, size * 0.03f });

        // Skirt: black anodised flange that carries the pointer line.
        juce::ColourGradient skirt (juce::Colour (72, 72, 74), 0.0f, centre.y - skirtRadius,
                                    juce::Colour (18, 18, 19), 0.0f, centre.y + skirtRadius, false);
        g.setGradientFill (skirt);
        g.fillPath (disc (centre, skirtRadius));
        Materials::drawBevel (g, juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (centre),
                              skirtRadius, 0.3f, 0.4f, false, 0.7f);

        g.setColour (Materials::cream());
        // The pointer line runs from 0.8 px outside the body to 0.8 px inside the skirt edge, so
        // the knurled body painted next does not cover it.
        strokeLine (g, centre + direction (angle) * (bodyRadius + 0.8f),
                    centre + direction (angle) * (skirtRadius - 0.8f), size * 0.028f);

        Materials::drawShadow (g, disc (centre, bodyRadius), juce::Colours::black.withAlpha (0.6f),
                               size * 0.025f, { 0.0f, size * 0.018f });

        // Knurled side: teeth catch the light by where they face, not by where they started.
        g.setColour (juce::Colour (58, 58, 58));
        g.fillPath (disc (centre, bodyRadius));
        // Each tooth fills 0.55 of its share of the circle: with 60 ridges a share is 6 degrees, a
        // tooth 3.3 degrees, leaving a 2.7 degree dark gap.
        const float halfTooth = pi / (float) style.ridges * 0.55f;

        for (int k = 0; k < style.ridges; ++k)
        {
            // Teeth are offset by the knob angle so the knurl turns with the pointer, while
            // lighting is taken from each tooth's turned angle.
            const float toothAngle = angle + 2.0f * pi * (float) k / (float) style.ridges;
            const float light = lightingOf (toothAngle);
            // The shade amount runs from -0.6 for teeth facing away from the lamp to +0.25 for
            // teeth facing it.
            g.setColour (Materials::shade (Materials::aluminium(), -0.6f + 0.85f * light));
            // Teeth start just inside the top's radius, and the top image drawn next hides their
            // inner ends.
            g.fillPath (wedge (centre, topRadius - 0.3f, bodyRadius - 0.15f, toothAngle, halfTooth));
        }

        // Turned top with its pointer groove.
        Materials::drawPixelImageCentred (g, top, centre);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        strokeLine (g, centre + direction (angle) * (topRadius * 0.3f) + juce::Point<float> (0.0f, 0.45f),
                    centre + direction (angle) * (topRadius - 0.9f) + juce::Point<float> (0.0f, 0.45f), size * 0.028f);
        g.setColour (juce::Colour (24, 24, 24));
        strokeLine (g, centre + direction (angle) * (topRadius * 0.3f),
                    centre + direction (angle) * (topRadius - 0.9f), size * 0.028f);

        // The chamfer between top and knurl.
        juce::ColourGradient chamfer (juce::Colours::white.withAlpha (0.55f), centre.x - topRadius, centre.y - topRadius,
                                      juce::Colours::black.withAlpha (0.45f), centre.x + topRadius, centre.y + topRadius, false);
        // The outline runs from light at the top left to dark at the bottom right, matching the
        // lamp.
        g.setGradientFill (chamfer);
        g.drawEllipse (juce::Rectangle<float> (topRadius * 2.0f, topRadius * 2.0f).withCentre (centre), 0.6f);
    }

    //==============================================================================================
    void paintMixer (juce::Graphics& g, float size, float angle, const KnobStyle& style)
    {
        const juce::Point<float> centre (size * 0.5f, size * 0.5f - 0.5f);
        const float bodyRadius = size * mixerBodyRadius;
        const float capRadius = bodyRadius * mixerCapRadius;

        Materials::drawShadow (g, disc (centre, bodyRadius), juce::Colours::black.withAlpha (0.75f),
                               size * 0.05f, { 0.0f, size * 0.04f });

        // Fluted body of dark plastic, lit from above.
        juce::ColourGradient body (juce::Colour (84, 84, 86), 0.0f, centre.y - bodyRadius,
                                   juce::Colour (22, 22, 23), 0.0f, centre.y + bodyRadius, false);
        g.setGradientFill (body);
        g.fillPath (disc (centre, bodyRadius));

        // With 24 flutes a share is 15 degrees, so halfFlute is 2.4 degrees.
        const float halfFlute = pi / (float) style.ridges * 0.32f;

        for (int k = 0; k < style.ridges; ++k)
        {
            const float fluteAngle = angle + 2.0f * pi * (float) k / (float) style.ridges;
            const float light = lightingOf (fluteAngle);
            g.setColour (juce::Colours::white.withAlpha (0.04f + 0.3f * light * light));
            // Each flute is a light wedge on its leading side and a dark one on its trailing side;
            // squaring the lighting makes the light alpha, 0.04 to 0.34, fall off faster away from
            // the lamp.
            g.fillPath (wedge (centre, capRadius + 1.6f, bodyRadius - 0.3f, fluteAngle - halfFlute, halfFlute * 0.7f));
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillPath (wedge (centre, capRadius + 1.6f, bodyRadius - 0.3f, fluteAngle + halfFlute, halfFlute * 0.7f));
        }

        Materials::drawBevel (g, juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre),
                              bodyRadius, 0.35f, 0.5f, false, 0.6f);

        // The printed pointer runs down the body's shoulder.
        g.setColour (juce::Colour (246, 243, 234));
        // The pointer starts 1.2 px outside the cap, just beyond the shoulder ring drawn later at
        // capRadius + 1.1, so the ring does not cover it.
        strokeLine (g, centre + direction (angle) * (capRadius + 1.2f),
                    centre + direction (angle) * (bodyRadius - 0.9f), size * 0.04f);

        // Shoulder ring and the glossy cap.
        juce::ColourGradient shoulder (juce::Colour (110, 110, 112), 0.0f, centre.y - capRadius,
                                       juce::Colour (20, 20, 20), 0.0f, centre.y + capRadius, false);
        g.setGradientFill (shoulder);
        g.fillPath (disc (centre, capRadius + 1.1f));

        juce::ColourGradient cap (Materials::shade (style.cap, 0.3f), centre.x - capRadius * 0.6f, centre.y - capRadius * 0.8f,
                                  Materials::shade (style.cap, -0.45f), centre.x + capRadius * 0.5f, centre.y + capRadius, false);
        // The middle stop puts the cap's own colour at 45% of the way between the lightened and
        // darkened ends.
        cap.addColour (0.45, style.cap);
        g.setGradientFill (cap);
        g.fillPath (disc (centre, capRadius));

        // The white and yellow caps set this flag and get a dark pointer; every other cap gets a
        // light one.
        g.setColour (style.darkPointerOnCap ? juce::Colour (30, 30, 30) : juce::Colour (250, 248, 240));
        strokeLine (g, centre + direction (angle) * (capRadius * 0.25f),
                    centre + direction (angle) * (capRadius - 0.5f), size * 0.04f);

        // Gloss: a soft crescent of the lamp on the cap's upper half.
        juce::Path gloss;
        // The ellipse sits above the cap centre and the fill fades to nothing at centre.y, so only
        // the upper part shows.
        gloss.addEllipse (juce::Rectangle<float> (capRadius * 1.5f, capRadius * 0.95f)
                              .withCentre (centre.translated (-capRadius * 0.1f, -capRadius * 0.42f)));
        juce::ColourGradient glossFill (juce::Colours::white.withAlpha (0.5f), 0.0f, centre.y - capRadius,
                                       juce::Colours::white.withAlpha (0.0f), 0.0f, centre.y, false);
        g.setGradientFill (glossFill);
        g.fillPath (gloss);
    }

    //==============================================================================================
    void paintPotentiometer (juce::Graphics& g, float size, float angle, const KnobStyle& style, const juce::Image& top)
    {
        const juce::Point<float> centre (size * 0.5f, size * 0.5f - 0.3f);
        const float bodyRadius = size * 0.36f;
        // These radii are repeated in paint when the top image is built, so changing one without
        // the other mismatches the top and the teeth.
        const float topRadius = bodyRadius - size * 0.07f;

        Materials::drawShadow (g, disc (centre, bodyRadius), juce::Colours::black.withAlpha (0.75f),
                               size * 0.05f, { 0.0f, size * 0.04f });

        g.setColour (juce::Colour (16, 16, 17));
        g.fillPath (disc (centre, bodyRadius));
        // Half the share gives equal teeth and gaps: with 30 ridges, 6 degree teeth and 6 degree
        // gaps.
        const float halfTooth = pi / (float) style.ridges * 0.5f;

        for (int k = 0; k < style.ridges; ++k)
        {
            const float toothAngle = angle + 2.0f * pi * (float) k / (float) style.ridges;
            g.setColour (juce::Colour (30, 30, 32).brighter (0.9f * lightingOf (toothAngle)));
            g.fillPath (wedge (centre, topRadius, bodyRadius - 0.1f, toothAngle, halfTooth));
        }

        Materials::drawPixelImageCentred (g, top, centre);

        g.setColour (Materials::cream());
        strokeLine (g, centre + direction (angle) * (topRadius * 0.15f),
                    centre + direction (angle) * (topRadius - 0.3f), size * 0.06f);
    }

    //==============================================================================================
    void paintTrimmer (juce::Graphics& g, float size, float angle)
    {
        const juce::Point<float> centre (size * 0.5f, size * 0.5f);
        // The housing covers 80% of the frame with a rounded corner radius of 10% of the frame.
        const auto housing = juce::Rectangle<float> (size * 0.8f, size * 0.8f).withCentre (centre);

        juce::Path housingPath;
        housingPath.addRoundedRectangle (housing, size * 0.1f);
        Materials::drawShadow (g, housingPath, juce::Colours::black.withAlpha (0.7f), size * 0.05f, { 0.0f, size * 0.04f });

        // Blue moulded housing of a board-mounted trimmer.
        juce::ColourGradient blue (juce::Colour (78, 132, 210), housing.getX(), housing.getY(),
                                   juce::Colour (26, 62, 128), housing.getRight(), housing.getBottom(), false);
        g.setGradientFill (blue);
        g.fillPath (housingPath);
        Materials::drawBevel (g, housing, size * 0.1f, 0.45f, 0.5f, false, 0.6f);

        const float rotorRadius = size * 0.3f;
        juce::ColourGradient rotor (juce::Colour (250, 248, 240), centre.x - rotorRadius, centre.y - rotorRadius,
                                    juce::Colour (160, 158, 150), centre.x + rotorRadius, centre.y + rotorRadius, false);
        g.setGradientFill (rotor);
        g.fillPath (disc (centre, rotorRadius));

        // Screwdriver cross; the long arm is the pointer.
        juce::Path cross;
        // The cross is built around the origin with its long arm along x; rotating by angle + pi/2
        // lays that symmetric arm along direction(angle).
        cross.addRectangle (-rotorRadius * 0.85f, -size * 0.035f, rotorRadius * 1.7f, size * 0.07f);
        cross.addRectangle (-size * 0.035f, -rotorRadius * 0.5f, size * 0.07f, rotorRadius * 1.0f);
        const auto turn = juce::AffineTransform::rotation (angle + pi * 0.5f).translated (centre.x, centre.y);
        g.setColour (juce::Colour (40, 40, 40));
        g.fillPath (cross, turn);

        juce::Path notch;
        // The triangle points up at angle 0, and rotating it by angle marks which end of the long
        // arm is the pointer.
        notch.addTriangle (0.0f, -rotorRadius - 0.2f, -size * 0.07f, -rotorRadius + size * 0.12f,
                           size * 0.07f, -rotorRadius + size * 0.12f);
        g.setColour (juce::Colour (20, 20, 20));
        g.fillPath (notch, juce::AffineTransform::rotation (angle).translated (centre.x, centre.y));
    }

    // An exact, case-sensitive match on the whole name, extension included; style is written only
    // on a match.
    bool styleFor (std::string_view name, KnobStyle& style)
    {
        struct Named { std::string_view name; KnobStyle style; };

        // Built once on first call; the two blue knobs share a colour and differ only in flute
        // count.
        static const Named styles[] {
            { "BigKnob_127frames.png",      { Kind::aluminium, {}, 60, false } },
            { "SmallKnob_127frames.png",    { Kind::aluminium, {}, 44, false } },
            { "RedKnob_127frames.png",      { Kind::mixer, juce::Colour (196, 44, 36), 24, false } },
            { "WhiteKnob_127frames.png",    { Kind::mixer, juce::Colour (226, 222, 210), 24, true } },
            { "BlueKnob_127frames.png",     { Kind::mixer, juce::Colour (52, 104, 178), 24, false } },
            { "YellowFXKnob_127frames.png", { Kind::mixer, juce::Colour (232, 190, 52), 28, true } },
            { "OrangeFXKnob_127frames.png", { Kind::mixer, juce::Colour (226, 116, 38), 28, false } },
            { "GreenFXKnob_127frames.png",  { Kind::mixer, juce::Colour (100, 164, 91), 28, false } },
            { "BlueFXKnob_127frames.png",   { Kind::mixer, juce::Colour (52, 104, 178), 28, false } },
            { "Potentiometer.png",          { Kind::potentiometer, {}, 30, false } },
            { "Trimmer.png",                { Kind::trimmer, {}, 0, false } },
        };

        for (const auto& named : styles)
        {
            if (named.name == name)
            {
                style = named.style;
                return true;
            }
        }

        return false;
    }
}

bool KnobPainter::paint (const ArtworkEntry& entry, juce::Image& strip)
{
    // Left unset until styleFor fills it; it is read only after styleFor returns true.
    KnobStyle style;

    if (! styleFor (entry.name, style))
        return false;

    // Every painter lays out from this single size taken from the entry's width.
    const float size = (float) entry.width;
    // Stays empty for mixer and trimmer knobs, whose painters never read it.
    juce::Image top;

    if (style.kind == Kind::aluminium)
    {
        const float topRadius = size * (aluminiumBodyRadius - aluminiumKnurlWidth);
        // Built once per strip rather than per frame; it is drawn unrotated in every frame, so
        // only the pointer and ridges show the turn.
        top = Materials::spunDisc (topRadius * 2.0f, Materials::aluminium(), 7u);
    }
    else if (style.kind == Kind::potentiometer)
    {
        top = Materials::spunDisc (size * (0.36f - 0.07f) * 2.0f, juce::Colour (58, 58, 60), 11u);
    }

    Materials::paintFrames (strip, entry, [&] (juce::Graphics& g, int frame)
    {
        // With 127 frames the divisor is 126, so each frame turns the pointer about 2.14 degrees
        // and the last frame lands exactly on +135 degrees.
        const float value = (float) frame / (float) (entry.frames - 1);
        const float angle = juce::degreesToRadians (startDegrees + sweepDegrees * value);

        switch (style.kind)
        {
            case Kind::aluminium:     paintAluminium (g, size, angle, style, top); break;
            case Kind::mixer:         paintMixer (g, size, angle, style); break;
            case Kind::potentiometer: paintPotentiometer (g, size, angle, style, top); break;
            case Kind::trimmer:       paintTrimmer (g, size, angle); break;
        }
    });

    // True means the entry was recognised and the strip painted.
    return true;
}
