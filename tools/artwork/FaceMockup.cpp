/*
 * Renders a picture of the whole editor from the generated artwork, at artworkScale pixels per
 * point. Canvas wraps a Graphics on the target image, looks each name up both in the artwork table
 * (size and frame count) and in the images map (pixels), and draws one frame of that name at a
 * point position. render makes the transparent picture, then paints the menu bar, the face and,
 * when pageOpen is set, the missing-samples page, in that order so later layers cover earlier
 * ones. The same flag also swaps the plate's small knobs for the open trimmer panel.
 */
#include "FaceMockup.h"
#include "Materials.h"
#include "ui/kit/Fonts.h"

namespace
{
    using Point = juce::Point<float>;

    // Main-area positions are given from the top of the face; place, text and leds push them down
    // by this, and only menu bar images opt out through onMenuBar.
    constexpr float menuBarHeight = 29.0f;
    // In points; render multiplies each by artworkScale for the picture's pixel size.
    constexpr float editorWidth = 950.0f, editorHeight = 679.0f;

    // A sample of the controls' states, so that the picture shows turned knobs and lit keys.
    constexpr float trackLevels[] { 0.708f, 0.62f, 0.8f, 0.45f };
    // Lit LEDs per track meter, out of the 15 that each meter is drawn with.
    constexpr int trackMeterLeds[] { 11, 9, 13, 6 };
    // Normalised knob positions; strip s, knob k takes knobValues[(s + k) % 9], so strip 1, knob 5
    // shows 0.7 and the strips differ from each other.
    constexpr float knobValues[] { 0.3f, 0.5f, 0.62f, 0.25f, 0.4f, 0.5f, 0.7f, 0.55f, 0.35f };

    // Holds a reference to the images map, so the map must outlive the canvas.
    class Canvas
    {
    public:
        Canvas (const FaceMockup::Images& imagesToUse, juce::Image& target)
            : images (imagesToUse), g (target)
        {
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // Every coordinate passed after this is in points; the scale turns it into pixels of
            // the picture.
            g.addTransform (juce::AffineTransform::scale ((float) artworkScale));
        }

        // Draws one frame of an image with its top left at a point of the main area (the menu
        // bar's own images pass onMenuBar).
        void place (std::string_view name, Point topLeft, int frame = 0, bool onMenuBar = false, float opacity = 1.0f)
        {
            const auto* entry = findArtwork (name);
            const auto found = images.find (name);

            // A name missing from the table or from the map is skipped without drawing, so the
            // mockup still renders from a partial set.
            if (entry == nullptr || found == images.end())
                return;

            const int frameHeight = entry->height * artworkScale;
            // Frames are stacked top to bottom in the strip: with artworkScale 2 and an entry 20
            // points high, frame 3 starts at pixel row 120.
            const auto frameImage = found->second.getClippedImage ({ 0, frame * frameHeight, entry->width * artworkScale, frameHeight });
            const auto y = topLeft.y + (onMenuBar ? 0.0f : menuBarHeight);
            juce::Graphics::ScopedSaveState state (g);
            g.setOpacity (opacity);
            // The 1/artworkScale factor cancels the canvas scale, so the image keeps its pixel
            // size and only the point position is scaled; fractional positions are why high
            // resampling quality is set.
            g.drawImageTransformed (frameImage, juce::AffineTransform::scale (1.0f / (float) artworkScale).translated (topLeft.x, y));
        }

        void knob (std::string_view name, Point topLeft, float value)
        {
            const auto* entry = findArtwork (name);
            // The value picks a frame by rounding value times (frames - 1): 0.5 on a 127-frame
            // knob gives frame 63.
            place (name, topLeft, juce::roundToInt (value * (float) (entry->frames - 1)));
        }

        void text (const juce::String& line, const juce::Font& font, juce::Rectangle<float> area, juce::Colour colour,
                   juce::Justification justification = juce::Justification::centred)
        {
            g.setColour (colour);
            g.setFont (font);
            // Drawn on at most one line, with the area shifted below the menu bar and rounded to
            // whole points.
            g.drawFittedText (line, area.translated (0.0f, menuBarHeight).toNearestInt(), justification, 1);
        }

        void leds (Point topLeft, int lit, int count, float width)
        {
            for (int i = 0; i < lit; ++i)
            {
                // Counting from the bottom, the top LED of a meter is red, the three under it
                // amber and the rest green: with count 15, LED 14 is red and 11 to 13 are amber.
                const auto colour = i >= count - 1 ? Materials::ledRed() : i >= count - 4 ? Materials::ledAmber() : juce::Colour (100, 214, 74);
                g.setColour (colour);
                // LED i sits (count - 1 - i) steps of 7 points below topLeft, so LED 0 is at the
                // bottom and lit LEDs climb upward; each is 4 points tall.
                g.fillRect (topLeft.x, topLeft.y + menuBarHeight + (float) (count - 1) * 7.0f - 7.0f * (float) i, width, 4.0f);
            }
        }

        // Drawing through this skips the menu bar offset, so callers add menuBarHeight themselves.
        juce::Graphics& graphics() { return g; }

    private:
        const FaceMockup::Images& images;
        juce::Graphics g;
    };

    void placeMenuBar (Canvas& canvas)
    {
        canvas.place ("MenuBG_NoLogo.png", {}, 0, true);
        canvas.place ("Hamburger_2frames.png", { 10.0f, 7.0f }, 0, true);
        canvas.place ("Undo_2frames.png", { 90.0f, 4.0f }, 0, true);
        canvas.place ("Redo_2frames.png", { 134.0f, 4.0f }, 0, true, 0.5f);
        canvas.place ("Library_2frames.png", { 223.0f, 4.0f }, 0, true);
        canvas.place ("NavPrev_2frames.png", { 570.0f, 4.0f }, 0, true);
        canvas.place ("NavNext_2frames.png", { 582.0f, 4.0f }, 0, true);
        canvas.place ("Load_2frames.png", { 604.0f, 4.0f }, 0, true);
        canvas.place ("Save_2frames.png", { 666.0f, 4.0f }, 0, true);
        canvas.place ("Monitor_2frames.png", { 750.0f, 7.0f }, 1, true);
        canvas.place ("TapeEditor_2frames.png", { 850.0f, 7.0f }, 0, true);
        // The area starts at -29 because text adds menuBarHeight, bringing it back to the menu
        // bar's top.
        canvas.text ("Humvale", Materials::font (12.0f, false), { 310.0f, -29.0f, 252.0f, 29.0f },
                     juce::Colours::white.withAlpha (0.8f));
    }

    void placeFace (Canvas& canvas, bool trimmersOpen)
    {
        canvas.place ("Panel.png", {});

        const char* trackKnobs[] { "RedKnob_127frames.png", "WhiteKnob_127frames.png", "WhiteKnob_127frames.png",
                                   "BlueKnob_127frames.png", "BlueKnob_127frames.png", "WhiteKnob_127frames.png" };
        const float knobTops[] { 63.0f, 125.0f, 180.0f, 240.0f, 295.0f, 355.0f };
        const char* samples[] { "Dusty Keys.wav", "Tape Pad C3.wav", "", "Loop 92 bpm.wav" };

        // Four track strips, 112 points apart, each with its input label, sample name, six knobs,
        // fader, buttons and meter.
        for (int s = 0; s < 4; ++s)
        {
            const float x0 = 20.0f + 112.0f * (float) s;
            canvas.place ("ARM_4frames.png", { x0 + 70.0f, 10.0f }, s == 0 ? 2 : 0);
            canvas.text ("IN " + juce::String (s + 1), Materials::font (9.0f, false), { x0 + 2.0f, 21.0f, 34.0f, 11.0f },
                         juce::Colour (0xffcccccc), juce::Justification::centredTop);
            juce::Path arrow;
            // The arrow goes straight to graphics(), hence the explicit menuBarHeight on each y.
            arrow.addTriangle (x0 + 14.0f, 13.0f + menuBarHeight, x0 + 24.0f, 13.0f + menuBarHeight, x0 + 19.0f, 19.0f + menuBarHeight);
            canvas.graphics().setColour (juce::Colour (0xffcccccc));
            canvas.graphics().fillPath (arrow);

            // The empty third slot shows the load prompt, fainter than a real name.
            const bool empty = juce::String (samples[s]).isEmpty();
            canvas.text (empty ? "LOAD SAMPLE . . ." : samples[s], Materials::font (10.0f, true), { x0 + 7.0f, 36.0f, 91.0f, 14.0f },
                         juce::Colours::black.withAlpha (empty ? 0.4f : 0.8f));

            for (int k = 0; k < 6; ++k)
                canvas.knob (trackKnobs[k], { x0 + 33.0f, knobTops[k] }, knobValues[(s + k) % 9]);

            canvas.place ("DriveShine.png", { x0 + 88.0f, 60.0f });
            // The cap travels 100 points: level 1 puts it at 405, level 0 at 505, and 0.708 at
            // 434.2.
            canvas.place ("BlackFaderCap.png", { x0 + 37.0f, 405.0f + 100.0f * (1.0f - trackLevels[s]) });
            canvas.place ("SoloButton_3frames.png", { x0 + 76.0f, 422.0f }, s == 2 ? 2 : 0);
            canvas.place ("MuteButton_3frames.png", { x0 + 76.0f, 457.0f }, s == 3 ? 2 : 0);
            canvas.place ("AF_Grey2_4frames.png", { x0 + 76.0f, 495.0f }, s == 1 ? 2 : 0);
            // The LEDs go first so that the glass image drawn next lies over them.
            canvas.leds ({ x0 + 21.0f, 422.0f }, trackMeterLeds[s], 15, 9.0f);
            canvas.place ("LEDShine.png", { x0 + 20.0f, 421.0f });
        }

        canvas.place ("AutoFade.png", { 486.0f, 361.0f });
        // The master fader uses the same level as the first track.
        canvas.place ("RedFaderCap.png", { 505.0f, 405.0f + 100.0f * (1.0f - 0.708f) });
        canvas.leds ({ 546.0f, 422.0f }, 12, 15, 9.0f);
        canvas.leds ({ 558.0f, 422.0f }, 11, 15, 9.0f);
        canvas.place ("LEDShine.png", { 545.0f, 421.0f });
        canvas.place ("LEDShine.png", { 557.0f, 421.0f });

        canvas.place ("OnOffFX.png", { 9.0f, 561.0f }, 2);
        canvas.leds ({ 37.0f, 569.0f }, 3, 6, 8.0f);
        canvas.place ("FXLEDShine.png", { 35.0f, 567.0f });
        canvas.knob ("YellowFXKnob_127frames.png", { 77.0f, 581.0f }, 0.5f);
        canvas.place ("SyncButton.png", { 148.0f, 609.0f });
        canvas.knob ("OrangeFXKnob_127frames.png", { 220.0f, 581.0f }, 0.4f);
        canvas.knob ("GreenFXKnob_127frames.png", { 296.0f, 581.0f }, 0.5f);
        canvas.knob ("BlueFXKnob_127frames.png", { 363.0f, 581.0f }, 0.79f);
        canvas.text ("500ms", Fonts::getDisplayFont (7.0f), { 131.0f, 585.0f, 47.0f, 19.0f }, juce::Colours::black.withAlpha (0.8f),
                     juce::Justification::centredRight);

        canvas.place ("OnOffFX.png", { 483.0f, 561.0f });
        canvas.place ("FXLEDShine.png", { 509.0f, 567.0f });
        const float reverbLefts[] { 552.0f, 621.0f, 692.0f, 763.0f, 835.0f };
        const char* reverbKnobs[] { "YellowFXKnob_127frames.png", "OrangeFXKnob_127frames.png", "GreenFXKnob_127frames.png",
                                    "GreenFXKnob_127frames.png", "BlueFXKnob_127frames.png" };

        // The reverb knobs take knobValues[2] to [6].
        for (int i = 0; i < 5; ++i)
            canvas.knob (reverbKnobs[i], { reverbLefts[i], 581.0f }, knobValues[i + 2]);

        // The counter at 1:23.45, locators and transport.
        const Point counter { 605.0f, 213.0f };
        // Frame 10 is the blank digit, so the counter's leading place stays dark.
        canvas.place ("Display_Numbers.png", counter, 10);
        canvas.place ("Display_Numbers.png", counter.translated (22.0f, 0.0f), 1);
        canvas.place ("DisplayDots.png", counter.translated (43.0f, 8.0f));
        canvas.place ("Display_Numbers.png", counter.translated (54.0f, 0.0f), 2);
        canvas.place ("Display_Numbers.png", counter.translated (76.0f, 0.0f), 3);
        canvas.place ("DisplayDot.png", counter.translated (100.0f, 22.0f));
        canvas.place ("SmallDisplay_Numbers.png", counter.translated (110.0f, 0.0f), 4);
        canvas.place ("SmallDisplay_Numbers.png", counter.translated (132.0f, 0.0f), 5);

        canvas.place ("RTZ.png", { 768.0f, 208.0f });
        canvas.place ("L1.png", { 850.0f, 209.0f }, 2);
        canvas.place ("L2.png", { 875.0f, 209.0f });
        canvas.place ("L3.png", { 898.0f, 209.0f });
        canvas.place ("Set1.png", { 850.0f, 231.0f });
        canvas.place ("Set2.png", { 875.0f, 231.0f });
        canvas.place ("Set3.png", { 898.0f, 231.0f });

        const char* keys[] { "TransportAuto.png", "TransportStop.png", "TransportPlay.png", "TransportRW.png",
                             "TransportFFW.png", "TransportRev.png", "TransportRec.png" };
        const float keyLefts[] { 592.0f, 631.0f, 666.0f, 701.0f, 736.0f, 771.0f, 806.0f };

        // Only the third key, Play, shows its frame 2.
        for (int i = 0; i < 7; ++i)
            canvas.place (keys[i], { keyLefts[i], 417.0f }, i == 2 ? 2 : 0);

        canvas.place ("RTZon_Key.png", { 851.0f, 271.0f }, 2);
        canvas.place ("RTZonBar.png", { 887.0f, 271.0f });
        // Half of a 10-point throw puts this cap at 325.
        canvas.place ("SwitchCap.png", { 856.0f, 320.0f + 10.0f * (1.0f - 0.5f) });
        canvas.place ("SwitchCap.png", { 856.0f, 370.0f });

        // The cassette: reels under the artwork under the lid.
        canvas.place ("Wheels_144frames.png", { 630.0f, 280.0f }, 20);
        // The second reel is 72 of its 144 frames, half a turn, ahead of the first, wrapping round
        // the strip.
        canvas.place ("Wheels_144frames.png", { 720.0f, 280.0f }, (20 + 72) % 144);
        canvas.place ("Tape01.png", { 607.0f, 258.0f });
        // Reels, then label, then lid: each covers the one before.
        canvas.place ("TapeShine.png", { 595.0f, 255.0f });

        // Both plate layouts are offsets from this corner.
        const Point plate { 579.0f, 459.0f };

        if (trimmersOpen)
        {
            canvas.place ("TrimmerPanel.png", plate);
            const Point pots[] { { 39.0f, 38.0f }, { 97.0f, 38.0f }, { 160.0f, 38.0f }, { 217.0f, 38.0f }, { 287.0f, 31.0f } };
            const Point trimmers[] { { 190.0f, 18.0f }, { 132.0f, 18.0f }, { 132.0f, 64.0f }, { 190.0f, 41.0f }, { 132.0f, 41.0f } };

            for (int i = 0; i < 5; ++i)
            {
                canvas.knob ("Potentiometer.png", plate + pots[i], knobValues[i]);
                // The trimmers take knobValues[3] to [7], the pots knobValues[0] to [4].
                canvas.knob ("Trimmer.png", plate + trimmers[i], knobValues[i + 3]);
            }
        }
        else
        {
            canvas.knob ("SmallKnob_127frames.png", plate.translated (32.0f, 29.0f), 0.2f);
            canvas.knob ("SmallKnob_127frames.png", plate.translated (89.0f, 29.0f), 0.1f);
            canvas.knob ("SmallKnob_127frames.png", plate.translated (152.0f, 29.0f), 0.45f);
            canvas.knob ("SmallKnob_127frames.png", plate.translated (209.0f, 29.0f), 0.3f);
            canvas.knob ("BigKnob_127frames.png", plate.translated (268.0f, 13.0f), 0.5f);
        }
    }

    // Drawn over the finished face when the page is open.
    void placeMissingSamplesPage (Canvas& canvas)
    {
        canvas.place ("LumaframeBG.png", {});
        canvas.place ("MissingSamples_BG.png", { 22.0f, 57.0f });

        // The same four slots as the face's sample names; the empty slot gets only its number.
        const char* names[] { "Dusty Keys.wav", "Tape Pad C3.wav", "", "Loop 92 bpm.wav" };

        for (int i = 0; i < 4; ++i)
        {
            // Rows are 40 points apart; each row's buttons sit 8 points below its text area.
            const float y = 136.0f + 40.0f * (float) i;
            canvas.text (juce::String (i + 1), Materials::font (20.0f, true), { 78.0f, y, 40.0f, 40.0f }, juce::Colours::black.withAlpha (0.8f),
                         juce::Justification::centredLeft);

            if (juce::String (names[i]).isNotEmpty())
            {
                canvas.text (names[i], Materials::font (15.0f, true), { 114.0f, y, 210.0f, 40.0f }, juce::Colours::black.withAlpha (0.8f),
                             juce::Justification::centredLeft);
                canvas.text ("/home/user/Samples/Old Drive", Materials::font (15.0f, false), { 327.0f, y, 420.0f, 40.0f },
                             juce::Colours::black.withAlpha (0.8f), juce::Justification::centredLeft);
                canvas.place ("Find_2frames.png", { 758.0f, 144.0f + 40.0f * (float) i }, i == 1 ? 1 : 0);
                canvas.place ("Remove_2frames.png", { 835.0f, 144.0f + 40.0f * (float) i });
            }
        }

        canvas.place ("Close_2frames.png", { 758.0f, 312.0f });
        // The pixel overlay goes last, at 0.6 opacity, so it lies over the whole page.
        canvas.place ("LumaframeBG_Pixels.png", { -2.0f, 0.0f }, 0, false, 0.6f);
    }
}

juce::Image FaceMockup::render (const Images& images, bool pageOpen)
{
    // The picture starts fully transparent, so anything the layers leave uncovered stays clear.
    juce::Image picture (juce::Image::ARGB, juce::roundToInt (editorWidth) * artworkScale,
                         juce::roundToInt (editorHeight) * artworkScale, true, juce::SoftwareImageType());
    Canvas canvas (images, picture);
    placeMenuBar (canvas);
    // The page flag also opens the trimmer panel on the face beneath it.
    placeFace (canvas, pageOpen);

    if (pageOpen)
        placeMissingSamplesPage (canvas);

    return picture;
}
