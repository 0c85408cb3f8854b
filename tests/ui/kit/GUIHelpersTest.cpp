/*
 * Tests the GUI helper functions. Byte sizes are formatted in decimal units. Message boxes and
 * popup menus open inside the nearest ContentWrapper above a component. The value display is
 * hidden through the nearest ValueHudHost. The tooltip switch follows Preferences, and the host
 * check gives the same answer on several threads. WrappedChild builds a wrapper holding a panel
 * holding a child, and RecordingHost records every show, update and hide that reaches it.
 */
#include "base/Preferences.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/ContentWrapper.h"
#include "ui/kit/GUIHelpers.h"
#include "ui/kit/ValueHudHost.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace
{
    struct ByteSizeCase
    {
        juce::int64 bytes;
        const char* expected;
    };

    // Lets gtest name a failing case by its byte count instead of dumping the struct's raw bytes.
    void PrintTo (const ByteSizeCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }

    class FormatByteSizeTest : public ::testing::TestWithParam<ByteSizeCase> {};

    // A content wrapper with a child deep inside, as the editor builds them.
    struct WrappedChild
    {
        WrappedChild()
        {
            wrapper.setSize (400, 300);
            wrapper.addAndMakeVisible (panel);
            panel.setBounds (10, 10, 200, 200);
            panel.addAndMakeVisible (child);
            child.setBounds (20, 20, 40, 20);
        }

        ContentWrapper wrapper;
        juce::Component panel, child;
    };

    // A value display host that records what reaches it.
    struct RecordingHost : public juce::Component, public ValueHudHost
    {
        // Show and update share one list, since the test only checks that neither arrives.
        void showValueHud (juce::Component* c, const juce::String& text) override   { shown.push_back ({ c, text }); }
        void updateValueHud (juce::Component* c, const juce::String& text) override { shown.push_back ({ c, text }); }
        void hideValueHud (juce::Component* c) override                             { hidden.push_back (c); }

        std::vector<std::pair<juce::Component*, juce::String>> shown;
        std::vector<juce::Component*> hidden;
    };

    class GUIHelpersTest : public ::testing::Test
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }
        void TearDown() override { UiTestSupport::dismissModalComponents(); }
    };
}

TEST_P (FormatByteSizeTest, UsesDecimalUnitsWithOneDecimalPlace)
{
    EXPECT_EQ (formatByteSize (GetParam().bytes), juce::String (GetParam().expected));
}

// Each unit is 1000 of the one below, and plain bytes get no decimal place; 999999 is 999.999 KB,
// which rounds to 1000.0 KB rather than moving up to MB.
INSTANTIATE_TEST_SUITE_P (Counts, FormatByteSizeTest, ::testing::Values (
    ByteSizeCase { 0, "0 B" },
    ByteSizeCase { 999, "999 B" },
    ByteSizeCase { -5, "-5 B" },
    ByteSizeCase { 1000, "1.0 KB" },
    ByteSizeCase { 999999, "1000.0 KB" },
    ByteSizeCase { 1500000, "1.5 MB" },
    ByteSizeCase { 999999999, "1000.0 MB" },
    ByteSizeCase { 2000000000, "2.0 GB" },
    ByteSizeCase { 123456789012, "123.5 GB" }));

TEST_F (GUIHelpersTest, MessageBoxOpensInsideTheNearestContentWrapper)
{
    WrappedChild tree;

    showMessageBox ("Invalid Cassette file", "It can not be opened.", tree.child);

    const auto boxes = UiTestSupport::childrenOfType<juce::AlertWindow> (tree.wrapper);
    ASSERT_EQ (boxes.size(), 1u);
    auto* box = boxes.front();
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_EQ (box->getName(), "Invalid Cassette file");
    // The description joins the title and the message with a full stop and a space.
    EXPECT_EQ (box->getDescription(), "Invalid Cassette file. It can not be opened.");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (box->getNumButtons(), 1);
    const auto buttons = UiTestSupport::childrenOfType<juce::TextButton> (*box);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons.front()->getButtonText(), "OK");
    // The box is placed within the wrapper's bounds rather than on the desktop.
    EXPECT_TRUE (tree.wrapper.getLocalBounds().contains (box->getBounds()));

    // Pressing OK closes and frees the box.
    buttons.front()->triggerClick();
    // The box closes and is freed through the message loop, so the test waits until it has left
    // the wrapper.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return UiTestSupport::childrenOfType<juce::AlertWindow> (tree.wrapper).empty(); }));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (GUIHelpersTest, ClosingTheWrapperEndsItsMessageBox)
{
    {
        WrappedChild tree;
        showMessageBox ("Title", "Message", tree.child);
        ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    }

    // The wrapper was destroyed while the box was still modal; the count reaching zero shows the
    // box's modal state ended with it.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}

TEST_F (GUIHelpersTest, TheParentWalkStartsAboveTheComponent)
{
    // The wrapper itself is not its own nearest wrapper: with none above it, the box goes to the
    // desktop instead.
    WrappedChild tree;
    showMessageBox ("Title", "Message", tree.wrapper);
    TestSupport::pumpMessages (10);

    EXPECT_TRUE (UiTestSupport::childrenOfType<juce::AlertWindow> (tree.wrapper).empty());
    // The box still opens modally, just not as a child of the wrapper.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    EXPECT_EQ (ContentWrapper::findAbove (tree.child), &tree.wrapper);
    EXPECT_EQ (ContentWrapper::findAbove (tree.wrapper), nullptr);
}

TEST_F (GUIHelpersTest, PopupMenuOpensInsideTheWrapperAndReportsDismissalAsZero)
{
    WrappedChild tree;
    const auto childrenBefore = tree.wrapper.getNumChildComponents();

    juce::PopupMenu menu;
    menu.addItem (7, "Seven");
    std::optional<int> result;
    showPopupMenuAsync (menu, tree.child, [&result] (int chosen) { result = chosen; });

    // The menu opens asynchronously, so the test waits until a new child appears in the wrapper.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return tree.wrapper.getNumChildComponents() > childrenBefore; }))
        << "the menu window must be a child of the content wrapper";
    EXPECT_FALSE (result.has_value());

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return result.has_value(); }));
    // Dismissing without a choice reports 0, which is why the item uses a non-zero ID, here 7.
    EXPECT_EQ (*result, 0);
}

TEST_F (GUIHelpersTest, ValueDisplayShowsNothingButHidingReachesTheHost)
{
    RecordingHost host;
    juce::Component control;
    host.addAndMakeVisible (control);
    const auto preferences = Preferences::getInstance();

    // Both tooltip settings are tried, so the value display stays off whichever way that
    // preference is set.
    for (const auto tooltips : { true, false })
    {
        preferences->setShowTooltips (tooltips);
        EXPECT_FALSE (isValueHudEnabled());
        // With the display disabled, showing must not reach the host at all.
        showValueHud (control, "0.5");
    }
    EXPECT_TRUE (host.shown.empty());

    hideValueHud (control);
    ASSERT_EQ (host.hidden.size(), 1u);
    EXPECT_EQ (host.hidden.front(), &control);

    // The walk starts at the control itself.
    hideValueHud (host);
    ASSERT_EQ (host.hidden.size(), 2u);
    EXPECT_EQ (host.hidden.back(), &host);

    juce::Component outside;
    hideValueHud (outside);     // no host anywhere: nothing happens
    EXPECT_EQ (host.hidden.size(), 2u);
}

TEST_F (GUIHelpersTest, TooltipSwitchFollowsThePreference)
{
    const auto preferences = Preferences::getInstance();
    EXPECT_TRUE (areTooltipsEnabled());
    preferences->setShowTooltips (false);
    EXPECT_FALSE (areTooltipsEnabled());
}

TEST_F (GUIHelpersTest, HostCheckGivesOneAnswerOnEveryThread)
{
    // This test program is none of the hosts that fight a warped pointer.
    bool answers[4] {};
    std::vector<std::thread> threads;
    // Four threads ask at once; each writes only its own slot, and joining them makes the answers
    // visible before they are read.
    for (auto& answer : answers)
        threads.emplace_back ([&answer] { answer = hostAllowsUnboundedMouseMovement(); });
    for (auto& thread : threads)
        thread.join();

    for (const auto answer : answers)
        EXPECT_TRUE (answer);
    // The main thread must agree with the worker threads.
    EXPECT_TRUE (hostAllowsUnboundedMouseMovement());
}
