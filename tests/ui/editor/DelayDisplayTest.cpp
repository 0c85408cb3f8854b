/*
 * Drives the face's delay time display with real mouse events through the window's peer and checks
 * the parameters and text that result. Each test starts with the delay on, in milliseconds mode at
 * zero, with the face opened after those values are set. Vertical drags change the free time, and
 * a command click resets only the value of the mode shown. The sync menu picks note values, and
 * changes made from another thread switch what is displayed.
 */
#include "FaceTestSupport.h"
#include "core/ParamIDs.h"

// The delay time's window on the face, driven through the window's peer.
namespace
{
    class DelayDisplayTest : public FaceWindowTest
    {
    protected:
        void SetUp() override
        {
            FaceWindowTest::SetUp();
            set (ParamIDs::delayOn, 1.0f);
            set (ParamIDs::delaySync, 0.0f);
            set (ParamIDs::delayTime, 0.0f);
            // Opened last so the face is built on these settings.
            openFace();
        }

        DelayDisplay& display() { return face->getDelayDisplay(); }

        // Presses at the centre, moves upward in 20 equal steps and releases at the end, holding
        // the same modifier keys throughout.
        void dragUp (float pixels, juce::ModifierKeys modifiers = {})
        {
            const auto start = display().getLocalBounds().getCentre().toFloat();
            mouse (display(), start, false, -1, modifiers);
            mouse (display(), start, true, -1, modifiers);
            for (int step = 1; step <= 20; ++step)
                mouse (display(), start.translated (0.0f, -pixels * (float) step / 20.0f), true, -1, modifiers);
            mouse (display(), start.translated (0.0f, -pixels), false, -1, modifiers);
        }
    };
}

TEST_F (DelayDisplayTest, A100PixelDragCoversTheRangeAndShiftMakesItAHundredTimesFiner)
{
    EXPECT_EQ (display().getDisplayText(), "0ms");
    dragUp (100.0f);
    EXPECT_FLOAT_EQ (parameter (ParamIDs::delayTime).getValue(), 1.0f);
    EXPECT_EQ (display().getDisplayText(), "1000ms");

    dragUp (50.0f);
    EXPECT_FLOAT_EQ (parameter (ParamIDs::delayTime).getValue(), 1.0f) << "the range ends at 1000 ms";

    set (ParamIDs::delayTime, 0.0f);
    // Shift turns the same 100 pixels into a hundredth of the range, 0.01, shown as 10ms.
    dragUp (100.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (parameter (ParamIDs::delayTime).getValue(), 0.01f, 1e-4f);
    EXPECT_EQ (display().getDisplayText(), "10ms");
}

TEST_F (DelayDisplayTest, CommandClickResetsTheShownModeOnlyWithoutUndoStep)
{
    set (ParamIDs::delayTime, 0.2f);
    set (ParamIDs::delayTimeSynced, 1.0f);
    clearHistory();

    // The reset sets the free time to 0.5 and leaves the synced value alone. In sync mode it sets
    // the synced value to 4/9 instead.
    click (display(), juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_FLOAT_EQ (parameter (ParamIDs::delayTime).getValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter (ParamIDs::delayTimeSynced).getValue(), 1.0f);
    EXPECT_FALSE (undoSteps().joinIntoString ("|").contains ("Change")) << "no undo step of its own";

    set (ParamIDs::delaySync, 1.0f);
    clearHistory();
    click (display(), juce::ModifierKeys (juce::ModifierKeys::commandModifier));
    EXPECT_NEAR (parameter (ParamIDs::delayTimeSynced).getValue(), 4.0f / 9.0f, 1e-6f);
    EXPECT_EQ (display().getDisplayText(), "3/16");
    EXPECT_FALSE (undoSteps().joinIntoString ("|").contains ("Change"));
}

TEST_F (DelayDisplayTest, TheMenuTicksTheShownValueAndPicksANewOne)
{
    set (ParamIDs::delaySync, 1.0f);
    set (ParamIDs::delayTimeSynced, 5.0f / 9.0f);
    EXPECT_EQ (display().getDisplayText(), "1/4");

    juce::StringArray ticked, names;
    const auto menu = display().createSyncMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        names.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_EQ (names, (juce::StringArray { "1/32", "1/16", "1/8T", "1/8", "3/16", "1/4", "3/8", "2/4", "3/4", "4/4" }));
    EXPECT_EQ (ticked, juce::StringArray { "1/4" });

    // Items are evenly spaced at index over 9, so 5/9 is 1/4 at index 5. Menu result 5 picks the
    // fifth item, 3/16, at 4/9, and result 0 means the menu was dismissed.
    display().applySyncMenuResult (5);
    EXPECT_NEAR (parameter (ParamIDs::delayTimeSynced).getValue(), 4.0f / 9.0f, 1e-6f);
    display().applySyncMenuResult (0);
    EXPECT_NEAR (parameter (ParamIDs::delayTimeSynced).getValue(), 4.0f / 9.0f, 1e-6f) << "a dismissed menu keeps the value";
}

TEST_F (DelayDisplayTest, AutomationOfTheSyncSwitchChangesWhatIsShown)
{
    std::thread automation ([this] { set (ParamIDs::delaySync, 1.0f); });
    automation.join();
    EXPECT_EQ (display().getDisplayText(), "3/16");

    std::thread back ([this] { set (ParamIDs::delaySync, 0.0f); });
    back.join();
    EXPECT_EQ (display().getDisplayText(), "0ms");
}
