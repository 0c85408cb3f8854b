/*
 * Paints the cassette artwork: fifteen tape designs, the glass lid, and the reel filmstrips in
 * plain and motion-blurred versions. CassettePainter::paint matches the entry name and returns
 * false for any name it does not own. A tape is painted as its shell, then its label, then a
 * gloss, all in logical coordinates of the 221 x 141 frame. The same rounded window path is cut
 * out of the shell, the label and the gloss with even-odd holes, so the window stays open through
 * every layer. Reel frames turn one full revolution across the strip, and a blurred frame draws
 * the hub at several angles along a short arc.
 */
#include "CassettePainter.h"
#include "Materials.h"
#include <cmath>
#include <vector>

namespace
{
    using Rect = juce::Rectangle<float>;
    using Point = juce::Point<float>;
    // A full turn in radians, used for reel and streak angles.
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    //==============================================================================================
    // The cassette (221 x 141, the proportions of a real one). The reels show through the window
    // at the hubs' centres; the face places the reel strips there.

    const Rect shellArea { 0.5f, 0.5f, 220.0f, 140.0f };
    // Corner radius of the shell's outline and of the gloss that covers it.
    constexpr float shellCorner = 6.0f;
    // The label overlaps the window, so paintLabel cuts the window out of it.
    const Rect labelArea { 11.0f, 7.0f, 199.0f, 86.0f };
    const Rect windowArea { 43.0f, 31.0f, 135.0f, 38.0f };
    // Both hubs sit on the window's horizontal centre line: 31 + 38 / 2 = 50.
    const Point leftHub { 66.0f, 50.0f }, rightHub { 156.0f, 50.0f };
    // Four corner screws, plus one on the centre line below the label.
    const Point screws[] { { 8.0f, 8.0f }, { 213.0f, 8.0f }, { 8.0f, 133.0f }, { 213.0f, 133.0f }, { 110.5f, 114.0f } };
    const Point sideBadgeCentre { 27.0f, 50.0f };
    constexpr float labelTitleBand = 20.0f;     // the label's top strip that carries the printing

    // Reels: the frame's centre is the hub's centre.
    constexpr float packRadius = 24.5f;
    // The hub ring spans hubInnerRadius to hubRadius. Spoke teeth reach inward from the ring's
    // inner edge to spokeInnerRadius.
    constexpr float hubRadius = 10.5f;
    constexpr float hubInnerRadius = 7.0f;
    constexpr float spokeInnerRadius = 3.2f;
    constexpr int hubSpokes = 6;
    // A blurred frame draws the reel blurSamples times, spread over blurArcRadians behind its
    // current angle.
    constexpr int blurSamples = 12;
    constexpr float blurArcRadians = 0.75f;     // how far a reel turns while the eye takes one frame in
    // Used as min(1, 3.5 / samples) for the spoke alpha. With 12 samples each pass draws at about
    // 0.29 instead of 1/12.
    constexpr float blurSampleWeight = 3.5f;    // keeps the smeared spokes visible, not washed out

    // The lid's frame around its glass.
    constexpr float lidFrame = 5.5f;
    // The glass uses this radius minus 3, so its corners follow the frame's corners.
    constexpr float lidCorner = 8.0f;

    // Chooses the label decoration drawn in paintLabel's switch.
    enum class Pattern { bands, topBand, diagonal, gradient, lined, grid, retro, rainbow, waves, kraft, nightLines, minimal };

    // Every pattern reads accents[0], so each design needs at least one accent colour. A second
    // accent is optional wherever the code falls back to the first.
    struct Design
    {
        juce::Colour shell;         // alpha below 1 makes a translucent shell
        juce::Colour label;
        std::vector<juce::Colour> accents;
        Pattern pattern;
        const char* title;
        const char* subtitle;
        const char* length;
        juce::Colour ink;
    };

    // Fifteen designs. The second is plain: custom artwork is laid over it.
    std::vector<Design> designs()
    {
        using C = juce::Colour;
        // The order matters: design n is used for "TapeNN.png", at index n - 1. The second design
        // prints an empty title and subtitle.
        return {
            { C (24, 24, 25), C (236, 228, 204), { C (196, 52, 38), C (230, 128, 40), C (240, 190, 60) }, Pattern::bands,
              "SPOOLWICK", "TYPE I  NORMAL POSITION", "C90", C (40, 34, 30) },
            { C (204, 204, 200), C (248, 248, 244), { C (120, 150, 200) }, Pattern::lined,
              "", "", "C60", C (90, 100, 120) },
            { C (58, 60, 70).withAlpha (0.88f), C (206, 210, 216), { C (40, 90, 170), C (110, 150, 210) }, Pattern::diagonal,
              "HIGH BIAS", "TYPE II  CHROME", "C60", C (24, 34, 60) },
            { C (34, 54, 30), C (236, 228, 204), { C (100, 164, 91), C (34, 54, 30) }, Pattern::topBand,
              "TIN HERON", "STUDIO TAPE", "C90", C (34, 54, 30) },
            { C (170, 32, 30), C (246, 244, 238), { C (22, 22, 22), C (200, 40, 34) }, Pattern::topBand,
              "SESSION", "LOW NOISE", "C46", C (22, 22, 22) },
            { C (214, 220, 226).withAlpha (0.55f), C (246, 206, 48), { C (24, 24, 24) }, Pattern::diagonal,
              "DEMO", "FIRST TAKES", "C30", C (24, 24, 24) },
            { C (20, 20, 20), C (198, 160, 86), { C (120, 90, 40), C (236, 206, 140) }, Pattern::gradient,
              "METAL", "TYPE IV  REFERENCE", "C90", C (30, 22, 10) },
            { C (44, 74, 134), C (214, 230, 244), { C (90, 130, 190) }, Pattern::grid,
              "STUDIO MASTER", "MULTITRACK", "C60", C (30, 56, 100) },
            { C (214, 200, 172), C (112, 70, 40), { C (236, 132, 40), C (244, 190, 70), C (200, 80, 40) }, Pattern::retro,
              "SUNSET", "SIDE LONG PLAY", "C60", C (246, 226, 190) },
            { C (118, 64, 156).withAlpha (0.82f), C (230, 80, 170), { C (230, 80, 170), C (60, 200, 220) }, Pattern::gradient,
              "NEON", "HIGH OUTPUT", "C60", C (255, 255, 255) },
            { C (232, 122, 40), C (250, 248, 242), { C (232, 122, 40) }, Pattern::minimal,
              "FIELD", "RECORDINGS", "C60", C (40, 40, 40) },
            { C (140, 140, 138), C (184, 152, 110), { C (180, 40, 36) }, Pattern::kraft,
              "MIXTAPE", "FOR THE ROAD", "C90", C (60, 40, 24) },
            { C (22, 22, 24), C (246, 246, 242), { C (214, 48, 48), C (240, 140, 40), C (240, 210, 60), C (80, 170, 80),
                                                   C (60, 120, 200), C (120, 80, 180) }, Pattern::rainbow,
              "SPECTRUM", "FERRIC", "C60", C (30, 30, 30) },
            { C (238, 238, 234), C (46, 150, 156), { C (220, 246, 244) }, Pattern::waves,
              "OCEAN", "AMBIENT", "C90", C (240, 250, 250) },
            { C (36, 38, 40).withAlpha (0.9f), C (20, 20, 20), { C (100, 164, 91) }, Pattern::nightLines,
              "NIGHT DRIVE", "AFTER HOURS", "C60", C (118, 226, 98) },
        };
    }

    // Returns a closed path rather than filling, so the shape can be combined with withHole or
    // used as a clip.
    juce::Path roundedRect (Rect area, float radius)
    {
        juce::Path path;
        path.addRoundedRectangle (area, radius);
        return path;
    }

    juce::Path circle (Point centre, float radius)
    {
        juce::Path path;
        path.addEllipse (Rect (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return path;
    }

    // Where a reel stands at one of the samples that make up a motion-blurred frame.
    float sampleAngle (float angle, int sample, int samples)
    {
        // Sample 0 stands at the reel's angle and the last sample trails blurArcRadians behind it.
        // With 12 samples the step is 0.75 / 11, about 0.068 rad. A single sample is just the
        // angle, which avoids dividing by zero.
        return samples > 1 ? angle - blurArcRadians * (float) sample / (float) (samples - 1) : angle;
    }

    juce::Path windowPath()
    {
        // A corner radius of half the height makes both ends fully round: 19 for the 38-pixel
        // window.
        return roundedRect (windowArea, windowArea.getHeight() * 0.5f);
    }

    // With even-odd filling, the inner path becomes a hole whichever way either path winds. The
    // hole has to lie inside the outer shape.
    juce::Path withHole (juce::Path outer, const juce::Path& hole)
    {
        outer.addPath (hole);
        outer.setUsingNonZeroWinding (false);
        return outer;
    }

    //==============================================================================================
    void paintShell (juce::Graphics& g, const Design& design)
    {
        // The shell body is filled with the window left open.
        const auto shell = withHole (roundedRect (shellArea, shellCorner), windowPath());

        // A lighter shade at the top fades to a darker one at the bottom, giving the plastic some
        // volume.
        juce::ColourGradient body (Materials::shade (design.shell, 0.14f), 0.0f, shellArea.getY(),
                                   Materials::shade (design.shell, -0.22f), 0.0f, shellArea.getBottom(), false);
        g.setGradientFill (body);
        g.fillPath (shell);

        // Moulded ridges: the shell's rim and the head opening's trapezoid.
        Materials::drawBevel (g, shellArea, shellCorner, 0.3f, 0.55f, false, 1.2f);
        juce::Path trapezoid;
        // An open path that climbs from the bottom edge to y 103 and back down. It is stroked
        // twice: a pale line shifted 0.7 down, then a dark line on top, which reads as a moulded
        // groove.
        trapezoid.startNewSubPath (36.0f, shellArea.getBottom());
        trapezoid.lineTo (47.0f, 103.0f);
        trapezoid.lineTo (174.0f, 103.0f);
        trapezoid.lineTo (185.0f, shellArea.getBottom());
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.strokePath (trapezoid, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, 0.7f));
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (trapezoid, juce::PathStrokeType (0.8f));

        // Openings for the heads, the pinch rollers and the capstans, with the tape across them.
        g.setColour (juce::Colour (10, 10, 10));

        // Three dark openings along the bottom edge: the wide one in the middle and two smaller
        // ones beside it.
        for (const auto& opening : { Rect (96.0f, 129.0f, 29.0f, 12.0f), Rect (70.0f, 131.0f, 12.0f, 10.0f),
                                     Rect (139.0f, 131.0f, 12.0f, 10.0f) })
            g.fillRoundedRectangle (opening, 1.5f);

        // The drawEllipse in this loop changes the colour, so the colour is reset at the end of
        // each pass. Without that, the next capstan would be filled with the highlight.
        for (const auto& capstan : { Point (58.0f, 127.0f), Point (163.0f, 127.0f) })
        {
            g.fillEllipse (Rect (7.0f, 7.0f).withCentre (capstan));
            g.setColour (juce::Colours::white.withAlpha (0.15f));
            g.drawEllipse (Rect (7.0f, 7.0f).withCentre (capstan.translated (0.0f, 0.5f)), 0.6f);
            g.setColour (juce::Colour (10, 10, 10));
        }

        // The brown strip of tape that runs across the bottom openings.
        g.setColour (juce::Colour (74, 48, 32));
        g.fillRect (68.0f, 137.5f, 85.0f, 1.6f);

        // Each screw gets a dark recess under it. drawScrew's last argument depends on the screw's
        // x, so no two screws are drawn alike.
        for (const auto& screw : screws)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillEllipse (Rect (6.4f, 6.4f).withCentre (screw));
            Materials::drawScrew (g, screw, 2.4f, 0.7f + screw.x * 0.05f);
        }

        // The window's clear insert, faintly smoked, with its moulded edge.
        const auto window = windowPath();
        // A faint dark fill smokes the clear window. The edge is drawn as a pale stroke shifted
        // down, then a dark stroke on top.
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.fillPath (window);
        g.setColour (juce::Colours::white.withAlpha (0.28f));
        g.strokePath (window, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, 0.6f));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (window, juce::PathStrokeType (1.0f));

        // A tape-remaining scale moulded into the window's lower edge.
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven ticks 6 pixels apart span 60 pixels centred on the window. Ticks 0, 5 and 10
            // start 5 above the window's bottom and are 3.5 long. The others start 3.5 above and
            // are 2 long.
            const float x = windowArea.getCentreX() - 30.0f + 6.0f * (float) i;
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.fillRect (x, windowArea.getBottom() - ((i % 5) == 0 ? 5.0f : 3.5f), 0.6f, (i % 5) == 0 ? 3.5f : 2.0f);
        }
    }

    // By default the text is bold with 0.08 tracking. Callers override the tracking for titles and
    // subtitles.
    void printText (juce::Graphics& g, const juce::String& text, float height, Rect area, juce::Justification justification,
                    juce::Colour colour, float tracking = 0.08f, bool bold = true)
    {
        g.setColour (colour);
        Materials::drawText (g, text, Materials::font (height, bold), area, justification, tracking);
    }

    void paintLabel (juce::Graphics& g, const Design& design)
    {
        // The label's outline, with the window cut out of it.
        const auto label = withHole (roundedRect (labelArea, 3.0f), windowPath());
        const auto& a = design.accents;

        // The saved state undoes the clip set below, so the label's edge stroke and later layers
        // are not clipped to the label.
        juce::Graphics::ScopedSaveState state (g);
        Materials::drawShadow (g, label, juce::Colours::black.withAlpha (0.35f), 0.8f, { 0.0f, 0.5f });
        // Kraft labels pass 1.6 instead of 0.4 to fillSpeckled.
        Materials::fillSpeckled (g, label, design.label, design.pattern == Pattern::kraft ? 1.6f : 0.4f, 901u);
        // Clipping to the label keeps every pattern inside the paper and out of the window.
        g.reduceClipRegion (label);

        // Decorations below the window start here: 31 + 38 + 4 = 73.
        const float bottomBand = windowArea.getBottom() + 4.0f;

        switch (design.pattern)
        {
            case Pattern::bands:
                // Stripes 4 pixels tall, 5 apart. With three accents they start at 73, 78 and 83.
                for (size_t i = 0; i < a.size(); ++i)
                {
                    g.setColour (a[i]);
                    g.fillRect (labelArea.getX(), bottomBand + 5.0f * (float) i, labelArea.getWidth(), 4.0f);
                }
                break;

            case Pattern::topBand:
                // A 25-pixel block at the top carries the title. The title is therefore printed in
                // the label colour, as set further down.
                g.setColour (a[0]);
                g.fillRect (labelArea.getX(), labelArea.getY(), labelArea.getWidth(), 25.0f);
                g.setColour (a.size() > 1 ? a[1] : a[0]);
                g.fillRect (labelArea.getX(), bottomBand + 8.0f, labelArea.getWidth(), 2.0f);
                break;

            case Pattern::diagonal:
            {
                // Below the title line, so that the printing stays readable.
                juce::Graphics::ScopedSaveState stripes (g);
                // Stripes are clipped away from the top 20 pixels, where the title is printed.
                g.reduceClipRegion (labelArea.withTrimmedTop (labelTitleBand).toNearestInt());

                for (int i = 0; i < 9; ++i)
                {
                    juce::Path stripe;
                    // Nine stripes, each 7 wide, with their bottoms 14 apart from x 120 to 232.
                    // Each leans 40 pixels to the right at the top. Colours cycle through the
                    // accents.
                    const float x = 120.0f + 14.0f * (float) i;
                    stripe.addQuadrilateral (x, labelArea.getBottom(), x + 7.0f, labelArea.getBottom(),
                                             x + 7.0f + 40.0f, labelArea.getY(), x + 40.0f, labelArea.getY());
                    g.setColour (a[(size_t) i % a.size()].withAlpha (0.9f));
                    g.fillPath (stripe);
                }
                break;
            }

            case Pattern::gradient:
            {
                // The gradient runs diagonally from a[0] at the top left to a[1] at the bottom
                // right, or stays a[0] when there is only one accent.
                juce::ColourGradient fill (a[0], labelArea.getX(), labelArea.getY(),
                                           a.size() > 1 ? a[1] : a[0], labelArea.getRight(), labelArea.getBottom(), false);
                g.setGradientFill (fill);
                g.fillRect (labelArea);
                // White sheen over the upper half of the label.
                juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.35f), 0.0f, labelArea.getY(),
                                            juce::Colours::white.withAlpha (0.0f), 0.0f, labelArea.getCentreY(), false);
                g.setGradientFill (sheen);
                g.fillRect (labelArea);
                break;
            }

            case Pattern::lined:
            case Pattern::grid:
                // Rules every 5.5 pixels from 77 until 2 above the label's bottom, so three rules
                // at 77, 82.5 and 88.
                for (float y = bottomBand + 4.0f; y < labelArea.getBottom() - 2.0f; y += 5.5f)
                {
                    g.setColour (a[0].withAlpha (0.55f));
                    g.fillRect (labelArea.getX() + 6.0f, y, labelArea.getWidth() - 12.0f, 0.5f);
                }

                // The grid design shares the rules and adds fainter vertical lines across the
                // label's full height.
                if (design.pattern == Pattern::grid)
                {
                    for (float x = labelArea.getX() + 6.0f; x < labelArea.getRight() - 4.0f; x += 5.5f)
                    {
                        g.setColour (a[0].withAlpha (0.3f));
                        g.fillRect (x, labelArea.getY() + 2.0f, 0.5f, labelArea.getHeight() - 4.0f);
                    }
                }

                // A rule under the title, at y 26. The lined and grid designs both get it.
                g.setColour (a[0].withAlpha (0.55f));
                g.fillRect (labelArea.getX() + 6.0f, labelArea.getY() + 19.0f, labelArea.getWidth() - 12.0f, 0.5f);
                break;

            case Pattern::retro:
                for (size_t i = 0; i < a.size(); ++i)
                {
                    juce::Path arc;
                    // Radii of 60, 51 and 42 for three accents. The arcs run from 9 o'clock to 12
                    // o'clock around a point beyond the label's bottom-right corner, and the clip
                    // keeps only the part on the paper.
                    const float radius = 60.0f - 9.0f * (float) i;
                    arc.addCentredArc (labelArea.getRight() - 20.0f, labelArea.getBottom() + 10.0f, radius, radius, 0.0f,
                                       -juce::MathConstants<float>::halfPi, 0.0f, true);
                    g.setColour (a[i]);
                    g.strokePath (arc, juce::PathStrokeType (6.0f));
                }
                break;

            case Pattern::rainbow:
                for (size_t i = 0; i < a.size(); ++i)
                {
                    g.setColour (a[i]);
                    // Bands 2.5 tall that touch each other. Six accents fill 15 pixels, from 73 to
                    // 88.
                    g.fillRect (labelArea.getX(), bottomBand + 2.5f * (float) i, labelArea.getWidth(), 2.5f);
                }
                break;

            case Pattern::waves:
                for (int line = 0; line < 6; ++line)
                {
                    juce::Path wave;
                    const float baseY = bottomBand + 1.0f + 3.4f * (float) line;
                    wave.startNewSubPath (labelArea.getX(), baseY);

                    for (float x = labelArea.getX(); x <= labelArea.getRight(); x += 2.0f)
                        wave.lineTo (x, baseY + 1.4f * std::sin (x * 0.09f + (float) line * 0.8f));

                    g.setColour (a[0].withAlpha (0.75f - 0.08f * (float) line));
                    g.strokePath (wave, juce::PathStrokeType (0.9f));
                }
                break;

            case Pattern::kraft:
            {
                // A rubber stamp, slightly askew.
                const auto stamp = Rect (120.0f, 72.0f, 62.0f, 16.0f);
                // A tilt of -0.08 rad about the stamp's centre. The box and its text share this
                // transform, so they lean together.
                const auto turn = juce::AffineTransform::rotation (-0.08f, stamp.getCentreX(), stamp.getCentreY());
                juce::Path box;
                box.addRoundedRectangle (stamp, 2.0f);
                g.setColour (a[0].withAlpha (0.75f));
                g.strokePath (box, juce::PathStrokeType (1.2f), turn);
                g.fillPath (Materials::textPath ("VOL. 2", Materials::font (9.0f, true), stamp, juce::Justification::centred, 0.2f), turn);
                break;
            }

            case Pattern::nightLines:
                for (int i = 0; i < 4; ++i)
                {
                    // Four hairlines whose alpha falls from 0.85 to 0.31.
                    g.setColour (a[0].withAlpha (0.85f - 0.18f * (float) i));
                    g.fillRect (labelArea.getX(), bottomBand + 3.0f + 3.5f * (float) i, labelArea.getWidth(), 1.0f);
                }
                break;

            case Pattern::minimal:
                // A short accent bar under the title.
                g.setColour (a[0]);
                g.fillRect (labelArea.getX() + 8.0f, labelArea.getY() + 22.0f, 26.0f, 1.6f);
                break;
        }

        // Printing: title, length and the side's badge.
        const auto titleInk = design.pattern == Pattern::topBand ? design.label : design.ink;
        // Title, length and subtitle share one ink, and the subtitle is slightly faded.
        printText (g, design.title, 11.0f, Rect (labelArea.getX() + 8.0f, labelArea.getY() + 4.0f, 120.0f, 13.0f),
                   juce::Justification::centredLeft, titleInk, 0.16f);
        printText (g, design.length, 12.0f, Rect (labelArea.getRight() - 52.0f, labelArea.getY() + 3.5f, 44.0f, 14.0f),
                   juce::Justification::centredRight, titleInk, 0.04f);
        printText (g, design.subtitle, 5.6f, Rect (labelArea.getX() + 8.5f, labelArea.getY() + 16.0f, 150.0f, 7.0f),
                   juce::Justification::centredLeft, titleInk.withMultipliedAlpha (0.8f), 0.2f);

        // The side badge: a ring with an "A" in it, drawn in the design's ink whatever the
        // pattern.
        g.setColour (design.ink.withMultipliedAlpha (0.85f));
        g.drawEllipse (Rect (16.0f, 16.0f).withCentre (sideBadgeCentre), 1.1f);
        printText (g, "A", 11.0f, Rect (16.0f, 16.0f).withCentre (sideBadgeCentre.translated (0.0f, 0.5f)),
                   juce::Justification::centred, design.ink, 0.0f);

        // The label's paper edge catches the light.
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        // Inset by 0.3, so the whole 0.5 stroke stays inside the label's outline.
        g.strokePath (roundedRect (labelArea.reduced (0.3f), 3.0f), juce::PathStrokeType (0.5f));
    }

    void paintTape (juce::Graphics& g, const Design& design)
    {
        // The order matters: the label covers the shell, and the gloss goes over both.
        paintShell (g, design);
        paintLabel (g, design);

        // A gentle gloss over the whole shell.
        juce::ColourGradient gloss (juce::Colours::white.withAlpha (0.1f), shellArea.getX(), shellArea.getY(),
                                    juce::Colours::white.withAlpha (0.0f), shellArea.getCentreX(), shellArea.getCentreY(), false);
        g.setGradientFill (gloss);
        g.fillPath (withHole (roundedRect (shellArea, shellCorner), windowPath()));
    }

    //==============================================================================================
    void paintLid (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // The lid takes its size from the entry rather than from the cassette's constants. The
        // glass sits lidFrame inside every edge.
        const Rect lid (0.0f, 0.0f, (float) entry.width, (float) entry.height);
        const auto glassArea = lid.reduced (lidFrame);
        // The frame is the lid with the glass cut out. The glass corner is 3 smaller, so the
        // frame's width stays even around the corners.
        const auto frame = withHole (roundedRect (lid, lidCorner), roundedRect (glassArea, lidCorner - 3.0f));

        // The glass: a faint tint, a broad reflection and a sharp streak across it.
        {
            juce::Graphics::ScopedSaveState state (g);
            // Every glass effect is clipped to the glass, so reflections never spill onto the
            // frame.
            g.reduceClipRegion (roundedRect (glassArea, lidCorner - 3.0f));
            g.setColour (juce::Colour (20, 24, 28).withAlpha (0.08f));
            g.fillRect (glassArea);

            juce::Path broad;
            // A wide slanted band whose top spans 40 to 120 and whose bottom is shifted 60 to the
            // left. Its gradient fades from top to bottom.
            broad.addQuadrilateral (glassArea.getX() + 40.0f, glassArea.getY(), glassArea.getX() + 120.0f, glassArea.getY(),
                                    glassArea.getX() + 60.0f, glassArea.getBottom(), glassArea.getX() - 20.0f, glassArea.getBottom());
            juce::ColourGradient broadFill (juce::Colours::white.withAlpha (0.13f), glassArea.getX() + 40.0f, glassArea.getY(),
                                            juce::Colours::white.withAlpha (0.02f), glassArea.getX() + 20.0f, glassArea.getBottom(), false);
            g.setGradientFill (broadFill);
            g.fillPath (broad);

            juce::Path streak;
            streak.addQuadrilateral (glassArea.getX() + 134.0f, glassArea.getY(), glassArea.getX() + 142.0f, glassArea.getY(),
                                     glassArea.getX() + 96.0f, glassArea.getBottom(), glassArea.getX() + 88.0f, glassArea.getBottom());
            g.setColour (juce::Colours::white.withAlpha (0.09f));
            g.fillPath (streak);

            juce::ColourGradient top (juce::Colours::white.withAlpha (0.18f), 0.0f, glassArea.getY(),
                                      juce::Colours::white.withAlpha (0.0f), 0.0f, glassArea.getY() + 14.0f, false);
            g.setGradientFill (top);
            g.fillRect (glassArea.withHeight (14.0f));

            // The inner shadow is drawn last inside the clip, so it darkens the edges over the
            // reflections.
            Materials::drawInnerShadow (g, roundedRect (glassArea, lidCorner - 3.0f), juce::Colours::black.withAlpha (0.6f),
                                        3.0f, { 0.0f, 2.0f });
        }

        // The frame: smoked plastic with a bright chamfer.
        Materials::drawShadow (g, frame, juce::Colours::black.withAlpha (0.6f), 1.5f, { 0.0f, 1.0f });
        juce::ColourGradient plastic (juce::Colour (74, 74, 76), 0.0f, lid.getY(), juce::Colour (24, 24, 25), 0.0f, lid.getBottom(), false);
        g.setGradientFill (plastic);
        g.fillPath (frame);
        Materials::drawBevel (g, lid, lidCorner, 0.45f, 0.6f, false, 0.9f);
        Materials::drawBevel (g, glassArea, lidCorner - 3.0f, 0.35f, 0.5f, true, 0.7f);

        // The finger grip at the top of the door.
        const auto grip = Rect (40.0f, 3.0f).withCentre ({ lid.getCentreX(), lid.getY() + lidFrame * 0.5f });
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle (grip, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (grip.withTop (grip.getBottom() - 0.6f));
    }

    //==============================================================================================
    void paintReel (juce::Graphics& g, Point centre, float angle, int samples)
    {
        // The tape pack: wound oxide, darker at the rim, with the lamp's sheen on it.
        const auto pack = Rect (packRadius * 2.0f, packRadius * 2.0f).withCentre (centre);
        juce::ColourGradient oxide (juce::Colour (82, 56, 40), centre.x, centre.y,
                                    juce::Colour (40, 26, 18), pack.getRight(), centre.y, true);
        g.setGradientFill (oxide);
        g.fillEllipse (pack);

        for (int ring = 0; ring < 7; ++ring)
        {
            // Seven rings with radii from 12.5 to 23.9. Their alpha cycles through 0.12, 0.16 and
            // 0.20.
            const float radius = hubRadius + 2.0f + 1.9f * (float) ring;
            g.setColour (juce::Colours::black.withAlpha (0.12f + 0.04f * (float) (ring % 3)));
            g.drawEllipse (Rect (radius * 2.0f, radius * 2.0f).withCentre (centre), 0.5f);
        }

        // Uneven winding shows as faint streaks that turn with the reel.
        for (int sample = 0; sample < samples; ++sample)
        {
            const float turn = sampleAngle (angle, sample, samples);
            // The streaks' strength is divided among the samples, so a blurred reel's streaks stay
            // about as faint as a sharp reel's.
            const float alpha = 1.0f / (float) samples;

            for (int streak = 0; streak < 5; ++streak)
            {
                // Five streaks spaced a fifth of a turn apart, with the odd ones shifted a further
                // 0.4 rad so the spacing looks uneven.
                const float a = turn + twoPi * (float) streak / 5.0f + 0.4f * (float) (streak % 2);
                // With sin and -cos, angle 0 points straight up, and growing angles turn clockwise
                // on the y-down image.
                const Point direction (std::sin (a), -std::cos (a));
                g.setColour (juce::Colours::white.withAlpha (0.09f * alpha));
                g.drawLine ({ centre + direction * (hubRadius + 2.0f), centre + direction * (packRadius - 1.5f) }, 1.2f);
            }
        }

        juce::Path sheen;
        // The sheen does not use the reel's angle, so the lamp's reflection stays still while the
        // reel turns.
        sheen.addCentredArc (centre.x, centre.y, packRadius - 4.0f, packRadius - 4.0f, 0.0f, -1.9f, -0.5f, true);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.strokePath (sheen, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The hub: a white plastic ring whose spokes grip the spindle, and the leader's clamp.
        const auto hub = Rect (hubRadius * 2.0f, hubRadius * 2.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A dark ring 0.8 wider than the hub sets it off from the pack.
        g.fillEllipse (hub.expanded (0.8f));
        juce::ColourGradient plastic (juce::Colour (248, 246, 238), hub.getX(), hub.getY(),
                                      juce::Colour (176, 172, 160), hub.getRight(), hub.getBottom(), false);
        g.setGradientFill (plastic);
        // The white ring is filled with its centre left open, and the opening is then filled dark
        // as the spindle hole.
        g.fillPath (withHole (circle (centre, hubRadius), circle (centre, hubInnerRadius)));
        g.setColour (juce::Colour (14, 12, 10));
        g.fillPath (circle (centre, hubInnerRadius));

        for (int sample = 0; sample < samples; ++sample)
        {
            const float turn = sampleAngle (angle, sample, samples);
            // An unblurred reel gets alpha 1. A blurred one gets 3.5 / 12 per sample, so the
            // overlapping spokes add up to a visible smear.
            const float alpha = juce::jmin (1.0f, blurSampleWeight / (float) samples);
            // Rotating about the origin and then moving to the centre works because every tooth
            // and the clamp are built around the origin.
            const auto rotate = juce::AffineTransform::rotation (turn).translated (centre.x, centre.y);

            for (int spoke = 0; spoke < hubSpokes; ++spoke)
            {
                juce::Path tooth;
                // Each tooth runs from radius 7.6 in to 3.2: it starts at -7 - 0.6 and is 7 - 3.2
                // + 0.6 = 4.4 long.
                tooth.addRoundedRectangle (-1.1f, -hubInnerRadius - 0.6f, 2.2f, hubInnerRadius - spokeInnerRadius + 0.6f, 0.6f);
                // Each tooth is turned to its slot, one sixth of a turn apart, and then by the
                // reel's sampled angle.
                const auto placed = juce::AffineTransform::rotation (twoPi * (float) spoke / (float) hubSpokes).followedBy (rotate);
                g.setColour (juce::Colour (214, 210, 198).withAlpha (alpha));
                g.fillPath (tooth, placed);
            }

            juce::Path clamp;
            // The leader clamp sits on the hub's rim and turns with the reel.
            clamp.addRectangle (-1.4f, -hubRadius - 0.2f, 2.8f, 2.6f);
            g.setColour (juce::Colour (60, 44, 34).withAlpha (alpha));
            g.fillPath (clamp, rotate);
        }

        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawEllipse (hub.reduced (0.4f), 0.5f);
    }

    void paintReels (juce::Image& strip, const ArtworkEntry& entry, bool blurred)
    {
        Materials::paintFrames (strip, entry, [&] (juce::Graphics& g, int frame)
        {
            // One full turn over the strip; the last frame repeats the first, so that the phase can
            // wrap from the last frame to the first without a jump.
            const float angle = twoPi * (float) frame / (float) (entry.frames - 1);
            // The reel is centred in each frame, and that point is the hub's centre.
            paintReel (g, { (float) entry.width * 0.5f, (float) entry.height * 0.5f }, angle, blurred ? blurSamples : 1);
        });
    }
}

bool CassettePainter::paint (const ArtworkEntry& entry, juce::Image& image)
{
    const juce::String name (entry.name.data(), entry.name.size());

    // "Tape01.png" to "Tape15.png".
    if (name.length() == 10 && name.startsWith ("Tape") && name.endsWith (".png") && name.substring (4, 6).containsOnly ("0123456789"))
    {
        const int number = name.substring (4, 6).getIntValue();
        const auto all = designs();

        // Numbers outside 1 to 15, such as "Tape00.png" or "Tape16.png", are left to the other
        // painters.
        if (number < 1 || number > (int) all.size())
            return false;

        // The tape number picks its design at index number - 1.
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintTape (g, all[(size_t) number - 1]); });
        return true;
    }

    if (entry.name == "TapeShine.png")
    {
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintLid (g, entry); });
        return true;
    }

    // Both reel strips share one painter. Only "WheelsBlur_24.png" gets the blurred samples.
    if (entry.name == "Wheels_144frames.png" || entry.name == "WheelsBlur_24.png")
    {
        paintReels (image, entry, entry.name == "WheelsBlur_24.png");
        return true;
    }

    // The name belongs to another painter, so paintEntry tries the next one in its list.
    return false;
}
