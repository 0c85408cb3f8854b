/*
 * Draws six named artwork images for the display: the bezel with its backlit glass, a pixel-seam
 * overlay for that glass, the missing-samples table, an unlit delay display, and two menu bar
 * backgrounds. ScreenPainter::paint matches the entry's name exactly and hands the image to one
 * painter here. All but the pixel layer draw through Materials::paintStill with a Graphics
 * callback. The pixel layer first writes seam pixels straight into the bitmap at artworkScale,
 * then paints a sheen over them. screenGlass places the glass in both the screen image and its
 * overlay, so the two line up. The table and menu constants are in each image's own coordinates.
 */
#include "ScreenPainter.h"
#include "Materials.h"
#include <cmath>

namespace
{
    using Rect = juce::Rectangle<float>;

    // The display: the pages lay their content out between these edges, and take clicks only
    // above y 405 so that the face's lower controls stay usable; the bezel ends just above.
    const Rect screenGlass { 8.0f, 48.0f, 934.0f, 350.0f };
    // Height of the screen image's frame, used in place of the entry's height; the bezel's lit and
    // dark lower edges are measured up from it.
    constexpr float screenBottom = 404.0f;
    // Shared by the glass path, the overlay's clip and, plus 3, the gasket well, so all their
    // corners match.
    constexpr float screenCorner = 7.0f;
    // Width of each wooden end; the lit lower edge spans the frame minus two of these.
    constexpr float cheekWidth = 7.0f;

    // The pixel grid is laid over the pages two pixels left of them.
    constexpr float pixelLayerOffset = 2.0f;
    // Counted in the image's stored pixels, not multiplied by artworkScale: columns left, left+3,
    // left+6 and so on become seams, leaving two pixels of backlight between them.
    constexpr int pixelGridPitch = 3;   // stored pixels from one display dot to the next

    // The backlight: the display green, brighter in the middle.
    const juce::Colour backlightCentre (124, 184, 110);
    // The radial gradient reaches this colour at the glass's top-left corner, since that point
    // sets its radius.
    const juce::Colour backlightEdge (86, 146, 78);

    // The menu bar: the preset browser's field and the groups of buttons it separates.
    const Rect presetField { 308.0f, 3.0f, 256.0f, 23.0f };
    // Each x gets a dark groove and, 0.8 to its right, a faint light line.
    constexpr float menuSeparators[] { 62.0f, 198.0f, 598.0f, 737.0f, 845.0f };

    // The missing-samples table (its own coordinates): the rows are 40 apart from y 79.
    constexpr float tableFirstRowY = 79.0f;
    // The five rules fall at y 79, 119, 159, 199 and 239.
    constexpr float tableRowPitch = 40.0f;
    constexpr int tableRows = 4;
    // Left edge of each column's header; dividers go 8 left of every column after the first, so
    // three are drawn and the fourth column only ends a divider.
    constexpr float tableColumns[] { 56.0f, 92.0f, 305.0f, 730.0f };

    // Wraps a rectangle as a path for the Materials calls and clips that take paths; radius 0
    // gives square corners.
    juce::Path roundedRect (Rect area, float radius)
    {
        juce::Path path;
        path.addRoundedRectangle (area, radius);
        return path;
    }

    void fillBacklight (juce::Graphics& g, const juce::Path& glass, Rect area)
    {
        // The centre is lifted by a tenth of the height. For screenGlass this is (475, 223) moved
        // up 35 to (475, 188), with the edge colour at (8, 48).
        juce::ColourGradient light (backlightCentre, area.getCentreX(), area.getCentreY() - area.getHeight() * 0.1f,
                                    backlightEdge, area.getX(), area.getY(), true);
        g.setGradientFill (light);
        g.fillPath (glass);
    }

    //==============================================================================================
    void paintScreen (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // The full entry width, but a fixed height.
        const Rect frame (0.0f, 0.0f, (float) entry.width, screenBottom);

        // The housing: wooden cheeks as on the face, dark bezel between them.
        Materials::drawShadow (g, roundedRect (frame.withTrimmedTop (frame.getHeight() - 20.0f), 0.0f),
                               juce::Colours::black.withAlpha (0.7f), 3.0f, { 0.0f, 3.0f });
        // A dark brushed base over the whole frame, then tinted by a vertical gradient from faint
        // white at the top to darker at the bottom.
        Materials::fillBrushed (g, roundedRect (frame, 0.0f), juce::Colour (34, 34, 33), 0.45f, 701u, true);
        juce::ColourGradient bezelLight (juce::Colours::white.withAlpha (0.06f), 0.0f, 0.0f,
                                         juce::Colours::black.withAlpha (0.25f), 0.0f, frame.getBottom(), false);
        g.setGradientFill (bezelLight);
        g.fillRect (frame);

        // The left cheek starts at x 0 and the right one ends at the frame's right. The x < 1 test
        // tells them apart: it picks the wood seed and puts the 1-pixel dark line on each cheek's
        // inner side.
        for (const auto& cheek : { frame.withWidth (cheekWidth), frame.withLeft (frame.getRight() - cheekWidth) })
        {
            Materials::fillWood (g, cheek, cheek.getX() < 1.0f ? 17u : 23u);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillRect (cheek.getX() < 1.0f ? cheek.getRight() : cheek.getX() - 1.0f, 0.0f, 1.0f, frame.getHeight());
        }

        // A shadow under the menu bar, fading from 55% black to clear over 6 pixels.
        juce::ColourGradient underBar (juce::Colours::black.withAlpha (0.55f), 0.0f, 0.0f,
                                       juce::Colours::black.withAlpha (0.0f), 0.0f, 6.0f, false);
        g.setGradientFill (underBar);
        g.fillRect (frame.withHeight (6.0f));

        // A lit lower edge where the bezel meets the face.
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // The lit line sits 1.5 above the bottom, between the cheeks only; the dark 0.8 line below
        // it crosses the full width.
        g.fillRect (cheekWidth, frame.getBottom() - 1.5f, frame.getWidth() - cheekWidth * 2.0f, 0.7f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRect (0.0f, frame.getBottom() - 0.8f, frame.getWidth(), 0.8f);

        // The display's own power lamp and screws in the top of the bezel.
        Materials::drawLed (g, { frame.getRight() - 26.0f, 26.0f }, 2.2f, Materials::ledGreen(), true);
        // The legend box ends 34 left of the frame's right, so it clears the lamp at right minus
        // 26, whose radius is 2.2.
        Materials::drawLegend (g, "DISPLAY", Materials::font (6.5f, true), Rect (frame.getRight() - 90.0f, 22.0f, 56.0f, 8.0f),
                               juce::Justification::centredRight, Materials::cream().withAlpha (0.7f), 0.25f);

        // Screws at x 22 and 116 from the right. The last argument grows with x, for example 0.666
        // for the left screw, so the two are drawn differently.
        for (float x : { 22.0f, frame.getRight() - 116.0f })
            Materials::drawScrew (g, { x, 26.0f }, 3.0f, 0.6f + x * 0.003f);

        // The glass: backlit, framed by a dark gasket.
        const auto glass = roundedRect (screenGlass, screenCorner);
        // The well is 3 larger on every side and its radius 3 larger, so its corners stay
        // concentric with the glass.
        Materials::drawWell (g, screenGlass.expanded (3.0f), screenCorner + 3.0f, juce::Colour (10, 12, 10), 1.5f);
        // The backlight goes under both inner shadows: a tight dark one offset downward, then a
        // wide dark-green one around the rim.
        fillBacklight (g, glass, screenGlass);
        Materials::drawInnerShadow (g, glass, juce::Colours::black.withAlpha (0.75f), 4.0f, { 0.0f, 2.5f });
        Materials::drawInnerShadow (g, glass, Materials::darkGreen().withAlpha (0.6f), 10.0f, {});
    }

    // Works in stored pixels: the screen rectangle is scaled by artworkScale, so the image must be
    // drawn at that scale.
    void paintPixelLayer (juce::Image& image)
    {
        // Dark seams between the display's dots; the layer is drawn at reduced opacity.
        const int scale = artworkScale;
        // The overlay's glass is moved right by the offset, so its left edge is at 10 instead of
        // 8.
        const auto glass = screenGlass.translated (pixelLayerOffset, 0.0f);
        // Edges are rounded to whole stored pixels; with a scale of 2, for example, the left edge
        // would be column 20.
        const int left = juce::roundToInt (glass.getX() * (float) scale), right = juce::roundToInt (glass.getRight() * (float) scale);
        const int top = juce::roundToInt (glass.getY() * (float) scale), bottom = juce::roundToInt (glass.getBottom() * (float) scale);

        {
            // The inner block ends the BitmapData before paintStill draws, so the seam writes are
            // in the image under the sheen.
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            // Packed once; set() replaces each pixel outright rather than blending with what is
            // there.
            const auto seam = Materials::darkGreen().withAlpha (0.22f).getPixelARGB();

            // A pixel is a seam when its column or its row offset is a multiple of the pitch. The
            // first lines lie on the top and left edges, and the corners here are square, unlike
            // the clipped sheen.
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    if ((x - left) % pixelGridPitch == 0 || (y - top) % pixelGridPitch == 0)
                        reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->set (seam);
        }

        Materials::paintStill (image, [&] (juce::Graphics& g)
        {
            juce::Graphics::ScopedSaveState state (g);
            // Clipping to the rounded glass keeps the reflection inside the overlay's corners.
            g.reduceClipRegion (roundedRect (glass, screenCorner));

            // Glass: a soft reflection across the upper left.
            juce::Path reflection;
            // A quadrilateral whose top runs to 55% of the width and whose bottom runs to 30%, so
            // its right edge slants back toward the left going down.
            reflection.startNewSubPath (glass.getX(), glass.getY());
            reflection.lineTo (glass.getX() + glass.getWidth() * 0.55f, glass.getY());
            reflection.lineTo (glass.getX() + glass.getWidth() * 0.3f, glass.getBottom());
            reflection.lineTo (glass.getX(), glass.getBottom());
            reflection.closeSubPath();
            // Fades from 12% white at the top-left to clear at 40% of the width on the bottom
            // edge.
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.12f), glass.getX(), glass.getY(),
                                        juce::Colours::white.withAlpha (0.0f), glass.getX() + glass.getWidth() * 0.4f,
                                        glass.getBottom(), false);
            g.setGradientFill (sheen);
            g.fillPath (reflection);
        });
    }

    //==============================================================================================
    void paintMissingSamplesTable (juce::Graphics& g, const ArtworkEntry& entry)
    {
        const Rect area (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        const auto ink = juce::Colours::black;

        g.setColour (ink.withAlpha (0.08f));
        // Inset by 1 so the 1.2-wide outline stays inside the image.
        g.fillRoundedRectangle (area.reduced (1.0f), 4.0f);
        g.setColour (ink.withAlpha (0.55f));
        g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 1.2f);

        g.setColour (ink.withAlpha (0.85f));
        Materials::drawText (g, "Missing Samples", Materials::font (20.0f, true), Rect (28.0f, 10.0f, 400.0f, 24.0f),
                             juce::Justification::centredLeft);
        g.setColour (ink.withAlpha (0.7f));
        Materials::drawText (g, "These samples could not be loaded. Find each one where it lives now, or remove it from its track.",
                             Materials::font (13.0f, false), Rect (28.0f, 36.0f, 760.0f, 16.0f), juce::Justification::centredLeft);

        // 17 above the first rule, so y 62.
        const float headerY = tableFirstRowY - 17.0f;
        const char* headers[] { "TRACK", "SAMPLE", "EXPECTED LOCATION", "" };

        // Only the three named headers are drawn; the fourth entry is empty.
        for (size_t i = 0; i < 3; ++i)
        {
            g.setColour (ink.withAlpha (0.65f));
            Materials::drawText (g, headers[i], Materials::font (8.5f, true), Rect (tableColumns[i], headerY, 200.0f, 14.0f),
                                 juce::Justification::centredLeft, 0.08f);
        }

        // Runs tableRows + 1 times to close the last row. The first and last rules are darker, and
        // the first is thicker.
        for (int row = 0; row <= tableRows; ++row)
        {
            const float y = tableFirstRowY + tableRowPitch * (float) row;
            g.setColour (ink.withAlpha (row == 0 || row == tableRows ? 0.6f : 0.25f));
            g.fillRect (28.0f, y, area.getWidth() - 56.0f, row == 0 ? 1.2f : 0.8f);
        }

        // Faint stripes on alternate rows help the eye along a long path.
        for (int row = 1; row < tableRows; row += 2)
        {
            g.setColour (ink.withAlpha (0.04f));
            // Rows 1 and 3 are striped; starting 1 below the rule and 39 high, row 1 fills y 120
            // to 159.
            g.fillRect (28.0f, tableFirstRowY + tableRowPitch * (float) row + 1.0f, area.getWidth() - 56.0f, tableRowPitch - 1.0f);
        }

        // Starts at 1, so there is no divider before the first column. Dividers fall at x 84, 297
        // and 722 and run from y 83 to 235, 4 inside the outer rules.
        for (size_t i = 1; i < std::size (tableColumns); ++i)
        {
            g.setColour (ink.withAlpha (0.18f));
            g.fillRect (tableColumns[i] - 8.0f, tableFirstRowY + 4.0f, 0.8f, tableRowPitch * (float) tableRows - 8.0f);
        }
    }

    //==============================================================================================
    void paintDarkDelayDisplay (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // The delay display with its backlight off: the same window as on the face, unlit.
        const Rect lcd (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        // Lighter in the centre and darkest at the corners, like the lit backlight but in dim
        // colours.
        juce::ColourGradient unlit (juce::Colour (54, 64, 50), lcd.getCentreX(), lcd.getCentreY(),
                                    juce::Colour (30, 36, 28), lcd.getX(), lcd.getY(), true);
        g.setGradientFill (unlit);
        g.fillRoundedRectangle (lcd, 2.0f);
        Materials::drawInnerShadow (g, roundedRect (lcd, 2.0f), juce::Colours::black.withAlpha (0.6f), 1.2f, { 0.0f, 1.0f });
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        Materials::drawText (g, "DELAY TIME", Materials::font (4.8f, true), Rect (3.0f, 1.5f, 40.0f, 5.0f),
                             juce::Justification::centredLeft, 0.1f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        // A faint highlight over the top 45%, inset 1 so it stays inside the rounded edge.
        g.fillRoundedRectangle (lcd.withHeight (lcd.getHeight() * 0.45f).reduced (1.0f), 1.5f);
    }

    //==============================================================================================
    void paintMenuBar (juce::Graphics& g, const ArtworkEntry& entry)
    {
        const Rect bar (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        // Brushed base, then a light-to-dark vertical gradient, a 0.7 top highlight and a black
        // bottom line.
        Materials::fillBrushed (g, roundedRect (bar, 0.0f), juce::Colour (36, 36, 35), 0.5f, 801u, false);
        juce::ColourGradient light (juce::Colours::white.withAlpha (0.07f), 0.0f, 0.0f,
                                    juce::Colours::black.withAlpha (0.3f), 0.0f, bar.getBottom(), false);
        g.setGradientFill (light);
        g.fillRect (bar);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (0.0f, 0.0f, bar.getWidth(), 0.7f);
        g.setColour (juce::Colours::black);
        g.fillRect (0.0f, bar.getBottom() - 1.0f, bar.getWidth(), 1.0f);

        for (float x : menuSeparators)
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            // Each separator stops 6 short of the top and the bottom.
            g.fillRect (x, 6.0f, 0.8f, bar.getHeight() - 12.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (x + 0.8f, 6.0f, 0.7f, bar.getHeight() - 12.0f);
        }

        // The patch name's window.
        Materials::drawWell (g, presetField, 3.0f, juce::Colour (14, 15, 14), 1.0f);
        // The highlight fades from the field's top to its middle, over the well's dark fill.
        juce::ColourGradient glass (juce::Colours::white.withAlpha (0.06f), 0.0f, presetField.getY(),
                                    juce::Colours::white.withAlpha (0.0f), 0.0f, presetField.getCentreY(), false);
        g.setGradientFill (glass);
        g.fillRoundedRectangle (presetField.reduced (1.0f), 2.0f);
    }

    void paintLearnBanner (juce::Graphics& g, const ArtworkEntry& entry)
    {
        const Rect bar (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        // Lighter dark green at the top, darker at the bottom.
        juce::ColourGradient fill (Materials::shade (Materials::darkGreen(), 0.12f), 0.0f, 0.0f,
                                   Materials::shade (Materials::darkGreen(), -0.45f), 0.0f, bar.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRect (bar);

        // Faint diagonal hatching says that the bar is in a different mode.
        {
            juce::Graphics::ScopedSaveState state (g);
            // The clip trims the stripe ends that slant past the bar.
            g.reduceClipRegion (bar.toNearestInt());
            g.setColour (Materials::green().withAlpha (0.07f));

            // Each stripe leans right by the bar's height, so starting at minus the height lets
            // the first one still cover the left end; stripes are 5 wide and repeat every 12.
            for (float x = -bar.getHeight(); x < bar.getWidth(); x += 12.0f)
            {
                juce::Path stripe;
                stripe.addQuadrilateral (x, bar.getBottom(), x + 5.0f, bar.getBottom(),
                                         x + 5.0f + bar.getHeight(), 0.0f, x + bar.getHeight(), 0.0f);
                g.fillPath (stripe);
            }
        }

        // Green lines along the top and the bottom edge.
        g.setColour (Materials::green().withAlpha (0.8f));
        g.fillRect (0.0f, 0.0f, bar.getWidth(), 1.0f);
        g.fillRect (0.0f, bar.getBottom() - 1.0f, bar.getWidth(), 1.0f);

        // A five-pin connector and the mode's name before the label.
        const juce::Point<float> socket (128.0f, bar.getCentreY());
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        // A ring 17 across around x 128.
        g.drawEllipse (juce::Rectangle<float> (17.0f, 17.0f).withCentre (socket), 1.3f);

        for (int pin = 0; pin < 5; ++pin)
        {
            // The angles come out at -180, -135, -90, -45 and 0 degrees. With y pointing down, the
            // five pins lie on the upper half of a circle of radius 5, from left to right.
            const float angle = juce::degreesToRadians (-90.0f - 90.0f + 45.0f * (float) pin);
            g.fillEllipse (juce::Rectangle<float> (2.0f, 2.0f)
                               .withCentre (socket + juce::Point<float> (std::cos (angle), std::sin (angle)) * 5.0f));
        }

        // A small notch 6 below the centre, under the pins.
        g.fillRect (socket.x - 1.5f, socket.y + 6.0f, 3.0f, 1.6f);
        // The box spans x 40 to 114 and is right-justified, so the word ends before the ring at
        // 119.5.
        Materials::drawLegend (g, "LEARN", Materials::font (9.0f, true), Rect (40.0f, 0.0f, 74.0f, bar.getHeight()),
                               juce::Justification::centredRight, Materials::ledGreen(), 0.3f);
    }
}

bool ScreenPainter::paint (const ArtworkEntry& entry, juce::Image& image)
{
    // The pixel layer opens its own bitmap and calls paintStill itself, so it is the one branch
    // not wrapped here.
    if (entry.name == "LumaframeBG.png")
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintScreen (g, entry); });
    else if (entry.name == "LumaframeBG_Pixels.png")
        paintPixelLayer (image);
    else if (entry.name == "MissingSamples_BG.png")
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintMissingSamplesTable (g, entry); });
    else if (entry.name == "DelayDisplayDark.png")
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintDarkDelayDisplay (g, entry); });
    else if (entry.name == "MenuBG_NoLogo.png")
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintMenuBar (g, entry); });
    else if (entry.name == "MidiLearnBG.png")
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintLearnBanner (g, entry); });
    else
        return false;

    // Reached only after one branch painted.
    return true;
}
