/*
 * Renders MenuLookAndFeel's button background for each mix of toggle, enabled, hover and press
 * state, then samples the alpha at the button's centre and at its left edge and checks that any
 * visible inside is light grey. A second test reads colours that the menu look and the delay look
 * set, plus one the menu look leaves at its base value.
 */
#include "ui/kit/MenuLookAndFeel.h"
#include "ui/kit/DelayLookAndFeel.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // One state of a 40 by 20 button, with the alphas expected at its centre and at its left edge.
    struct ButtonStateCase
    {
        const char* name;
        bool toggled, enabled, highlighted, down;
        int insideAlpha;        // of the light grey inside the outline
        int outlineAlpha;       // -1: not checked (a half-covered fill lies over it)
    };

    // Lets gtest print a case by its name.
    void PrintTo (const ButtonStateCase& c, std::ostream* os) { *os << c.name; }

    class MenuButtonTest : public ::testing::TestWithParam<ButtonStateCase> {};
}

TEST_P (MenuButtonTest, OutlinesAndFillsByState)
{
    const auto& c = GetParam();
    MenuLookAndFeel look;
    juce::TextButton button;
    button.setSize (40, 20);
    button.setToggleState (c.toggled, juce::dontSendNotification);
    button.setEnabled (c.enabled);

    const auto image = UiTestSupport::render (40, 20, [&] (juce::Graphics& g)
    {
        // Red is passed as the background colour, yet the inside is expected to be light grey, so
        // that argument never shows in the inside pixel.
        look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
    });

    const auto inside = image.getPixelAt (20, 10);
    const auto outline = image.getPixelAt (0, 10);
    EXPECT_NEAR (inside.getAlpha(), c.insideAlpha, 2);
    if (c.outlineAlpha >= 0)
        EXPECT_NEAR (outline.getAlpha(), c.outlineAlpha, 2);
    // Channels are checked only where the inside has some alpha, since a fully transparent pixel
    // carries no colour worth comparing.
    if (inside.getAlpha() > 0)
        for (const auto channel : { inside.getRed(), inside.getGreen(), inside.getBlue() })
            EXPECT_NEAR (channel, 0xcc, 2) << "light grey";
}

// The disabled states roughly halve what the enabled ones show: On's inside of 255 becomes 128,
// and so does Idle's outline.
INSTANTIATE_TEST_SUITE_P (States, MenuButtonTest, ::testing::Values (
    ButtonStateCase { "Idle", false, true, false, false, 0, 255 },
    ButtonStateCase { "Hovered", false, true, true, false, 64, 255 },
    ButtonStateCase { "Pressed", false, true, true, true, 255, 255 },
    ButtonStateCase { "On", true, true, false, false, 255, 255 },
    ButtonStateCase { "DisabledOn", true, false, false, false, 128, -1 },
    ButtonStateCase { "DisabledIdle", false, false, false, false, 0, 128 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MenuLookAndFeelTest, VariantsRecolourTheirMenus)
{
    const MenuLookAndFeel menu;
    EXPECT_EQ (menu.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff222222));
    EXPECT_EQ (menu.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffdcdcdc));
    EXPECT_EQ (menu.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffcccccc));
    // What the variant leaves alone stays the base's.
    EXPECT_EQ (menu.findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xffffffe0));

    const DelayLookAndFeel delay;
    EXPECT_EQ (delay.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xffa1bb3d));
    EXPECT_EQ (delay.findColour (juce::PopupMenu::textColourId), juce::Colour (0xff212709));
    EXPECT_EQ (delay.findColour (juce::TextButton::textColourOffId), juce::Colours::white.withAlpha (0.8f));
}
