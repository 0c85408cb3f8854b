/*
 * Tests PresetBrowser, the patch field, over real processors. One table feeds broken and valid
 * cassette files to openCassetteFile and checks for the warning box placed inside the content
 * wrapper. Another writes a pack into the user pack folder, waits for the registry scan, and
 * checks the sibling list that getPresetList builds around the loaded patch's location. The
 * remaining tests cover the menu made from that list, loading through it, an entry whose pack has
 * vanished, and a name change made on another thread after the field is gone.
 */
#include "ui/editor/PresetBrowser.h"
#include "FakeEditorServices.h"
#include "MenuTestSupport.h"
#include "core/ReelhouseAudioProcessor.h"
#include "library/CrateKitRegistry.h"
#include "library/PackFixtures.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/kit/ContentWrapper.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    struct CassetteCase
    {
        // The case name, which gtest also uses as the instance name.
        const char* name;
        // Writes the cassette file. It is left empty for the case where no file exists at all.
        std::function<void (const juce::File&)> write;
        // Whether opening should raise the warning box.
        bool expectBox;
    };

    void PrintTo (const CassetteCase& c, std::ostream* os) { *os << c.name; }

    class OpenCassetteTest : public ::testing::TestWithParam<CassetteCase>
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }
        // Dismissing modal components here keeps an alert left open by a failed assertion from
        // carrying over into the next case.
        void TearDown() override { UiTestSupport::dismissModalComponents(); }
    };

    // Wraps a C string's bytes, without the terminator, as the content of a zip entry.
    juce::MemoryBlock text (const char* s) { return juce::MemoryBlock (s, strlen (s)); }
}

TEST_P (OpenCassetteTest, ReportsAnUnreadableCassetteInsideTheWindow)
{
    const auto& c = GetParam();
    const auto file = TestSupport::getTestRoot().getChildFile ("My Tape.cassette");
    // With no writer the file stays absent, which covers the missing-file case.
    if (c.write)
        c.write (file);

    ReelhouseAudioProcessor processor;
    EditorServices services (processor);
    ContentWrapper wrapper;
    // The wrapper gets the base window size, the same 950 by 679 that the editor tests expect.
    wrapper.setSize (950, 679);
    PresetBrowser browser (&processor, &processor.getParameterState(), services);
    wrapper.addAndMakeVisible (browser);

    browser.openCassetteFile (file);

    // The box is looked for among the wrapper's children, so the pass requires it to be placed
    // inside the window rather than on the desktop.
    const auto boxes = UiTestSupport::childrenOfType<juce::AlertWindow> (wrapper);
    ASSERT_EQ (boxes.size(), c.expectBox ? 1u : 0u);
    if (c.expectBox)
    {
        EXPECT_EQ (boxes.front()->getName(), "Invalid Cassette file");
        EXPECT_EQ (boxes.front()->getDescription(),
                   "Invalid Cassette file. 'My Tape.cassette' appears to be invalid and can not be opened.");
        EXPECT_EQ (boxes.front()->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    }

    // Closes the box while the browser and wrapper on this stack frame still exist.
    UiTestSupport::dismissModalComponents();
}

// Only a zip holding exactly one .spool entry opens without a warning. An empty file, plain text,
// a zip with no patch and a zip with two patches are all refused. The extra sample entry in the
// good case shows that other entries may sit beside the patch.
INSTANTIATE_TEST_SUITE_P (Files, OpenCassetteTest, ::testing::Values (
    CassetteCase { "Missing", {}, true },
    CassetteCase { "Empty", [] (const juce::File& f) { f.create(); }, true },
    CassetteCase { "NotAZip", [] (const juce::File& f) { f.replaceWithText ("tape hiss"); }, true },
    CassetteCase { "NoPatch", [] (const juce::File& f) { UiTestSupport::writeZip (f, { { "Samples/Loop.wav", text ("RIFF") } }); }, true },
    CassetteCase { "TwoPatches", [] (const juce::File& f)
                   {
                       UiTestSupport::writeZip (f, { { "A.spool", text ("<Reelhouse/>") }, { "B.spool", text ("<Reelhouse/>") } });
                   }, true },
    CassetteCase { "OnePatch", [] (const juce::File& f)
                   {
                       UiTestSupport::writeZip (f, { { "Patch.spool", text ("<Reelhouse/>") }, { "Samples/Loop.wav", text ("RIFF") } });
                   }, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
namespace
{
    // The patch field over a real processor whose registry has scanned a pack written into the
    // user pack folder: "Basement Tapes" with a folder of two patches and a sub-folder of one.
    class PresetListTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            // The pack is written before the processor exists, so the rescan below finds it in the
            // default folder.
            const auto packFolder = CrateKitRegistry::getDefaultCrateKitFolder();
            ASSERT_TRUE (packFolder.createDirectory());
            PackFixtures::writeZip (packFolder.getChildFile ("Basement Tapes.cratekit"),
                                    { PackFixtures::manifest ({ { "formatVersion", "2" } }),
                                      { "Content/Patches/Bass/Deep.spool", "<Reelhouse/>" },
                                      { "Content/Patches/Bass/Old/Worn.spool", "<Reelhouse/>" },
                                      { "Content/Patches/Bass/Round.spool", "<Reelhouse/>" } });

            processor = std::make_unique<ReelhouseAudioProcessor>();
            processor->rescanCrateKits();
            // Asserting the wait makes a scan that never finishes fail setup, instead of leaving
            // an empty registry for the test.
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
            ASSERT_NE (processor->getCrateKitRegistry()->findCrateKit ("Basement Tapes"), nullptr);

            services = std::make_unique<FakeEditorServices> (*processor);
            // The browser is given the processor and the services, so it is created after both.
            browser = std::make_unique<PresetBrowser> (processor.get(), &processor->getParameterState(), *services);
        }

        void TearDown() override
        {
            // Destroyed in reverse order of creation. The browser refers to the services and the
            // processor, and the services were built from the processor.
            browser.reset();
            services.reset();
            processor.reset();
        }

        // Each entry becomes header, name and a current marker, for example "/Tapes: Banana
        // (current)", and the entries are joined by bars. An empty list gives an empty string.
        juce::String describe()
        {
            juce::StringArray lines;
            for (const auto& entry : browser->getPresetList())
                lines.add (entry.header + ": " + entry.name + (entry.current ? " (current)" : ""));
            return lines.joinIntoString ("|");
        }

        juce::File tapes() const { return TestSupport::getTestRoot().getChildFile ("Tapes"); }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
        std::unique_ptr<FakeEditorServices> services;
        std::unique_ptr<PresetBrowser> browser;
    };

    // type, base, path and programName go straight to setPatchLocation. expected is the describe()
    // string.
    struct ListCase
    {
        const char* name;
        std::vector<const char*> cassettes;   // written below the test root's "Tapes" folder
        int type;
        const char* base;                     // "@" is replaced by the "Tapes" folder's path
        const char* path;
        const char* programName;
        const char* expected;
    };

    void PrintTo (const ListCase& c, std::ostream* os) { *os << c.name; }

    // The pack fixture combined with a table parameter, so every list case runs against the
    // scanned pack.
    class PresetListCaseTest : public PresetListTest, public ::testing::WithParamInterface<ListCase> {};
}

TEST_P (PresetListCaseTest, ListsTheSiblingsOfTheLoadedPatch)
{
    const auto& c = GetParam();
    // create() on a child file also makes its parent folders. So "Sub/deep.cassette" yields a
    // subfolder whose cassette must stay out of the list.
    for (auto* name : c.cassettes)
        ASSERT_TRUE (tapes().getChildFile (name).create());

    // Replacing "@" turns the base into an absolute path under this run's test root.
    MenuTestSupport::setPatchLocation (*processor, c.type, juce::String (c.base).replace ("@", tapes().getFullPathName()), c.path,
                                       c.programName);

    EXPECT_EQ (describe(), c.expected);
}

// For a cassette location, the list holds every .cassette file in the same folder, sorted without
// regard to case, and leaves out other files and subfolders. A relative path, a missing folder or
// type 0 gives nothing. For a pack location, the list holds only the patches in the same pack
// folder, so Worn in Bass/Old is absent. A missing pack, or a path the pack lacks, gives nothing.
INSTANTIATE_TEST_SUITE_P (Sessions, PresetListCaseTest, ::testing::Values (
    ListCase { "NoOrigin", { "apple.cassette" }, 0, "@/apple.cassette", "", "apple", "" },
    ListCase { "CassettesSortedWithoutCase", { "cherry.cassette", "Banana.cassette", "apple.cassette", "notes.txt", "Sub/deep.cassette" },
               1, "@/Banana.cassette", "", "Banana",
               "/Tapes: apple|/Tapes: Banana (current)|/Tapes: cherry" },
    ListCase { "OneCassetteAlone", { "Only.cassette" }, 1, "@/Only.cassette", "", "Only", "/Tapes: Only (current)" },
    ListCase { "RemovedCassetteFolder", {}, 1, "@/Gone/Song.cassette", "", "Song", "" },
    ListCase { "RelativeCassettePath", { "apple.cassette" }, 1, "Tapes/apple.cassette", "", "apple", "" },
    ListCase { "PackPatchByPath", {}, 2, "Basement Tapes", "Bass/Round", "Round",
               "Basement Tapes/Bass: Deep|Basement Tapes/Bass: Round (current)" },
    ListCase { "UninstalledPack", {}, 2, "Gone Pack", "Bass/Round", "Round", "" },
    ListCase { "PatchGoneFromItsPack", {}, 2, "Basement Tapes", "Bass/Missing", "Missing", "" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The expected string has the header first, marked with "#" by describe, then the entries. Only
// the loaded one is ticked.
TEST_F (PresetListTest, TheMenuHasTheFolderAsHeaderAndTicksTheCurrentEntry)
{
    MenuTestSupport::setPatchLocation (*processor, 2, "Basement Tapes", "Bass/Deep", "Deep");

    const auto menu = browser->createPresetMenu();

    ASSERT_TRUE (menu.has_value());
    EXPECT_EQ (MenuTestSupport::describe (*menu).joinIntoString ("|"), "# Basement Tapes/Bass|Deep (ticked)|Round");
}

// An empty list produces no menu at all rather than an empty one.
TEST_F (PresetListTest, AnEmptyListHasNoMenu)
{
    MenuTestSupport::setPatchLocation (*processor, 0, {}, {}, "Untitled");

    EXPECT_FALSE (browser->createPresetMenu().has_value());
}

TEST_F (PresetListTest, ChoosingACassetteOpensIt)
{
    ASSERT_TRUE (tapes().getChildFile ("apple.cassette").create());
    ASSERT_TRUE (tapes().getChildFile ("Banana.cassette").create());
    // The processor is told that apple is loaded, so the list shows apple and Banana as siblings.
    MenuTestSupport::setPatchLocation (*processor, 1, tapes().getChildFile ("apple.cassette").getFullPathName(), {}, "apple");

    // The chosen file goes to the editor services. The fake records it in loadedCassettes instead
    // of opening it.
    ASSERT_TRUE (MenuTestSupport::choose (*browser->createPresetMenu(), "Banana"));

    ASSERT_EQ (services->loadedCassettes.size(), 1u);
    EXPECT_EQ (services->loadedCassettes.front(), tapes().getChildFile ("Banana.cassette"));
}

// The entries are taken while the pack exists. Then the pack file is deleted and rescanned, and
// loading the stale second entry, Round, must change nothing.
TEST_F (PresetListTest, AnEntryOfAPackThatWentAwayLoadsNothing)
{
    MenuTestSupport::setPatchLocation (*processor, 2, "Basement Tapes", "Bass/Deep", "Deep");
    const auto entries = browser->getPresetList();
    ASSERT_EQ (entries.size(), 2u);

    ASSERT_TRUE (CrateKitRegistry::getDefaultCrateKitFolder().getChildFile ("Basement Tapes.cratekit").deleteFile());
    processor->rescanCrateKits();
    ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
    ASSERT_EQ (processor->getCrateKitRegistry()->findCrateKit ("Basement Tapes"), nullptr);
    processor->getParameterState().copyState();
    // Pending parameter values are flushed into the state and the history is cleared. Any undoable
    // step seen later can then only come from load().
    processor->getUndoManager().clearUndoHistory();

    entries[1].load();

    EXPECT_EQ (processor->getProgramName (0), "Deep");
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (PresetListTest, ANameChangeFromAnotherThreadIsHandedToTheMessageThreadAndForgottenWithTheField)
{
    // A host restoring its state on its own thread: the field's repaint is posted, and a field
    // closed before the message thread runs is never touched.
    std::thread host ([this] { processor->getParameterState().state.setProperty ("Name", "Restored", nullptr); });
    // Joining before the reset fixes the order: the host's change is queued while the browser is
    // alive, then the browser is destroyed before any message runs.
    host.join();
    browser.reset();

    // The pump runs the queued callback after the field has gone. The test passes if it gets here
    // without touching the freed field and the processor holds the new name.
    TestSupport::pumpMessages (100);
    EXPECT_EQ (processor->getProgramName (0), "Restored");
}
