/*
 * Opens the resource archive at the path the build provides and checks it against artworkTable:
 * the same entries and no others, decoded images at double size with their frames, cassette
 * designs at the custom artwork size, and one shared entry time. The font tests then check that
 * interface names map onto the embedded typefaces, that each typeface is made once, and that the
 * display face draws outlines.
 */
#include "artwork/ArtworkTable.h"
#include "ui/kit/Fonts.h"
#include <gtest/gtest.h>
#include <memory>

// The resource archive as the build drew it, and the embedded fonts.

namespace
{
    juce::String nameOf (const ArtworkEntry& entry)
    {
        // Built from the pointer and length, so the name needs no terminating zero.
        return juce::String (entry.name.data(), entry.name.size());
    }

    juce::Image decodeEntry (juce::ZipFile& zip, const juce::ZipFile::ZipEntry& entry)
    {
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (entry));
        // A missing stream gives an invalid image, so the test fails on isValid instead of
        // crashing.
        return stream != nullptr ? juce::ImageFileFormat::loadFrom (*stream) : juce::Image();
    }
}

class ResourceArchive : public ::testing::Test
{
protected:
    juce::ZipFile zip { juce::File (SPOOLWICK_TEST_RESOURCE_ARCHIVE) };
};

TEST_F (ResourceArchive, HoldsEveryImageOfTheTableAndNothingElse)
{
    // Equal counts plus every table name being found means the archive holds nothing extra, as
    // long as the table names are distinct.
    ASSERT_EQ (zip.getNumEntries(), (int) artworkTable.size());

    for (const auto& entry : artworkTable)
        EXPECT_GE (zip.getIndexOfFileName (nameOf (entry)), 0) << nameOf (entry);
}

TEST_F (ResourceArchive, EveryImageDecodesAtTwiceItsSizeWithItsFrames)
{
    for (const auto& entry : artworkTable)
    {
        SCOPED_TRACE (nameOf (entry));
        const auto* zipEntry = zip.getEntry (nameOf (entry));
        ASSERT_NE (zipEntry, nullptr);

        const auto image = decodeEntry (zip, *zipEntry);
        ASSERT_TRUE (image.isValid());
        // Frames are stacked vertically at twice their size: a 10 x 20 entry with 3 frames must
        // decode to 20 x 120.
        EXPECT_EQ (image.getWidth(), entry.width * 2);
        EXPECT_EQ (image.getHeight(), entry.height * entry.frames * 2);
        // Neither side may exceed 16384 pixels.
        EXPECT_LE (juce::jmax (image.getWidth(), image.getHeight()), 16384);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST_F (ResourceArchive, CassetteDesignsHaveTheCustomArtworkSize)
{
    // Custom artwork must be 442 x 282 pixels and is drawn over design 2: the designs match it.
    for (int number = 1; number <= 15; ++number)
    {
        // Names run from Tape01.png to Tape15.png.
        const auto name = "Tape" + juce::String (number).paddedLeft ('0', 2) + ".png";
        const auto* zipEntry = zip.getEntry (name);
        ASSERT_NE (zipEntry, nullptr) << name;

        const auto image = decodeEntry (zip, *zipEntry);
        EXPECT_EQ (image.getWidth(), 442) << name;
        EXPECT_EQ (image.getHeight(), 282) << name;
    }
}

TEST_F (ResourceArchive, EntriesCarryOneFixedTime)
{
    // A fixed time for every entry keeps the archive's bytes the same from build to build.
    ASSERT_GT (zip.getNumEntries(), 0);
    // Every entry is compared with the first entry's time.
    const auto first = zip.getEntry (0)->fileTime;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        EXPECT_EQ (zip.getEntry (i)->fileTime, first) << zip.getEntry (i)->filename;
}

//==================================================================================================
TEST (Fonts, InterfaceNamesMapOntoTheEmbeddedFaces)
{
    struct Case { const char* name; int style; const char* family; const char* faceStyle; };

    // Matching ignores case, and Arial and Helvetica both map to the same faces; the display font
    // name gives its Bold face even when a plain style is asked for.
    const Case cases[] {
        { "Arial", juce::Font::bold, "Liberation Sans", "Bold" },
        { "Arial", juce::Font::plain, "Liberation Sans", "Regular" },
        { "Helvetica", juce::Font::plain, "Liberation Sans", "Regular" },
        { "Helvetica", juce::Font::bold, "Liberation Sans", "Bold" },
        { "arial", juce::Font::bold, "Liberation Sans", "Bold" },
        { Fonts::displayFontName, juce::Font::plain, Fonts::displayFontName, "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.style));
        const auto typeface = Fonts::getTypefaceForFont (juce::Font (c.name, 14.0f, c.style));
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.faceStyle);
    }
}

TEST (Fonts, UnknownNamesHaveNoEmbeddedFace)
{
    // Names without an embedded face give nullptr, whatever the style.
    for (const auto* name : { "Comic Sans MS", "Times New Roman", "<Sans-Serif>" })
        EXPECT_EQ (Fonts::getTypefaceForFont (juce::Font (name, 14.0f, juce::Font::bold)), nullptr) << name;
}

TEST (Fonts, EachTypefaceIsMadeOnceAndDrawsGlyphs)
{
    // Equal pointers show that the typeface is made once and cached, and that Arial plain resolves
    // to the same regular face.
    EXPECT_EQ (Fonts::getSansBold(), Fonts::getSansBold());
    EXPECT_EQ (Fonts::getTypefaceForFont (juce::Font ("Arial", 12.0f, juce::Font::plain)), Fonts::getSansRegular());

    // The value displays' characters have outlines in the display face.
    juce::GlyphArrangement glyphs;
    // At 7 points this short text is still wider than 20 units, which shows that real glyph
    // outlines were drawn and not empty boxes.
    glyphs.addLineOfText (Fonts::getDisplayFont (7.0f), "500ms 3/16", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    EXPECT_FALSE (outline.isEmpty());
    EXPECT_GT (outline.getBounds().getWidth(), 20.0f);
}
