#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "MenuTestSupport.h"
#include "WindowManagerStandIn.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/MenuLookAndFeel.h"
#include "ui/kit/ScreenUserArea.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#include <gtest/gtest.h>
#include <optional>

// The framework's app window makes its processor through the plug-in's creation hook, as the
// Standalone app does.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReelhouseAudioProcessor();
}

namespace
{
    using ButtonID = MenuArea::ButtonID;

    const juce::String sizeMenu { "Window Size/" };

    struct WindowCase
    {
        const char* name;
        juce::Rectangle<int> screen;            // the screen's user area
        float storedScale;
        std::optional<juce::Point<int>> savedPosition;   // where the app last closed its window
        float shownAtOpen;
        const char* disabledSizes;              // the greyed sizes, "|"-separated
        const char* chosenSize;                 // the item then chosen; empty: none
        float shownAfterChoice;                 // the stored scale after the choice too
    };

    void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.name; }

    const juce::StringArray offeredSizes { "50%", "75%", "100%", "125%", "150%", "175%", "200%" };

    juce::String sizeLabel (float scale) { return juce::String (juce::roundToInt (scale * 100.0f)) + "%"; }

    // The Standalone app's own window, made as the app makes it (with the processor it creates
    // through the creation hook), on a screen of the case's size, with the bar's menus held
    // instead of shown. The app remembers its window position in its settings.
    class StandaloneWindowTest : public ::testing::TestWithParam<WindowCase>
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            UiTestSupport::useBuiltArtwork (resources);
        }

        void TearDown() override
        {
            UiTestSupport::dismissModalComponents();
            window.reset();
            // The window's processor made the whole process look like the app; the other tests'
            // processors are plain ones again.
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
            preferences->setScale (1.0f);
        }

        void openWindow (const WindowCase& c)
        {
            preferences->setScale (c.storedScale);
            if (c.savedPosition.has_value())
            {
                settings.setValue ("windowX", c.savedPosition->x);
                settings.setValue ("windowY", c.savedPosition->y);
            }

            window = std::make_unique<juce::StandaloneFilterWindow> ("Spoolwick", juce::Colours::black, &settings, false);
            window->setVisible (true);
            shown = window.get();

            auto* processor = window->getAudioProcessor();
            ASSERT_NE (processor, nullptr);
            ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
            editor = dynamic_cast<ReelhouseAudioProcessorEditor*> (processor->getActiveEditor());
            ASSERT_NE (editor, nullptr);
            presenter = &MenuTestSupport::holdPresenter (editor->getMenuArea());
        }

        /** The window's bounds on screen with whatever frame the window system puts around it. */
        juce::Rectangle<int> outerBounds()
        {
            auto bounds = shown->getScreenBounds();
            if (auto* peer = shown->getPeer())
                if (const auto frame = peer->getFrameSizeIfPresent())
                    bounds = frame->addedTo (bounds);
            return bounds;
        }

        /** Waits for the window to lie wholly on the screen, then lets every pending event arrive
            and checks that it still does. */
        void expectWholeWindowOnScreen (const juce::Rectangle<int>& screen, const juce::String& when)
        {
            SCOPED_TRACE (when);
            TestSupport::pumpMessagesUntil ([&] { return shown->isShowing() && screen.contains (outerBounds()); });
            TestSupport::pumpMessages (100);
            EXPECT_TRUE (shown->isShowing());
            EXPECT_TRUE (screen.contains (outerBounds())) << outerBounds().toString() << " on " << screen.toString();
            EXPECT_EQ (editor->getScreenBounds().getY() - outerBounds().getY(), shown->getTitleBarHeight() + 1)
                << "the title bar and the border's top are above the editor, on the screen too";
        }

        /** Shows the processor's editor in a window of the test's own, at that place on screen. */
        void showEditorIn (juce::DocumentWindow& window, juce::AudioProcessor& processor, juce::Point<int> position)
        {
            window.setContentOwned (processor.createEditorIfNeeded(), true);
            window.setTopLeftPosition (position);
            window.setVisible (true);
            shown = &window;
            editor = dynamic_cast<ReelhouseAudioProcessorEditor*> (processor.getActiveEditor());
        }

        void click (juce::Component& target)
        {
            ASSERT_NE (shown->getPeer(), nullptr);
            UiTestSupport::clickThroughPeer (*shown, target, eventTime);
        }

        /** Opens the settings menu with a click on its button, as the user does, and keeps it. */
        const juce::PopupMenu& openSettingsMenu()
        {
            presenter->closeMenu();
            click (editor->getMenuArea().getButton (ButtonID::hamburger));
            EXPECT_TRUE (presenter->menu.has_value()) << "the settings button shows its menu";
            if (! presenter->menu.has_value())
                presenter->menu.emplace();
            return *presenter->menu;
        }

        /** The window sizes of the menu with that flag ("(ticked)" or "(disabled)"), "|"-separated. */
        static juce::String sizesMarked (const juce::PopupMenu& menu, const juce::String& flag)
        {
            juce::StringArray found;
            for (const auto& line : MenuTestSupport::describe (menu))
                if (line.startsWith (sizeMenu) && line.contains (flag))
                    found.add (line.fromFirstOccurrenceOf (sizeMenu, false, false).upToFirstOccurrenceOf (" ", false, false));
            return found.joinIntoString ("|");
        }

        /** Draws the screen with the window where it lies, the window size list shown over it. */
        void writeSnapshot (const juce::Rectangle<int>& screen, const juce::PopupMenu& menu)
        {
            const auto* sizes = MenuTestSupport::findItem (menu, "Window Size");
            ASSERT_TRUE (sizes != nullptr && sizes->subMenu != nullptr);

            MenuLookAndFeel look;
            auto list = *sizes->subMenu;
            list.setLookAndFeel (&look);
            auto& button = editor->getMenuArea().getButton (ButtonID::hamburger);
            list.showMenuAsync (juce::PopupMenu::Options().withParentComponent (&editor->getContentWrapper()).withTargetComponent (&button));

            // The framework's menu window goes into the content wrapper, named "menu".
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
            {
                for (auto* child : editor->getContentWrapper().getChildren())
                    if (child->getName() == "menu" && child->isShowing())
                        return true;
                return false;
            }));

            const auto image = UiTestSupport::render (screen.getWidth(), screen.getHeight(), [&] (juce::Graphics& g)
            {
                g.fillAll (juce::Colour (0xff3a4a5a));
                const auto at = outerBounds().getPosition() - screen.getPosition();
                g.drawImageAt (shown->createComponentSnapshot (shown->getLocalBounds()), at.x, at.y);

                // The editor draws through OpenGL, which a snapshot cannot read back: its content
                // (with the menu inside it) is drawn in software over it.
                auto& content = editor->getContentWrapper();
                const auto inWindow = shown->getLocalArea (editor, editor->getLocalBounds()).translated (at.x, at.y);
                g.drawImageAt (content.createComponentSnapshot (content.getLocalBounds(), true, editor->getContentScale()),
                               inWindow.getX(), inWindow.getY());
                g.setColour (juce::Colours::orange);
                g.drawRect (juce::Rectangle<int> (screen.getWidth(), screen.getHeight()), 2);
            });

            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (UiTestSupport::writeSnapshot (image, "standalone-window-size.png"));
        }

        const std::shared_ptr<Preferences> preferences = Preferences::getInstance();
        std::optional<UiTestSupport::ScopedResourceFolder> resources;
        juce::PropertySet settings;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
        juce::DocumentWindow* shown = nullptr;     // the app's window, or a test's own
        ReelhouseAudioProcessorEditor* editor = nullptr;
        MenuTestSupport::HeldPresenter* presenter = nullptr;
        juce::int64 eventTime = juce::Time::currentTimeMillis();
    };
}

TEST_P (StandaloneWindowTest, TheWholeWindowStaysOnScreenAndTheMenuTicksTheSizeShown)
{
    const auto& c = GetParam();
    const ScreenUserArea::ScopedStandIn screen (c.screen);

    openWindow (c);
    ASSERT_NE (editor, nullptr);

    expectWholeWindowOnScreen (c.screen, "opened");
    EXPECT_NEAR (editor->getContentScale(), c.shownAtOpen, 0.001f);
    EXPECT_FLOAT_EQ (preferences->getScale(), c.storedScale) << "the stored size is kept for a larger screen";

    const auto& menu = openSettingsMenu();
    EXPECT_EQ (sizesMarked (menu, "(ticked)"), sizeLabel (c.shownAtOpen)) << "the size shown is ticked";
    EXPECT_EQ (sizesMarked (menu, "(disabled)"), juce::String (c.disabledSizes)) << "sizes that do not fit are greyed";
    if (c.name == std::string ("SmallScreenLargeStoredSize"))
        writeSnapshot (c.screen, menu);

    for (const auto& size : offeredSizes)
    {
        const auto greyed = juce::StringArray::fromTokens (c.disabledSizes, "|", {}).contains (size);
        const auto ticked = size == sizeLabel (c.shownAtOpen);
        if (greyed || ticked)
        {
            const auto before = preferences->getScale();
            EXPECT_FALSE (MenuTestSupport::choose (menu, sizeMenu + size)) << size << " cannot be chosen";
            EXPECT_FLOAT_EQ (preferences->getScale(), before);
        }
    }

    if (juce::String (c.chosenSize).isNotEmpty())
    {
        ASSERT_TRUE (MenuTestSupport::choose (menu, sizeMenu + c.chosenSize));
        presenter->closeMenu();

        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return std::abs (editor->getContentScale() - c.shownAfterChoice) < 0.001f; }))
            << "shows " << editor->getContentScale();
        EXPECT_FLOAT_EQ (preferences->getScale(), c.shownAfterChoice);
        expectWholeWindowOnScreen (c.screen, juce::String ("chose ") + c.chosenSize);
        EXPECT_EQ (sizesMarked (openSettingsMenu(), "(ticked)"), juce::String (c.chosenSize));
    }
}

// The framework centres a new window on the real screen and grows it from its top-left corner;
// the screens here are smaller and larger than the tests' own 1920 x 1080. With its title bar
// and border the window is 2 pixels wider and 28 higher than the editor: 952 x 707 at 100%,
// 1190 x 877 at 125%, 1427 x 1047 at 150%, 1902 x 1386 at 200%.
INSTANTIATE_TEST_SUITE_P (Screens, StandaloneWindowTest, ::testing::Values (
    WindowCase { "SmallScreenLargeStoredSize", { 0, 0, 1280, 720 }, 2.0f, {}, 1.0f, "125%|150%|175%|200%", "75%", 0.75f },
    WindowCase { "MiddleScreenGrowsWithinIt", { 0, 0, 1600, 1000 }, 1.0f, {}, 1.0f, "150%|175%|200%", "125%", 1.25f },
    WindowCase { "LargeScreenTakesTheLargestSize", { 0, 0, 2200, 1600 }, 1.0f, {}, 1.0f, "", "200%", 2.0f },
    WindowCase { "PanelAboveTheUserArea", { 0, 32, 1366, 736 }, 1.5f, {}, 1.0f, "125%|150%|175%|200%", "50%", 0.5f },
    WindowCase { "RestoredPositionOffTheSmallScreen", { 0, 0, 1280, 720 }, 1.0f, juce::Point<int> { 1000, 600 }, 1.0f,
                 "125%|150%|175%|200%", "", 1.0f },
    WindowCase { "TinyScreenShowsTheSmallestSize", { 0, 0, 800, 500 }, 1.0f, {}, 0.5f, "75%|100%|125%|150%|175%|200%", "", 0.5f }),
    [] (const auto& info) { return std::string (info.param.name); });

// A window with a title bar of the window manager's learns the frame's size only once the window
// manager has framed it, after the window is on screen: then the frame counts too. The framework's
// app window draws its own title bar on Linux, so a window like it wraps the editor here.
TEST_F (StandaloneWindowTest, AFrameKnownOnlyAfterMappingIsBroughtOnScreenToo)
{
    const juce::Rectangle<int> screenArea { 0, 0, 1280, 720 };
    const ScreenUserArea::ScopedStandIn screen (screenArea);
    preferences->setScale (1.0f);

    const auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone);
    juce::DocumentWindow framed ("Spoolwick", juce::Colours::black, juce::DocumentWindow::closeButton);
    framed.setUsingNativeTitleBar (true);
    showEditorIn (framed, *processor, { 0, 0 });
    ASSERT_NE (editor, nullptr);

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return framed.isShowing(); }));
    EXPECT_EQ (framed.getScreenBounds(), juce::Rectangle<int> (0, 0, 950, 679)) << "no frame known yet";

    struct Moves : public juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool) override { positions.addIfNotAlreadyThere (c.getPosition()); }
        juce::String describe() const
        {
            juce::StringArray all;
            for (const auto& p : positions)
                all.add (p.toString());
            return all.joinIntoString ("; ");
        }
        juce::Array<juce::Point<int>> positions;
    } moves;
    framed.addComponentListener (&moves);

    constexpr int left = 3, right = 5, top = 30, bottom = 6;
    ASSERT_TRUE (WindowManagerStandIn::setFrameExtents ((unsigned long) (juce::pointer_sized_uint) framed.getPeer()->getNativeHandle(),
                                                        left, right, top, bottom));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return static_cast<bool> (framed.getPeer()->getFrameSizeIfPresent()); }));

    // The framework asks the X server to put the frame's corner where the window manager would;
    // with no window manager here the window's own corner goes there, so the request is what
    // counts: the window, frame included, lies on the screen.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return moves.positions.contains ({ left, top }); }))
        << "asked for " << moves.describe();
    EXPECT_NEAR (editor->getContentScale(), 1.0f, 0.001f) << "950 + 8 by 679 + 36 still fits";

    framed.removeComponentListener (&moves);
    framed.clearContentComponent();
}

// In a plug-in the host owns the window: the editor fits its size to the screen but never moves
// the window it sits in, wherever the host put it.
TEST_F (StandaloneWindowTest, AHostsWindowIsNeverMoved)
{
    const juce::Rectangle<int> screenArea { 0, 0, 1280, 720 };
    const ScreenUserArea::ScopedStandIn screen (screenArea);
    preferences->setScale (2.0f);

    const auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_VST3);
    juce::DocumentWindow host ("Host", juce::Colours::black, juce::DocumentWindow::closeButton);
    showEditorIn (host, *processor, { 900, 500 });
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return host.isShowing(); }));
    presenter = &MenuTestSupport::holdPresenter (editor->getMenuArea());

    EXPECT_NEAR (editor->getContentScale(), 1.0f, 0.001f);
    EXPECT_EQ (sizesMarked (openSettingsMenu(), "(ticked)"), "100%");
    ASSERT_TRUE (MenuTestSupport::choose (*presenter->menu, sizeMenu + "75%"));
    presenter->closeMenu();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return std::abs (editor->getContentScale() - 0.75f) < 0.001f; }));

    TestSupport::pumpMessages (100);
    EXPECT_EQ (host.getPosition(), juce::Point<int> (900, 500));

    host.clearContentComponent();
}
