/*
 * Drives the full editor window on the desktop over a real processor loaded with the built artwork
 * and its built-in preset pack, clicking the menu bar through the window's peer as real input
 * would. SetUp waits for the content library and for the first-start patch's pending history clear
 * before building the editor, so later undo checks see only the test's own loads. Tests pick
 * presets from the Library menu, step with the arrows and undo, enter and leave learn mode,
 * rescale the window and check the save cover. The held presenter captures menus so items can be
 * chosen and closed in code, and snapshots of the bar are written along the way.
 */
#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "MenuTestSupport.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <optional>

namespace
{
    using ButtonID = MenuArea::ButtonID;

    // The whole window over a real processor with the build's artwork and its built-in pack, on the
    // desktop, clicked through its peer as the window system's events arrive.
    class MenuBarWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            // The window opens at scale 1.0, so its width is 950, and the rescale test can expect
            // 1425 at 150%.
            preferences->setScale (1.0f);
            UiTestSupport::useBuiltArtwork (resources);
            ASSERT_TRUE (resources.has_value()) << "the build draws the artwork and the built-in pack first";

            processor = std::make_unique<ReelhouseAudioProcessor>();
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
            // The Library test picks its presets from this built-in kit, so it must be registered
            // before any test runs.
            ASSERT_NE (processor->getCrateKitRegistry()->findCrateKit ("Spoolwick Presets"), nullptr);
            // A first-start patch clears the history shortly after it loads; that is over first.
            TestSupport::pumpMessages (50);
            // Waiting for the pending clear stops it from wiping the test's own undo steps later.
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! processor->isUndoClearPending(); }));

            editor = std::make_unique<ReelhouseAudioProcessorEditor> (*processor);
            editor->setTopLeftPosition (20, 20);
            // On the desktop the editor gets a peer, which click needs to deliver events.
            editor->addToDesktop (0);
            editor->setVisible (true);
            presenter = &MenuTestSupport::holdPresenter (bar());
        }

        void TearDown() override
        {
            UiTestSupport::dismissModalComponents();
            editor.reset();
            // The editor goes before the processor it was built on, and the scale is reset because
            // a test changes it.
            processor.reset();
            preferences->setScale (1.0f);
        }

        MenuArea& bar() { return editor->getMenuArea(); }
        THButton& button (ButtonID id) { return bar().getButton (id); }

        void click (juce::Component& target)
        {
            ASSERT_NE (editor->getPeer(), nullptr);
            UiTestSupport::clickThroughPeer (*editor, target, eventTime);
        }

        /** Opens the Library menu with a click and chooses the patch at that path in it. */
        void pickFromLibrary (const juce::String& path)
        {
            click (button (ButtonID::library));
            ASSERT_TRUE (presenter->menu.has_value()) << "the Library button shows the patch menu";
            EXPECT_TRUE (button (ButtonID::library).getToggleState());
            // Choosing an item runs its action; closing the menu afterwards is what unlights the
            // Library button.
            ASSERT_TRUE (MenuTestSupport::choose (*presenter->menu, path)) << path;
            presenter->closeMenu();
            EXPECT_FALSE (button (ButtonID::library).getToggleState());
        }

        // Program 0's name follows the loaded patch.
        juce::String currentPatch() { return processor->getProgramName (0); }

        const std::shared_ptr<Preferences> preferences = Preferences::getInstance();
        std::optional<UiTestSupport::ScopedResourceFolder> resources;
        std::unique_ptr<ReelhouseAudioProcessor> processor;
        std::unique_ptr<ReelhouseAudioProcessorEditor> editor;
        MenuTestSupport::HeldPresenter* presenter = nullptr;
        juce::int64 eventTime = juce::Time::currentTimeMillis();
    };

    void writeSnapshot (juce::Component& component, const juce::String& fileName, float scale)
    {
        // Rendered at the given scale, 2.0 in these tests, so the image has twice the bar's pixel
        // size.
        ASSERT_TRUE (UiTestSupport::writeSnapshot (component.createComponentSnapshot (component.getLocalBounds(), true, scale),
                                                   fileName));
    }
}

TEST_F (MenuBarWindowTest, LibraryPicksAndArrowsStepWhileTheNameFollows)
{
    pickFromLibrary ("Dustline");
    EXPECT_EQ (currentPatch(), "Dustline");
    // The pick records the built-in kit as the patch's location base.
    EXPECT_EQ (processor->getPatchLocationType(), 2);
    EXPECT_EQ (processor->getPatchLocationBase(), "Spoolwick Presets");

    pickFromLibrary ("Humvale");
    EXPECT_EQ (currentPatch(), "Humvale");

    // The menu now ticks the loaded patch, and choosing it again does nothing.
    click (button (ButtonID::library));
    ASSERT_TRUE (presenter->menu.has_value());
    // The loaded patch is ticked and choosing it again does nothing.
    EXPECT_TRUE (MenuTestSupport::describe (*presenter->menu).contains ("Humvale (ticked) (no action)"));
    presenter->closeMenu();

    const auto siblings = bar().getPresetBrowser().getPresetList();
    // At least three siblings are needed for the steps below, and the list starts at the current
    // patch.
    ASSERT_GE (siblings.size(), 3u);
    ASSERT_EQ (siblings.front().name, "Humvale");
    EXPECT_TRUE (siblings.front().current);

    // Next goes to index 1 then 2, Previous back to 1 then 0, and one more Previous wraps to the
    // last entry.
    click (button (ButtonID::navNext));
    EXPECT_EQ (currentPatch(), siblings[1].name);
    click (button (ButtonID::navNext));
    EXPECT_EQ (currentPatch(), siblings[2].name);
    click (button (ButtonID::navPrev));
    EXPECT_EQ (currentPatch(), siblings[1].name);
    click (button (ButtonID::navPrev));
    click (button (ButtonID::navPrev));
    EXPECT_EQ (currentPatch(), siblings.back().name) << "stepping back from the first wraps to the last";

    // Each load was one step, and Undo names it.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return button (ButtonID::undo).tooltipText == "Undo Load Patch"; }));
    // The last load was the wrap to the last entry, so one undo returns to the entry before it,
    // Humvale.
    click (button (ButtonID::undo));
    EXPECT_EQ (currentPatch(), "Humvale");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return button (ButtonID::redo).tooltipText == "Redo Load Patch"; }));

    // Arming a track brings the monitoring switch; the picture shows the whole bar.
    processor->setRecordEnabled (1, true);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return button (ButtonID::monitor).isVisible(); }));
    writeSnapshot (bar(), "menu-bar.png", 2.0f);
}

TEST_F (MenuBarWindowTest, TheLearnBannerReplacesTheBarUntilExit)
{
    processor->setMidiLearnMode (true);
    // The bar learns of learn mode through messages, so the test waits for the banner.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return bar().getLearnBanner().isVisible(); }));
    writeSnapshot (bar(), "menu-bar-learn.png", 2.0f);

    click (bar().getExitButton());

    // The processor leaves learn mode first; the banner hides once the bar's update arrives.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! processor->isMidiLearnModeActive(); }));
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! bar().getLearnBanner().isVisible(); }));
}

TEST_F (MenuBarWindowTest, TheWindowSizeItemRescalesTheWindowAtOnce)
{
    click (button (ButtonID::hamburger));
    ASSERT_TRUE (presenter->menu.has_value());
    ASSERT_TRUE (MenuTestSupport::choose (*presenter->menu, "Window Size/150%"));
    presenter->closeMenu();

    // The new scale reaches the editor through messages; 950 times 1.5 gives the expected width of
    // 1425.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return std::abs (editor->getContentScale() - 1.5f) < 0.01f; }));
    EXPECT_EQ (editor->getWidth(), 1425);
    // Closing the menu unlights the settings button.
    EXPECT_FALSE (button (ButtonID::hamburger).getToggleState());
}

TEST_F (MenuBarWindowTest, TheSavePageCoversTheBarUntilItCloses)
{
    click (button (ButtonID::save));
    ASSERT_EQ (processor->getCurrentView(), 7);
    EXPECT_TRUE (bar().getBlocker().isVisible());

    click (button (ButtonID::library));
    // The click lands on the cover, so the Library handler never runs and no menu is held.
    EXPECT_FALSE (presenter->menu.has_value()) << "the cover takes the click";

    writeSnapshot (bar(), "menu-bar-blocked.png", 2.0f);
    processor->closeOverlay (7);
    EXPECT_FALSE (bar().getBlocker().isVisible());
}
