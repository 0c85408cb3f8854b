/*
 * Paints the artwork for the face's keys and small parts into images: transport keys, illuminated
 * track keys, small legend keys, menu-bar buttons, page buttons on the green display, fader caps
 * and a switch cap. KeyPainter::paint tests the entry's name against each family in turn, and the
 * first match picks a painter. Lookup helpers fill a small description (LitKey, SmallKey,
 * MenuButton or legend text), and a lambda captures it by reference and hands it to
 * Materials::paintFrames for framed keys or to Materials::paintStill for the caps. The frame index
 * picks the idle, pressed, lit or highlighted look, while menu and page buttons treat frame 1 as
 * their "on" state. Names that match no family make paint return false.
 */
#include "KeyPainter.h"
#include "Materials.h"
#include <cmath>

namespace
{
    // Frames of the keys: idle, held down, lit, and (four-frame keys) highlighted.
    enum Frame { idle = 0, pressed = 1, lit = 2, highlighted = 3 };

    // How far a held key sinks, in logical pixels.
    constexpr float transportTravel = 1.5f;
    // Shared by the illuminated track keys and the small keys. It is under half the transport
    // travel, so the small parts move less.
    constexpr float smallKeyTravel = 0.7f;

    // Transport keys: the key's front lip shows its thickness; the lamp slit sits above the symbol.
    constexpr float transportLip = 4.0f;
    // Corner radius of both the face and the lip. It is also the distance the lip reaches up under
    // the face, so the lip's rounded top corners stay hidden.
    constexpr float transportCorner = 2.5f;

    // Side of the square every transport symbol is scaled from. For example, play's triangle box
    // is 0.85 * 8 = 6.8 wide by 8 tall.
    constexpr float transportSymbolSize = 8.0f;

    // Illuminated track keys: the bezel around the translucent cap.
    constexpr float capBezel = 2.5f;

    // Menu bar buttons: the legend's size and spacing, and the gap between icon and legend.
    constexpr float menuTextHeight = 8.5f;
    // The same tracking is passed to both textPath, when measuring, and drawText, when drawing, so
    // the measured width matches the painted legend.
    constexpr float menuTextTracking = 0.08f;
    // Only inserted when a button has both an icon width and a legend; see paintMenuButton.
    constexpr float menuIconGap = 4.0f;

    using Legend = std::function<void (juce::Graphics&, juce::Rectangle<float> face, juce::Colour colour)>;

    // Builds a Legend that paints text centred in whatever face rectangle the key painter later
    // passes, in the colour the painter chose for that frame.
    Legend textLegend (juce::String text, float height, float tracking = 0.06f)
    {
        // Text, height and tracking are captured by value, so the legend stays usable after the
        // lookup that built it has returned.
        return [text, height, tracking] (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour colour)
        {
            g.setColour (colour);
            Materials::drawText (g, text, Materials::font (height, true), face, juce::Justification::centred, tracking);
        };
    }

    //==============================================================================================
    // Symbols, drawn in a box centred on the key face

    juce::Path triangle (juce::Rectangle<float> box, bool pointsRight)
    {
        juce::Path path;

        // Pointing right puts the apex at the box's right-centre with the base along the left
        // edge; pointing left mirrors that.
        if (pointsRight)
            path.addTriangle (box.getX(), box.getY(), box.getRight(), box.getCentreY(), box.getX(), box.getBottom());
        else
            path.addTriangle (box.getRight(), box.getY(), box.getX(), box.getCentreY(), box.getRight(), box.getBottom());

        return path;
    }

    // Returns an empty path for any name not listed, so an unlisted key gets no symbol. Play and
    // reverse are nudged 0.8 px toward their points.
    juce::Path transportSymbol (std::string_view name, juce::Point<float> centre)
    {
        juce::Path path;
        const float s = transportSymbolSize;

        if (name == "TransportPlay.png")
        {
            path = triangle (juce::Rectangle<float> (s * 0.85f, s).withCentre (centre.translated (0.8f, 0.0f)), true);
        }
        else if (name == "TransportStop.png")
        {
            path.addRectangle (juce::Rectangle<float> (s * 0.8f, s * 0.8f).withCentre (centre));
        }
        else if (name == "TransportRec.png")
        {
            path.addEllipse (juce::Rectangle<float> (s * 0.9f, s * 0.9f).withCentre (centre));
        }
        else if (name == "TransportRev.png")
        {
            path = triangle (juce::Rectangle<float> (s * 0.85f, s).withCentre (centre.translated (-0.8f, 0.0f)), false);
        }
        else if (name == "TransportFFW.png" || name == "TransportRW.png")
        {
            // Both triangles point the same way. Each box is 4.96 wide, centred 2.4 px either side
            // of the centre, so they span -4.88..0.08 and -0.08..4.88 and overlap by 0.16 px.
            const bool right = name == "TransportFFW.png";
            const auto box = juce::Rectangle<float> (s * 0.62f, s * 0.8f);
            path.addPath (triangle (box.withCentre (centre.translated (-s * 0.3f, 0.0f)), right));
            path.addPath (triangle (box.withCentre (centre.translated (s * 0.3f, 0.0f)), right));
        }
        else if (name == "TransportAuto.png")
        {
            // Play and stop together: the key starts and stops the tape with the host.
            path.addPath (triangle (juce::Rectangle<float> (s * 0.55f, s * 0.7f).withCentre (centre.translated (-s * 0.36f, 0.0f)), true));
            // The triangle is centred 2.88 px left of centre and the 4.4 px square 3.04 px right,
            // so the pair reads as one symbol.
            path.addRectangle (juce::Rectangle<float> (s * 0.55f, s * 0.55f).withCentre (centre.translated (s * 0.38f, 0.0f)));
        }

        return path;
    }

    juce::Path fadeSymbol (juce::Rectangle<float> box)
    {
        // A level that holds, then falls away: the automatic fader.
        juce::Path path;
        // An open path: flat along 20% of the height for the first 30% of the width, then a cubic
        // down to the bottom-right corner. It is meant to be stroked, not filled.
        path.startNewSubPath (box.getX(), box.getY() + box.getHeight() * 0.2f);
        path.lineTo (box.getX() + box.getWidth() * 0.3f, box.getY() + box.getHeight() * 0.2f);
        path.cubicTo (box.getX() + box.getWidth() * 0.6f, box.getY() + box.getHeight() * 0.2f,
                      box.getX() + box.getWidth() * 0.65f, box.getBottom(),
                      box.getRight(), box.getBottom());
        return path;
    }

    juce::Path keyboardSymbol (juce::Rectangle<float> box)
    {
        juce::Path path;
        // Five equal slots. Each rectangle is inset 0.25 px on both sides, which leaves a 0.5 px
        // gap; a 13 px box gives 2.6 px slots and 2.1 px keys.
        const float keyWidth = box.getWidth() / 5.0f;

        for (int i = 0; i < 5; ++i)
            path.addRectangle (box.getX() + keyWidth * (float) i + 0.25f, box.getY(), keyWidth - 0.5f, box.getHeight());

        return path;
    }

    //==============================================================================================
    void paintTransportKey (juce::Graphics& g, const ArtworkEntry& entry, int frame)
    {
        // Record is the only key with a red lamp and a red symbol.
        const bool isRecord = entry.name == "TransportRec.png";
        // Only the pressed frame sinks; the lit frame is drawn raised.
        const float sink = frame == pressed ? transportTravel : 0.0f;
        // Leaves a 1.5 px margin on each side for the drop shadow.
        const float width = (float) entry.width - 3.0f;
        // Height left for the face after the lip and 4 px of margin. For example, a 40 px entry
        // gives a 32 px face.
        const float faceHeight = (float) entry.height - transportLip - 4.0f;
        const auto face = juce::Rectangle<float> (1.5f, 1.0f + sink, width, faceHeight);
        // The lip starts one corner radius above the face's bottom and loses the sink from its
        // height. Its bottom therefore stays at 1 + faceHeight + transportLip in every frame: the
        // face slides down and the lip shortens by 1.5 px.
        const auto lip = juce::Rectangle<float> (1.5f, face.getBottom() - transportCorner,
                                                 width, transportLip - sink + transportCorner);

        juce::Path whole;
        // The shadow is cast from the union of face and lip and painted first, so both parts sit
        // on top of it. Pressed keys get a tighter, nearer shadow.
        whole.addRoundedRectangle (face.getUnion (lip), transportCorner);
        Materials::drawShadow (g, whole, juce::Colours::black.withAlpha (frame == pressed ? 0.55f : 0.75f),
                               frame == pressed ? 1.0f : 1.8f, { 0.0f, frame == pressed ? 0.6f : 1.4f });

        // The lip: the key's thickness, in shadow.
        juce::Path lipPath;
        lipPath.addRoundedRectangle (lip, transportCorner);
        g.setColour (juce::Colour (88, 88, 86));
        g.fillPath (lipPath);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // lip.getY() + transportCorner is the face's bottom edge, so this 1 px dark line marks the
        // seam where face meets lip.
        g.fillRect (lip.withHeight (1.0f).withY (lip.getY() + transportCorner));

        // The face: brushed aluminium, lighter at the top.
        juce::Path facePath;
        facePath.addRoundedRectangle (face, transportCorner);
        const auto metal = frame == pressed ? Materials::shade (Materials::aluminium(), -0.08f) : Materials::aluminium();
        Materials::fillBrushed (g, facePath, metal, 0.8f, 31u, false);
        // Painted over the brushed fill, a vertical gradient from faint white to faint black
        // across the face's height.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.28f), 0.0f, face.getY(),
                                    juce::Colours::black.withAlpha (0.16f), 0.0f, face.getBottom(), false);
        g.setGradientFill (sheen);
        g.fillPath (facePath);
        Materials::drawBevel (g, face, transportCorner, 0.75f, 0.35f, false, 0.8f);

        // The lamp slit.
        const auto lampColour = isRecord ? Materials::ledRed() : Materials::ledGreen();
        // The slit is 44% of the face's width and 2.6 px tall, placed 5 px below the face's top,
        // so it sinks with the face.
        const auto slit = juce::Rectangle<float> (face.getWidth() * 0.44f, 2.6f)
                              .withCentre ({ face.getCentreX(), face.getY() + 5.0f });
        // The dark well is 0.6 px larger on every side than the slit that sits in it.
        Materials::drawWell (g, slit.expanded (0.6f), 1.4f, juce::Colour (16, 16, 16), 0.4f);

        // Only the lit frame shows the lamp on; the idle and pressed frames draw it dark.
        if (frame == lit)
        {
            juce::Path glow;
            glow.addRoundedRectangle (slit, 1.2f);
            Materials::drawShadow (g, glow, lampColour.withAlpha (0.9f), 2.5f);
            // A radial gradient from a brighter shade at the slit's centre out to the lamp colour
            // at the slit's left edge, over a halo shadow painted first.
            juce::ColourGradient lamp (Materials::shade (lampColour, 0.7f), slit.getCentreX(), slit.getCentreY(),
                                       lampColour, slit.getX(), slit.getCentreY(), true);
            g.setGradientFill (lamp);
            g.fillRoundedRectangle (slit, 1.2f);
        }
        else
        {
            // Unlit, the lamp keeps a heavily darkened tint of its colour, so record still reads
            // red and the others green.
            g.setColour (Materials::shade (lampColour, -0.72f));
            g.fillRoundedRectangle (slit, 1.2f);
        }

        // The engraved symbol.
        const auto symbol = transportSymbol (entry.name, { face.getCentreX(), face.getY() + 15.0f });
        // A faint white copy shifted 0.6 px down is filled first. The dark fill on top leaves a
        // light lower edge, which gives the engraved look.
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.fillPath (symbol, juce::AffineTransform::translation (0.0f, 0.6f));
        g.setColour (isRecord ? juce::Colour (186, 30, 22) : juce::Colour (36, 36, 36));
        g.fillPath (symbol);
    }

    //==============================================================================================
    struct LitKey
    {
        juce::Colour light;        // the cap's colour when lit
        juce::Colour highlight;    // the cap's colour in the highlighted frame
        // Painted last, in a colour chosen from the frame and the cap's state.
        Legend legend;
    };

    // The bezel stays fixed while the translucent cap inside it sinks on the pressed frame.
    void paintLitKey (juce::Graphics& g, const ArtworkEntry& entry, int frame, const LitKey& key)
    {
        // A 1 px margin all round and one more pixel off the bottom, leaving room for the 1.2
        // px-offset shadow.
        const auto bounds = juce::Rectangle<float> ((float) entry.width, (float) entry.height).reduced (1.0f, 1.0f)
                                .withTrimmedBottom (1.0f);
        juce::Path bezelPath;
        bezelPath.addRoundedRectangle (bounds, 3.0f);
        Materials::drawShadow (g, bezelPath, juce::Colours::black.withAlpha (0.7f), 1.6f, { 0.0f, 1.2f });

        juce::ColourGradient bezel (juce::Colour (64, 64, 66), 0.0f, bounds.getY(),
                                    juce::Colour (22, 22, 23), 0.0f, bounds.getBottom(), false);
        g.setGradientFill (bezel);
        g.fillPath (bezelPath);
        Materials::drawBevel (g, bounds, 3.0f, 0.35f, 0.5f, false, 0.7f);

        const float sink = frame == pressed ? smallKeyTravel : 0.0f;
        // The cap is inset by the bezel width and only translated, not shrunk, when pressed, so it
        // sits 0.7 px lower against the bezel.
        const auto cap = bounds.reduced (capBezel).translated (0.0f, sink);
        juce::Path capPath;
        capPath.addRoundedRectangle (cap, 2.0f);

        const bool glowing = frame == lit || frame == highlighted;
        // The highlighted frame uses the key's highlight colour; idle, pressed and lit use its
        // light colour.
        const auto colour = frame == highlighted ? key.highlight : key.light;
        juce::Colour top, bottom, legendColour;

        if (glowing)
        {
            // When glowing, the top, bottom and legend are all shades of the one colour, with the
            // legend shaded far the other way so it reads against the bright cap.
            top = Materials::shade (colour, 0.45f);
            bottom = Materials::shade (colour, -0.15f);
            legendColour = Materials::shade (colour, -0.78f);
        }
        else
        {
            // Unlit, the translucent cap shows its colour only faintly.
            const auto dim = colour.withSaturation (colour.getSaturation() * 0.45f);
            top = Materials::shade (dim, frame == pressed ? -0.62f : -0.55f);
            bottom = Materials::shade (dim, -0.78f);
            legendColour = Materials::cream().withAlpha (0.8f);
        }

        // The coloured glow is painted before the cap fill, so only its spill around the cap's
        // edge stays visible.
        if (glowing)
            Materials::drawShadow (g, capPath, colour.withAlpha (0.6f), 2.0f);

        juce::ColourGradient capFill (top, 0.0f, cap.getY(), bottom, 0.0f, cap.getBottom(), false);
        g.setGradientFill (capFill);
        g.fillPath (capPath);

        // A second radial fill over the lit cap fades from a bright core at the centre to
        // transparent at the left edge.
        if (glowing)
        {
            // Light gathers in the middle of a lit cap.
            juce::ColourGradient core (Materials::shade (colour, 0.75f).withAlpha (0.7f), cap.getCentreX(), cap.getCentreY(),
                                       colour.withAlpha (0.0f), cap.getX(), cap.getCentreY(), true);
            g.setGradientFill (core);
            g.fillPath (capPath);
        }

        // A stronger bevel on a glowing cap, a faint one on an unlit cap.
        Materials::drawBevel (g, cap, 2.0f, glowing ? 0.5f : 0.22f, 0.45f, false, 0.6f);

        // The inner shadow is only for the pressed frame, so a held key looks recessed.
        if (frame == pressed)
            Materials::drawInnerShadow (g, capPath, juce::Colours::black.withAlpha (0.5f), 1.0f, { 0.0f, 0.8f });

        // The legend gets the cap rectangle, so it sinks with the cap.
        key.legend (g, cap, legendColour);
    }

    //==============================================================================================
    struct SmallKey
    {
        // Paints the key's text or symbol into the area left after any lamp.
        Legend legend;
        bool hasLamp;          // a small LED on the key that lights
        bool dark;             // the key of a switched-off section: dimmer throughout
    };

    void paintSmallKey (juce::Graphics& g, const ArtworkEntry& entry, int frame, const SmallKey& key)
    {
        // A 1 px margin all round, plus 0.8 px more off the bottom for the shadow.
        const auto bounds = juce::Rectangle<float> ((float) entry.width, (float) entry.height).reduced (1.0f)
                                .withTrimmedBottom (0.8f);
        const float sink = frame == pressed ? smallKeyTravel : 0.0f;
        // Moving the top down and trimming the same amount from the bottom keeps the bottom edge
        // fixed. A 20 px face becomes 19.3 px starting 0.7 px lower.
        const auto face = bounds.translated (0.0f, sink).withTrimmedBottom (sink);
        juce::Path facePath;
        facePath.addRoundedRectangle (face, 2.2f);

        Materials::drawShadow (g, facePath, juce::Colours::black.withAlpha (frame == pressed ? 0.5f : 0.72f),
                               frame == pressed ? 0.8f : 1.4f, { 0.0f, frame == pressed ? 0.4f : 1.1f });

        // A dark key shades the whole body down by 0.35; pressing adds another -0.15 to the top
        // colour.
        const float dim = key.dark ? -0.35f : 0.0f;
        juce::ColourGradient body (Materials::shade (juce::Colour (84, 84, 86), dim + (frame == pressed ? -0.15f : 0.0f)),
                                   0.0f, face.getY(),
                                   Materials::shade (juce::Colour (34, 34, 35), dim), 0.0f, face.getBottom(), false);
        g.setGradientFill (body);
        g.fillPath (facePath);
        Materials::drawBevel (g, face, 2.2f, key.dark ? 0.2f : 0.38f, 0.5f, false, 0.6f);

        auto legendArea = face;
        // Cream legend, dimmer on dark keys; lamp-less keys replace it when lit.
        juce::Colour legendColour = Materials::cream().withAlpha (key.dark ? 0.4f : 0.85f);

        if (key.hasLamp)
        {
            // The radius is 11% of the face height, capped at 1.5 px. A 12 px face gives 1.32 px;
            // any face of about 13.7 px or more hits the cap.
            const float lampRadius = juce::jmin (face.getHeight() * 0.11f, 1.5f);
            // The lamp sits 3 px in from the face's left edge, vertically centred.
            const juce::Point<float> lampCentre (face.getX() + lampRadius + 3.0f, face.getCentreY());
            Materials::drawLed (g, lampCentre, lampRadius, Materials::ledGreen(), frame == lit);
            // The legend loses the lamp's diameter plus 3 px on the left, so it centres in the
            // space beside the lamp.
            legendArea = legendArea.withTrimmedLeft (lampRadius * 2.0f + 3.0f);
        }
        else if (frame == lit)
        {
            // Keys without a lamp light their legend.
            legendColour = Materials::ledGreen().withAlpha (key.dark ? 0.55f : 1.0f);
            juce::ColourGradient backlight (Materials::ledGreen().withAlpha (key.dark ? 0.1f : 0.22f), face.getCentreX(), face.getCentreY(),
                                            Materials::ledGreen().withAlpha (0.0f), face.getX(), face.getCentreY(), true);
            g.setGradientFill (backlight);
            g.fillPath (facePath);
        }

        key.legend (g, legendArea, legendColour);
    }

    //==============================================================================================
    struct MenuButton
    {
        // Paints the icon into the area the layout gives it; it can also ignore that area and draw
        // at fixed coordinates.
        std::function<void (juce::Graphics&, juce::Rectangle<float> icon, juce::Colour colour)> icon;
        // Empty for icon-only buttons.
        juce::String text;
        // Width reserved for the icon in the centred row; zero for icon-only buttons, whose icons
        // place themselves.
        float iconWidth;
    };

    // Frame 1 is the "on" state, with a green pill, green icon and text, and a halo; every other
    // frame is drawn off in light grey.
    void paintMenuButton (juce::Graphics& g, const ArtworkEntry& entry, int frame, const MenuButton& button)
    {
        const auto bounds = juce::Rectangle<float> ((float) entry.width, (float) entry.height);
        const bool on = frame == 1;
        const auto colour = on ? Materials::ledGreen() : juce::Colour (196, 196, 192);

        if (on)
        {
            const auto pill = bounds.reduced (0.5f, 1.0f);
            g.setColour (Materials::darkGreen().withAlpha (0.55f));
            g.fillRoundedRectangle (pill, 3.0f);
            g.setColour (Materials::green().withAlpha (0.45f));
            g.drawRoundedRectangle (pill.reduced (0.4f), 2.6f, 0.8f);
        }

        // One font serves both measuring and drawing the legend.
        const auto font = Materials::font (menuTextHeight, true);
        const float tracking = menuTextTracking;
        float textWidth = 0.0f;

        // Measured in an area 500 px wide, so the width comes from the text rather than from the
        // button.
        if (button.text.isNotEmpty())
            textWidth = Materials::textPath (button.text, font, bounds.withWidth (500.0f), juce::Justification::centredLeft, tracking)
                            .getBounds().getWidth();

        const float gap = button.text.isNotEmpty() && button.iconWidth > 0.0f ? menuIconGap : 0.0f;
        const float total = button.iconWidth + gap + textWidth;
        // Icon, gap and text are centred as one row. For example, icon 10 + gap 4 + text 20 = 34
        // on a 60 px button puts the row at x = 30 - 17 = 13.
        const float left = bounds.getCentreX() - total * 0.5f;
        // The icon area is 10 px tall and centred vertically.
        const auto iconArea = juce::Rectangle<float> (left, bounds.getCentreY() - 5.0f, button.iconWidth, 10.0f);

        if (on)
        {
            juce::Path halo;
            // The halo covers the icon area joined to a 6 px-tall strip under the text.
            halo.addRectangle (iconArea.getUnion ({ left + button.iconWidth + gap, bounds.getCentreY() - 3.0f, textWidth, 6.0f }));
            Materials::drawShadow (g, halo, Materials::ledGreen().withAlpha (0.25f), 3.0f);
        }

        // Checked here as well, although paint only calls this for buttons whose icon is set.
        if (button.icon != nullptr)
            button.icon (g, iconArea, colour);

        if (button.text.isNotEmpty())
        {
            g.setColour (colour);
            // The text area is 2 px wider than the measured width, as slack for the centred-left
            // draw.
            Materials::drawText (g, button.text, font,
                                 { left + button.iconWidth + gap, bounds.getY(), textWidth + 2.0f, bounds.getHeight() },
                                 juce::Justification::centredLeft, tracking);
        }
    }

    // Rounded caps and curved joins, 1.3 px wide unless a caller asks otherwise.
    void strokeIcon (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width = 1.3f)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The triangle is built with its tip at the origin pointing along +x, rotated by angle and
    // moved to the tip. With y downward, pi points left, -halfPi up and halfPi down. A size of 3.2
    // gives a head 3.2 px long and 4.8 px wide.
    juce::Path arrowHead (juce::Point<float> tip, float angle, float size)
    {
        juce::Path head;
        head.addTriangle (0.0f, 0.0f, -size, -size * 0.75f, -size, size * 0.75f);
        head.applyTransform (juce::AffineTransform::rotation (angle).translated (tip.x, tip.y));
        return head;
    }

    // A hook from the upper left that bends around past the right edge and back to the bottom,
    // with the arrowhead at its start pointing left. For redo, both pieces flip about the box's
    // centre line.
    void undoIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, bool mirrored)
    {
        juce::Path curve;
        curve.startNewSubPath (box.getX() + 2.5f, box.getY() + 4.0f);
        curve.lineTo (box.getX() + 6.5f, box.getY() + 4.0f);
        curve.cubicTo (box.getRight() + 0.5f, box.getY() + 4.0f, box.getRight() + 0.5f, box.getBottom(), box.getX() + 6.0f, box.getBottom());
        auto head = arrowHead ({ box.getX() + 0.5f, box.getY() + 4.0f }, juce::MathConstants<float>::pi, 3.2f);
        // Scaling x by -1 about the box's centre x mirrors the icon without moving it.
        const auto flip = mirrored ? juce::AffineTransform::scale (-1.0f, 1.0f, box.getCentreX(), 0.0f) : juce::AffineTransform();
        curve.applyTransform (flip);
        head.applyTransform (flip);
        strokeIcon (g, curve, colour);
        // The head is filled in the colour strokeIcon just set.
        g.fillPath (head);
    }

    void cassetteIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
    {
        // The shell is 80% of the box's height. The reels are centred at 30% and 70% of its width,
        // 0.5 px above centre, with a 1 px bar 2 px above the shell's bottom.
        const auto shell = box.withSizeKeepingCentre (box.getWidth(), box.getHeight() * 0.8f);
        juce::Path outline;
        outline.addRoundedRectangle (shell, 1.2f);
        strokeIcon (g, outline, colour, 1.0f);
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre ({ shell.getX() + shell.getWidth() * 0.3f, shell.getCentreY() - 0.5f }));
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre ({ shell.getX() + shell.getWidth() * 0.7f, shell.getCentreY() - 0.5f }));
        g.fillRect (shell.getX() + shell.getWidth() * 0.3f, shell.getBottom() - 2.0f, shell.getWidth() * 0.4f, 1.0f);
    }

    // Any unlisted name gets a default MenuButton with no icon, which paint treats as no match.
    MenuButton menuButtonFor (std::string_view name)
    {
        using juce::Graphics;
        using Box = juce::Rectangle<float>;

        // Ignores its area and draws three bars at fixed x 5..19 and y 4, 7.5 and 11.
        if (name == "Hamburger_2frames.png")
            return { [] (Graphics& g, Box, juce::Colour colour)
                     {
                         g.setColour (colour);
                         for (int i = 0; i < 3; ++i)
                             g.fillRoundedRectangle (5.0f, 4.0f + 3.5f * (float) i, 14.0f, 1.6f, 0.8f);
                     }, {}, 0.0f };

        if (name == "Undo_2frames.png" || name == "Redo_2frames.png")
        {
            const bool redo = name == "Redo_2frames.png";
            // Redo reuses the undo icon mirrored, inside the icon area trimmed by 1 px top and
            // bottom.
            return { [redo] (Graphics& g, Box box, juce::Colour colour) { undoIcon (g, box.reduced (0.0f, 1.0f), colour, redo); },
                     redo ? "REDO" : "UNDO", 10.0f };
        }

        if (name == "Library_2frames.png")
            return { [] (Graphics& g, Box box, juce::Colour colour)
                     {
                         // A crate of cassettes seen end on.
                         g.setColour (colour);
                         // Four staves 1.7 px wide every 2.6 px. The third starts 1.2 px lower and
                         // is 1.2 px shorter, so it reads as a different cassette in the row.
                         for (int i = 0; i < 4; ++i)
                             g.fillRect (box.getX() + 0.5f + 2.6f * (float) i, box.getY() + 1.0f + (i == 2 ? 1.2f : 0.0f),
                                         1.7f, 7.5f - (i == 2 ? 1.2f : 0.0f));
                         g.fillRect (box.getX(), box.getBottom() - 1.2f, box.getWidth(), 1.2f);
                     }, "LIBRARY", 11.0f };

        if (name == "NavPrev_2frames.png" || name == "NavNext_2frames.png")
        {
            const bool next = name == "NavNext_2frames.png";
            // Icon-only: a 5x7 triangle at fixed centre (6, 10.5), pointing right for next and
            // left for previous.
            return { [next] (Graphics& g, Box, juce::Colour colour)
                     {
                         g.setColour (colour);
                         g.fillPath (triangle (Box (5.0f, 7.0f).withCentre ({ 6.0f, 10.5f }), next));
                     }, {}, 0.0f };
        }

        if (name == "Load_2frames.png" || name == "Save_2frames.png")
        {
            const bool save = name == "Save_2frames.png";
            // The cassette takes the area minus 3 px on the right, and a vertical arrow 1 px from
            // the right edge. Save runs upward with an up-pointing head at the top; load runs
            // downward with a down-pointing head at the bottom.
            return { [save] (Graphics& g, Box box, juce::Colour colour)
                     {
                         cassetteIcon (g, box.withTrimmedRight (3.0f), colour);
                         juce::Path arrow;
                         const float x = box.getRight() - 1.0f;
                         arrow.startNewSubPath (x, box.getY() + (save ? 7.5f : 1.5f));
                         arrow.lineTo (x, box.getY() + (save ? 2.5f : 6.5f));
                         strokeIcon (g, arrow, colour, 1.1f);
                         g.fillPath (arrowHead ({ x, box.getY() + (save ? 0.8f : 8.6f) },
                                                save ? -juce::MathConstants<float>::halfPi : juce::MathConstants<float>::halfPi, 2.4f));
                     }, save ? "SAVE" : "LOAD", 15.0f };
        }

        if (name == "Monitor_2frames.png")
            return { [] (Graphics& g, Box box, juce::Colour colour)
                     {
                         // Headphones.
                         juce::Path band;
                         // In JUCE, arc angles run clockwise from twelve o'clock, so +-0.55 pi is
                         // a headband over the top reaching just below horizontal. The two cups
                         // sit either side below it.
                         band.addCentredArc (box.getCentreX(), box.getCentreY() + 1.5f, 4.5f, 4.5f, 0.0f,
                                             -juce::MathConstants<float>::halfPi * 1.1f, juce::MathConstants<float>::halfPi * 1.1f, true);
                         strokeIcon (g, band, colour, 1.1f);
                         g.setColour (colour);
                         g.fillRoundedRectangle (box.getCentreX() - 5.8f, box.getCentreY() + 1.0f, 2.4f, 4.0f, 0.8f);
                         g.fillRoundedRectangle (box.getCentreX() + 3.4f, box.getCentreY() + 1.0f, 2.4f, 4.0f, 0.8f);
                     }, "MONITOR", 12.0f };

        if (name == "TapeEditor_2frames.png")
            return { [] (Graphics& g, Box box, juce::Colour colour)
                     {
                         // A clip with its waveform.
                         juce::Path frame;
                         frame.addRoundedRectangle (box.reduced (0.5f, 1.0f), 1.0f);
                         strokeIcon (g, frame, colour, 0.9f);
                         juce::Path wave;
                         wave.startNewSubPath (box.getX() + 2.0f, box.getCentreY());
                         // A zigzag stepping 1 px right, alternating up and down. Its amplitude
                         // 0.6 + 1.8 sin(0.45 i) swells to about 2.4 near i = 3 or 4 and shrinks
                         // again, so the last point crosses to the other side.
                         for (int i = 0; i < 9; ++i)
                             wave.lineTo (box.getX() + 2.0f + (float) i * 1.0f,
                                          box.getCentreY() + ((i % 2) == 0 ? -1.0f : 1.0f) * (0.6f + 1.8f * std::sin ((float) i * 0.45f)));
                         strokeIcon (g, wave, colour, 0.7f);
                     }, "TAPE EDITOR", 12.0f };

        // No icon means not a menu button.
        return {};
    }

    //==============================================================================================
    void paintPageButton (juce::Graphics& g, const ArtworkEntry& entry, int frame, const juce::String& text)
    {
        // Printed on the green display: outlined when idle, inverted while held.
        const auto area = juce::Rectangle<float> ((float) entry.width, (float) entry.height).reduced (0.5f);
        // Frame 1 fills darker and draws its text in the display's green; other frames show a
        // light fill with dark text.
        g.setColour (juce::Colours::black.withAlpha (frame == 1 ? 0.55f : 0.15f));
        g.fillRect (area);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRect (area, 1.0f);
        g.setColour (frame == 1 ? juce::Colour (0xff69aa61) : juce::Colours::black.withAlpha (0.8f));
        Materials::drawText (g, text, Materials::font (11.0f, true), area, juce::Justification::centred, 0.1f);
    }

    //==============================================================================================
    void paintFaderCap (juce::Graphics& g, const ArtworkEntry& entry, juce::Colour body)
    {
        const float width = (float) entry.width, height = (float) entry.height;
        // The cap is inset 3 px on each side and 1 px at the top, and ends 3 px short of the
        // bottom, leaving room for the 2 px-offset shadow.
        const auto cap = juce::Rectangle<float> (3.0f, 1.0f, width - 6.0f, height - 4.0f);
        juce::Path capPath;
        capPath.addRoundedRectangle (cap, 2.5f);
        Materials::drawShadow (g, capPath, juce::Colours::black.withAlpha (0.8f), 2.2f, { 0.0f, 2.0f });

        // The cap's two slopes meet at the centre line: the upper one faces the lamp.
        juce::ColourGradient fill (Materials::shade (body, 0.32f), 0.0f, cap.getY(),
                                   Materials::shade (body, -0.55f), 0.0f, cap.getBottom(), false);
        // The stops at 0.48 and 0.52 bring the two slopes' colours together within 4% of the
        // height, which gives a sharp crease along the centre.
        fill.addColour (0.48, Materials::shade (body, 0.05f));
        fill.addColour (0.52, Materials::shade (body, -0.3f));
        g.setGradientFill (fill);
        g.fillPath (capPath);

        // Grip ridges across both slopes.
        for (float y = cap.getY() + 3.0f; y < cap.getBottom() - 2.5f; y += 2.6f)
        {
            if (std::abs (y - cap.getCentreY()) < 2.5f)
                continue;

            // Ridges on the upper slope get a brighter highlight and a lighter shadow than those
            // below.
            const bool upper = y < cap.getCentreY();
            g.setColour (juce::Colours::white.withAlpha (upper ? 0.2f : 0.08f));
            g.fillRect (cap.getX() + 1.5f, y, cap.getWidth() - 3.0f, 0.6f);
            g.setColour (juce::Colours::black.withAlpha (upper ? 0.35f : 0.45f));
            g.fillRect (cap.getX() + 1.5f, y + 0.6f, cap.getWidth() - 3.0f, 0.7f);
        }

        // The index line the eye reads the level by.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The dark band runs from centre - 0.4 to centre + 1.5, under a cream line from centre -
        // 0.8 to centre + 0.7. About 0.8 px of dark shows beneath as the line's shadow.
        g.fillRect (cap.getX() + 1.0f, cap.getCentreY() - 0.4f, cap.getWidth() - 2.0f, 1.9f);
        g.setColour (juce::Colour (250, 248, 240));
        g.fillRect (cap.getX() + 1.0f, cap.getCentreY() - 0.8f, cap.getWidth() - 2.0f, 1.5f);

        Materials::drawBevel (g, cap, 2.5f, 0.45f, 0.6f, false, 0.8f);
    }

    void paintSwitchCap (juce::Graphics& g, const ArtworkEntry& entry)
    {
        // Inset 4 px on each side, leaving room for the shadow below.
        const auto cap = juce::Rectangle<float> (4.0f, 1.0f, (float) entry.width - 8.0f, (float) entry.height - 3.5f);
        juce::Path capPath;
        capPath.addRoundedRectangle (cap, 2.0f);
        Materials::drawShadow (g, capPath, juce::Colours::black.withAlpha (0.8f), 1.6f, { 0.0f, 1.5f });

        juce::ColourGradient chrome (juce::Colour (236, 236, 232), 0.0f, cap.getY(),
                                     juce::Colour (96, 96, 96), 0.0f, cap.getBottom(), false);
        // The light-to-dark stops at 0.45 and 0.55 bunch the change near the middle for a chrome
        // look.
        chrome.addColour (0.45, juce::Colour (172, 172, 168));
        chrome.addColour (0.55, juce::Colour (124, 124, 122));
        g.setGradientFill (chrome);
        g.fillPath (capPath);

        // Dark and light line pairs every 2 px, ending 1.5 px above the bottom.
        for (float y = cap.getY() + 2.5f; y < cap.getBottom() - 1.5f; y += 2.0f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRect (cap.getX() + 2.0f, y, cap.getWidth() - 4.0f, 0.7f);
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.fillRect (cap.getX() + 2.0f, y + 0.7f, cap.getWidth() - 4.0f, 0.5f);
        }

        Materials::drawBevel (g, cap, 2.0f, 0.6f, 0.5f, false, 0.7f);
    }

    //==============================================================================================
    bool isTransportKey (std::string_view name)
    {
        // These names must match those transportSymbol recognises, or the key is painted with no
        // symbol.
        return name == "TransportPlay.png" || name == "TransportStop.png" || name == "TransportAuto.png"
            || name == "TransportRW.png" || name == "TransportFFW.png" || name == "TransportRev.png"
            || name == "TransportRec.png";
    }

    // Fills key and returns true for a known name; leaves key untouched and returns false
    // otherwise. Solo, mute and both auto-fade names share the amber highlight.
    bool litKeyFor (std::string_view name, LitKey& key)
    {
        const auto amber = juce::Colour (255, 164, 40);
        // Strokes the fade curve in a box 60% as wide and 40% as tall as the cap.
        const auto fadeLegend = [] (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour colour)
        {
            g.setColour (colour);
            g.strokePath (fadeSymbol (face.withSizeKeepingCentre (face.getWidth() * 0.6f, face.getHeight() * 0.4f)),
                          juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };

        if (name == "SoloButton_3frames.png")
            key = { juce::Colour (246, 202, 58), amber, textLegend ("SOLO", 7.5f) };
        else if (name == "MuteButton_3frames.png")
            key = { juce::Colour (242, 112, 44), amber, textLegend ("MUTE", 7.5f) };
        else if (name == "ARM_4frames.png")
            key = { juce::Colour (236, 46, 34), juce::Colour (255, 120, 90), textLegend ("ARM", 8.0f, 0.1f) };
        else if (name == "AF_Grey2_4frames.png" || name == "AutoFade.png")
            key = { juce::Colour (112, 206, 96), amber, fadeLegend };
        else
            return false;

        return true;
    }

    // Looks the name up in a fixed table first; the keyboard key is handled separately because its
    // legend is a symbol, not text.
    bool smallKeyFor (std::string_view name, SmallKey& key)
    {
        struct Named { std::string_view name; const char* text; float height; bool lamp; bool dark; };

        static const Named keys[] {
            { "L1.png", "L1", 8.0f, false, false },
            { "L2.png", "L2", 8.0f, false, false },
            { "L3.png", "L3", 8.0f, false, false },
            { "Set1.png", "SET", 6.5f, false, false },
            { "Set2.png", "SET", 6.5f, false, false },
            { "Set3.png", "SET", 6.5f, false, false },
            { "RTZ.png", "RTZ", 8.0f, false, false },
            { "RTZon_Key.png", "KEY", 7.0f, true, false },
            { "RTZonBar.png", "BAR", 7.0f, true, false },
            { "OnOffFX.png", "ON", 7.0f, true, false },
            { "SyncButton.png", "SYNC", 6.0f, false, false },
            { "SyncButtonDark.png", "SYNC", 6.0f, false, true },
        };

        for (const auto& named : keys)
        {
            if (named.name == name)
            {
                // textLegend copies the text into its closure, so the legend keeps its text after
                // this lookup returns.
                key = { textLegend (named.text, named.height), named.lamp, named.dark };
                return true;
            }
        }

        if (name == "ShowKeyboard.png")
        {
            // The keyboard key has a lamp and draws a 13x6 keyboard outline with hairline strokes.
            key = { [] (juce::Graphics& g, juce::Rectangle<float> face, juce::Colour colour)
                    {
                        g.setColour (colour);
                        g.strokePath (keyboardSymbol (face.withSizeKeepingCentre (13.0f, 6.0f)), juce::PathStrokeType (0.8f));
                    }, true, false };
            return true;
        }

        return false;
    }

    // Sets text only when the name matches; otherwise text is left as it was and false is
    // returned.
    bool pageButtonText (std::string_view name, juce::String& text)
    {
        if (name == "Find_2frames.png")        text = "FIND";
        else if (name == "Remove_2frames.png") text = "REMOVE";
        else if (name == "Close_2frames.png")  text = "CLOSE";
        else return false;

        return true;
    }
}

bool KeyPainter::paint (const ArtworkEntry& entry, juce::Image& image)
{
    // Each name shown belongs to one family only, so the order of these tests changes only how
    // many lookups are tried before a match.
    if (isTransportKey (entry.name))
    {
        Materials::paintFrames (image, entry, [&] (juce::Graphics& g, int frame) { paintTransportKey (g, entry, frame); });
        return true;
    }

    // The description is scoped to this branch, and the lambda captures it by reference, so it is
    // only valid while this paintFrames call runs.
    if (LitKey key; litKeyFor (entry.name, key))
    {
        Materials::paintFrames (image, entry, [&] (juce::Graphics& g, int frame) { paintLitKey (g, entry, frame, key); });
        return true;
    }

    if (SmallKey key; smallKeyFor (entry.name, key))
    {
        Materials::paintFrames (image, entry, [&] (juce::Graphics& g, int frame) { paintSmallKey (g, entry, frame, key); });
        return true;
    }

    // A null icon marks an unknown name; every button menuButtonFor builds has one.
    if (const auto button = menuButtonFor (entry.name); button.icon != nullptr)
    {
        Materials::paintFrames (image, entry, [&] (juce::Graphics& g, int frame) { paintMenuButton (g, entry, frame, button); });
        return true;
    }

    if (juce::String text; pageButtonText (entry.name, text))
    {
        Materials::paintFrames (image, entry, [&] (juce::Graphics& g, int frame) { paintPageButton (g, entry, frame, text); });
        return true;
    }

    // Fader caps are single images; the name picks a red or a near-black body colour.
    if (entry.name == "RedFaderCap.png" || entry.name == "BlackFaderCap.png")
    {
        const auto body = entry.name == "RedFaderCap.png" ? juce::Colour (178, 40, 34) : juce::Colour (44, 44, 46);
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintFaderCap (g, entry, body); });
        return true;
    }

    if (entry.name == "SwitchCap.png")
    {
        Materials::paintStill (image, [&] (juce::Graphics& g) { paintSwitchCap (g, entry); });
        return true;
    }

    return false;
}
