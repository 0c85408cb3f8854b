/*
 * Paints two artwork entries from code: the instrument face, in a plug-in and a standalone
 * variant, and the service board that the trimmer panel image shows. FacePainter::paint picks the
 * drawing by entry name and hands a lambda to Materials::paintStill, which supplies the Graphics
 * for the image. paintFace draws the body first and then each section, so later sections land over
 * earlier ones. Every position comes from the constant tables below, in the face's logical
 * coordinates. Control image sizes are looked up by name in the artwork table through sizeOf, so
 * scales, slots and wells line up with the images the editor places on top.
 */
#include "FacePainter.h"
#include "Materials.h"
#include <cmath>

namespace
{
    using Rect = juce::Rectangle<float>;
    using Point = juce::Point<float>;

    //==============================================================================================
    // Where the face's controls sit (logical pixels, the face's own coordinates). The artwork
    // places scales, slots and wells under them.

    constexpr float faceWidth = 950.0f, faceHeight = 650.0f;
    // Width of each wooden end cheek; paintBody fills one from x 0 and one ending at faceWidth,
    // that is 943 to 950.
    constexpr float cheekWidth = 7.0f;

    // Track strips: left edges, width, and the tops of the widgets inside a strip.
    constexpr float stripLeft = 20.0f, stripWidth = 112.0f;
    // paintFace paints strips 0 to 3, and only the last one draws its right-hand groove. Strip 3
    // therefore spans 20 + 112 * 3 = 356 to 468.
    constexpr int stripCount = 4;
    // The strip edge grooves end at stripHeight - 2 = 548, above the effect sections' frames at y
    // 559.
    constexpr float stripHeight = 550.0f;
    // Offset of the knob column from a strip's left edge; in strip 1 the knobs sit at x 20 + 112 +
    // 33 = 165.
    constexpr float trackKnobX = 33.0f;
    // The four knob arrays are parallel: paintTrackStrip indexes all of them with k from 0 to 5,
    // so they must keep the same length and order.
    constexpr float trackKnobTops[] { 63.0f, 125.0f, 180.0f, 240.0f, 295.0f, 355.0f };
    const char* const trackKnobLabels[] { "DRIVE", "HIGH", "LOW", "DELAY", "REVERB", "PAN" };
    const char* const trackKnobImages[] { "RedKnob_127frames.png", "WhiteKnob_127frames.png", "WhiteKnob_127frames.png",
                                          "BlueKnob_127frames.png", "BlueKnob_127frames.png", "WhiteKnob_127frames.png" };
    // Bipolar knobs get a centred scale and side marks: PAN (index 5) gets L and R, HIGH and LOW
    // get minus and plus.
    constexpr bool trackKnobBipolar[] { false, true, true, false, false, true };
    // These areas and points are relative to the strip's left edge; paintTrackStrip shifts them by
    // 20 + 112 * index.
    const Rect inputSelectorArea { 2.0f, 10.0f, 34.0f, 22.0f };
    const Rect sampleNameArea { 7.0f, 36.0f, 91.0f, 14.0f };
    const Rect driveLampArea { 88.0f, 60.0f, 8.0f, 8.0f };
    const Point trackFaderTopLeft { 37.0f, 405.0f };
    const Point trackMeterTopLeft { 21.0f, 422.0f };

    // Faders: the pixels between value 0 and value 1, and the level's snap value (-3 dB).
    constexpr float faderTravel = 100.0f;
    // With 100 pixels of travel, the snap mark sits 100 * 0.708 = 70.8 pixels above the value-0
    // position of the cap centre.
    constexpr float levelSnapValue = 0.7079449892f;

    // LED meters: as the meter component lays them out.
    struct MeterLayout { int leds, redFrom, amberFrom; float pitch, width, height; };
    // LED index 0 is the bottom cell: indices 0 to 10 are green, 11 to 13 amber and 14 red. The
    // column is (15 - 1) * 7 + 4 = 102 pixels tall.
    constexpr MeterLayout trackMeter { 15, 14, 11, 7.0f, 9.0f, 4.0f };
    // Six cells: 0 to 3 green, 4 amber, 5 red; the column is 5 * 7 + 4 = 39 pixels tall.
    constexpr MeterLayout effectMeter { 6, 5, 4, 7.0f, 8.0f, 4.0f };
    // Offset from the main meter's left column to its right column, used both for the cells and
    // for the L/R captions.
    constexpr float mainMeterRightColumn = 12.0f;

    // Master section.
    const Point autoFadeTopLeft { 486.0f, 361.0f };
    // The master fader shares the track faders' top y of 405, so all five slots line up.
    const Point masterFaderTopLeft { 505.0f, 405.0f };
    const Point mainMeterTopLeft { 546.0f, 422.0f };
    // The monitor speaker grille's rectangle, drawn by paintSpeaker.
    const Rect speakerArea { 483.0f, 12.0f, 100.0f, 322.0f };

    // Nameplate, counter, locators and cassette bay.
    const Rect nameplateArea { 596.0f, 10.0f, 343.0f, 182.0f };
    // The tape counter's window; paintDeck tints it from the centre outwards.
    const Rect counterWindow { 599.0f, 207.0f, 162.0f, 42.0f };
    const Point rtzKeyTopLeft { 768.0f, 208.0f };
    const Rect locateHeading { 848.0f, 198.0f, 76.0f, 9.0f };
    // The cassette bay's recess, drawn as a single well.
    const Rect cassetteBay { 591.0f, 251.0f, 253.0f, 156.0f };

    // Option keys and slide switches beside the bay.
    const Point retrigKeyTopLeft { 851.0f, 271.0f };
    // Second option key, 36 pixels right of the first; in the plug-in a single caption spans both
    // keys.
    const Point onBarKeyTopLeft { 887.0f, 271.0f };
    const Point barsSwitchTopLeft { 856.0f, 320.0f };
    // The bars switch is drawn only in the plug-in face; the tape type switch below it is drawn in
    // both.
    const Point tapeTypeSwitchTopLeft { 856.0f, 370.0f };
    // The cap moves this far between its value 1 stop (top) and its value 0 stop (bottom).
    constexpr float switchTravel = 10.0f;

    // Transport: the keys' left edges (18 further left, without the auto key, standalone).
    constexpr float transportTop = 417.0f;
    // Left edges of the first and last transport keys; the bed well runs from 5 pixels before the
    // first key to 5 pixels past the last key's right edge.
    constexpr float transportFirstKey = 592.0f, transportLastKey = 806.0f;
    // 631 - 18 = 613, so the standalone bed starts 21 pixels right of the plug-in bed, which
    // starts at 592.
    constexpr float standaloneFirstKey = 631.0f - 18.0f;
    // The standalone last key moves left by this much, from 806 to 788.
    constexpr float standaloneShift = 18.0f;

    // Tape character plate (the trimmer panel's place) and its knobs.
    const Point tapePlateTopLeft { 579.0f, 459.0f };
    constexpr float screwInset = 10.0f;   // the corner toggles are 20 x 20: screws sit in their middle
    // Top-left corners are relative to tapePlateTopLeft; paintTapePlate adds the plate's position.
    struct PlateKnob { const char* image; Point topLeft; const char* label; bool bipolar; };
    // paintTapePlate reads SPEED as frontKnobs[4] for its minus and plus marks, so SPEED must stay
    // the fifth entry.
    const PlateKnob frontKnobs[] {
        { "SmallKnob_127frames.png", { 32.0f, 29.0f }, "NOISE", false },
        { "SmallKnob_127frames.png", { 89.0f, 29.0f }, "DROPOUTS", false },
        { "SmallKnob_127frames.png", { 152.0f, 29.0f }, "WOBBLE", false },
        { "SmallKnob_127frames.png", { 209.0f, 29.0f }, "LAG", false },
        { "BigKnob_127frames.png", { 268.0f, 13.0f }, "SPEED", true },
    };

    // Delay and reverb sections.
    const Point delayOnTopLeft { 9.0f, 561.0f };
    // The delay meter well sits 28 pixels right of the delay on key; the reverb pair below keeps
    // the same spacing.
    const Point delayMeterTopLeft { 37.0f, 569.0f };
    const Rect delayDisplayWindow { 130.0f, 578.0f, 56.0f, 28.0f };
    const Point reverbOnTopLeft { 483.0f, 561.0f };
    const Point reverbMeterTopLeft { 511.0f, 569.0f };
    // All effect knobs share this top edge, and their labels share y 636.
    constexpr float effectKnobTop = 581.0f;
    // Unlike PlateKnob, left is in face coordinates, since every effect knob shares effectKnobTop.
    struct EffectKnob { const char* image; float left; const char* label; bool bipolar; };
    // The first four knobs fall inside delaySection (x 4 to 472) and the rest inside reverbSection
    // (x 478 to 945).
    const EffectKnob effectKnobs[] {
        { "YellowFXKnob_127frames.png", 77.0f, "TIME", false },
        { "OrangeFXKnob_127frames.png", 220.0f, "FEEDBACK", false },
        { "GreenFXKnob_127frames.png", 296.0f, "TILT", true },
        { "BlueFXKnob_127frames.png", 363.0f, "LEVEL", false },
        { "YellowFXKnob_127frames.png", 552.0f, "PRE-DELAY", false },
        { "OrangeFXKnob_127frames.png", 621.0f, "DECAY", false },
        { "GreenFXKnob_127frames.png", 692.0f, "CUTOFF", false },
        { "GreenFXKnob_127frames.png", 763.0f, "TILT", true },
        { "BlueFXKnob_127frames.png", 835.0f, "LEVEL", false },
    };
    // Frame rectangles; paintEffects breaks the top edge for the title, which starts 64 pixels in.
    const Rect delaySection { 4.0f, 559.0f, 468.0f, 88.0f };
    const Rect reverbSection { 478.0f, 559.0f, 467.0f, 88.0f };

    // Knob geometry as the knob strips draw it: the radius of the scale's inner end, as a
    // fraction of the knob image's size, and the tick length.
    constexpr float mixerScaleRadius = 0.405f;
    constexpr float aluminiumScaleRadius = 0.44f;
    constexpr float potentiometerScaleRadius = 0.4f;
    // Ticks run outward from the inner radius by this length.
    constexpr float scaleTickLength = 2.4f;
    // Tick count passed to Materials::drawKnobScale for every knob scale.
    constexpr int scaleTicks = 11;

    // Legend type sizes (font heights, logical pixels).
    constexpr float legendHeight = 7.5f;
    // Used for captions, switch stops, minus and plus marks and meter L/R.
    constexpr float smallLegendHeight = 6.5f;
    // Used for the TAPE CHARACTER heading and the effect section titles.
    constexpr float headingHeight = 8.0f;

    // Trimmer panel (its own coordinates).
    struct BoardPart { const char* image; Point topLeft; const char* label; };
    // These are in the trimmer panel's own coordinates, because paintTrimmerBoard draws into that
    // image from its origin. SPEED's scale is made bipolar by comparing its label.
    const BoardPart boardPots[] {
        { "Potentiometer.png", { 39.0f, 38.0f }, "NOISE" },
        { "Potentiometer.png", { 97.0f, 38.0f }, "DROPOUTS" },
        { "Potentiometer.png", { 160.0f, 38.0f }, "WOBBLE" },
        { "Potentiometer.png", { 217.0f, 38.0f }, "LAG" },
        { "Potentiometer.png", { 287.0f, 31.0f }, "SPEED" },
    };
    // Entries 0 to 2 form the column headed FLUTTER and entries 3 to 4 the column headed WOW;
    // paintTrimmerBoard finds the headings through indices 0 and 3.
    const BoardPart boardTrimmers[] {
        { "Trimmer.png", { 132.0f, 18.0f }, "DEPTH" },
        { "Trimmer.png", { 132.0f, 41.0f }, "RATE" },
        { "Trimmer.png", { 132.0f, 64.0f }, "DRIFT" },
        { "Trimmer.png", { 190.0f, 18.0f }, "DEPTH" },
        { "Trimmer.png", { 190.0f, 41.0f }, "RATE" },
    };
    // Font height of the board's printed names.
    constexpr float silkscreenHeight = 5.8f;

    //==============================================================================================
    Point sizeOf (const char* name)
    {
        // Width and height of the named artwork entry as floats. The name must be in the table,
        // which jassert checks in debug builds.
        const auto* entry = findArtwork (name);
        jassert (entry != nullptr);
        return { (float) entry->width, (float) entry->height };
    }

    // The centre of a knob as its strip draws it (the knobs sit half a pixel above the middle).
    Point knobCentre (const char* image, Point topLeft)
    {
        // For a hypothetical 40 x 40 image at (10, 10), the centre comes out at (30, 29.5).
        const auto size = sizeOf (image);
        return topLeft + Point (size.x * 0.5f, size.y * 0.5f - 0.5f);
    }

    // Materials' fill, shadow and bevel helpers take a Path; a radius of 0 gives the plain
    // rectangle that paintBody fills.
    juce::Path roundedRect (Rect area, float radius)
    {
        juce::Path path;
        path.addRoundedRectangle (area, radius);
        return path;
    }

    // Cream print on the dark panel and effect sections.
    juce::Colour legendColour()    { return Materials::cream(); }
    // Dark engraving on the aluminium plate, also used for fader ticks when onMetal is set.
    juce::Colour engravedColour()  { return juce::Colour (36, 36, 36); }

    // Cream text in the bold font at the given height (legendHeight, 7.5, by default), centred
    // unless told otherwise.
    void legend (juce::Graphics& g, const juce::String& text, Rect area,
                 juce::Justification justification = juce::Justification::centred, float height = legendHeight)
    {
        Materials::drawLegend (g, text, Materials::font (height, true), area, justification, legendColour(), 0.1f);
    }

    // The same as legend, but with Materials::drawEngraved and the dark engraved colour, for the
    // aluminium plate.
    void engraved (juce::Graphics& g, const juce::String& text, Rect area,
                   juce::Justification justification = juce::Justification::centred, float height = legendHeight)
    {
        Materials::drawEngraved (g, text, Materials::font (height, true), area, justification, engravedColour(), 0.12f);
    }

    // A line is treated as horizontal when its x span exceeds its y span. The lit edge is offset
    // 0.7 pixels down for a horizontal line or right for a vertical one, and is drawn first so the
    // dark cut covers all but that edge. alpha scales both strokes.
    void engravedLine (juce::Graphics& g, Point from, Point to, float alpha = 1.0f)
    {
        // A groove: a dark cut with a lit far edge.
        const bool horizontal = std::abs (to.y - from.y) < std::abs (to.x - from.x);
        const Point lit = horizontal ? Point (0.0f, 0.7f) : Point (0.7f, 0.0f);
        g.setColour (juce::Colours::white.withAlpha (0.09f * alpha));
        g.drawLine ({ from + lit, to + lit }, 0.7f);
        g.setColour (juce::Colours::black.withAlpha (0.6f * alpha));
        g.drawLine ({ from, to }, 0.8f);
    }

    //==============================================================================================
    void paintMeterCells (juce::Graphics& g, Point topLeft, const MeterLayout& meter, int columns, float columnOffset)
    {
        // Span from the top of the top cell to the bottom of the bottom cell: 102 pixels for the
        // track meter.
        const float height = (float) (meter.leds - 1) * meter.pitch + meter.height;

        for (int column = 0; column < columns; ++column)
        {
            // Each further column moves right by columnOffset; with one column the offset has no
            // effect.
            const float x = topLeft.x + columnOffset * (float) column;

            for (int i = 0; i < meter.leds; ++i)
            {
                // Picks the colour by index: red from redFrom up, amber from amberFrom up, green
                // below.
                const auto colour = i >= meter.redFrom ? Materials::ledRed()
                                  : i >= meter.amberFrom ? Materials::ledAmber() : Materials::ledGreen();
                // Cells are laid bottom up. For the track meter, cell 0 sits at top + 102 - 4 =
                // top + 98 and cell 14 at top + 0.
                const float y = topLeft.y + height - meter.height - meter.pitch * (float) i;
                // Unlit cells: the LED colour desaturated to 70 percent and shaded strongly dark,
                // so the scale reads even with no signal.
                g.setColour (Materials::shade (colour.withSaturation (colour.getSaturation() * 0.7f), -0.83f));
                g.fillRect (x, y, meter.width, meter.height);
                g.setColour (juce::Colours::white.withAlpha (0.05f));
                // A faint 0.6 pixel highlight along the top of each cell.
                g.fillRect (x, y, meter.width, 0.6f);
            }
        }
    }

    void paintMeterWell (juce::Graphics& g, Point topLeft, const MeterLayout& meter, int columns, float columnOffset)
    {
        // The well is the cell block grown by 1.5 pixels on every side. For the main meter (2
        // columns, offset 12) the block is 9 + 12 = 21 by 102, so the well is 24 by 105.
        const float height = (float) (meter.leds - 1) * meter.pitch + meter.height;
        const float width = meter.width + columnOffset * (float) (columns - 1);
        Materials::drawWell (g, Rect (topLeft.x - 1.5f, topLeft.y - 1.5f, width + 3.0f, height + 3.0f), 1.5f,
                             juce::Colour (10, 10, 10), 0.8f);
        // Cells are painted after the well so they sit on top of it.
        paintMeterCells (g, topLeft, meter, columns, columnOffset);
    }

    void paintFaderSlot (juce::Graphics& g, Point faderTopLeft, const char* capImage, bool onMetal)
    {
        // The cap image's size puts the slot under the cap's centre. Value 1 is where the cap
        // centre sits at faderTopLeft; value 0 is faderTravel pixels lower.
        const auto cap = sizeOf (capImage);
        const float centreX = faderTopLeft.x + cap.x * 0.5f;
        const float topValueY = faderTopLeft.y + cap.y * 0.5f;
        const float bottomValueY = topValueY + faderTravel;

        // Scale ticks on both sides of the slot: every tenth of the travel, longer at the ends and
        // at the level the faders snap to.
        for (int i = 0; i <= 10; ++i)
        {
            // i = 0 is the bottom (value 0) and i = 10 the top (value 1), 10 pixels apart.
            const float y = bottomValueY - faderTravel * (float) i / 10.0f;
            const bool major = i == 0 || i == 10;
            const float length = major ? 5.0f : 3.5f;
            g.setColour ((onMetal ? engravedColour() : legendColour()).withAlpha (major ? 0.9f : 0.6f));
            // Ticks start 8 pixels either side of the centre, leaving a 16 pixel gap for the slot
            // well.
            g.fillRect (centreX - 8.0f - length, y - 0.35f, length, 0.7f);
            g.fillRect (centreX + 8.0f, y - 0.35f, length, 0.7f);
        }

        // Green snap marks, 6 pixels long, from 14 to 8 pixels left of the centre and from 8 to 14
        // pixels right of it.
        const float snapY = bottomValueY - faderTravel * levelSnapValue;
        g.setColour (Materials::green().brighter (0.2f));
        g.fillRect (centreX - 14.0f, snapY - 0.5f, 6.0f, 1.0f);
        g.fillRect (centreX + 8.0f, snapY - 0.5f, 6.0f, 1.0f);

        // A 5 pixel wide slot that runs 6 pixels past both value ends, so the cap's centre never
        // reaches its rim.
        Materials::drawWell (g, Rect (centreX - 2.5f, topValueY - 6.0f, 5.0f, faderTravel + 12.0f), 2.5f,
                             juce::Colour (6, 6, 6), 1.0f);
    }

    void paintKnobScale (juce::Graphics& g, const char* image, Point topLeft, bool bipolar, juce::Colour colour,
                         float radiusFraction)
    {
        // The radii scale with the image width. A hypothetical 40 pixel knob at the mixer fraction
        // gets an inner radius of 16.2 and an outer radius of 18.6.
        const auto size = sizeOf (image);
        const float inner = size.x * radiusFraction;
        Materials::drawKnobScale (g, knobCentre (image, topLeft), inner, inner + scaleTickLength, scaleTicks, bipolar, colour);
    }

    //==============================================================================================
    void paintBody (juce::Graphics& g)
    {
        // Brushed dark panel over the whole face, with a 0 radius rectangle as the path.
        const Rect face (0.0f, 0.0f, faceWidth, faceHeight);
        Materials::fillBrushed (g, roundedRect (face, 0.0f), Materials::panelDark(), 0.45f, 101u, true);

        // The lamp falls off towards the player's lap.
        juce::ColourGradient light (juce::Colours::white.withAlpha (0.05f), 0.0f, 0.0f,
                                    juce::Colours::black.withAlpha (0.22f), 0.0f, faceHeight, false);
        // Vertical gradient from slightly lit at the top to darker at y 650, drawn over the
        // brushing.
        g.setGradientFill (light);
        g.fillRect (face);

        // The menu bar's shadow on the face.
        juce::ColourGradient underBar (juce::Colours::black.withAlpha (0.55f), 0.0f, 0.0f,
                                       juce::Colours::black.withAlpha (0.0f), 0.0f, 6.0f, false);
        // Darkens the top 6 pixels of the face, fading to clear.
        g.setGradientFill (underBar);
        g.fillRect (face.withHeight (6.0f));

        // Wooden end cheeks.
        for (const auto& cheek : { face.withWidth (cheekWidth), face.withLeft (faceWidth - cheekWidth) })
        {
            // Different seeds (17 and 23) keep the two cheeks' grain from matching; x < 1
            // identifies the left cheek.
            Materials::fillWood (g, cheek, cheek.getX() < 1.0f ? 17u : 23u);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            // A dark line on each cheek's inner side: at x 7 for the left cheek and x 942 for the
            // right one.
            g.fillRect (cheek.getX() < 1.0f ? cheek.getRight() : cheek.getX() - 1.0f, 0.0f, 1.0f, faceHeight);
        }
    }

    void paintTrackStrip (juce::Graphics& g, int index)
    {
        // Strip index 2 starts at 20 + 224 = 244. The at lambda shifts the strip-relative points
        // by that amount.
        const float left = stripLeft + stripWidth * (float) index;
        const auto at = [left] (Point p) { return p.translated (left, 0.0f); };

        // Input selector's recess and the track number between it and the arm key.
        Materials::drawWell (g, inputSelectorArea.translated (left, 0.0f).expanded (0.5f), 2.5f, juce::Colour (22, 22, 22), 0.8f);
        // The track number is centred at 53 pixels into the strip, at y 22, inside a 17 pixel
        // circle.
        const Point numberCentre (left + 53.0f, 22.0f);
        g.setColour (legendColour().withAlpha (0.7f));
        g.drawEllipse (Rect (17.0f, 17.0f).withCentre (numberCentre), 0.9f);
        legend (g, juce::String (index + 1), Rect (17.0f, 17.0f).withCentre (numberCentre.translated (0.0f, 0.2f)),
                juce::Justification::centred, 11.0f);

        // The scribble strip: cream paper under a clear window.
        const auto paper = sampleNameArea.translated (left, 0.0f);
        // The well around the paper is 1 pixel larger on each side.
        Materials::drawWell (g, paper.expanded (1.0f), 1.5f, juce::Colour (20, 20, 20), 0.6f);
        // The seed differs per strip (200 to 203), so each strip's paper speckle differs.
        Materials::fillSpeckled (g, roundedRect (paper, 0.8f), juce::Colour (232, 224, 200), 0.6f, 200u + (juce::uint32) index);
        juce::ColourGradient window (juce::Colours::white.withAlpha (0.25f), 0.0f, paper.getY(),
                                     juce::Colours::black.withAlpha (0.12f), 0.0f, paper.getBottom(), false);
        // The glare fades out by 45 percent of the height, leaving the lower part to the darker
        // end of the gradient.
        window.addColour (0.45, juce::Colours::white.withAlpha (0.0f));
        g.setGradientFill (window);
        g.fillRoundedRectangle (paper, 0.8f);
        // Inner shadow offset downwards, as if the window's top lip overhangs the paper.
        Materials::drawInnerShadow (g, roundedRect (paper, 0.8f), juce::Colours::black.withAlpha (0.5f), 1.0f, { 0.0f, 0.8f });

        // Knob scales and names.
        for (int k = 0; k < 6; ++k)
        {
            // Captions sit right-aligned in a 30 pixel box left of the knob, centred on the knob's
            // centre height.
            const Point topLeft (left + trackKnobX, trackKnobTops[k]);
            const auto centre = knobCentre (trackKnobImages[k], topLeft);
            paintKnobScale (g, trackKnobImages[k], topLeft, trackKnobBipolar[k], legendColour(), mixerScaleRadius);
            legend (g, trackKnobLabels[k], Rect (left + 3.0f, centre.y - 5.0f, 30.0f, 10.0f), juce::Justification::centredRight);

            if (trackKnobBipolar[k])
            {
                // Only PAN, index 5, gets L and R; the other bipolar knobs get minus and plus.
                const bool pan = k == 5;
                // The marks sit 17.5 pixels either side of the knob's centre and 18 pixels below
                // it.
                legend (g, pan ? "L" : "-", Rect (8.0f, 8.0f).withCentre (centre.translated (-17.5f, 18.0f)),
                        juce::Justification::centred, smallLegendHeight);
                legend (g, pan ? "R" : "+", Rect (8.0f, 8.0f).withCentre (centre.translated (17.5f, 18.0f)),
                        juce::Justification::centred, smallLegendHeight);
            }
        }

        // Grooves between drive, the equaliser, the sends and the pan.
        for (float y : { 116.0f, 233.0f, 348.0f })
            engravedLine (g, { left + 8.0f, y }, { left + stripWidth - 8.0f, y });

        // The drive lamp's socket.
        const auto lamp = driveLampArea.translated (left, 0.0f);
        // Socket: a dark ring 1.3 pixels wider than the lamp, then the unlit red lens.
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillEllipse (lamp.expanded (1.3f));
        g.setColour (juce::Colour (58, 14, 10));
        g.fillEllipse (lamp);
        // The caption box is 20 pixels wide, centred under the lamp, 2 pixels below it.
        legend (g, "SAT", Rect (lamp.getCentreX() - 10.0f, lamp.getBottom() + 2.0f, 20.0f, 7.0f),
                juce::Justification::centred, 5.5f);

        // Track slots are measured from the black cap; false selects cream ticks for the dark
        // panel.
        paintFaderSlot (g, at (trackFaderTopLeft), "BlackFaderCap.png", false);
        // One column, so the column offset is unused.
        paintMeterWell (g, at (trackMeterTopLeft), trackMeter, 1, 0.0f);

        // The strip's edges.
        engravedLine (g, { left, 6.0f }, { left, stripHeight - 2.0f });

        // Only the last strip draws its right-hand edge, so neighbouring strips share one groove.
        if (index == stripCount - 1)
            engravedLine (g, { left + stripWidth, 6.0f }, { left + stripWidth, stripHeight - 2.0f });
    }

    void paintSpeaker (juce::Graphics& g)
    {
        // The monitor speaker's perforated grille.
        const auto grille = speakerArea;
        // The well is 2 pixels larger than the grille on each side.
        Materials::drawWell (g, grille.expanded (2.0f), 6.0f, juce::Colour (26, 26, 26), 1.0f);
        Materials::fillBrushed (g, roundedRect (grille, 5.0f), juce::Colour (66, 66, 64), 0.5f, 311u, true);

        // Holes sit on a triangular grid: rows are 4.2 * 0.866, about 3.64 pixels apart, and odd
        // rows shift by half the 4.2 pixel pitch.
        constexpr float pitch = 4.2f, holeRadius = 1.25f;
        // Counts rows so that odd rows get the half pitch shift.
        int row = 0;

        // Rows start 6 pixels in and stop 4 pixels short of the bottom edge.
        for (float y = grille.getY() + 6.0f; y < grille.getBottom() - 4.0f; y += pitch * 0.866f, ++row)
        {
            for (float x = grille.getX() + 6.0f + ((row % 2) != 0 ? pitch * 0.5f : 0.0f); x < grille.getRight() - 4.0f; x += pitch)
            {
                const auto hole = Rect (holeRadius * 2.0f, holeRadius * 2.0f).withCentre ({ x, y });
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                // A faint highlight 0.45 pixels below the hole, drawn first so only the lower rim
                // shows under the dark hole.
                g.fillEllipse (hole.translated (0.0f, 0.45f));
                g.setColour (juce::Colour (8, 8, 8));
                g.fillEllipse (hole);
            }
        }

        // Diagonal sheen from the top left to the bottom right, over the holes.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.08f), grille.getX(), grille.getY(),
                                    juce::Colours::black.withAlpha (0.2f), grille.getRight(), grille.getBottom(), false);
        g.setGradientFill (sheen);
        g.fillRoundedRectangle (grille, 5.0f);
    }

    void paintMaster (juce::Graphics& g)
    {
        paintSpeaker (g);

        // Caption 24 pixels wider than the key, centred above it and 11 pixels up.
        const auto autoFade = sizeOf ("AutoFade.png");
        legend (g, "AUTO FADE", Rect (autoFadeTopLeft.x - 12.0f, autoFadeTopLeft.y - 11.0f, autoFade.x + 24.0f, 9.0f),
                juce::Justification::centred, smallLegendHeight);

        // The MASTER caption sits 1 pixel under the red cap's lowest position: the fader's top y +
        // 100 + cap height.
        paintFaderSlot (g, masterFaderTopLeft, "RedFaderCap.png", false);
        const auto cap = sizeOf ("RedFaderCap.png");
        legend (g, "MASTER", Rect (masterFaderTopLeft.x - 10.0f, masterFaderTopLeft.y + faderTravel + cap.y + 1.0f,
                                   cap.x + 20.0f, 9.0f));

        // Two columns of the track layout, 12 pixels apart.
        paintMeterWell (g, mainMeterTopLeft, trackMeter, 2, mainMeterRightColumn);
        // 422 + 14 * 7 + 4 = 524; the L and R captions start at 527.
        const float meterBottom = mainMeterTopLeft.y + (float) (trackMeter.leds - 1) * trackMeter.pitch + trackMeter.height;
        legend (g, "L", Rect (mainMeterTopLeft.x, meterBottom + 3.0f, trackMeter.width, 8.0f),
                juce::Justification::centred, smallLegendHeight);
        legend (g, "R", Rect (mainMeterTopLeft.x + mainMeterRightColumn, meterBottom + 3.0f, trackMeter.width, 8.0f),
                juce::Justification::centred, smallLegendHeight);
    }

    // Reels centred 1.45 radii either side of centre, so with radius 17 they are about 49 pixels
    // apart and do not touch.
    void paintReelEmblem (juce::Graphics& g, Point centre, float radius)
    {
        // Two reels joined by the tape: the instrument's mark.
        const Point left = centre.translated (-radius * 1.45f, 0.0f), right = centre.translated (radius * 1.45f, 0.0f);
        g.setColour (legendColour().withAlpha (0.85f));

        for (const auto& reel : { left, right })
        {
            g.drawEllipse (Rect (radius * 2.0f, radius * 2.0f).withCentre (reel), 1.6f);
            g.drawEllipse (Rect (radius * 0.7f, radius * 0.7f).withCentre (reel), 1.2f);

            for (int spoke = 0; spoke < 3; ++spoke)
            {
                // Three spokes 120 degrees apart, turned by 0.3 radians. With (sin, -cos), angle 0
                // points straight up.
                const float angle = juce::MathConstants<float>::twoPi * (float) spoke / 3.0f + 0.3f;
                const Point direction (std::sin (angle), -std::cos (angle));
                // Spokes run from 35 to 95 percent of the radius, clear of the hub ring.
                g.drawLine ({ reel + direction * radius * 0.35f, reel + direction * radius * 0.95f }, 1.4f);
            }
        }

        // The tape is a straight line along the bottoms of both reels.
        g.drawLine ({ left.translated (0.0f, radius), right.translated (0.0f, radius) }, 1.6f);
    }

    void paintNameplate (juce::Graphics& g)
    {
        const auto plate = nameplateArea;
        // Shadow first, then the plate fill over it.
        Materials::drawShadow (g, roundedRect (plate, 4.0f), juce::Colours::black.withAlpha (0.8f), 2.5f, { 0.0f, 1.5f });
        Materials::fillBrushed (g, roundedRect (plate, 4.0f), juce::Colour (60, 60, 58), 0.8f, 401u, false);
        juce::ColourGradient light (juce::Colours::white.withAlpha (0.1f), plate.getX(), plate.getY(),
                                    juce::Colours::black.withAlpha (0.15f), plate.getRight(), plate.getBottom(), false);
        g.setGradientFill (light);
        g.fillRoundedRectangle (plate, 4.0f);
        Materials::drawBevel (g, plate, 4.0f, 0.35f, 0.6f, false, 1.0f);

        // Screws 9 pixels in from each corner. Each screw's last argument grows with its x, so the
        // left and right screws differ.
        for (const auto& corner : { Point (plate.getX() + 9.0f, plate.getY() + 9.0f), Point (plate.getRight() - 9.0f, plate.getY() + 9.0f),
                                    Point (plate.getX() + 9.0f, plate.getBottom() - 9.0f), Point (plate.getRight() - 9.0f, plate.getBottom() - 9.0f) })
            Materials::drawScrew (g, corner, 3.2f, 0.4f + corner.x * 0.01f);

        // Emblem centred 52 pixels below the plate's top.
        paintReelEmblem (g, { plate.getCentreX(), plate.getY() + 52.0f }, 17.0f);

        // The name occupies the band 86 to 126 pixels below the plate's top.
        const auto name = Rect (plate.getX(), plate.getY() + 86.0f, plate.getWidth(), 40.0f);
        const auto logo = Materials::textPath ("SPOOLWICK", Materials::font (34.0f, true), name, juce::Justification::centred, 0.22f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The same path, filled dark 1 pixel lower, gives the name a drop shadow.
        g.fillPath (logo, juce::AffineTransform::translation (0.0f, 1.0f));
        // Vertical ink gradient from light to darker cream, inset 8 pixels from the band's top and
        // bottom.
        juce::ColourGradient ink (juce::Colour (246, 240, 222), 0.0f, name.getY() + 8.0f,
                                  juce::Colour (206, 196, 170), 0.0f, name.getBottom() - 8.0f, false);
        g.setGradientFill (ink);
        g.fillPath (logo);

        // A green pinstripe under the name, broken by the model line.
        const float stripeY = plate.getY() + 138.0f;
        // A 1.4 pixel stripe 138 pixels down, inset 26 pixels on each side.
        g.setColour (Materials::green());
        g.fillRect (plate.getX() + 26.0f, stripeY, plate.getWidth() - 52.0f, 1.4f);
        // Model line in a 12 pixel band 6 pixels under the stripe.
        const auto model = Rect (plate.getX(), stripeY + 6.0f, plate.getWidth(), 12.0f);
        Materials::drawLegend (g, "FOUR TRACK CASSETTE INSTRUMENT", Materials::font (8.0f, true), model,
                               juce::Justification::centred, legendColour().withAlpha (0.75f), 0.35f);
    }

    void paintDeck (juce::Graphics& g, bool standalone)
    {
        // The tape counter's smoked window.
        Materials::drawWell (g, counterWindow, 4.0f, juce::Colour (8, 11, 8), 1.2f);
        // Radial tint (the last argument true): dark green at the window's centre, clear at its
        // top-left corner's distance.
        juce::ColourGradient tint (Materials::darkGreen().withAlpha (0.55f), counterWindow.getCentreX(), counterWindow.getCentreY(),
                                   Materials::darkGreen().withAlpha (0.0f), counterWindow.getX(), counterWindow.getY(), true);
        g.setGradientFill (tint);
        g.fillRoundedRectangle (counterWindow.reduced (1.0f), 3.0f);

        // Heading for the locator keys, in its fixed area.
        legend (g, "LOCATE", locateHeading, juce::Justification::centred, smallLegendHeight);
        const auto rtz = sizeOf ("RTZ.png");
        // Caption 2 pixels below the RTZ key, as wide as the key.
        legend (g, "RETURN", Rect (rtzKeyTopLeft.x, rtzKeyTopLeft.y + rtz.y + 2.0f, rtz.x, 8.0f),
                juce::Justification::centred, smallLegendHeight);

        // The cassette bay.
        Materials::drawWell (g, cassetteBay, 6.0f, juce::Colour (13, 13, 13), 2.0f);

        // Option keys and switches beside the bay.
        const auto key = sizeOf ("RTZonBar.png");

        // Standalone gets a caption over each key; the plug-in gets one caption spanning both
        // keys.
        if (standalone)
        {
            legend (g, "RTZ ON", Rect (retrigKeyTopLeft.x - 4.0f, retrigKeyTopLeft.y - 11.0f, key.x + 8.0f, 9.0f),
                    juce::Justification::centred, smallLegendHeight);
            legend (g, "KEYBOARD", Rect (onBarKeyTopLeft.x - 4.0f, onBarKeyTopLeft.y - 11.0f, key.x + 8.0f, 9.0f),
                    juce::Justification::centred, smallLegendHeight);
        }
        else
        {
            // Width = 887 + key width - 851 + 8 = key width + 44, starting 4 pixels left of the
            // first key.
            legend (g, "RETURN TO ZERO ON", Rect (retrigKeyTopLeft.x - 4.0f, retrigKeyTopLeft.y - 11.0f,
                                                  onBarKeyTopLeft.x + key.x - retrigKeyTopLeft.x + 8.0f, 9.0f),
                    juce::Justification::centred, smallLegendHeight);
        }

        // Each stop pairs its name with its value: 1.0 is the top stop and 0.0 the bottom.
        struct Switch { Point topLeft; const char* heading; std::vector<std::pair<const char*, float>> positions; };
        std::vector<Switch> switches;

        // The bars switch is added only for the plug-in face.
        if (! standalone)
            switches.push_back ({ barsSwitchTopLeft, "BARS", { { "1", 1.0f }, { "2", 0.5f }, { "4", 0.0f } } });

        switches.push_back ({ tapeTypeSwitchTopLeft, "TAPE", { { "NORMAL", 1.0f }, { "CHROME", 0.0f } } });

        // Both switches share the cap image's size.
        const auto cap = sizeOf ("SwitchCap.png");

        for (const auto& s : switches)
        {
            // Centre of the cap at its value 1 stop; the well spans the travel plus 4 pixels at
            // each end.
            const float centreX = s.topLeft.x + cap.x * 0.5f;
            const float topCentreY = s.topLeft.y + cap.y * 0.5f;
            legend (g, s.heading, Rect (s.topLeft.x - 6.0f, s.topLeft.y - 11.0f, cap.x + 12.0f, 9.0f),
                    juce::Justification::centred, smallLegendHeight);
            Materials::drawWell (g, Rect (centreX - 4.0f, topCentreY - 4.0f, 8.0f, switchTravel + 8.0f), 2.0f,
                                 juce::Colour (6, 6, 6), 1.0f);

            // Leaders fan out from the cap's stops to their names.
            const float spread = s.positions.size() > 2 ? 11.5f : 10.0f;
            // Labels fan around the middle of the travel rather than sitting beside each stop.
            const float middle = topCentreY + switchTravel * 0.5f;

            for (size_t i = 0; i < s.positions.size(); ++i)
            {
                // Value 1 maps to topCentreY, 0.5 to 5 pixels lower and 0 to 10 pixels lower.
                const float stopY = topCentreY + switchTravel * (1.0f - s.positions[i].second);
                // For three stops with a spread of 11.5, labels sit at -11.5, 0 and +11.5 from the
                // middle. For two stops with a spread of 10, they sit at -5 and +5.
                const float labelY = middle + spread * ((float) i - (float) (s.positions.size() - 1) * 0.5f);
                juce::Path leader;
                // Each leader runs 3.5 pixels out from the cap's right edge at the stop's height,
                // then angles to the label's height.
                leader.startNewSubPath (s.topLeft.x + cap.x - 1.0f, stopY);
                leader.lineTo (s.topLeft.x + cap.x + 2.5f, stopY);
                leader.lineTo (s.topLeft.x + cap.x + 6.0f, labelY);
                g.setColour (legendColour().withAlpha (0.7f));
                g.strokePath (leader, juce::PathStrokeType (0.6f));
                legend (g, s.positions[i].first, Rect (s.topLeft.x + cap.x + 7.5f, labelY - 4.0f, 40.0f, 8.0f),
                        juce::Justification::centredLeft, smallLegendHeight);
            }
        }

        // The transport keys' bed.
        const auto keySize = sizeOf ("TransportPlay.png");
        // Plug-in bed: from 587 to 806 + key width + 5. Standalone bed: from 608 to 788 + key
        // width + 5.
        const float first = standalone ? standaloneFirstKey : transportFirstKey;
        const float last = transportLastKey - (standalone ? standaloneShift : 0.0f);
        Materials::drawWell (g, Rect (first - 5.0f, transportTop - 4.0f, last + keySize.x - first + 10.0f, keySize.y + 6.0f),
                             4.0f, juce::Colour (14, 14, 14), 1.4f);
    }

    void paintTapePlate (juce::Graphics& g)
    {
        // The plate takes its size from the TrimmerPanel image, so it covers exactly the board
        // that image draws.
        const auto plateSize = sizeOf ("TrimmerPanel.png");
        const Rect plate (tapePlateTopLeft.x, tapePlateTopLeft.y, plateSize.x, plateSize.y);
        // Shadow first, then the brushed aluminium and a diagonal sheen over it.
        Materials::drawShadow (g, roundedRect (plate, 3.0f), juce::Colours::black.withAlpha (0.85f), 3.0f, { 0.0f, 2.0f });
        Materials::fillBrushed (g, roundedRect (plate, 3.0f), Materials::aluminium(), 1.0f, 501u, false);
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.22f), plate.getX(), plate.getY(),
                                    juce::Colours::black.withAlpha (0.16f), plate.getRight(), plate.getBottom(), false);
        g.setGradientFill (sheen);
        g.fillRoundedRectangle (plate, 3.0f);
        // Bevel drawn last so its edge stays on top of the sheen.
        Materials::drawBevel (g, plate, 3.0f, 0.8f, 0.5f, false, 1.0f);

        // screwInset (10) puts each screw at the centre of a 20 x 20 corner toggle. The last
        // argument grows with y, so the top and bottom screws differ.
        for (const auto& corner : { Point (plate.getX() + screwInset, plate.getY() + screwInset),
                                    Point (plate.getRight() - screwInset, plate.getY() + screwInset),
                                    Point (plate.getX() + screwInset, plate.getBottom() - screwInset),
                                    Point (plate.getRight() - screwInset, plate.getBottom() - screwInset) })
            Materials::drawScrew (g, corner, 3.3f, 0.8f + corner.y * 0.013f);

        // Heading box 220 pixels wide, 40 pixels in from the plate's left edge.
        engraved (g, "TAPE CHARACTER", Rect (plate.getX() + 40.0f, plate.getY() + 5.0f, 220.0f, 10.0f),
                  juce::Justification::centred, headingHeight);

        // Plate knobs use the aluminium radius fraction and the dark engraved colour.
        for (const auto& knob : frontKnobs)
        {
            const auto topLeft = tapePlateTopLeft + knob.topLeft;
            const auto size = sizeOf (knob.image);
            // Knobs wider than 50 pixels count as big (SPEED here).
            const bool big = size.x > 50.0f;
            paintKnobScale (g, knob.image, topLeft, knob.bipolar, engravedColour(), aluminiumScaleRadius);
            const auto centre = knobCentre (knob.image, topLeft);
            // A big knob's label goes just under its image; small knob labels go 20.5 pixels below
            // their centre.
            const float labelTop = big ? topLeft.y + size.y - 2.0f : centre.y + 20.5f;
            engraved (g, knob.label, Rect (centre.x - 30.0f, labelTop, 60.0f, 9.0f), juce::Justification::centred,
                      smallLegendHeight + 0.5f);
        }

        // The speed knob's halves: slower to the left, faster to the right.
        const auto& speed = frontKnobs[4];
        // SPEED's marks sit 26 pixels either side of its centre and 25 pixels below it.
        const auto speedCentre = knobCentre (speed.image, tapePlateTopLeft + speed.topLeft);
        engraved (g, "-", Rect (8.0f, 8.0f).withCentre (speedCentre.translated (-26.0f, 25.0f)), juce::Justification::centred, 7.0f);
        engraved (g, "+", Rect (8.0f, 8.0f).withCentre (speedCentre.translated (26.0f, 25.0f)), juce::Justification::centred, 7.0f);
    }

    void paintEffects (juce::Graphics& g)
    {
        // The delay and reverb frames are drawn the same way, each with its own title.
        for (const auto& [section, title] : { std::pair<Rect, const char*> { delaySection, "TAPE DELAY" },
                                              std::pair<Rect, const char*> { reverbSection, "PLATE REVERB" } })
        {
            // A printed frame broken by the section's name.
            const auto titleFont = Materials::font (headingHeight, true);
            // The title box starts 64 pixels in and sits 4.5 pixels above the frame so the text
            // straddles the top edge.
            const auto titleArea = Rect (section.getX() + 64.0f, section.getY() - 4.5f, 200.0f, 9.0f);
            // The title is laid out as a path only to measure how wide it is, so the frame can
            // stop just past it.
            const float titleWidth = Materials::textPath (title, titleFont, titleArea, juce::Justification::centredLeft, 0.18f)
                                         .getBounds().getWidth();
            juce::Path frame;
            // The path starts at the gap's left end, 60 pixels in. It runs left, down, right and
            // up with 4 pixel rounded corners, and ends 4 pixels past the title's right end.
            frame.startNewSubPath (section.getX() + 60.0f, section.getY());
            frame.lineTo (section.getX() + 4.0f, section.getY());
            frame.quadraticTo (section.getX(), section.getY(), section.getX(), section.getY() + 4.0f);
            frame.lineTo (section.getX(), section.getBottom() - 4.0f);
            frame.quadraticTo (section.getX(), section.getBottom(), section.getX() + 4.0f, section.getBottom());
            frame.lineTo (section.getRight() - 4.0f, section.getBottom());
            frame.quadraticTo (section.getRight(), section.getBottom(), section.getRight(), section.getBottom() - 4.0f);
            frame.lineTo (section.getRight(), section.getY() + 4.0f);
            frame.quadraticTo (section.getRight(), section.getY(), section.getRight() - 4.0f, section.getY());
            frame.lineTo (titleArea.getX() + titleWidth + 4.0f, section.getY());
            // The frame is faint (35 percent), and the title is drawn at full strength after it.
            g.setColour (legendColour().withAlpha (0.35f));
            g.strokePath (frame, juce::PathStrokeType (0.8f));
            Materials::drawLegend (g, title, titleFont, titleArea, juce::Justification::centredLeft, legendColour(), 0.18f);
        }

        // Each effect knob's scale uses the mixer fraction. Labels are centred on the knob at the
        // fixed y 636.
        for (const auto& knob : effectKnobs)
        {
            const Point topLeft (knob.left, effectKnobTop);
            paintKnobScale (g, knob.image, topLeft, knob.bipolar, legendColour(), mixerScaleRadius);
            const auto centre = knobCentre (knob.image, topLeft);
            legend (g, knob.label, Rect (centre.x - 30.0f, 636.0f, 60.0f, 9.0f), juce::Justification::centred, smallLegendHeight + 0.5f);
        }

        // One 6 LED column per section.
        for (const auto& meter : { delayMeterTopLeft, reverbMeterTopLeft })
            paintMeterWell (g, meter, effectMeter, 1, 0.0f);

        const auto onKey = sizeOf ("OnOffFX.png");

        // FX caption 2 pixels under each on/off key, as wide as the key.
        for (const auto& key : { delayOnTopLeft, reverbOnTopLeft })
            legend (g, "FX", Rect (key.x, key.y + onKey.y + 2.0f, onKey.x, 8.0f), juce::Justification::centred, smallLegendHeight);

        // The delay time's display, lit (the dark picture covers it while the delay is off).
        Materials::drawWell (g, delayDisplayWindow.expanded (1.5f), 3.0f, juce::Colour (10, 10, 10), 1.0f);
        // The lit green display as seen when the delay is on.
        const auto lcd = delayDisplayWindow;
        // Radial backlight, brighter at the centre and darker towards the corner.
        juce::ColourGradient backlight (juce::Colour (138, 196, 118), lcd.getCentreX(), lcd.getCentreY(),
                                        juce::Colour (92, 150, 82), lcd.getX(), lcd.getY(), true);
        g.setGradientFill (backlight);
        g.fillRoundedRectangle (lcd, 2.0f);
        Materials::drawInnerShadow (g, roundedRect (lcd, 2.0f), juce::Colours::black.withAlpha (0.55f), 1.2f, { 0.0f, 1.0f });
        // A small dark caption in the display's top-left corner.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        Materials::drawText (g, "DELAY TIME", Materials::font (4.8f, true), Rect (lcd.getX() + 3.0f, lcd.getY() + 1.5f, 40.0f, 5.0f),
                             juce::Justification::centredLeft, 0.1f);
    }

    // Order matters: the body comes first so every section draws over the brushed panel and
    // lighting.
    void paintFace (juce::Graphics& g, bool standalone)
    {
        paintBody (g);

        for (int i = 0; i < stripCount; ++i)
            paintTrackStrip (g, i);

        paintMaster (g);
        paintNameplate (g);
        paintDeck (g, standalone);
        paintTapePlate (g);
        paintEffects (g);
    }

    //==============================================================================================
    void paintTrimmerBoard (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // The board takes its size from the entry being painted, so it fills the whole image.
        const Rect board (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        const auto boardPath = roundedRect (board, 3.0f);
        // Printed colour for the scales, outlines and names on the board.
        const auto silkscreen = juce::Colour (236, 238, 228);

        // A service board under the removed plate: green solder mask over glass-fibre.
        Materials::fillBrushed (g, boardPath, juce::Colour (30, 74, 44), 0.35f, 601u, false);
        // Vertical gradient over the green fill: a faint green tint at the top, darkening towards
        // the bottom.
        juce::ColourGradient mask (Materials::green().withAlpha (0.16f), board.getCentreX(), board.getY(),
                                   juce::Colours::black.withAlpha (0.3f), board.getCentreX(), board.getBottom(), false);
        g.setGradientFill (mask);
        g.fillPath (boardPath);
        // Inner shadow 2 pixels down, so the board reads as lying in a recess.
        Materials::drawInnerShadow (g, boardPath, juce::Colours::black.withAlpha (0.8f), 2.5f, { 0.0f, 2.0f });

        // Copper traces under the mask.
        g.setColour (juce::Colour (70, 126, 74).withAlpha (0.5f));
        // A trace runs straight vertically to 3 pixels short of the target's height, then
        // diagonally to the target. For example, from (50, 60) to (54, 90) it bends at (50, 87).
        const auto traceTo = [&] (Point from, Point to)
        {
            juce::Path trace;
            trace.startNewSubPath (from);
            trace.lineTo (from.x, to.y - (to.y > from.y ? 3.0f : -3.0f));
            trace.lineTo (to);
            g.strokePath (trace, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        };

        const float busY = board.getBottom() - 8.0f;
        g.fillRect (board.getX() + 24.0f, busY - 0.5f, board.getWidth() - 48.0f, 1.0f);

        // Each pot's trace starts 12 pixels below its centre and ends on the bus 4 pixels right of
        // the centre.
        for (const auto& pot : boardPots)
            traceTo (knobCentre (pot.image, pot.topLeft).translated (0.0f, 12.0f), { knobCentre (pot.image, pot.topLeft).x + 4.0f, busY });

        for (const auto& trimmer : boardTrimmers)
        {
            // A 2.2 pixel pad 10.5 pixels left of each trimmer's centre, in the trace colour still
            // set.
            const auto centre = trimmer.topLeft + sizeOf (trimmer.image) * 0.5f;
            g.fillEllipse (Rect (2.2f, 2.2f).withCentre (centre.translated (-10.5f, 0.0f)));
        }

        // Mounting holes under the corner screws.
        for (const auto& corner : { Point (screwInset, screwInset), Point (board.getRight() - screwInset, screwInset),
                                    Point (screwInset, board.getBottom() - screwInset),
                                    Point (board.getRight() - screwInset, board.getBottom() - screwInset) })
        {
            // A brass ring 10 pixels across under each screw, at the same insets as the plate's
            // screws so the holes line up.
            g.setColour (juce::Colour (196, 170, 104));
            g.fillEllipse (Rect (10.0f, 10.0f).withCentre (corner));
            Materials::drawScrew (g, corner, 3.3f, 0.5f + corner.x * 0.02f);
        }

        // Footprints and names printed on the board.
        const auto print = [&] (const juce::String& text, Rect area)
        {
            // Each printed name resets the colour, because earlier steps change it.
            g.setColour (silkscreen.withAlpha (0.92f));
            Materials::drawText (g, text, Materials::font (silkscreenHeight, true), area, juce::Justification::centred, 0.12f);
        };

        for (const auto& pot : boardPots)
        {
            const auto size = sizeOf (pot.image);
            const auto centre = knobCentre (pot.image, pot.topLeft);
            // Pot scales use the board's own fraction and a 1.8 pixel tick. SPEED is made bipolar
            // by its label.
            Materials::drawKnobScale (g, centre, size.x * potentiometerScaleRadius, size.x * potentiometerScaleRadius + 1.8f,
                                      scaleTicks, std::string_view (pot.label) == "SPEED", silkscreen.withAlpha (0.85f));
            // Name in a 50 pixel box, 0.5 pixels below the pot image.
            print (pot.label, Rect (centre.x - 25.0f, pot.topLeft.y + size.y + 0.5f, 50.0f, 7.0f));
        }

        for (const auto& trimmer : boardTrimmers)
        {
            const auto size = sizeOf (trimmer.image);
            g.setColour (silkscreen.withAlpha (0.6f));
            // Footprint outline 1 pixel inside the trimmer image's bounds.
            g.drawRect (Rect (trimmer.topLeft.x, trimmer.topLeft.y, size.x, size.y).reduced (1.0f), 0.5f);
            print (trimmer.label, Rect (trimmer.topLeft.x - 6.0f, trimmer.topLeft.y + size.y - 1.2f, size.x + 12.0f, 6.0f));
        }

        // Column headings at y 7.5, centred on a 44 pixel box that starts 12 pixels left of each
        // column.
        print ("FLUTTER", Rect (boardTrimmers[0].topLeft.x - 12.0f, 7.5f, 44.0f, 7.0f));
        print ("WOW", Rect (boardTrimmers[3].topLeft.x - 12.0f, 7.5f, 44.0f, 7.0f));
        g.setColour (silkscreen.withAlpha (0.5f));
        // A small right-aligned footer near the board's bottom-right corner.
        Materials::drawText (g, "TAPE CHARACTER TRIM", Materials::font (5.0f, true),
                             Rect (board.getRight() - 110.0f, board.getBottom() - 17.0f, 94.0f, 6.0f),
                             juce::Justification::centredRight, 0.15f);
    }
}

// Draws only the two face entries and the trimmer panel, and returns false for any other entry,
// leaving the image untouched.
bool FacePainter::paint (const ArtworkEntry& entry, juce::Image& image)
{
    if (entry.name == "Panel.png" || entry.name == "Panel_Standalone.png")
    {
        // Both face entries share paintFace; only the standalone flag differs.
        const bool standalone = entry.name == "Panel_Standalone.png";
        Materials::paintStill (image, [standalone] (juce::Graphics& g) { paintFace (g, standalone); });
        return true;
    }

    if (entry.name == "TrimmerPanel.png")
    {
        // The lambda holds entry by reference, and paintTrimmerBoard sizes the board from it.
        Materials::paintStill (image, [&entry] (juce::Graphics& g) { paintTrimmerBoard (g, entry); });
        return true;
    }

    // Not an entry this painter draws.
    return false;
}
