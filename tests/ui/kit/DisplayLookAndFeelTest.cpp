/*
 * Renders DisplayLookAndFeel's scrollbar and text button into images and checks the alpha of
 * single pixels, then checks the look's display font and popup menu background colour.
 */
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/Fonts.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

TEST (DisplayLookAndFeelTest, ScrollbarsAreOutlinedWithAnInsetThumb)
{
    DisplayLookAndFeel look;
    juce::ScrollBar bar (true);
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 15);

    const auto image = UiTestSupport::render (15, 100, [&] (juce::Graphics& g)
    {
        // A vertical bar, 15 by 100, with the thumb starting at 20 and 30 long; at x 7 the thumb's
        // ink begins at y 22 rather than 21, which is the inset of 2 checked below.
        look.drawScrollbar (g, bar, 0, 0, 15, 100, true, 20, 30, true, true);
    });

    const auto ink = juce::Colours::black.withAlpha (0.8f);
    EXPECT_EQ (image.getPixelAt (0, 5).getAlpha(), ink.getAlpha());      // outline
    EXPECT_EQ (image.getPixelAt (7, 5).getAlpha(), 0);                   // empty track
    EXPECT_EQ (image.getPixelAt (7, 22).getAlpha(), ink.getAlpha());     // thumb, inset by 2
    EXPECT_EQ (image.getPixelAt (7, 21).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 30).getAlpha(), 0);                  // between outline and thumb
}

TEST (DisplayLookAndFeelTest, ButtonsAreDarkAndTheDisplayFaceIsEmbedded)
{
    DisplayLookAndFeel look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setSize (40, 20);

    const auto idle = button.createComponentSnapshot (button.getLocalBounds());
    // Row 3 lies inside the fill and clear of the outline, so it shows the fill's 0.15 alpha on
    // its own, within rounding.
    EXPECT_NEAR (idle.getPixelAt (20, 3).getAlpha(), 0.15f * 255.0f, 2.0f);
    // The outline (0.7) over the half-covered edge of the fill (0.15).
    EXPECT_NEAR (idle.getPixelAt (0, 10).getAlpha(), (0.7f + 0.075f * 0.3f) * 255.0f, 3.0f);

    // Disabling changes only the outline's alpha, so the same edge pixel must come out lighter
    // than in the idle snapshot.
    button.setEnabled (false);
    const auto disabled = button.createComponentSnapshot (button.getLocalBounds());
    // The disabled outline (0.15) over the fill (0.15).
    EXPECT_LT (disabled.getPixelAt (0, 10).getAlpha(), idle.getPixelAt (0, 10).getAlpha());

    button.setLookAndFeel (nullptr);

    ASSERT_NE (look.displayFont.getTypefacePtr(), nullptr);
    EXPECT_EQ (look.displayFont.getTypefacePtr(), Fonts::getDisplay());
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff69aa61));
}
