#include "DetailPainter.h"
#include "Materials.h"
#include <cmath>

namespace
{
    using Rect = juce::Rectangle<float>;
    using Point = juce::Point<float>;

    // Seven-segment digits: which of the segments a to g (top, top right, bottom right, bottom,
    // bottom left, top left, middle) each digit lights; frame 10 is blank.
    constexpr const char* digitSegments[] { "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg", "" };
    constexpr int blankFrame = 10;

    // The glyph boxes inside the frames: the small digits share the large ones' baseline.
    const Rect largeDigitBox { 3.5f, 2.0f, 13.5f, 26.0f };
    const Rect smallDigitBox { 3.5f, 10.0f, 11.5f, 18.0f };
    constexpr float largeSegmentWidth = 2.9f;
    constexpr float smallSegmentWidth = 2.3f;
    constexpr float digitSlant = 0.09f;      // x shift per pixel of height, as on a slanted display
    constexpr float segmentGap = 0.45f;

    // The counter's decimal point and colon, in their own images.
    const Point decimalPointCentre { 2.6f, 4.3f };
    constexpr float colonDotY[] { 4.5f, 11.5f };
    constexpr float dotRadius = 1.45f;

    juce::Colour segmentLit()   { return juce::Colour (160, 240, 128); }
    juce::Colour segmentGhost() { return Materials::ledGreen().withAlpha (0.075f); }

    // The slant leans the top of a glyph to the right around the box's baseline.
    Point slanted (Point p, const Rect& box)
    {
        return { p.x + (box.getBottom() - p.y) * digitSlant, p.y };
    }

    juce::Path segment (char name, const Rect& box, float width)
    {
        const float half = width * 0.5f;
        const float left = box.getX() + half, right = box.getRight() - half;
        const float top = box.getY() + half, bottom = box.getBottom() - half, middle = box.getCentreY();
        Point from, to;

        switch (name)
        {
            case 'a': from = { left, top };     to = { right, top };     break;
            case 'b': from = { right, top };    to = { right, middle };  break;
            case 'c': from = { right, middle }; to = { right, bottom };  break;
            case 'd': from = { left, bottom };  to = { right, bottom };  break;
            case 'e': from = { left, middle };  to = { left, bottom };   break;
            case 'f': from = { left, top };     to = { left, middle };   break;
            default:  from = { left, middle };  to = { right, middle };  break;
        }

        // A bar with pointed ends, shortened so that neighbours leave a hairline between them.
        const auto along = (to - from) / from.getDistanceFrom (to);
        const Point across (-along.y, along.x);
        from += along * segmentGap;
        to -= along * segmentGap;

        juce::Path path;
        path.startNewSubPath (slanted (from, box));
        path.lineTo (slanted (from + along * half + across * half, box));
        path.lineTo (slanted (to - along * half + across * half, box));
        path.lineTo (slanted (to, box));
        path.lineTo (slanted (to - along * half - across * half, box));
        path.lineTo (slanted (from + along * half - across * half, box));
        path.closeSubPath();
        return path;
    }

    void paintDigit (juce::Graphics& g, int digit, const Rect& box, float width)
    {
        juce::Path lit, ghost;

        for (char name : std::string_view ("abcdefg"))
        {
            const auto path = segment (name, box, width);
            ghost.addPath (path);

            if (std::string_view (digitSegments[digit]).find (name) != std::string_view::npos)
                lit.addPath (path);
        }

        // Unlit segments show faintly behind the glass, as on a real display.
        g.setColour (segmentGhost());
        g.fillPath (ghost);

        if (! lit.isEmpty())
        {
            Materials::drawShadow (g, lit, Materials::ledGreen().withAlpha (0.7f), 1.6f);
            g.setColour (segmentLit());
            g.fillPath (lit);
        }
    }

    void paintDot (juce::Graphics& g, Point centre)
    {
        juce::Path dot;
        dot.addEllipse (Rect (dotRadius * 2.0f, dotRadius * 2.0f).withCentre (centre));
        Materials::drawShadow (g, dot, Materials::ledGreen().withAlpha (0.7f), 1.2f);
        g.setColour (segmentLit());
        g.fillPath (dot);
    }

    //==============================================================================================
    void paintMeterGlass (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // A clear window over the LEDs: dark rim, a sheen down its left side and a glint at the top.
        const Rect glass (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.drawRoundedRectangle (glass.reduced (0.5f), 1.5f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawRoundedRectangle (glass.reduced (1.3f), 1.0f, 0.5f);

        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.16f), glass.getX() + 1.0f, 0.0f,
                                    juce::Colours::white.withAlpha (0.0f), glass.getCentreX() + 1.0f, 0.0f, false);
        g.setGradientFill (sheen);
        g.fillRect (glass.reduced (1.0f));

        juce::ColourGradient glint (juce::Colours::white.withAlpha (0.3f), 0.0f, glass.getY() + 1.0f,
                                    juce::Colours::white.withAlpha (0.0f), 0.0f, glass.getY() + 8.0f, false);
        g.setGradientFill (glint);
        g.fillRect (glass.reduced (1.5f).withHeight (7.0f));
    }

    void paintLampLens (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // Over the drive lamp: a domed lens, clear in the middle so that the lamp shows through.
        const Rect lens (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (lens.reduced (0.4f), 0.8f);
        juce::ColourGradient dome (juce::Colours::white.withAlpha (0.0f), lens.getCentreX(), lens.getCentreY(),
                                   juce::Colours::black.withAlpha (0.35f), lens.getRight(), lens.getCentreY(), true);
        g.setGradientFill (dome);
        g.fillEllipse (lens.reduced (0.8f));
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.fillEllipse (Rect (2.6f, 1.8f).withCentre ({ lens.getCentreX() - 1.0f, lens.getCentreY() - 1.6f }));
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.fillEllipse (Rect (2.0f, 1.0f).withCentre ({ lens.getCentreX() + 1.2f, lens.getCentreY() + 2.2f }));
    }

    void paintKeyShadow (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // Where the keys disappear under the instrument's lip: a strip of felt, then shadow.
        const Rect area (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.95f), 0.0f, 0.0f,
                                     juce::Colours::black.withAlpha (0.0f), 0.0f, area.getBottom(), false);
        shadow.addColour (0.3, juce::Colours::black.withAlpha (0.55f));
        g.setGradientFill (shadow);
        g.fillRect (area);
        g.setColour (juce::Colour (104, 22, 20));
        g.fillRect (area.withHeight (2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (0.0f, 2.0f, area.getWidth(), 0.6f);
    }

    void paintRepitchCursor (juce::Graphics& g)
    {
        // A clock between two arrows: dragging changes the clip's length and its pitch with it.
        // Drawn like the curve cursor: a white halo under black lines.
        const Point centre (16.0f, 8.0f);
        juce::Path lines, heads;
        lines.addEllipse (Rect (10.0f, 10.0f).withCentre (centre));
        lines.startNewSubPath (centre);
        lines.lineTo (centre.translated (0.0f, -3.2f));
        lines.startNewSubPath (centre);
        lines.lineTo (centre.translated (2.4f, 0.0f));
        lines.startNewSubPath (4.5f, 8.0f);
        lines.lineTo (9.0f, 8.0f);
        lines.startNewSubPath (23.0f, 8.0f);
        lines.lineTo (27.5f, 8.0f);
        heads.addTriangle (1.5f, 8.0f, 5.5f, 4.8f, 5.5f, 11.2f);
        heads.addTriangle (30.5f, 8.0f, 26.5f, 4.8f, 26.5f, 11.2f);

        const juce::PathStrokeType halo (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.strokePath (lines, halo);
        g.strokePath (heads, halo);
        g.setColour (juce::Colours::black);
        g.strokePath (lines, juce::PathStrokeType (1.25f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.fillPath (heads);
    }
}

bool DetailPainter::paint (const ArtworkEntry& entry, juce::Image& image)
{
    if (entry.name == "Display_Numbers.png" || entry.name == "SmallDisplay_Numbers.png")
    {
        const bool small = entry.name == "SmallDisplay_Numbers.png";
        jassert (entry.frames == blankFrame + 1);
        Materials::paintFrames (image, entry, [small] (juce::Graphics& g, int frame)
        {
            paintDigit (g, frame, small ? smallDigitBox : largeDigitBox, small ? smallSegmentWidth : largeSegmentWidth);
        });
    }
    else if (entry.name == "DisplayDot.png")
    {
        Materials::paintStill (image, [] (juce::Graphics& g) { paintDot (g, decimalPointCentre); });
    }
    else if (entry.name == "DisplayDots.png")
    {
        Materials::paintStill (image, [] (juce::Graphics& g)
        {
            // The colon leans with the digits.
            for (float y : colonDotY)
                paintDot (g, { 3.0f + (8.0f - y) * digitSlant, y });
        });
    }
    else if (entry.name == "LEDShine.png" || entry.name == "FXLEDShine.png")
    {
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintMeterGlass (g, entry); });
    }
    else if (entry.name == "DriveShine.png")
    {
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintLampLens (g, entry); });
    }
    else if (entry.name == "KeyShadow.png")
    {
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintKeyShadow (g, entry); });
    }
    else if (entry.name == "clockicon2_32x16_x2.png")
    {
        Materials::paintStill (image, [] (juce::Graphics& g) { paintRepitchCursor (g); });
    }
    else
    {
        return false;
    }

    return true;
}
