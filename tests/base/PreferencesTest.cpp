/*
 * Tests the shared Preferences object against a settings file kept below the test root. It covers
 * the defaults when no file exists, clamping and fallbacks for values written by hand, setters
 * that save at once, change announcements to listeners, and files that cannot be read safely being
 * set aside. SetUp empties the test root, and each test writes its file before its first
 * Preferences::getInstance, so the instance reads only that file. A new getInstance after every
 * holder has gone reads the file again, which several tests rely on. writeFile goes through the
 * framework's PropertiesFile directly, so it can store values Preferences itself would never
 * write.
 */
#include "platform/PlatformPaths.h"
#include "base/Preferences.h"
#include "base/SharedConstants.h"
#include "base/SharedInstance.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <functional>

namespace
{
    // Counts deliveries per listener, so a test can tell one delivery from two after a duplicate
    // add or a removal.
    struct CountingListener : Preferences::Listener
    {
        void preferencesChanged (Preferences&) override { ++calls; }
        int calls = 0;
    };

    class PreferencesTest : public ::testing::Test
    {
    protected:
        // Every test starts with no preferences file, because that file lies below the test root
        // (FirstSetterCreatesFolderAndFile checks this).
        void SetUp() override { TestSupport::clearTestRoot(); }

        // Writes a preferences file by hand, as an older or foreign version might have left it.
        static void writeFile (std::initializer_list<std::pair<const char*, const char*>> values)
        {
            // The same path Preferences uses, so the file written here is the one it reads.
            juce::PropertiesFile file (PlatformPaths::getPreferencesFile(), juce::PropertiesFile::Options());
            for (auto& [key, value] : values)
                file.setValue (key, value);
            // A failed ASSERT leaves only this helper, but the test is already marked failed
            // before Preferences reads anything.
            ASSERT_TRUE (file.save());
        }
    };
}

TEST_F (PreferencesTest, MissingFileGivesEveryDefault)
{
    const auto prefs = Preferences::getInstance();

    EXPECT_TRUE (prefs->getShowTooltips());
    EXPECT_TRUE (prefs->getSnapToObjects());
    EXPECT_FALSE (prefs->getCircularMode());
    EXPECT_FLOAT_EQ (prefs->getScale(), 1.0f);
    EXPECT_EQ (prefs->getSearchPath().toString(), SharedConstants::systemPresetFolderPath());
    // Tracks are numbered 1 to 4, and by default each track's input is its own number, in mode 0.
    for (int track = 1; track <= 4; ++track)
    {
        EXPECT_EQ (prefs->getDefaultInput (track), track);
        EXPECT_EQ (prefs->getDefaultInputMode (track), 0);
    }
    // Outputs are indexed from 0 here, unlike tracks, and none of the seven has a default
    // assignment.
    for (int output = 0; output < 7; ++output)
        EXPECT_FALSE (prefs->getDefaultOutputAssignment (output).has_value());
    EXPECT_FALSE (prefs->getMonitorTapeMode());
    EXPECT_TRUE (prefs->getMonitorSwitchingMode());
    // Reading the defaults never creates the file; only a setter does.
    EXPECT_FALSE (PlatformPaths::getPreferencesFile().exists());
}

TEST_F (PreferencesTest, FirstSetterCreatesFolderAndFile)
{
    const auto prefs = Preferences::getInstance();
    // The first change must create the missing folders as well as the file.
    prefs->setShowTooltips (false);

    const auto file = PlatformPaths::getPreferencesFile();
    EXPECT_TRUE (file.existsAsFile());
    // The file and its two parent folders are checked by name, from the file upward.
    EXPECT_EQ (file.getFileName(), "Spoolwick.prefs");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Spoolwick");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "Tin Heron");
    // The path must resolve inside the test root, so no test writes outside it.
    EXPECT_TRUE (file.isAChildOf (TestSupport::getTestRoot()));
}

TEST_F (PreferencesTest, StoredNumbersAreClamped)
{
    // The keys are one-based. Inputs clamp to 1..4 (9 reads as 4, 0 as 1) and input modes to 0..2
    // (5 reads as 2, -1 as 0).
    writeFile ({ { "input_3", "9" }, { "input_1", "0" }, { "input_mode_2", "5" }, { "input_mode_4", "-1" },
                 { "output_bus_2", "12" }, { "output_mode_2", "-4" }, { "output_bus_3", "bus" }, { "output_mode_3", "2" },
                 { "output_bus_4", "3" } });
    const auto prefs = Preferences::getInstance();

    EXPECT_EQ (prefs->getDefaultInput (3), 4);
    EXPECT_EQ (prefs->getDefaultInput (1), 1);
    EXPECT_EQ (prefs->getDefaultInputMode (2), 2);
    EXPECT_EQ (prefs->getDefaultInputMode (4), 0);
    // Output index 1 reads output_bus_2 and output_mode_2: bus 12 clamps to 7 and mode -4 clamps
    // to 0.
    EXPECT_EQ (prefs->getDefaultOutputAssignment (1), std::make_pair (7, 0));
    EXPECT_EQ (prefs->getDefaultOutputAssignment (2), std::make_pair (1, 2));   // non-numeric bus reads as bus 1
    // output_bus_4 is stored without output_mode_4, so the whole pair counts as absent.
    EXPECT_FALSE (prefs->getDefaultOutputAssignment (3).has_value());          // half-written pair
}

TEST_F (PreferencesTest, MonitorModesAreTrueOnlyForOne)
{
    // Only the exact value 1 reads as true; 2 is false even though it is nonzero.
    writeFile ({ { "monitor_switching_mode", "2" }, { "monitor_tape_mode", "1" } });
    const auto prefs = Preferences::getInstance();

    EXPECT_FALSE (prefs->getMonitorSwitchingMode());
    EXPECT_TRUE (prefs->getMonitorTapeMode());
}

TEST_F (PreferencesTest, BrokenScaleFallsBackToOne)
{
    // Zero, a negative number, NaN, infinity and text all count as broken scales.
    for (auto* stored : { "0", "-2", "nan", "inf", "scale" })
    {
        TestSupport::clearTestRoot();
        writeFile ({ { "scale", stored } });
        // The holder returned here lasts only for this statement, so the next round's getInstance
        // builds a fresh object that reads the newly written file.
        EXPECT_FLOAT_EQ (Preferences::getInstance()->getScale(), 1.0f) << stored;
    }

    const auto prefs = Preferences::getInstance();
    // A valid value is accepted after the fallbacks.
    prefs->setScale (1.25f);
    EXPECT_FLOAT_EQ (prefs->getScale(), 1.25f);
}

TEST_F (PreferencesTest, SettersSaveAtOnceAndReadBack)
{
    {
        const auto prefs = Preferences::getInstance();
        prefs->setScale (1.5f);
        prefs->setDefaultOutputAssignment (3, 5, 2);
        prefs->setDefaultInput (2, 4);
        // Two folders separated by a semicolon, read back as two paths.
        prefs->setSearchPath (juce::FileSearchPath ("/a;/b"));
        // Each setter has already saved, so saveIfNeeded finds nothing pending and returns false.
        EXPECT_FALSE (prefs->saveIfNeeded());   // nothing left unsaved
    }

    // The last holder is gone; a new object reads the file again.
    EXPECT_FALSE (SharedInstance<Preferences>::exists());
    // These values can only come from the file on disk.
    const auto reread = Preferences::getInstance();
    EXPECT_FLOAT_EQ (reread->getScale(), 1.5f);
    EXPECT_EQ (reread->getDefaultOutputAssignment (3), std::make_pair (5, 2));
    EXPECT_EQ (reread->getDefaultInput (2), 4);
    EXPECT_EQ (reread->getSearchPath().getNumPaths(), 2);
}

TEST_F (PreferencesTest, ChangesReachEveryListenerOnTheMessageThread)
{
    const auto prefs = Preferences::getInstance();
    CountingListener first, second;
    prefs->addListener (&first);
    prefs->addListener (&second);
    // first is added twice, yet it is called once per change, so the list holds each listener only
    // once.
    prefs->addListener (&first);

    // The setter only posts the change; delivery happens when the message loop runs.
    prefs->setCircularMode (true);
    EXPECT_EQ (first.calls, 0);   // announced later, never from inside the setter
    // Pumps messages until both listeners have heard; if delivery never comes, the test stops
    // here.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return first.calls > 0 && second.calls > 0; }));
    EXPECT_EQ (first.calls, 1);

    prefs->removeListener (&second);
    prefs->setCircularMode (false);
    // Only first can reach a second call, because second was removed before this change.
    TestSupport::pumpMessagesUntil ([&] { return first.calls > 1; });
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (second.calls, 1);
    // The listeners are locals declared after prefs and are destroyed before it, so they are
    // removed first.
    prefs->removeListener (&first);
}

TEST_F (PreferencesTest, UnchangedValueNeitherSavesNorAnnounces)
{
    const auto prefs = Preferences::getInstance();
    // A real change is made, and its announcement drained, before the listener is added, so that
    // announcement is not counted.
    prefs->setShowTooltips (false);
    TestSupport::pumpMessages (50);

    CountingListener listener;
    prefs->addListener (&listener);
    const auto modified = PlatformPaths::getPreferencesFile().getLastModificationTime();
    // Backdating the file by ten seconds makes any rewrite show up as a newer modification time.
    prefs->getFile().setLastModificationTime (modified - juce::RelativeTime::seconds (10));

    // This is the value already stored.
    prefs->setShowTooltips (false);
    TestSupport::pumpMessages (50);

    EXPECT_EQ (listener.calls, 0);
    // An unchanged, backdated time proves the file was not written again.
    EXPECT_EQ (prefs->getFile().getLastModificationTime(), modified - juce::RelativeTime::seconds (10));
    prefs->removeListener (&listener);
}

TEST_F (PreferencesTest, AFileThatCannotBeReadSafelyIsSetAsideAndDefaultsApply)
{
    const auto file = PlatformPaths::getPreferencesFile();
    // A refused file is kept beside the original under its name plus ".refused".
    const auto aside = file.getSiblingFile (file.getFileName() + ".refused");

    // Each would crash, hang or stall the framework's reader of settings files.
    const std::vector<std::pair<const char*, std::function<void()>>> cases {
        { "deep", [&] { file.replaceWithText ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 30000) + "</PROPERTIES>"); } },
        { "entity", [&] { file.replaceWithText ("<!DOCTYPE PROPERTIES [ <!ENTITY e \"&e;\"> ]><PROPERTIES><VALUE name=\"scale\" val=\"&e;\"/></PROPERTIES>"); } },
        { "binaryWithTwoBillionValues", [&]
          {
              // A binary header that claims 0x7fffffff values and carries no data for any of them.
              juce::MemoryOutputStream out;
              out.write ("PROP", 4);
              out.writeInt (0x7fffffff);
              file.replaceWithData (out.getData(), out.getDataSize());
          } },
        { "fifo", [&] { ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); } },
    };

    for (const auto& [name, write] : cases)
    {
        SCOPED_TRACE (name);
        TestSupport::clearTestRoot();
        // Clearing the root removes the folder, and each case needs it again, above all mkfifo,
        // which puts a named pipe where the file should be; reading that pipe with no writer would
        // block.
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        write();

        // Preferences must move the file aside without parsing it, then fall back to every
        // default.
        const auto prefs = Preferences::getInstance();
        EXPECT_FLOAT_EQ (prefs->getScale(), 1.0f);
        EXPECT_TRUE (prefs->getShowTooltips());
        EXPECT_TRUE (aside.exists());

        // The user's settings from here on are saved in a fresh file.
        prefs->setShowTooltips (false);
        // The new file is a regular file again, not the pipe or the broken content.
        EXPECT_TRUE (file.existsAsFile());
    }

    // After the loop, the last case's fresh file holds the change, and a new instance reads it
    // back.
    EXPECT_FALSE (Preferences::getInstance()->getShowTooltips());
}
