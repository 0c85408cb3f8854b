/*
 * Checks that the main face and the menu bar paint their artwork from a resource archive, and that
 * they stay opaque without one. The fixture points resource lookup at a fresh folder under the
 * test root. The first test writes a zip there holding a red 8 by 8 panel and a blue bar image
 * before it builds the processor and both areas.
 */
#include "ui/editor/MainArea.h"
#include "ui/editor/MenuArea.h"
#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

namespace
{
    class FaceArtworkTest : public ::testing::Test
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }

        // Declared before resources because members are built in declaration order, and the scoped
        // resource folder is made from this path.
        const juce::File folder { TestSupport::getTestRoot().getChildFile ("resources") };
        const UiTestSupport::ScopedResourceFolder resources { folder };
    };
}

TEST_F (FaceArtworkTest, FaceAndBarDrawTheirArtworkWhenPresent)
{
    UiTestSupport::writeZip (folder.getChildFile ("Resources.dat"),
                             { { "Panel.png", UiTestSupport::makePng (juce::Colours::red, 8, 8) },
                               { "MenuBG_NoLogo.png", UiTestSupport::makePng (juce::Colours::blue, 8, 8) } });
    ReelhouseAudioProcessor processor;
    EditorServices services (processor);
    MainArea face (processor, processor.getParameterState(), services);
    MenuArea bar (processor, processor.getParameterState(), services);

    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 950, 650));
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 950, 29));
    // The art is scaled to the area, so its colour comes through resampled.
    const auto facePixel = face.createComponentSnapshot ({ 400, 300, 1, 1 }).getPixelAt (0, 0);
    // The 8 by 8 image is stretched to 950 by 650, so the pixel is tested within margins: red
    // above 240, and green plus blue under 10.
    EXPECT_GT (facePixel.getRed(), 240);
    EXPECT_LT (facePixel.getGreen() + facePixel.getBlue(), 10);
    const auto barPixel = bar.createComponentSnapshot ({ 100, 14, 1, 1 }).getPixelAt (0, 0);
    EXPECT_GT (barPixel.getBlue(), 240);
    EXPECT_LT (barPixel.getRed() + barPixel.getGreen(), 10);
    EXPECT_FALSE (face.handleEscapeKey()) << "nothing is open in the learn overlay";
}

TEST_F (FaceArtworkTest, WithoutArtworkTheyStillCoverTheirArea)
{
    ReelhouseAudioProcessor processor;
    EditorServices services (processor);
    MainArea face (processor, processor.getParameterState(), services);
    MenuArea bar (processor, processor.getParameterState(), services);

    EXPECT_TRUE (face.isOpaque());
    EXPECT_TRUE (bar.isOpaque());
    EXPECT_EQ (face.createComponentSnapshot ({ 400, 300, 1, 1 }).getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (bar.createComponentSnapshot ({ 100, 14, 1, 1 }).getPixelAt (0, 0).getAlpha(), 255);
}
