/*
 * Tests the editor's top menu bar over a real processor and a fake set of editor services. They
 * check which buttons are enabled, lit, visible or carry a tooltip as recording, MIDI learn, input
 * monitoring, overlays and the undo history change. Each test builds a fresh processor, services
 * and bar in SetUp and tears them down in reverse order. A held presenter captures menus and the
 * file chooser's callback, so tests can choose items, answer the chooser and close menus in code.
 * State that changes by notification is awaited by pumping the message loop until a condition
 * holds.
 */
#include "ui/editor/MenuArea.h"
#include "FakeEditorServices.h"
#include "MenuTestSupport.h"
#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/ContentWrapper.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    using ButtonID = MenuArea::ButtonID;

    // An edit that does nothing, so a test can fill the undo history with named steps.
    struct NamedStep : public juce::UndoableAction
    {
        // Returning true matters: a juce::UndoManager keeps an action in its history only when
        // perform succeeds, so a failing step would leave nothing to undo.
        bool perform() override { return true; }
        bool undo() override    { return true; }
    };

    // The bar over a real processor inside a content wrapper (where its boxes go), with services the
    // test sets and a presenter that holds the menus and the file chooser instead of showing them.
    class MenuAreaTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Clears the test root first, so folders and files written by an earlier test, such as
            // the Tapes folder or a chosen cassette, cannot change what this test lists or loads.
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            services = std::make_unique<FakeEditorServices> (*processor);
            // Clearing the history after this step means every test starts with nothing to undo,
            // which the tooltip tests rely on when they expect Undo to begin disabled.
            processor->getParameterState().copyState();
            processor->getUndoManager().clearUndoHistory();

            wrapper.setSize (950, 679);
            // The bar holds references to both the processor and the services, so both must exist
            // before it and outlive it.
            bar = std::make_unique<MenuArea> (*processor, processor->getParameterState(), *services);
            wrapper.addAndMakeVisible (*bar);
            // Taken after the bar exists, so every menu or chooser the bar opens from here on
            // lands in the held presenter rather than on screen.
            presenter = &MenuTestSupport::holdPresenter (*bar);
        }

        void TearDown() override
        {
            // Open modal boxes go first, while the bar they were shown for still exists; then the
            // bar goes before the services and processor it refers to.
            UiTestSupport::dismissModalComponents();
            bar.reset();
            services.reset();
            processor.reset();
        }

        THButton& button (ButtonID id) { return bar->getButton (id); }

        // Each call opens its own transaction, so every call becomes one separately undoable step
        // carrying the given name; the undo manager takes ownership of the new action.
        void addStep (const juce::String& name)
        {
            auto& undoManager = processor->getUndoManager();
            undoManager.beginNewTransaction (name);
            undoManager.perform (new NamedStep());
        }

        /** Runs the message loop until the undo history's next change notice has been delivered
            (to the bar as well: one delivery tells every listener). */
        void settle()
        {
            // A throwaway listener that only records that a change notice reached it.
            struct Notice : public juce::ChangeListener
            {
                void changeListenerCallback (juce::ChangeBroadcaster*) override { arrived = true; }
                bool arrived = false;
            } notice;

            auto& undoManager = processor->getUndoManager();
            // The undo manager sends its change notice through the message loop, so a notice from
            // an earlier addStep or undo is still pending here and registering now catches it.
            undoManager.addChangeListener (&notice);
            EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return notice.arrived; }));
            // Removed before the listener leaves scope, so the manager never keeps a pointer to a
            // destroyed object.
            undoManager.removeChangeListener (&notice);
        }

        // Preferences is a shared instance, so whatever a test sets here carries over to later
        // tests unless a fixture resets it.
        const std::shared_ptr<Preferences> preferences = Preferences::getInstance();
        std::unique_ptr<ReelhouseAudioProcessor> processor;
        std::unique_ptr<FakeEditorServices> services;
        // Declared before the bar, so it is destroyed after it, and the bar is reset in TearDown
        // anyway.
        ContentWrapper wrapper;
        std::unique_ptr<MenuArea> bar;
        MenuTestSupport::HeldPresenter* presenter = nullptr;
    };

    //==============================================================================================
    struct EnablementCase
    {
        const char* name;
        ButtonID id;
        // The enabled state the button must show while the services report a recording in
        // progress.
        bool enabledWhileRecording;
    };

    // Lets gtest print a case by its name in failure messages instead of by its bytes.
    void PrintTo (const EnablementCase& c, std::ostream* os) { *os << c.name; }

    class RecordingEnablementTest : public MenuAreaTest, public ::testing::WithParamInterface<EnablementCase> {};
}

TEST_P (RecordingEnablementTest, RecordingDisablesOnlyWhatCouldLoseIt)
{
    const auto& c = GetParam();
    // Two steps then one undo leave something both to undo and to redo, so Undo and Redo are
    // enabled when idle and the idle check below holds for them too.
    addStep ("First");
    addStep ("Second");
    processor->getUndoManager().undo();
    // Arming a track makes the monitoring button visible, so its enablement can be checked like
    // the others.
    processor->setRecordEnabled (1, true);
    // Called directly because the fake recording flag sends no notice the bar could follow.
    bar->updateWidgetStates();
    ASSERT_TRUE (button (c.id).isEnabled()) << "idle, every control works";
    ASSERT_TRUE (bar->getPresetBrowser().isEnabled());

    services->recording = true;
    bar->updateWidgetStates();

    EXPECT_EQ (button (c.id).isEnabled(), c.enabledWhileRecording);
    EXPECT_FALSE (bar->getPresetBrowser().isEnabled());
    // Recording must not hide the monitoring switch while a track stays armed.
    EXPECT_TRUE (button (ButtonID::monitor).isVisible());

    services->recording = false;
    bar->updateWidgetStates();
    EXPECT_TRUE (button (c.id).isEnabled());
}

// Load, Save, Library, the arrows, Undo and Redo go grey while recording; the tape editor,
// settings and monitoring buttons stay usable.
INSTANTIATE_TEST_SUITE_P (Buttons, RecordingEnablementTest, ::testing::Values (
    EnablementCase { "Load", ButtonID::load, false },
    EnablementCase { "Save", ButtonID::save, false },
    EnablementCase { "Library", ButtonID::library, false },
    EnablementCase { "Previous", ButtonID::navPrev, false },
    EnablementCase { "Next", ButtonID::navNext, false },
    EnablementCase { "Undo", ButtonID::undo, false },
    EnablementCase { "Redo", ButtonID::redo, false },
    EnablementCase { "TapeEditor", ButtonID::tapeEditor, true },
    EnablementCase { "Settings", ButtonID::hamburger, true },
    EnablementCase { "Monitor", ButtonID::monitor, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MenuAreaTest, MonitorShowsWhileATrackIsArmedAndLightsWhileMonitoringIsOff)
{
    // No track is armed yet, so there is nothing to monitor.
    EXPECT_FALSE (button (ButtonID::monitor).isVisible());

    processor->setRecordEnabled (2, true);
    // The bar follows arming through a notification, so the test pumps messages until the button
    // appears.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return button (ButtonID::monitor).isVisible(); }));

    processor->setInputMonitoring (true);
    // The button is lit while monitoring is off, so switching monitoring on puts its light out,
    // and its tooltip offers the opposite action.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! button (ButtonID::monitor).getToggleState(); }));
    EXPECT_EQ (button (ButtonID::monitor).tooltipText, "Disable Monitoring");

    // The handler switches the processor at once, as the next line checks, but the button's light
    // only follows once messages are delivered.
    bar->buttonClicked (&button (ButtonID::monitor));
    EXPECT_FALSE (processor->isInputMonitoring());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return button (ButtonID::monitor).getToggleState(); }));
    EXPECT_EQ (button (ButtonID::monitor).tooltipText, "Enable Monitoring");

    processor->setRecordEnabled (2, false);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! button (ButtonID::monitor).isVisible(); }));
}

TEST_F (MenuAreaTest, TheSavePageBlocksTheBarAndLightsSave)
{
    EXPECT_FALSE (bar->getBlocker().isVisible());

    bar->buttonClicked (&button (ButtonID::save));

    // Save opens view 7, and the processor reports it as the current view.
    EXPECT_EQ (processor->getCurrentView(), 7);
    EXPECT_TRUE (bar->getBlocker().isVisible());
    // The blocker covers the whole bar, so no button is left reachable.
    EXPECT_EQ (bar->getBlocker().getBounds(), bar->getLocalBounds());
    EXPECT_TRUE (button (ButtonID::save).getToggleState());
    // A later child index sits higher in the z-order, so the blocker is drawn over the buttons and
    // receives their clicks.
    EXPECT_GT (bar->getIndexOfChildComponent (&bar->getBlocker()), bar->getIndexOfChildComponent (&button (ButtonID::load)))
        << "the cover lies over the buttons";

    // Closing that overlay hides the cover and unlights Save at once, without pumping messages.
    processor->closeOverlay (7);
    EXPECT_FALSE (bar->getBlocker().isVisible());
    EXPECT_FALSE (button (ButtonID::save).getToggleState());
}

TEST_F (MenuAreaTest, TheTapeEditorKeyFollowsTheView)
{
    // The handler is called directly rather than through a click, so the test first puts the
    // button into the lit state a click would leave it in.
    button (ButtonID::tapeEditor).setToggleState (true);
    bar->buttonClicked (&button (ButtonID::tapeEditor));
    EXPECT_TRUE (processor->isTapeEditorVisible());
    EXPECT_EQ (button (ButtonID::tapeEditor).tooltipText, "Hide Tape Editor");

    // Hiding the tape editor from the processor side unlights the button and flips its tooltip
    // without any message pumping.
    processor->setTapeEditorVisible (false);
    EXPECT_FALSE (button (ButtonID::tapeEditor).getToggleState());
    EXPECT_EQ (button (ButtonID::tapeEditor).tooltipText, "Show Tape Editor");
}

TEST_F (MenuAreaTest, TheLearnBannerShowsWhileLearningAndExitLeavesLearnMode)
{
    EXPECT_FALSE (bar->getLearnBanner().isVisible());

    // The bar reads learn mode from the services, and the flag sends no notice, hence the explicit
    // update.
    services->learnMode = true;
    bar->updateWidgetStates();
    EXPECT_TRUE (bar->getLearnBanner().isVisible());
    EXPECT_EQ (bar->getLearnLabel().getText(),
               "MIDI Learn: Select a knob, fader, or button, then move a control on your MIDI controller");

    // A juce::Button's triggerClick acts through the message loop, so the test pumps messages
    // until the services leave learn mode.
    bar->getExitButton().triggerClick();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! services->learnMode; }));
    bar->updateWidgetStates();
    EXPECT_FALSE (bar->getLearnBanner().isVisible());
}

//==================================================================================================
namespace
{
    struct TooltipCase
    {
        const char* name;
        const char* stepName;
        // An empty step name yields a bare "Undo" and "Redo", as the Unnamed case shows.
        const char* undoTooltip;
        const char* redoTooltip;
    };

    void PrintTo (const TooltipCase& c, std::ostream* os) { *os << c.name; }

    class UndoTooltipTest : public MenuAreaTest, public ::testing::WithParamInterface<TooltipCase> {};
}

TEST_P (UndoTooltipTest, TooltipsNameTheStep)
{
    const auto& c = GetParam();
    // SetUp cleared the history, so there is nothing to undo yet.
    EXPECT_FALSE (button (ButtonID::undo).isEnabled());

    addStep (c.stepName);
    // Waits for the undo manager's queued notice, which also updates the bar's tooltips.
    settle();
    EXPECT_TRUE (button (ButtonID::undo).isEnabled());
    EXPECT_EQ (button (ButtonID::undo).tooltipText, c.undoTooltip) << "the first step already names itself";
    EXPECT_EQ (button (ButtonID::redo).tooltipText, "");

    // Undoing the only step empties the undo side: the Undo tooltip clears and Redo now names the
    // step.
    bar->buttonClicked (&button (ButtonID::undo));
    settle();
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    EXPECT_EQ (button (ButtonID::undo).tooltipText, "");
    EXPECT_EQ (button (ButtonID::redo).tooltipText, c.redoTooltip);

    bar->buttonClicked (&button (ButtonID::redo));
    settle();
    EXPECT_TRUE (processor->getUndoManager().canUndo());
    EXPECT_EQ (button (ButtonID::undo).tooltipText, c.undoTooltip);
}

// Named: "Load Patch" becomes "Undo Load Patch" and "Redo Load Patch"; Unnamed: an empty name
// gives plain "Undo" and "Redo".
INSTANTIATE_TEST_SUITE_P (Steps, UndoTooltipTest, ::testing::Values (
    TooltipCase { "Named", "Load Patch", "Undo Load Patch", "Redo Load Patch" },
    TooltipCase { "Unnamed", "", "Undo", "Redo" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MenuAreaTest, ABusyBarOffersNoUndoTooltip)
{
    // Recording is set before the step arrives, so even with a step in the history Undo must stay
    // disabled and show no tooltip.
    services->recording = true;
    addStep ("Load Patch");
    settle();

    EXPECT_FALSE (button (ButtonID::undo).isEnabled());
    EXPECT_EQ (button (ButtonID::undo).tooltipText, "");
}

TEST_F (MenuAreaTest, UpdatesFromOtherThreadsArriveOnTheMessageThread)
{
    // The transport may switch monitoring from the audio thread; the bar follows once the message
    // thread runs, never from the calling thread.
    services->learnMode = true;
    std::thread other ([this] { bar->inputMonitoringChanged(); });
    // Joining ensures the call on the other thread has fully returned before the bar is inspected.
    other.join();
    // Right after the call the banner is still hidden, which shows that the bar did not update on
    // the calling thread.
    EXPECT_FALSE (bar->getLearnBanner().isVisible());
    // Pumping messages delivers the queued update, which then picks up learnMode from the services
    // and shows the banner.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return bar->getLearnBanner().isVisible(); }));
}

//==================================================================================================
namespace
{
    struct StepCase
    {
        const char* name;
        const char* currentName;   // the session's name; a cassette of that name is the current one
        // A positive value presses Next; zero or below presses Previous.
        int direction;
        const char* expectedFile;
    };

    void PrintTo (const StepCase& c, std::ostream* os) { *os << c.name; }

    class PresetStepTest : public MenuAreaTest, public ::testing::WithParamInterface<StepCase> {};
}

TEST_P (PresetStepTest, ArrowsStepThroughTheFolderAndWrap)
{
    const auto& c = GetParam();
    const auto folder = TestSupport::getTestRoot().getChildFile ("Tapes");
    ASSERT_TRUE (folder.createDirectory());
    // The mixed case shows the order is case-insensitive: apple, Banana, cherry, whereas a
    // case-sensitive order would put Banana first.
    for (auto* name : { "cherry.cassette", "apple.cassette", "Banana.cassette" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("tape"));

    // The current patch points at "<currentName>.cassette" in the folder; for "Unsaved Song" no
    // such file exists, so no entry is current.
    MenuTestSupport::setPatchLocation (*processor, 1, folder.getChildFile (juce::String (c.currentName) + ".cassette").getFullPathName(),
                                       {}, c.currentName);

    bar->buttonClicked (&button (c.direction > 0 ? ButtonID::navNext : ButtonID::navPrev));

    // Exactly one load must reach the services, with no extra load from wrapping.
    ASSERT_EQ (services->loadedCassettes.size(), 1u);
    EXPECT_EQ (services->loadedCassettes.front(), folder.getChildFile (c.expectedFile));
}

// With the order apple, Banana, cherry: Next from apple gives Banana; Next from cherry wraps to
// apple; Previous from apple wraps to cherry; with no current entry, Next takes the first and
// Previous the last.
INSTANTIATE_TEST_SUITE_P (Steps, PresetStepTest, ::testing::Values (
    StepCase { "NextFromTheFirst", "apple", 1, "Banana.cassette" },
    StepCase { "NextFromTheLastWraps", "cherry", 1, "apple.cassette" },
    StepCase { "PreviousFromTheFirstWraps", "apple", -1, "cherry.cassette" },
    StepCase { "NextWithoutCurrentLoadsTheFirst", "Unsaved Song", 1, "apple.cassette" },
    StepCase { "PreviousWithoutCurrentLoadsTheLast", "Unsaved Song", -1, "cherry.cassette" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MenuAreaTest, ArrowsDoNothingWithoutAList)
{
    // An empty location with type 0 gives the arrows no folder to list.
    MenuTestSupport::setPatchLocation (*processor, 0, {}, {}, "Untitled");

    bar->buttonClicked (&button (ButtonID::navNext));
    bar->buttonClicked (&button (ButtonID::navPrev));

    EXPECT_TRUE (services->loadedCassettes.empty());
}

//==================================================================================================
TEST_F (MenuAreaTest, ANewerPatchFormatIsReportedAndNothingChanges)
{
    // Names the current patch "Kept", so the test can check that the failed load left it
    // untouched.
    MenuTestSupport::setPatchLocation (*processor, 0, {}, {}, "Kept");
    static constexpr char future[] = R"(<Reelhouse stateFormatVersion="3" Name="Future"/>)";
    // The size leaves out the closing null character, and passing false makes the stream read the
    // static array in place.
    juce::MemoryInputStream patch (future, sizeof (future) - 1, false);

    const auto result = processor->loadPatch (patch, "Future", "Pack", 2, true, "Future");
    // The patch claims format 3, so the load reports a newer format instead of applying it.
    EXPECT_EQ (result.status, StateFormatResult::newerFormat);
    // The box is posted, not shown during the load, so right after the call there is none yet.
    EXPECT_TRUE (UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper).empty()) << "the box comes later";

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper).empty(); }));
    const auto* box = UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper).front();
    EXPECT_EQ (box->getName(), "Newer Spoolwick version required");
    // The text names the patch's format 3 and the highest supported format, 2, and says the
    // current patch was kept.
    EXPECT_TRUE (box->getDescription().contains ("This patch uses state format 3, while this version of Spoolwick supports formats up to 2."
                                                 "\n\nUpdate Spoolwick to load it. The current patch has not been changed."));
    EXPECT_EQ (processor->getProgramName (0), "Kept");
}

TEST_F (MenuAreaTest, ABoxPostedForAClosedBarNeverShows)
{
    // Posts a box for format 4 and destroys the bar before any message can show it.
    bar->unsupportedPatchVersionEncountered (4);
    bar.reset();
    TestSupport::pumpMessages (100);

    // After the queue is pumped, no box has appeared for the destroyed bar.
    EXPECT_TRUE (UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper).empty());
}

//==================================================================================================
TEST_F (MenuAreaTest, LibraryShowsThePatchMenuAtItsButtonAndGoesDarkWhenItCloses)
{
    // Lit first, as a real click would leave it, since the handler is called directly.
    button (ButtonID::library).setToggleState (true);
    bar->buttonClicked (&button (ButtonID::library));

    ASSERT_TRUE (presenter->menu.has_value());
    // The menu is anchored at the Library button itself.
    EXPECT_EQ (presenter->menuTarget, &button (ButtonID::library));
    EXPECT_TRUE (button (ButtonID::library).getToggleState());

    // Closing the menu is what unlights the button.
    presenter->closeMenu();
    EXPECT_FALSE (button (ButtonID::library).getToggleState());
}

TEST_F (MenuAreaTest, SettingsLightWhileTheirMenuIsOpen)
{
    // Unlike Library, the button is not lit beforehand: the handler lights it for the open menu.
    bar->buttonClicked (&button (ButtonID::hamburger));

    ASSERT_TRUE (presenter->menu.has_value());
    EXPECT_EQ (presenter->menuTarget, &button (ButtonID::hamburger));
    EXPECT_TRUE (button (ButtonID::hamburger).getToggleState());
    // The shown menu matches the one createSettingsMenu builds, item for item.
    EXPECT_EQ (MenuTestSupport::describe (*presenter->menu), MenuTestSupport::describe (bar->createSettingsMenu()));

    presenter->closeMenu();
    EXPECT_FALSE (button (ButtonID::hamburger).getToggleState());
}

namespace
{
    struct ChosenFileCase
    {
        const char* name;
        // Only the name is given; create decides whether the file is written before it is chosen.
        const char* fileName;   // below the test root; empty: the chooser was cancelled
        bool create;
        bool expectLoad;
    };

    void PrintTo (const ChosenFileCase& c, std::ostream* os) { *os << c.name; }

    class LoadChooserTest : public MenuAreaTest, public ::testing::WithParamInterface<ChosenFileCase> {};
}

TEST_P (LoadChooserTest, OpensOnlyAnExistingFileAndGoesDark)
{
    const auto& c = GetParam();
    // An empty name gives a default juce::File, which stands for the chooser being cancelled.
    const auto file = juce::String (c.fileName).isEmpty() ? juce::File() : TestSupport::getTestRoot().getChildFile (c.fileName);
    if (c.create)
        ASSERT_TRUE (file.replaceWithText ("tape"));

    bar->buttonClicked (&button (ButtonID::load));
    EXPECT_TRUE (button (ButtonID::load).getToggleState());
    // The load button lights while the chooser is open, and the presenter holds the chooser's
    // callback instead of showing a dialog.
    ASSERT_NE (presenter->onChosen, nullptr);

    // Calls the callback as if the user had made this choice.
    presenter->onChosen (file);

    // The button goes dark whether or not the file loads.
    EXPECT_FALSE (button (ButtonID::load).getToggleState());
    ASSERT_EQ (services->loadedCassettes.size(), c.expectLoad ? 1u : 0u);
    if (c.expectLoad)
        EXPECT_EQ (services->loadedCassettes.front(), file);
}

// Only an existing file is loaded; a missing file and a cancelled chooser load nothing.
INSTANTIATE_TEST_SUITE_P (Files, LoadChooserTest, ::testing::Values (
    ChosenFileCase { "Existing", "Song.cassette", true, true },
    ChosenFileCase { "Vanished", "Gone.cassette", false, false },
    ChosenFileCase { "Cancelled", "", false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
namespace
{
    class SettingsMenuTest : public MenuAreaTest
    {
    protected:
        // Puts the shared preferences into a known state, so the expected menu and its ticks do
        // not depend on earlier tests.
        void SetUp() override
        {
            MenuAreaTest::SetUp();
            preferences->setScale (1.0f);
            preferences->setMonitorSwitchingMode (1);
            preferences->setMonitorTapeMode (0);
            preferences->setShowTooltips (true);
            preferences->setSnapToObjects (true);
            preferences->setCircularMode (false);
        }

        void TearDown() override
        {
            preferences->setScale (1.0f);
            preferences->setShowTooltips (true);
            preferences->setCircularMode (false);
            preferences->setMonitorSwitchingMode (1);
            MenuAreaTest::TearDown();
        }

        // Collects menu lines that begin with the prefix and carry a tick; an empty prefix matches
        // every line.
        juce::StringArray ticked (const juce::String& prefix)
        {
            juce::StringArray found;
            for (const auto& line : MenuTestSupport::describe (bar->createSettingsMenu()))
                if (line.startsWith (prefix) && line.contains ("(ticked)"))
                    found.add (line);
            return found;
        }
    };
}

TEST_F (SettingsMenuTest, ListsTheSessionCommandsAndPreferences)
{
    // Each line is one item as described: "---" is a separator, "Name >" opens a submenu whose
    // items follow as "Name/Item", and flags such as "(ticked)" follow the label.
    const juce::StringArray expected {
        "New Cassette", "---", "Show Trimmer Panel", "MIDI Learn Mode", "Virtual Keyboard", "Assign Outputs...",
        "Monitoring >", "Monitoring/Automatic (ticked)", "Monitoring/Manual", "Monitoring/---", "Monitoring/Hear Input Only (ticked)",
        "Monitoring/Hear Input and Tape Together", "---", "Show Tooltips (ticked)", "Snap to Objects (ticked)",
        "Knob Control >", "Knob Control/Vertical Drag (ticked)", "Knob Control/Circular Drag",
        "Window Size >", "Window Size/50%", "Window Size/75%", "Window Size/100% (ticked) (no action)", "Window Size/125%",
        "Window Size/150%", "Window Size/175%", "Window Size/200%", "---", "Cratekits...", "---", "Version: 2.0.0 (disabled)"
    };

    // Joined into one string, so a failure prints the whole menu at once.
    EXPECT_EQ (MenuTestSupport::describe (bar->createSettingsMenu()).joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (SettingsMenuTest, TicksFollowTheSession)
{
    // Setting the trimmers parameter to 1.0 is what ticks Show Trimmer Panel.
    processor->getParameterState().getParameter ("trimmers")->setValueNotifyingHost (1.0f);
    processor->setVirtualKeyboardVisible (true);
    preferences->setMonitorSwitchingMode (0);
    preferences->setMonitorTapeMode (1);
    preferences->setShowTooltips (false);
    preferences->setCircularMode (true);

    // Every changed preference moves its tick, Snap to Objects keeps its own, and scale 1.0 still
    // ticks 100%.
    EXPECT_EQ (ticked ({}).joinIntoString ("|"),
               "Show Trimmer Panel (ticked)|Virtual Keyboard (ticked)|Monitoring/Manual (ticked)|"
               "Monitoring/Hear Input and Tape Together (ticked)|Snap to Objects (ticked)|Knob Control/Circular Drag (ticked)|"
               "Window Size/100% (ticked) (no action)");
}

namespace
{
    struct ScaleCase
    {
        const char* name;
        float storedScale;
        const char* tickedSize;   // empty: none
    };

    void PrintTo (const ScaleCase& c, std::ostream* os) { *os << c.name; }

    class WindowSizeTickTest : public SettingsMenuTest, public ::testing::WithParamInterface<ScaleCase> {};
}

// A size is ticked only when the stored scale lies close enough to it; a ticked size also carries
// "(no action)".
TEST_P (WindowSizeTickTest, TicksTheSizeWithinATenth)
{
    const auto& c = GetParam();
    preferences->setScale (c.storedScale);

    const auto found = ticked ("Window Size/");
    if (juce::String (c.tickedSize).isEmpty())
        EXPECT_TRUE (found.isEmpty()) << found.joinIntoString ("|");
    else
        EXPECT_EQ (found.joinIntoString ("|"), "Window Size/" + juce::String (c.tickedSize) + " (ticked) (no action)");
}

// 1.05 is 0.05 from 100% and ticks it; 1.3 is 0.05 from 125% and ticks it; 1.1 is a tenth from
// 100% and ticks nothing; 0.5 matches 50% exactly.
INSTANTIATE_TEST_SUITE_P (Scales, WindowSizeTickTest, ::testing::Values (
    ScaleCase { "NearHundred", 1.05f, "100%" },
    ScaleCase { "NearHundredTwentyFive", 1.3f, "125%" },
    ScaleCase { "ATenthAway", 1.1f, "" },
    ScaleCase { "Smallest", 0.5f, "50%" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (SettingsMenuTest, RecordingGreysTheItemsThatWouldLoseIt)
{
    services->recording = true;

    juce::StringArray disabled;
    for (const auto& line : MenuTestSupport::describe (bar->createSettingsMenu()))
        if (line.contains ("(disabled)"))
            disabled.add (line);

    // Only New Cassette and MIDI Learn Mode go grey while recording; the version line is disabled
    // at all times, as the full listing shows.
    EXPECT_EQ (disabled.joinIntoString ("|"), "New Cassette (disabled)|MIDI Learn Mode (disabled)|Version: 2.0.0 (disabled)");
}

namespace
{
    struct ActionCase
    {
        const char* path;
        // Must be false before the item is chosen and true after it.
        std::function<bool (ReelhouseAudioProcessor&, Preferences&, FakeEditorServices&)> happened;
    };

    void PrintTo (const ActionCase& c, std::ostream* os) { *os << c.path; }

    class SettingsActionTest : public SettingsMenuTest, public ::testing::WithParamInterface<ActionCase> {};
}

TEST_P (SettingsActionTest, EachItemDoesItsOwnThing)
{
    const auto& c = GetParam();
    // Shows the effect was not already present from SetUp, so the later check proves the choice
    // caused it.
    ASSERT_FALSE (c.happened (*processor, *preferences, *services));

    // Fails if no item with that path exists in the menu.
    ASSERT_TRUE (MenuTestSupport::choose (bar->createSettingsMenu(), c.path));

    EXPECT_TRUE (c.happened (*processor, *preferences, *services));
}

// Each item names its own observable effect: a named undo step, the trimmers parameter, learn
// mode, the keyboard, a shown view, a preference, or the stored scale.
INSTANTIATE_TEST_SUITE_P (Items, SettingsActionTest, ::testing::Values (
    ActionCase { "New Cassette", [] (ReelhouseAudioProcessor& p, Preferences&, FakeEditorServices&)
                 { return p.getUndoManager().getUndoDescription() == "New Cassette"; } },
    ActionCase { "Show Trimmer Panel", [] (ReelhouseAudioProcessor& p, Preferences&, FakeEditorServices&)
                 { return p.getParameterState().getParameter ("trimmers")->getValue() > 0.5f; } },
    ActionCase { "MIDI Learn Mode", [] (ReelhouseAudioProcessor&, Preferences&, FakeEditorServices& s) { return s.learnMode; } },
    ActionCase { "Virtual Keyboard", [] (ReelhouseAudioProcessor& p, Preferences&, FakeEditorServices&) { return p.isVirtualKeyboardVisible(); } },
    ActionCase { "Assign Outputs...", [] (ReelhouseAudioProcessor& p, Preferences&, FakeEditorServices&) { return p.getShownView() == 3; } },
    ActionCase { "Monitoring/Manual", [] (ReelhouseAudioProcessor&, Preferences& prefs, FakeEditorServices&)
                 { return ! prefs.getMonitorSwitchingMode(); } },
    ActionCase { "Monitoring/Hear Input and Tape Together", [] (ReelhouseAudioProcessor&, Preferences& prefs, FakeEditorServices&)
                 { return prefs.getMonitorTapeMode(); } },
    ActionCase { "Show Tooltips", [] (ReelhouseAudioProcessor&, Preferences& prefs, FakeEditorServices&) { return ! prefs.getShowTooltips(); } },
    ActionCase { "Knob Control/Circular Drag", [] (ReelhouseAudioProcessor&, Preferences& prefs, FakeEditorServices&)
                 { return prefs.getCircularMode(); } },
    ActionCase { "Window Size/150%", [] (ReelhouseAudioProcessor&, Preferences& prefs, FakeEditorServices&)
                 { return std::abs (prefs.getScale() - 1.5f) < 1.0e-6f; } },
    ActionCase { "Cratekits...", [] (ReelhouseAudioProcessor& p, Preferences&, FakeEditorServices&) { return p.getShownView() == 5; } }),
    [] (const auto& info)
    {
        // Keeps only letters and digits, so "Window Size/150%" becomes "WindowSize150" and every
        // path makes a valid gtest name.
        return juce::String (info.param.path).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString();
    });
