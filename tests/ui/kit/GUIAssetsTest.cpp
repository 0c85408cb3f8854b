/*
 * Tests the shared GUIAssets image cache against zip archives written into a per-test resource
 * folder. Repeated look-ups share pixel data, and names match case-sensitively. A miss makes the
 * next request read the archive again. Cached images outlive the archive while any holder lives.
 * Broken archives or entries give null images. Each test holds the cache through getInstance, and
 * SetUp requires that no instance survived the previous test.
 */
#include "base/SharedInstance.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/GUIAssets.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    class GUIAssetsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            // The cache lives only while held; one left over would serve images loaded from an
            // earlier test's archive.
            ASSERT_FALSE (SharedInstance<GUIAssets>::exists()) << "a cache outlived the previous test";
        }

        void writeArchive (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
        {
            UiTestSupport::writeZip (archive, entries);
        }

        const juce::File folder { TestSupport::getTestRoot().getChildFile ("resources") };
        const juce::File archive { folder.getChildFile ("Resources.dat") };
        // Declared after folder because it is built from it, and members are initialised in
        // declaration order.
        const UiTestSupport::ScopedResourceFolder resources { folder };
    };
}

TEST_F (GUIAssetsTest, SameNameSharesPixels)
{
    writeArchive ({ { "KeyShadow.png", UiTestSupport::makePng (juce::Colours::red, 6, 4) } });
    // Keeps the cache alive across both look-ups, so the second can be served from the first's
    // result.
    const auto holder = GUIAssets::getInstance();

    const auto first = GUIAssets::getImage ("KeyShadow.png");
    const auto second = GUIAssets::getImage ("KeyShadow.png");

    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 6);
    EXPECT_EQ (first.getHeight(), 4);
    EXPECT_EQ (first.getPixelAt (2, 2), juce::Colours::red);
    // Image equality compares the shared pixel data rather than pixel values, so this holds only
    // when the same image object is returned.
    EXPECT_TRUE (first == second) << "a second look-up must share the first one's pixel data";
}

TEST_F (GUIAssetsTest, OtherLetterCaseFindsNothing)
{
    writeArchive ({ { "KeyShadow.png", UiTestSupport::makePng (juce::Colours::red) } });
    const auto holder = GUIAssets::getInstance();
    ASSERT_TRUE (GUIAssets::getImage ("KeyShadow.png").isValid());

    for (const auto* name : { "keyshadow.png", "KEYSHADOW.PNG", "KeyShadow.PNG", "Keyshadow.png" })
        EXPECT_TRUE (GUIAssets::getImage (name).isNull()) << name;
}

TEST_F (GUIAssetsTest, MissesAreNotRemembered)
{
    writeArchive ({ { "Panel.png", UiTestSupport::makePng (juce::Colours::green) } });
    const auto holder = GUIAssets::getInstance();

    EXPECT_TRUE (GUIAssets::getImage ("RTZ.png").isNull());

    // The archive is read again on the next request for a missing name.
    writeArchive ({ { "Panel.png", UiTestSupport::makePng (juce::Colours::green) },
                    { "RTZ.png", UiTestSupport::makePng (juce::Colours::blue) } });
    const auto found = GUIAssets::getImage ("RTZ.png");
    ASSERT_TRUE (found.isValid());
    EXPECT_EQ (found.getPixelAt (1, 1), juce::Colours::blue);
}

TEST_F (GUIAssetsTest, TwoHoldersShareOneCacheUntilTheLastGoes)
{
    writeArchive ({ { "Panel.png", UiTestSupport::makePng (juce::Colours::green) } });

    auto first = GUIAssets::getInstance();
    auto second = GUIAssets::getInstance();
    ASSERT_EQ (first.get(), second.get());

    const auto loaded = first->loadImage ("Panel.png");
    ASSERT_TRUE (loaded.isValid());

    // Once cached, the archive is not needed any more, by either holder.
    ASSERT_TRUE (archive.deleteFile());
    // The archive is gone, so these can only succeed from the cache.
    EXPECT_TRUE (second->loadImage ("Panel.png") == loaded);
    EXPECT_TRUE (GUIAssets::getImage ("Panel.png") == loaded);

    first.reset();
    EXPECT_TRUE (SharedInstance<GUIAssets>::exists());
    second.reset();
    EXPECT_FALSE (SharedInstance<GUIAssets>::exists());

    // A fresh cache starts empty: without the archive the image is gone.
    const auto fresh = GUIAssets::getInstance();
    // The archive was deleted above, so a new cache has nothing to load from.
    EXPECT_TRUE (fresh->loadImage ("Panel.png").isNull());
}

TEST_F (GUIAssetsTest, BrokenSourcesGiveNullImages)
{
    const auto holder = GUIAssets::getInstance();

    // No archive at all.
    EXPECT_TRUE (GUIAssets::getImage ("Panel.png").isNull());

    // An entry that is not an image, and an empty one.
    juce::MemoryBlock text ("not a picture", 13);
    writeArchive ({ { "Panel.png", text }, { "Empty.png", {} } });
    EXPECT_TRUE (GUIAssets::getImage ("Panel.png").isNull());
    EXPECT_TRUE (GUIAssets::getImage ("Empty.png").isNull());

    // A file that is not a zip archive.
    ASSERT_TRUE (archive.replaceWithText ("garbage"));
    // The earlier miss for this name was not kept, so the archive is read again and now fails as a
    // non-zip file.
    EXPECT_TRUE (GUIAssets::getImage ("Panel.png").isNull());
}
