/*
 * Tests the plugin window. It covers layout and child order at the base size of 950 by 679, and
 * scaling from the stored preference within the available screen area. It also covers the global
 * undo, redo and escape keys, cassette drag and drop, and the cover shown when the session's state
 * format is unsupported. EditorTest builds a processor with an empty undo history and opens the
 * window over FakeEditorServices. The fake's fields let each case set recording, learn mode and
 * the unsupported version before or after the window opens. Other tests check that notifications
 * from other threads reach the window on the message thread and stop once it has closed.
 */
#include "ui/editor/ReelhouseAudioProcessorEditor.h"
#include "FakeEditorServices.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <tuple>

namespace
{
    // An edit that adds to a counter, so a test can see it undone and redone.
    struct CountingAction : public juce::UndoableAction
    {
        CountingAction (int& counterToUse) : counter (counterToUse) {}
        // perform adds one and undo takes it back, so counter is 1 while the edit stands and 0
        // once it is undone.
        bool perform() override { ++counter; return true; }
        bool undo() override    { --counter; return true; }
        int& counter;
    };

    class EditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            // Preferences is one shared instance, so the scale is reset for every test. Otherwise
            // a scale left by an earlier test would change the expected sizes.
            preferences->setScale (1.0f);
            processor = std::make_unique<ReelhouseAudioProcessor>();

            // Parameter values still on their way into the state tree belong to no test edit.
            processor->getParameterState().copyState();
            processor->getUndoManager().clearUndoHistory();
        }

        void TearDown() override
        {
            // The window closes first, then any alert it left is dismissed. The processor, which
            // the window refers to, is destroyed last.
            editor.reset();
            UiTestSupport::dismissModalComponents();
            processor.reset();
        }

        void openEditor (const std::function<void (FakeEditorServices&)>& configure = {})
        {
            // The editor takes ownership of the fake, so the test keeps only a raw pointer, which
            // is valid while the editor lives. configure runs before construction, so the window
            // sees those values as it is built.
            auto fake = std::make_unique<FakeEditorServices> (*processor);
            services = fake.get();
            if (configure)
                configure (*services);
            editor = std::make_unique<ReelhouseAudioProcessorEditor> (*processor, processor->getParameterState(), std::move (fake));

            // A screen that holds every offered size, whatever screen the tests run on.
            editor->getAvailableArea = [] { return juce::Rectangle<int> (0, 0, 3840, 2160); };
        }

        // The z-order checks compare these indices: a lower index sits further back. A component
        // that is not a child gives -1.
        int indexInWrapper (juce::Component& c) { return editor->getContentWrapper().getIndexOfChildComponent (&c); }

        // Holding the shared pointer keeps the one preferences instance alive for the whole test.
        const std::shared_ptr<Preferences> preferences = Preferences::getInstance();
        std::unique_ptr<ReelhouseAudioProcessor> processor;
        std::unique_ptr<ReelhouseAudioProcessorEditor> editor;
        FakeEditorServices* services = nullptr;
    };

    //==============================================================================================
    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        // Nonzero puts the fake services into the unsupported state.
        int unsupportedVersion;
        bool recording;
        bool learnMode;
        bool startUndone;       // the test edit was undone before the key, so there is a redo
        bool expectConsumed;
        int expectedCounter;    // 1 while the test edit is in effect
        bool expectLearnMode;
    };

    void PrintTo (const KeyCase& c, std::ostream* os) { *os << c.name; }

    class EditorKeyTest : public EditorTest, public ::testing::WithParamInterface<KeyCase> {};

    // Command maps to the platform's main shortcut modifier, so the same cases run on every
    // platform.
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    //==============================================================================================
    struct DropCase
    {
        const char* name;
        std::vector<const char*> files;
        int unsupportedVersion;
        bool recording;
        bool expectInterested;
    };

    void PrintTo (const DropCase& c, std::ostream* os) { *os << c.name; }

    class EditorDropTest : public EditorTest, public ::testing::WithParamInterface<DropCase> {};

    // The files are only named, never created. The drop checks rely on the paths alone.
    juce::StringArray pathsBelowTestRoot (const std::vector<const char*>& names)
    {
        juce::StringArray paths;
        for (const auto* name : names)
            paths.add (TestSupport::getTestRoot().getChildFile (name).getFullPathName());
        return paths;
    }
}

//==================================================================================================
TEST_F (EditorTest, BuildsTheWindowAtItsBaseSize)
{
    openEditor();

    EXPECT_EQ (editor->getWidth(), 950);
    EXPECT_EQ (editor->getHeight(), 679);
    EXPECT_EQ (editor->getContentWrapper().getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    // The 29-pixel menu bar and the 650-pixel main area together fill the 679-pixel height.
    EXPECT_EQ (editor->getMenuArea().getBounds(), juce::Rectangle<int> (0, 0, 950, 29));
    EXPECT_EQ (editor->getMainArea().getBounds(), juce::Rectangle<int> (0, 29, 950, 650));
    EXPECT_EQ (editor->getSampleDropOverlay().getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    EXPECT_EQ (editor->getContentWrapper().getValueHudOverlay().getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    EXPECT_EQ (editor->getMenuArea().getPresetBrowser().getComponentID(), "Preset Browser");
    EXPECT_EQ (editor->getOpenGLContext().getTargetComponent(), editor.get()) << "the whole window draws through OpenGL";
    EXPECT_TRUE (editor->getWantsKeyboardFocus());

    // Back to front: the face, the menu bar, the value display, the drop highlight.
    auto& wrapper = editor->getContentWrapper();
    // The window has the one content wrapper as its only child, and every layer sits inside it.
    EXPECT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_LT (indexInWrapper (editor->getMainArea()), indexInWrapper (editor->getMenuArea()));
    EXPECT_LT (indexInWrapper (editor->getMenuArea()), indexInWrapper (wrapper.getValueHudOverlay()));
    EXPECT_LT (indexInWrapper (wrapper.getValueHudOverlay()), indexInWrapper (editor->getSampleDropOverlay()));
    EXPECT_FALSE (wrapper.getValueHudOverlay().isVisible());
    EXPECT_FALSE (editor->getUnsupportedStateOverlay().isVisible());

    // Both flags start true, so the check fails unless the getter clears them.
    bool self = true, children = true;
    editor->getSampleDropOverlay().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "the drop highlight must never hide the window from the mouse";
}

TEST_F (EditorTest, TheProcessorCreatesIt)
{
    // createEditor hands over ownership, which the unique_ptr takes.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());

    auto* window = dynamic_cast<ReelhouseAudioProcessorEditor*> (created.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    EXPECT_FALSE (window->getUnsupportedStateOverlay().isVisible());
}

//==================================================================================================
TEST_F (EditorTest, ScaleTwoDoublesTheWindowButNotTheLayout)
{
    openEditor();
    preferences->setScale (2.0f);
    editor->preferencesChanged (*preferences);

    // 950 and 679 doubled give 1900 by 1358. The wrapper keeps its 950 by 679 bounds and is
    // enlarged by the content scale instead.
    EXPECT_EQ (editor->getWidth(), 1900);
    EXPECT_EQ (editor->getHeight(), 1358);
    EXPECT_FLOAT_EQ (editor->getContentScale(), 2.0f);
    EXPECT_EQ (editor->getContentWrapper().getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    EXPECT_EQ (editor->getMainArea().getBounds(), juce::Rectangle<int> (0, 29, 950, 650));
    EXPECT_EQ (editor->getMenuArea().getBounds(), juce::Rectangle<int> (0, 0, 950, 29));
}

TEST_F (EditorTest, StoredScaleAppliesWhenTheWindowOpens)
{
    preferences->setScale (1.5f);
    openEditor();

    // 950 times 1.5 is 1425, and 679 times 1.5 is 1018.5, rounded to 1019.
    EXPECT_EQ (editor->getWidth(), 1425);
    EXPECT_EQ (editor->getHeight(), 1019);
}

TEST_F (EditorTest, ScaleWithinOneHundredthLeavesTheWindowAlone)
{
    openEditor();
    // 1.008 lies within a hundredth of 1, so no transform is applied and the width stays 950.
    preferences->setScale (1.008f);
    editor->preferencesChanged (*preferences);

    EXPECT_TRUE (editor->getContentWrapper().getTransform().isIdentity());
    EXPECT_EQ (editor->getWidth(), 950);
}

TEST_F (EditorTest, HandEditedScalesStayWithinTheOfferedSizes)
{
    openEditor();

    // A stored 50 is held to the largest offered size, 2, giving 1900 by 1358. A stored 0.01 is
    // held to the smallest, 0.5, giving 475 by 339.5, rounded to 340.
    for (const auto& [stored, width, height] : { std::tuple { 50.0f, 1900, 1358 }, std::tuple { 0.01f, 475, 340 } })
    {
        preferences->setScale (stored);
        editor->preferencesChanged (*preferences);
        EXPECT_EQ (editor->getWidth(), width) << stored;
        EXPECT_EQ (editor->getHeight(), height) << stored;
    }
}

TEST_F (EditorTest, AScaleTooLargeForTheScreenShowsTheLargestOfferedOneThatFits)
{
    openEditor();

    // In order: a later, larger screen shows the stored size again.
    struct Case { juce::Rectangle<int> area; float stored, shown; };
    // The cases use offered scales in quarter steps from 0.5 to 2. On a 1920 by 1053 area, 2 needs
    // 1358 pixels of height and 1.75 needs 1188, so 1.5 is shown. On an empty area the stored
    // scale is shown unchanged.
    const Case cases[] {
        { { 0, 0, 1920, 1053 }, 2.0f, 1.5f },      // 1.75 would be 1188 high
        { { 0, 0, 1920, 1053 }, 1.5f, 1.5f },      // 1425 x 1019 fits
        { { 0, 0, 3840, 2160 }, 2.0f, 2.0f },
        { { 0, 0, 1366, 728 }, 2.0f, 1.0f },       // 1.25 would be 849 high
        { { 100, 50, 1366, 728 }, 1.1f, 1.0f },    // a stored size between the offered ones
        { { 0, 0, 1280, 850 }, 1.25f, 1.25f },     // 1188 x 849: just fits
        { { 0, 0, 1187, 1000 }, 1.25f, 1.0f },     // one pixel too narrow
        { { 0, 0, 800, 600 }, 1.0f, 0.75f },
        { { 0, 0, 1200, 900 }, 0.75f, 0.75f },     // a smaller stored size stays
        { { 0, 0, 400, 300 }, 1.0f, 0.5f },        // nothing fits: the smallest
        { {}, 2.0f, 2.0f },                        // no display known
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " stored " + juce::String (c.stored));
        editor->getAvailableArea = [area = c.area] { return area; };
        preferences->setScale (c.stored);
        // Rereads the available area and the stored scale without going through the preferences
        // listener.
        editor->updateScale();

        EXPECT_NEAR (editor->getContentScale(), c.shown, 0.001f);
        // The one-pixel tolerance covers half-pixel sizes such as 679 times 0.75.
        EXPECT_NEAR (editor->getWidth(), 950 * c.shown, 1.0);
        EXPECT_NEAR (editor->getHeight(), 679 * c.shown, 1.0);
        // The fit check is skipped when no area is known or when even the smallest size was
        // forced.
        if (! c.area.isEmpty() && c.shown > 0.5f)
            EXPECT_TRUE (editor->getWidth() <= c.area.getWidth() && editor->getHeight() <= c.area.getHeight());
        EXPECT_FLOAT_EQ (preferences->getScale(), c.stored) << "the stored size is kept";
        EXPECT_EQ (editor->getContentWrapper().getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    }
}

TEST_F (EditorTest, TheWindowOpensWithinTheMainDisplaysUserArea)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";

    preferences->setScale (2.0f);
    // Built without a fake and without replacing getAvailableArea, so the area comes from the
    // desktop.
    ReelhouseAudioProcessorEditor window (*processor);
    EXPECT_EQ (window.getAvailableArea(), display->userArea) << "off screen, the main display counts";
    EXPECT_LE (window.getWidth(), display->userArea.getWidth());
    EXPECT_LE (window.getHeight(), display->userArea.getHeight());
    EXPECT_FLOAT_EQ (preferences->getScale(), 2.0f);

    // Only when the stored scale does not fit is there a shown scale smaller than 2 to check as
    // the largest that fits.
    if (display->userArea.getHeight() < 1358 || display->userArea.getWidth() < 1900)
    {
        // On the tests' 1920 x 1080 screen this is 1.5: the largest offered size that fits.
        const auto next = window.getContentScale() + 0.25f;
        EXPECT_TRUE (juce::roundToInt (950 * next) > display->userArea.getWidth() || juce::roundToInt (679 * next) > display->userArea.getHeight())
            << "the next offered size would fit too";
    }
}

TEST_F (EditorTest, EveryOpenWindowFollowsAScaleChange)
{
    openEditor();
    auto second = std::make_unique<ReelhouseAudioProcessorEditor> (*processor);

    // Neither window is told directly, so both must hear of the change through their preference
    // listeners while messages are pumped. 950 and 679 times 1.2 give 1140 by 814.8, rounded to
    // 815.
    preferences->setScale (1.2f);

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return editor->getWidth() == 1140 && second->getWidth() == 1140; }));
    EXPECT_EQ (second->getHeight(), 815);
}

//==================================================================================================
TEST_P (EditorKeyTest, AnswersTheGlobalKeys)
{
    const auto& c = GetParam();
    openEditor ([&c] (FakeEditorServices& s)
    {
        s.unsupportedVersion = c.unsupportedVersion;
        s.recording = c.recording;
        s.learnMode = c.learnMode;
    });

    int counter = 0;
    auto& undoManager = processor->getUndoManager();
    // One counted edit is made as its own transaction, so counter is 1. startUndone undoes it,
    // which gives the redo key something to do.
    undoManager.beginNewTransaction ("Test Edit");
    undoManager.perform (new CountingAction (counter));
    if (c.startUndone)
        undoManager.undo();

    // keyPressed returns whether the window consumed the key. A key it does not consume is left
    // for the host.
    EXPECT_EQ (editor->keyPressed (c.key), c.expectConsumed);
    EXPECT_EQ (counter, c.expectedCounter);
    EXPECT_EQ (services->learnMode, c.expectLearnMode);
}

// Command-Z in either letter case undoes, and shift-command-Z redoes. Plain Z and command-Y are
// not consumed. Escape is consumed and clears learn mode only while learn mode is on. While
// recording, no key acts and none is consumed. With an unsupported version, every key is consumed
// but nothing changes, learn mode included.
INSTANTIATE_TEST_SUITE_P (Keys, EditorKeyTest, ::testing::Values (
    KeyCase { "CommandZUndoes", juce::KeyPress ('Z', command, 0), 0, false, false, false, true, 0, false },
    KeyCase { "LowerCaseCommandZUndoes", juce::KeyPress ('z', command, 0), 0, false, false, false, true, 0, false },
    KeyCase { "ShiftCommandZRedoes", juce::KeyPress ('Z', command | shift, 0), 0, false, false, true, true, 1, false },
    KeyCase { "ZWithoutCommandIsPassedOn", juce::KeyPress ('Z', 0, 0), 0, false, false, false, false, 1, false },
    KeyCase { "CommandYIsPassedOn", juce::KeyPress ('Y', command, 0), 0, false, false, false, false, 1, false },
    KeyCase { "EscapeLeavesLearnMode", juce::KeyPress (juce::KeyPress::escapeKey), 0, false, true, false, true, 1, false },
    KeyCase { "EscapeOutsideLearnModeIsPassedOn", juce::KeyPress (juce::KeyPress::escapeKey), 0, false, false, false, false, 1, false },
    KeyCase { "NoKeyWhileRecording", juce::KeyPress ('Z', command, 0), 0, true, false, false, false, 1, false },
    KeyCase { "NoEscapeWhileRecording", juce::KeyPress (juce::KeyPress::escapeKey), 0, true, true, false, false, 1, true },
    KeyCase { "UnsupportedSwallowsUndo", juce::KeyPress ('Z', command, 0), 3, false, false, false, true, 1, false },
    KeyCase { "UnsupportedSwallowsEscape", juce::KeyPress (juce::KeyPress::escapeKey), 3, true, true, false, true, 1, true },
    KeyCase { "UnsupportedSwallowsAnyKey", juce::KeyPress ('A', 0, 0), 4, false, false, false, true, 1, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorTest, UndoKeepsPendingParameterChangesWithTheirEdit)
{
    openEditor();
    auto* speed = processor->getParameterState().getParameter ("tape_speed");
    ASSERT_NE (speed, nullptr);
    const auto before = speed->getValue();
    auto& undoManager = processor->getUndoManager();

    // A knob edit: the transaction opens, the value changes, and the key comes before the state
    // tree has heard of the change.
    undoManager.beginNewTransaction ("Change Tape Speed");
    // Moving the value to the side away from its current one makes sure the value really changes.
    speed->setValueNotifyingHost (before > 0.5f ? 0.1f : 0.9f);

    // The key arrives while the value change is still pending. The pump afterwards lets any
    // deferred state update run after the undo.
    ASSERT_TRUE (editor->keyPressed (juce::KeyPress ('Z', command, 0)));
    TestSupport::pumpMessages (100);

    EXPECT_FLOAT_EQ (speed->getValue(), before);
    EXPECT_FALSE (undoManager.canUndo()) << "the change must not come back as an edit of its own";
}

//==================================================================================================
TEST_P (EditorDropTest, AcceptsExactlyOneCassette)
{
    const auto& c = GetParam();
    openEditor ([&c] (FakeEditorServices& s)
    {
        s.unsupportedVersion = c.unsupportedVersion;
        s.recording = c.recording;
    });

    // Only a single file whose name ends in ".cassette", in any letter case, is accepted, and only
    // when not recording and not unsupported.
    EXPECT_EQ (editor->isInterestedInFileDrag (pathsBelowTestRoot (c.files)), c.expectInterested);
}

INSTANTIATE_TEST_SUITE_P (Drops, EditorDropTest, ::testing::Values (
    DropCase { "OneCassette", { "Set.cassette" }, 0, false, true },
    DropCase { "AnyLetterCase", { "Set.CASSETTE" }, 0, false, true },
    DropCase { "TwoCassettes", { "A.cassette", "B.cassette" }, 0, false, false },
    DropCase { "ASample", { "Loop.wav" }, 0, false, false },
    DropCase { "ACassetteWithoutItsDot", { "Setcassette" }, 0, false, false },
    DropCase { "Nothing", {}, 0, false, false },
    DropCase { "WhileRecording", { "Set.cassette" }, 0, true, false },
    DropCase { "WhileUnsupported", { "Set.cassette" }, 3, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorTest, DraggingOverAndLeavingEndsWithTheHighlightClear)
{
    openEditor();
    const auto files = pathsBelowTestRoot ({ "Set.cassette" });
    auto& overlay = editor->getSampleDropOverlay();

    editor->fileDragEnter (files, 10, 10);
    EXPECT_TRUE (overlay.isDragOver());
    const auto lit = editor->getContentWrapper().createComponentSnapshot ({ 0, 0, 950, 679 });
    // While the drag is over the window, a pixel at its left edge shows the drop highlight's
    // colour.
    EXPECT_EQ (lit.getPixelAt (0, 300), juce::Colour ((juce::uint8) 100, (juce::uint8) 100, (juce::uint8) 200));

    editor->fileDragExit (files);
    EXPECT_FALSE (overlay.isDragOver());
    // Leaving without dropping clears the highlight and loads nothing.
    EXPECT_TRUE (services->loadedCassettes.empty());
}

TEST_F (EditorTest, DroppedCassetteOpensThroughThePatchField)
{
    openEditor();
    const auto files = pathsBelowTestRoot ({ "Set.cassette" });

    editor->fileDragEnter (files, 10, 10);
    // The drop clears the highlight and hands the file to the services' cassette loader.
    editor->filesDropped (files, 10, 10);

    EXPECT_FALSE (editor->getSampleDropOverlay().isDragOver());
    ASSERT_EQ (services->loadedCassettes.size(), 1u);
    EXPECT_EQ (services->loadedCassettes.front(), juce::File (files[0]));
}

TEST_F (EditorTest, OnlyAnUnreadableDroppedCassetteIsReportedInTheWindow)
{
    openEditor();
    const auto files = pathsBelowTestRoot ({ "Broken.cassette" });
    auto& wrapper = editor->getContentWrapper();

    // A refusal for a newer format is the menu bar's to report, not the drop's.
    services->cassetteResult = { StateFormatResult::newerFormat, 3 };
    editor->filesDropped (files, 10, 10);
    EXPECT_TRUE (UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper).empty());

    // An invalid result raises exactly one warning box inside the wrapper, naming the dropped
    // file.
    services->cassetteResult = { StateFormatResult::invalid, 1 };
    editor->filesDropped (files, 10, 10);
    const auto boxes = UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes.front()->getDescription(),
               "Invalid Cassette file. 'Broken.cassette' appears to be invalid and can not be opened.");
}

TEST_F (EditorTest, DropAfterRecordingStartedOnlyClearsTheHighlight)
{
    openEditor();
    const auto files = pathsBelowTestRoot ({ "Set.cassette" });

    editor->fileDragEnter (files, 10, 10);
    // Recording starts between the enter and the drop, so the drop itself must check again.
    services->recording = true;
    editor->filesDropped (files, 10, 10);

    EXPECT_FALSE (editor->getSampleDropOverlay().isDragOver());
    EXPECT_TRUE (services->loadedCassettes.empty());
}

//==================================================================================================
TEST_F (EditorTest, SessionOfANewerFormatShowsTheCoverAtOnce)
{
    openEditor ([] (FakeEditorServices& s) { s.unsupportedVersion = 3; });

    auto& cover = editor->getUnsupportedStateOverlay();
    EXPECT_TRUE (cover.isVisible());
    // The cover reports the version that the services gave when the window opened.
    EXPECT_EQ (cover.getStateFormatVersion(), 3);
    EXPECT_EQ (cover.getBounds(), juce::Rectangle<int> (0, 0, 950, 679));
    EXPECT_EQ (editor->getContentWrapper().getChildren().getLast(), &cover) << "the cover lies over everything";
    EXPECT_TRUE (UnsupportedStateOverlay::getMessage (3).startsWith ("This session uses state format 3,"));
    EXPECT_FALSE (editor->getMainArea().isEnabled());
    EXPECT_FALSE (editor->getMenuArea().isEnabled());

    // Both flags start false, so the check fails unless the getter sets them. The cover must take
    // clicks for itself and its children.
    bool self = false, children = false;
    cover.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);

    // The cover is drawn: the dimmed face around a dark box.
    const auto image = editor->getContentWrapper().createComponentSnapshot ({ 0, 0, 950, 679 });
    EXPECT_EQ (image.getPixelAt (475, 240), juce::Colour ((juce::uint8) 38, (juce::uint8) 38, (juce::uint8) 38));
}

TEST_F (EditorTest, HostStateOfFormatThreeTurnsTheRealWindowInert)
{
    juce::XmlElement newer ("Reelhouse");
    // Host state stored as XML in the processor's binary form, declaring state format 3.
    newer.setAttribute ("stateFormatVersion", 3);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (newer, state);

    // Opened before the host's state arrives: the processor tells the window.
    auto before = std::make_unique<ReelhouseAudioProcessorEditor> (*processor);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor->isPluginStateUnsupported());
    EXPECT_TRUE (before->getUnsupportedStateOverlay().isVisible());
    EXPECT_EQ (before->getUnsupportedStateOverlay().getStateFormatVersion(), 3);
    // The first window is closed before the second opens, so only the second sees the state from
    // the start.
    before.reset();

    // Opened afterwards: the cover is there at once, and the window refuses keys and drops.
    ReelhouseAudioProcessorEditor after (*processor);
    EXPECT_TRUE (after.getUnsupportedStateOverlay().isVisible());
    EXPECT_EQ (after.getUnsupportedStateOverlay().getStateFormatVersion(), 3);
    EXPECT_FALSE (after.getMainArea().isEnabled());
    EXPECT_FALSE (after.getMenuArea().isEnabled());
    // While unsupported, any key is consumed, even one the window has no use for.
    EXPECT_TRUE (after.keyPressed (juce::KeyPress ('Q', 0, 0)));
    EXPECT_FALSE (after.isInterestedInFileDrag (pathsBelowTestRoot ({ "Set.cassette" })));
}

TEST_F (EditorTest, EscapeLeavesTheProcessorsLearnMode)
{
    // A window without a fake works on the processor itself, so escape must clear the processor's
    // own learn mode.
    ReelhouseAudioProcessorEditor window (*processor);
    processor->setMidiLearnMode (true);
    ASSERT_TRUE (processor->isMidiLearnModeActive());

    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (processor->isMidiLearnModeActive());
}

TEST_F (EditorTest, StateChangeFromAnotherThreadReachesTheWindowLater)
{
    openEditor();
    ASSERT_FALSE (editor->getUnsupportedStateOverlay().isVisible());

    services->unsupportedVersion = 5;
    // Called on a host thread. The window only queues the change, which is why the cover is still
    // hidden right after the join.
    std::thread host ([this] { editor->unsupportedPluginStateChanged(); });
    host.join();

    EXPECT_FALSE (editor->getUnsupportedStateOverlay().isVisible()) << "components are touched on the message thread only";
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return editor->getUnsupportedStateOverlay().isVisible(); }));
    EXPECT_EQ (editor->getUnsupportedStateOverlay().getStateFormatVersion(), 5);

    // Leaving the unsupported state gives the controls back.
    services->unsupportedVersion = 0;
    // Called on the message thread this time. The controls come back at once, with no pump needed.
    editor->unsupportedPluginStateChanged();
    EXPECT_FALSE (editor->getUnsupportedStateOverlay().isVisible());
    EXPECT_TRUE (editor->getMainArea().isEnabled());
    EXPECT_TRUE (editor->getMenuArea().isEnabled());
}

TEST_F (EditorTest, StateChangeAfterTheWindowClosedDoesNothing)
{
    openEditor();
    auto* window = editor.get();

    // The call queues work for the window, then the window is destroyed before the queue runs.
    // Pumping afterwards must not reach the freed window, and getting to SUCCEED is the pass.
    std::thread host ([window] { window->unsupportedPluginStateChanged(); });
    host.join();
    editor.reset();

    TestSupport::pumpMessages (50);
    SUCCEED();
}

TEST_F (EditorTest, ClosedWindowLeavesItsListeners)
{
    openEditor();
    editor.reset();

    // Neither the preferences nor the processor may call into the closed window.
    preferences->setScale (2.0f);
    TestSupport::pumpMessages (50);
    // A processor notification after closing must likewise find no listener left over from the
    // closed window.
    processor->numBusesChanged();
    SUCCEED();
}
