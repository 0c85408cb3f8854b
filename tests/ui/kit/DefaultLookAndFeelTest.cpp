/*
 * Holding the shared DefaultLookAndFeel makes it the framework's default look and maps common
 * interface font names to the embedded faces. Once the last holder goes, the instance no longer
 * exists and the default look is another one.
 */
#include "base/SharedInstance.h"
#include "ui/kit/DefaultLookAndFeel.h"
#include "ui/kit/Fonts.h"
#include <gtest/gtest.h>

TEST (DefaultLookAndFeelTest, MapsTheInterfaceFontsToTheEmbeddedFacesWhileHeld)
{
    {
        const auto holder = DefaultLookAndFeel::getInstance();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), holder.get());
        EXPECT_EQ (DefaultLookAndFeel::getInstance(), holder) << "every editor shares one";

        const auto arialBold = juce::Font ("Arial", 14.0f, juce::Font::bold).getTypefacePtr();
        ASSERT_NE (arialBold, nullptr);
        // The bold request resolves to the embedded bold face itself.
        EXPECT_EQ (arialBold, Fonts::getSansBold());

        const auto helvetica = juce::Font ("Helvetica", 12.0f, juce::Font::plain).getTypefacePtr();
        EXPECT_EQ (helvetica, Fonts::getSansRegular());

        // Names that are not embedded still get a typeface of the system.
        EXPECT_NE (juce::Font ("No Such Face", 12.0f, juce::Font::plain).getTypefacePtr(), nullptr);
    }

    // Leaving the scope dropped the last holder.
    EXPECT_FALSE (SharedInstance<DefaultLookAndFeel>::exists());
    EXPECT_EQ (dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
