#include "ui/editor/UnsupportedStateOverlay.h"
#include <gtest/gtest.h>

TEST (UnsupportedStateOverlayTest, NamesTheVersionAndTheHighestReadableOne)
{
    EXPECT_EQ (UnsupportedStateOverlay::getTitle(), "A newer Spoolwick version is required");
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
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::black.withAlpha (0.7f));
    EXPECT_EQ (image.getPixelAt (175, 224), juce::Colour ((juce::uint8) 38, (juce::uint8) 38, (juce::uint8) 38));
    // The box is 620 x 250 and centred: just outside it the cover shows again.
    EXPECT_EQ (image.getPixelAt (161, 339), juce::Colours::black.withAlpha (0.7f));
    EXPECT_EQ (image.getPixelAt (789, 339), juce::Colours::black.withAlpha (0.7f));
}
