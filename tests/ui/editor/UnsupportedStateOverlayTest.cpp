/*
 * Checks the overlay shown for a session whose state format is newer than this build reads. The
 * title and message are static and take the session's format number, while an instance stores the
 * number, which is 0 until it is set. A snapshot at the face's 950 × 679 checks the dimming cover
 * and the opaque box. The message is laid out the way the overlay paints it, to prove it fits and
 * breaks well even for the widest version numbers.
 */
#include "ui/editor/UnsupportedStateOverlay.h"
#include "ui/kit/DefaultLookAndFeel.h"
#include <gtest/gtest.h>
#include <map>

TEST (UnsupportedStateOverlayTest, NamesTheVersionAndTheHighestReadableOne)
{
    EXPECT_EQ (UnsupportedStateOverlay::getTitle(), "A newer Spoolwick version is required");
    // The message gives the session's format and 2 as the highest format this build reads.
    EXPECT_EQ (UnsupportedStateOverlay::getMessage (3),
               "This session uses state format 3, while this version of Spoolwick supports formats up to 2.\n\n"
               "To protect the session, its original plugin state has been preserved unchanged. "
               "Update Spoolwick to open it. Controls are disabled in this instance.");

    UnsupportedStateOverlay overlay;
    EXPECT_EQ (overlay.getStateFormatVersion(), 0);
    overlay.setStateFormatVersion (7);
    EXPECT_EQ (overlay.getStateFormatVersion(), 7);
}

TEST (UnsupportedStateOverlayTest, DimsEverythingAroundItsBox)
{
    UnsupportedStateOverlay overlay;
    overlay.setSize (950, 679);
    overlay.setStateFormatVersion (3);

    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // A corner pixel shows the cover: black at alpha 0.7 over nothing.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::black.withAlpha (0.7f));
    // (175, 224) lies 10 pixels inside the box's top-left corner at ((950 − 620) / 2, (679 − 250)
    // / 2) = (165, 214), and it is solid grey 38.
    EXPECT_EQ (image.getPixelAt (175, 224), juce::Colour ((juce::uint8) 38, (juce::uint8) 38, (juce::uint8) 38));
    // The box is 620 x 250 and centred: just outside it the cover shows again.
    EXPECT_EQ (image.getPixelAt (161, 339), juce::Colours::black.withAlpha (0.7f));
    // The box spans x 165 to 784, so 161 and 789 are four and five pixels beyond its sides.
    EXPECT_EQ (image.getPixelAt (789, 339), juce::Colours::black.withAlpha (0.7f));
}

TEST (UnsupportedStateOverlayTest, TheMessageFitsItsAreaAndLeavesNoWordAlone)
{
    const auto defaultLook = DefaultLookAndFeel::getInstance();   // the embedded faces measure the text
    const juce::Rectangle<int> cover (0, 0, 950, 679);
    const auto box = juce::Rectangle<int> (165, 214, 620, 250);

    // Up to the largest int, so the longest number still has to fit.
    for (const auto version : { 3, 10, 12345, 2147483647 })
    {
        SCOPED_TRACE (version);
        const auto area = UnsupportedStateOverlay::getMessageArea (cover, version);
        EXPECT_TRUE (box.contains (area));

        // Laid out as paint draws it.
        juce::GlyphArrangement drawn;
        // At most 6 lines, with a minimum horizontal scale of 1.0 so the text is never squeezed.
        drawn.addFittedText (UnsupportedStateOverlay::getMessageFont(), UnsupportedStateOverlay::getMessage (version),
                             (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                             juce::Justification::centred, 6, 1.0f);
        const auto bounds = drawn.getBoundingBox (0, -1, false);
        // Half a pixel of slack allows for glyph bounds that fall between pixels.
        EXPECT_TRUE (area.toFloat().expanded (0.5f).contains (bounds)) << bounds.toString() << " in " << area.toString();

        std::map<int, juce::String> lines;
        // Groups the glyphs into lines by their rounded baseline; the map keeps the lines in order
        // from the top.
        for (int i = 0; i < drawn.getNumGlyphs(); ++i)
            lines[juce::roundToInt (drawn.getGlyph (i).getBaselineY())] += juce::String::charToString (drawn.getGlyph (i).getCharacter());

        int textLines = 0;
        for (const auto& [y, text] : lines)
        {
            // Skips lines that hold only blanks, such as the gap the blank line in the message
            // leaves.
            if (text.trim().isEmpty())
                continue;
            ++textLines;
            // A space left after trimming means at least two words share the line.
            EXPECT_TRUE (text.trim().containsChar (' ')) << "a word alone on a line: \"" << text.trim() << "\"";
        }
        EXPECT_GE (textLines, 3);
    }
}
