/*
 * Checks PopupLookAndFeel's fonts and colours, then the way it draws buttons, button text,
 * progress bars and labels. Drawing is checked by rendering into images and sampling single pixels
 * or scanning every pixel for ink. LookedButton attaches the look to a 60 by 20 text button and
 * detaches it again on destruction, so each drawing test starts from a freshly set-up button.
 */
#include "ui/kit/PopupLookAndFeel.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // A button height and the font height expected for it.
    struct FontHeightCase
    {
        int buttonHeight;
        float fontHeight;
    };

    void PrintTo (const FontHeightCase& c, std::ostream* os) { *os << c.buttonHeight << " px high"; }

    class TextButtonFontTest : public ::testing::TestWithParam<FontHeightCase> {};

    // A text button with the popup look, drawn into an image.
    struct LookedButton
    {
        LookedButton()
        {
            button.setLookAndFeel (&look);
            button.setSize (60, 20);
        }

        ~LookedButton() { button.setLookAndFeel (nullptr); }

        juce::Image draw() { return button.createComponentSnapshot (button.getLocalBounds()); }

        PopupLookAndFeel look;
        juce::TextButton button { "" };
    };

    bool isTransparent (juce::Colour c) { return c.getAlpha() == 0; }
}

TEST_P (TextButtonFontTest, IsArialAtSixTenthsOfTheHeightButAtMostSixteen)
{
    PopupLookAndFeel look;
    juce::TextButton button;
    const auto font = look.getTextButtonFont (button, GetParam().buttonHeight);
    EXPECT_EQ (font.getTypefaceName(), "Arial");
    EXPECT_FALSE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), GetParam().fontHeight);
}

// The font is 0.6 times the button height, capped at 16: 40 gives 24, which is capped to 16, 20
// gives 12, and 10 gives 6.
INSTANTIATE_TEST_SUITE_P (Heights, TextButtonFontTest, ::testing::Values (
    FontHeightCase { 40, 16.0f }, FontHeightCase { 20, 12.0f }, FontHeightCase { 10, 6.0f }));

TEST (PopupLookAndFeelTest, FontsOfMenusAndSliderPopups)
{
    PopupLookAndFeel look;
    juce::Slider slider;

    const auto menuFont = look.getPopupMenuFont();
    EXPECT_EQ (menuFont.getTypefaceName(), "Arial");
    EXPECT_FLOAT_EQ (menuFont.getHeight(), 15.0f);

    const auto sliderFont = look.getSliderPopupFont (slider);
    EXPECT_EQ (sliderFont.getTypefaceName(), "Helvetica");
    EXPECT_FLOAT_EQ (sliderFont.getHeight(), 13.0f);
}

TEST (PopupLookAndFeelTest, ButtonsAreFilledByStateAndOutlinedWhenEnabled)
{
    LookedButton on;
    on.button.setToggleState (true, juce::dontSendNotification);
    const auto onImage = on.draw();
    // (5, 10) lies inside the 60 by 20 button and (0, 10) on its left edge, where the outline is
    // drawn.
    EXPECT_EQ (onImage.getPixelAt (5, 10), juce::Colours::white);
    EXPECT_EQ (onImage.getPixelAt (0, 10), juce::Colours::black);

    LookedButton off;
    const auto offImage = off.draw();
    EXPECT_TRUE (isTransparent (offImage.getPixelAt (5, 10))) << "an off button has no fill";
    EXPECT_EQ (offImage.getPixelAt (0, 10), juce::Colours::black);

    LookedButton disabled;
    disabled.button.setEnabled (false);
    const auto disabledImage = disabled.draw();
    EXPECT_TRUE (isTransparent (disabledImage.getPixelAt (0, 10))) << "a disabled button has no outline";
    EXPECT_TRUE (isTransparent (disabledImage.getPixelAt (5, 10)));
}

TEST (PopupLookAndFeelTest, ButtonTextTakesTheOnOrOffColourAndDimsWhenDisabled)
{
    // Scans every pixel of the drawn text and keeps the most opaque one, the first found on ties,
    // as the text's ink colour.
    const auto textInk = [] (bool toggled, bool down, bool enabled)
    {
        LookedButton b;
        b.button.setSize (60, 40);
        // Wide letters leave plenty of ink to sample.
        b.button.setButtonText ("WWW");
        b.button.setToggleState (toggled, juce::dontSendNotification);
        b.button.setEnabled (enabled);
        // Distinct on and off colours reveal which one the text used.
        b.look.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
        b.look.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);

        // Draws the text alone, with highlighting off and the down state as given.
        const auto image = UiTestSupport::render (60, 40, [&] (juce::Graphics& g) { b.look.drawButtonText (g, b.button, false, down); });

        juce::Colour strongest = juce::Colours::transparentBlack;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > strongest.getAlpha())
                    strongest = c;
        return strongest;
    };

    const auto on = textInk (true, false, true);
    EXPECT_GT (on.getRed(), 200);
    EXPECT_EQ (on.getBlue(), 0);

    // Down while not toggled still draws in the on colour.
    const auto down = textInk (false, true, true);
    EXPECT_GT (down.getRed(), 200);

    const auto off = textInk (false, false, true);
    EXPECT_GT (off.getBlue(), 200);
    EXPECT_EQ (off.getRed(), 0);

    const auto disabled = textInk (false, false, false);
    // Disabled text keeps about 42 percent of the enabled text's alpha, within 0.03.
    EXPECT_NEAR ((float) disabled.getAlpha() / (float) off.getAlpha(), 0.42f, 0.03f);
}

TEST (PopupLookAndFeelTest, FullProgressFillsTheWholeBar)
{
    PopupLookAndFeel look;
    look.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::blue);
    look.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::red);
    // The bar is built on this double, but each draw below is handed its value directly.
    double progress = 1.0;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&look);
    bar.setSize (100, 10);

    for (const auto value : { 1.0, 0.5 })
    {
        const auto image = UiTestSupport::render (100, 10, [&] (juce::Graphics& g)
        {
            look.drawProgressBar (g, bar, 100, 10, value, "ignored");
        });

        // The left end is foreground at any progress; x 97 is foreground only when the bar is
        // full.
        EXPECT_EQ (image.getPixelAt (2, 5), juce::Colours::red);
        EXPECT_EQ (image.getPixelAt (97, 5), value >= 1.0 ? juce::Colours::red : juce::Colours::blue) << value;
    }

    // Unknown progress: the foreground shows as stripes over the background.
    const auto striped = UiTestSupport::render (100, 10, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 100, 10, -1.0, {}); });
    int foregroundPixels = 0;
    // Counts foreground pixels along row 5 by their red channel; the stripes should cover some but
    // not all of the row, between 20 and 80 of 100.
    for (int x = 0; x < 100; ++x)
        if (striped.getPixelAt (x, 5).getRed() > 128)
            ++foregroundPixels;
    EXPECT_GT (foregroundPixels, 20);
    EXPECT_LT (foregroundPixels, 80);

    bar.setLookAndFeel (nullptr);
}

TEST (PopupLookAndFeelTest, LabelsBeingEditedAreNotDrawn)
{
    PopupLookAndFeel look;
    juce::Component parent;
    parent.setSize (200, 40);
    juce::Label label ({}, "WWWW");
    label.setLookAndFeel (&look);
    label.setEditable (true);
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 200, 40);

    const auto anyInk = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;
        return false;
    };

    // Before editing, the label's text leaves ink.
    EXPECT_TRUE (anyInk (UiTestSupport::render (200, 40, [&] (juce::Graphics& g) { look.drawLabel (g, label); })));

    // Once its editor shows, drawLabel draws nothing at all, not even a background.
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    EXPECT_FALSE (anyInk (UiTestSupport::render (200, 40, [&] (juce::Graphics& g) { look.drawLabel (g, label); })));

    // hideEditor(true) throws the edit away before the look is detached.
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}

TEST (PopupLookAndFeelTest, ColoursOfMenusBubblesAndEditors)
{
    PopupLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff358cab));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff2c6883));
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), juce::Colour (0xff0c2028));
    EXPECT_EQ (look.findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xffffffe0));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff0d0d0d));
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightedTextColourId), juce::Colour (0xff64a45b));
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId), juce::Colours::white.withAlpha (0.8f));
}
