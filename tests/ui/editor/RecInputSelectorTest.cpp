/*
 * Drives a RecInputSelector with mouse events to check when onClick runs and when its source menu
 * opens. It also checks that parameter changes made on another thread reach the key's display.
 */
#include "TrackStripTestSupport.h"
#include "ui/editor/RecInputSelector.h"
#include <thread>

// The record-arm key with its source label: a click, a held press and a pull downwards, over a
// real processor, alone in a window under a content wrapper (where its menu goes). Between a press
// and its release the tests run no message loop unless they wait for the hold, so the hold timer
// cannot fire in between.
namespace
{
    class RecInputSelectorTest : public TrackWidgetWindowTest
    {
    protected:
        void SetUp() override
        {
            TrackWidgetWindowTest::SetUp();
            // The last argument matches the "_2" suffix of the parameters that the last test
            // changes.
            key = std::make_unique<RecInputSelector> (*processor, look, menuLook, 2);
            key->onClick = [this] { ++clicks; };
            showAlone (*key, { 20, 20, 34, 30 });
        }

        void TearDown() override
        {
            key.reset();
            TrackWidgetWindowTest::TearDown();
        }

        std::unique_ptr<RecInputSelector> key;
        int clicks = 0;
    };
}

TEST_F (RecInputSelectorTest, AShortClickRunsOnClickAndOpensNoMenu)
{
    press (*key);
    EXPECT_TRUE (key->isDown());
    release (*key);

    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (key->isDown());
    TestSupport::pumpMessages (20);
    EXPECT_EQ (openMenus(), 0);
}

TEST_F (RecInputSelectorTest, AHeldPressOpensTheMenuAndItsReleaseRunsNothing)
{
    press (*key);
    // Waiting with messages pumped lets the hold timer fire while the button is still down.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([] { return openMenus() > 0; }));
    EXPECT_FALSE (key->isDown()) << "the key is drawn up once its menu shows";

    release (*key);
    EXPECT_EQ (clicks, 0);
}

TEST_F (RecInputSelectorTest, OnlyAPullOfTwelvePixelsDownOpensTheMenu)
{
    struct Pull
    {
        float dx, dy;
        bool opensMenu;
    };

    // A pull down of 12 pixels opens the menu, and so does 5 across with 14 down. A pull of 11
    // down, 12 up or 20 sideways does not open it.
    const Pull pulls[] {
        { 0.0f, 12.0f, true },
        { 0.0f, 11.0f, false },
        { 0.0f, -12.0f, false },
        { 20.0f, 0.0f, false },
        { 5.0f, 14.0f, true },
    };

    for (const auto& pull : pulls)
    {
        SCOPED_TRACE (juce::String (pull.dx) + ", " + juce::String (pull.dy));
        clicks = 0;
        const juce::Point<float> start { 17.0f, 5.0f };
        // A move with the button up places the pointer first. Then come the press, a halfway drag
        // and the full drag.
        mouse (*key, start, false);
        mouse (*key, start, true);
        mouse (*key, start.translated (pull.dx * 0.5f, pull.dy * 0.5f), true);
        mouse (*key, start.translated (pull.dx, pull.dy), true);
        // The menu state is read while the button is still down, because the pull itself is what
        // opens it.
        const auto opened = openMenus() > 0;
        mouse (*key, start.translated (pull.dx, pull.dy), false);

        EXPECT_EQ (opened, pull.opensMenu);
        EXPECT_EQ (clicks, pull.opensMenu ? 0 : 1) << "a release runs onClick only when no menu opened";
        // Closes any menu this pull opened, so the next pull starts clean.
        UiTestSupport::dismissModalComponents();
    }
}

TEST_F (RecInputSelectorTest, ASecondSourceIsIgnoredWhileAPressIsUnderWay)
{
    press (*key);
    // Source 1 is a second pointer. Its press and release come while source 0 still holds the key.
    press (*key, 1);
    release (*key, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_TRUE (key->isDown());

    release (*key);
    EXPECT_EQ (clicks, 1);
}

TEST_F (RecInputSelectorTest, ArmAndSourceChangesFromAnyThreadReachTheKey)
{
    EXPECT_FALSE (key->isArmedShown());
    // Three parameter changes from a thread that is not the message thread. The check below polls
    // while pumping messages, because the key only picks them up there.
    std::thread automation ([this]
    {
        set ("rec_enabled_2", 1.0f);
        auto& input = parameter ("rec_input_2");
        input.setValueNotifyingHost (input.convertTo0to1 (4.0f));
        set ("rec_input_mode_2", 0.5f);
    });
    automation.join();

    // Passes only once both the armed display and the source label have caught up.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return key->isArmedShown() && key->getShortLabel() == "IN 4L"; }));
}
