/*
 * Exercises the shared pack registry end to end against real folders on disk. Each test starts
 * from an empty test root, points the resources environment variable at a factory folder and
 * creates the default user pack folder. It then writes pack archives with PackFixtures, takes the
 * shared registry and asks it to scan. Results arrive asynchronously, so helpers register a
 * counting listener and pump the message loop until it has been told. The scan hook runs on the
 * scanner thread for each pack file read, and lets tests log reads or hold the scanner at a chosen
 * point to check stopping and restarting.
 */
#include "platform/PlatformPaths.h"
#include "base/Preferences.h"
#include "base/SharedInstance.h"
#include "library/CrateKit.h"
#include "library/CrateKitRegistry.h"
#include "library/PackArchive.h"
#include "library/PackFixtures.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <mutex>

namespace
{
    // Counts change notifications. onMessageThread starts true and is only ever ANDed, so one call
    // arriving on another thread leaves it false for good.
    struct CountingListener : CrateKitRegistry::Listener
    {
        void crateKitRegistryChanged() override
        {
            ++calls;
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        int calls = 0;
        bool onMessageThread = true;
    };

    // Records the pack files the scanner reads, from the scanner thread.
    struct ScanLog
    {
        // Called from the scanner thread through the scan hook while the test thread may call get,
        // so both take the same mutex.
        void add (const juce::File& file)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            files.add (file.getFileName());
        }

        // Returns a copy taken under the lock, so the caller can inspect it while the scanner
        // keeps adding names.
        juce::StringArray get()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return files;
        }

        std::mutex mutex;
        juce::StringArray files;
    };

    class CrateKitRegistryTest : public ::testing::Test
    {
    protected:
        // Clearing the test root first means no pack or folder from an earlier test is seen. The
        // overwrite flag of 1 replaces any value left in the environment, and the registry then
        // reports the factory folder as a default folder, as the last test checks. ASSERT stops
        // the test if the user folder cannot be made.
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            presetFolder = PackFixtures::folder ("factory");
            setenv (PlatformPaths::resourcesVariable, presetFolder.getFullPathName().toRawUTF8(), 1);
            userFolder = CrateKitRegistry::getDefaultCrateKitFolder();
            ASSERT_TRUE (userFolder.createDirectory().wasOk());
        }

        // Removing the variable keeps the factory path from leaking into tests outside this
        // fixture.
        void TearDown() override { unsetenv (PlatformPaths::resourcesVariable); }

        // Requests a scan and runs the message loop until its result has been announced.
        static void scanAndWait (CrateKitRegistry& registry)
        {
            // The listener lives on this stack frame, so it must be removed before returning
            // whether or not the wait succeeded. EXPECT is used rather than ASSERT because an
            // ASSERT would return early after a timeout and skip the removal.
            CountingListener listener;
            registry.addListener (&listener);
            registry.requestScan();
            EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return listener.calls > 0; }));
            registry.removeListener (&listener);
        }

        // Keeps the registry's order, so callers can compare that order as one comma-joined
        // string.
        static juce::StringArray packIDs (const std::vector<CrateKitInfo>& infos)
        {
            juce::StringArray ids;

            for (auto& info : infos)
                ids.add (info.packID);

            return ids;
        }

        // Reads the id property of each direct child of a merged tree, one child per pack, in tree
        // order.
        static juce::StringArray childIDs (const juce::ValueTree& tree)
        {
            juce::StringArray ids;

            for (const auto& child : tree)
                ids.add (child[IDs::id].toString());

            return ids;
        }

        juce::File presetFolder, userFolder;
    };
}

// A pack is on disk but no scan was asked for, so nothing is published: there is no state and
// lookups are empty. Both merged trees still exist, with their root types and no children.
TEST_F (CrateKitRegistryTest, NothingIsKnownBeforeTheFirstPublication)
{
    PackFixtures::writePack (presetFolder, "Spoolwick Presets", "1.0.0");
    const auto registry = CrateKitRegistry::getInstance();

    EXPECT_FALSE (registry->isReady());
    EXPECT_FALSE (registry->isScanning());
    EXPECT_EQ (registry->getState(), nullptr);
    EXPECT_EQ (registry->findCrateKit ("Spoolwick Presets"), nullptr);
    EXPECT_TRUE (registry->getCrateKitInfos().empty());
    EXPECT_TRUE (registry->getPatchTree().hasType (IDs::Patches));
    EXPECT_EQ (registry->getPatchTree().getNumChildren(), 0);
    EXPECT_TRUE (registry->getSampleTree().hasType (IDs::Samples));
}

// kept is added twice and a null listener is added too. A single notification for kept afterwards
// shows that neither doubles nor breaks delivery.
TEST_F (CrateKitRegistryTest, PublicationReachesListenersOnTheMessageThread)
{
    PackFixtures::writePack (presetFolder, "Spoolwick Presets", "1.0.0");
    const auto registry = CrateKitRegistry::getInstance();
    CountingListener kept, removed;
    registry->addListener (&kept);
    registry->addListener (&kept);
    registry->addListener (&removed);
    registry->addListener (nullptr);

    registry->requestScan();
    // isScanning turns true at the request itself, before any message is pumped.
    EXPECT_TRUE (registry->isScanning());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return kept.calls > 0; }));

    EXPECT_TRUE (registry->isReady());
    EXPECT_FALSE (registry->isScanning());
    EXPECT_EQ (kept.calls, 1);
    EXPECT_TRUE (kept.onMessageThread);
    ASSERT_NE (registry->findCrateKit ("Spoolwick Presets"), nullptr);
    // Lookups by pack ID match case exactly.
    EXPECT_EQ (registry->findCrateKit ("spoolwick presets"), nullptr);

    // After removal, the second publication reaches kept only, so removed stays at one call.
    registry->removeListener (&removed);
    registry->rescan();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return kept.calls > 1; }));
    EXPECT_EQ (removed.calls, 1);
    registry->removeListener (&kept);
}

namespace
{
    // One row of the table. The same pack ID is written to the factory folder and to the user
    // folder with these version strings and format numbers, and userWins says which copy the
    // registry must keep.
    struct DuplicateCase
    {
        const char* label;
        const char* presetVersion;
        int presetFormat;
        const char* userVersion;
        int userFormat;
        bool userWins;
    };

    // The factory folder is read before the user folder, so it holds the copy found first. Worked
    // rows: 1.1.0 beats 1.0.0, and on equal versions the first found stays. A prerelease
    // 1.0.0-rc.1 ranks below 1.0.0, and an empty version loses to any version in either folder.
    // Format 3 is unsupported, so a supported 0.1.0 beats an unsupported 9.0.0 even though found
    // later, and never the reverse. A two-part 1.0 is not a valid version, so that copy is dropped
    // and the factory one kept.
    const DuplicateCase duplicateCases[] = {
        { "NewerUserCopyWins", "1.0.0", 2, "1.1.0", 2, true },
        { "EqualVersionsKeepTheFirstFound", "1.0.0", 2, "1.0.0", 2, false },
        { "OlderUserCopyLoses", "2.0.0", 2, "1.1.0", 2, false },
        { "PrereleaseIsOlder", "1.0.0", 2, "1.0.0-rc.1", 2, false },
        { "VersionedBeatsUnversioned", "", 2, "1.0.0", 2, true },
        { "UnversionedNeverReplaces", "1.0.0", 2, "", 2, false },
        { "SupportedBeatsUnsupportedFoundFirst", "9.0.0", 3, "0.1.0", 2, true },
        { "UnsupportedNeverReplacesSupported", "1.0.0", 2, "9.0.0", 3, false },
        { "InvalidVersionIsDropped", "1.0.0", 2, "1.0", 2, false },
    };

    class CrateKitRegistryDuplicates : public CrateKitRegistryTest,
                                       public ::testing::WithParamInterface<DuplicateCase> {};

    // Lets gtest print a row by its label instead of its raw bytes.
    void PrintTo (const DuplicateCase& c, std::ostream* os) { *os << c.label; }
}

// Whichever copy wins must be the only one left: one info, whose file is the winner's, and one
// child in the merged patch tree.
TEST_P (CrateKitRegistryDuplicates, OnePackPerPackID)
{
    const auto& c = GetParam();
    PackFixtures::writePack (presetFolder, "Shared", c.presetVersion, c.presetFormat);
    PackFixtures::writePack (userFolder, "Shared", c.userVersion, c.userFormat);
    const auto registry = CrateKitRegistry::getInstance();
    scanAndWait (*registry);

    const auto kit = registry->findCrateKit ("Shared");
    ASSERT_NE (kit, nullptr);
    EXPECT_EQ (kit->getInfo().isInUserFolder, c.userWins);
    EXPECT_EQ (kit->getInfo().file.getParentDirectory(), c.userWins ? userFolder : presetFolder);
    EXPECT_EQ (kit->getInfo().version.value_or (""), c.userWins ? c.userVersion : c.presetVersion);

    const auto infos = registry->getCrateKitInfos();
    ASSERT_EQ (infos.size(), 1u);
    EXPECT_EQ (infos[0].file, kit->getInfo().file);
    EXPECT_EQ (registry->getPatchTree().getNumChildren(), 1);
}

// Names each instance after its row's label, so a failure names the rule it broke.
INSTANTIATE_TEST_SUITE_P (Table, CrateKitRegistryDuplicates, ::testing::ValuesIn (duplicateCases),
                          [] (const auto& info) { return std::string (info.param.label); });

// Sets up four user packs whose names differ in case and first letter, the built-in preset pack,
// and a zero-byte file that cannot be read.
TEST_F (CrateKitRegistryTest, BuiltInPackFirstThenByCharacterCode)
{
    for (auto* id : { "alpha", "Zed", "bass", "Bass" })
        PackFixtures::writePack (userFolder, id, "1.0.0");

    PackFixtures::writePack (presetFolder, "Spoolwick Presets", "1.0.0");
    userFolder.getChildFile ("Empty.cratekit").create();

    const auto registry = CrateKitRegistry::getInstance();
    scanAndWait (*registry);

    const auto infos = registry->getCrateKitInfos();
    // The built-in pack comes first, then the rest sort by character code, where every capital
    // precedes every lowercase letter: Bass, Empty, Zed, alpha, bass. The empty file is listed,
    // but only readable packs reach the merged trees.
    EXPECT_EQ (packIDs (infos).joinIntoString (","), "Spoolwick Presets,Bass,Empty,Zed,alpha,bass");
    EXPECT_EQ (childIDs (registry->getPatchTree()).joinIntoString (","), "Spoolwick Presets,Bass,Zed,alpha,bass");
    EXPECT_EQ (childIDs (registry->getSampleTree()).joinIntoString (","), "Spoolwick Presets,Bass,Zed,alpha,bass");

    const auto state = registry->getState();
    // There are five snapshot packs, not six, because the unreadable file has no CrateKit in the
    // snapshot.
    ASSERT_EQ (state->packs.size(), 5u);
    EXPECT_EQ (state->packs.front()->getInfo().packID, "Spoolwick Presets");
    EXPECT_FALSE (state->packs.front()->getInfo().isInUserFolder);

    // The merged trees are copies: the pack's own tree is another object.
    EXPECT_FALSE (registry->getPatchTree().getChild (0) == state->packs.front()->getPatchTree());
    // Equal in content, though not the same tree object.
    EXPECT_TRUE (registry->getPatchTree().getChild (0).isEquivalentTo (state->packs.front()->getPatchTree()));
}

// Shared exists twice, as a zero-byte copy in the factory folder and a readable one in the user
// folder. Hollow exists only as a zero-byte file.
TEST_F (CrateKitRegistryTest, ZeroBytePackIsNotAvailableUnlessAReadableCopyExists)
{
    presetFolder.getChildFile ("Shared.cratekit").create();
    PackFixtures::writePack (userFolder, "Shared", "1.0.0");
    userFolder.getChildFile ("Hollow.cratekit").create();

    const auto registry = CrateKitRegistry::getInstance();
    scanAndWait (*registry);
    const auto infos = registry->getCrateKitInfos();

    // The readable Shared replaces its empty copy in the listing. Neither is the built-in pack, so
    // both sort by character code.
    ASSERT_EQ (packIDs (infos).joinIntoString (","), "Hollow,Shared");
    // An unreadable pack still gets an info: no size, its pack ID as name, the location flags of
    // its file and format version 1.
    EXPECT_EQ (infos[0].availability, CrateKitInfo::Availability::notAvailable);
    EXPECT_FALSE (infos[0].size.has_value());
    EXPECT_EQ (infos[0].name, "Hollow");
    EXPECT_TRUE (infos[0].isInUserFolder);
    EXPECT_TRUE (infos[0].isFile);
    EXPECT_EQ (infos[0].formatVersion, 1);
    EXPECT_EQ (infos[1].availability, CrateKitInfo::Availability::available);
    EXPECT_EQ (registry->findCrateKit ("Hollow"), nullptr);

    // The empty copy stays in the snapshot's own records, once.
    EXPECT_EQ (registry->getState()->unavailableInfos.size(), 2u);
}

// The braced block grows a real pack one byte past PackArchive::maxArchiveBytes, then closes the
// stream before the scan opens the file.
TEST_F (CrateKitRegistryTest, RefusedArchiveIsListedWithItsReason)
{
    const auto big = userFolder.getChildFile ("Big.cratekit");
    PackFixtures::writePack (userFolder, "Big", "1.0.0");
    {
        juce::FileOutputStream out (big);
        // Moving past the end and truncating there leaves the file exactly maxArchiveBytes + 1
        // bytes long.
        out.setPosition (PackArchive::maxArchiveBytes + 1);
        out.truncate();
    }

    const auto registry = CrateKitRegistry::getInstance();
    scanAndWait (*registry);
    const auto infos = registry->getCrateKitInfos();

    // The refused archive still appears once, with a reason meant for the user, but cannot be
    // looked up.
    ASSERT_EQ (infos.size(), 1u);
    EXPECT_EQ (infos[0].packID, "Big");
    EXPECT_EQ (infos[0].availability, CrateKitInfo::Availability::notAvailable);
    EXPECT_EQ (infos[0].unavailableReason, "This pack is larger than 4 GB, which Spoolwick cannot read.");
    EXPECT_EQ (registry->findCrateKit ("Big"), nullptr);
}

// Only files directly inside a folder whose extension matches, in any case, are listed.
TEST_F (CrateKitRegistryTest, ListsPackFilesDirectlyInsideEachFolder)
{
    PackFixtures::writePack (userFolder, "Upper", "1.0.0");
    userFolder.getChildFile ("Upper.cratekit").moveFileTo (userFolder.getChildFile ("Upper.CRATEKIT"));
    PackFixtures::writePack (userFolder, ".Hidden", "1.0.0");
    PackFixtures::writePack (userFolder.getChildFile ("Sub"), "Nested", "1.0.0");
    userFolder.getChildFile ("Folder.cratekit").createDirectory();
    userFolder.getChildFile ("Notes.txt").replaceWithText ("not a pack");
    // createSymbolicLink makes its argument a link to this file. Because nowhere never exists,
    // Dangling.cratekit points at nothing.
    userFolder.getChildFile ("nowhere").createSymbolicLink (userFolder.getChildFile ("Dangling.cratekit"), true);
    PackFixtures::writePack (TestSupport::getTestRoot().getChildFile ("elsewhere"), "Linked", "1.0.0");
    TestSupport::getTestRoot().getChildFile ("elsewhere/Linked.cratekit")
        .createSymbolicLink (userFolder.getChildFile ("Linked.cratekit"), true);

    const auto registry = CrateKitRegistry::getInstance();
    scanAndWait (*registry);
    const auto infos = registry->getCrateKitInfos();

    // Upper.CRATEKIT counts, and a leading dot does not hide a pack. The pack in Sub, the folder
    // named like a pack and the text file are skipped. The dangling link is listed, unreadable and
    // with isFile false, while the link to a pack elsewhere reads as available. The dot sorts
    // before every letter.
    EXPECT_EQ (packIDs (infos).joinIntoString (","), ".Hidden,Dangling,Linked,Upper");
    EXPECT_EQ (infos[1].availability, CrateKitInfo::Availability::notAvailable);
    EXPECT_FALSE (infos[1].isFile);
    EXPECT_EQ (infos[2].availability, CrateKitInfo::Availability::available);
    EXPECT_EQ (infos[3].availability, CrateKitInfo::Availability::available);
}

// The search path repeats the extra folder, once with a trailing separator, and also names both
// default folders and a folder that does not exist.
TEST_F (CrateKitRegistryTest, EachFolderIsScannedOnce)
{
    const auto extra = PackFixtures::folder ("extra");
    PackFixtures::writePack (extra, "Extra", "1.0.0");
    PackFixtures::writePack (userFolder, "Mine", "1.0.0");
    PackFixtures::writePack (presetFolder, "Spoolwick Presets", "1.0.0");

    juce::FileSearchPath searchPath;
    searchPath.add (userFolder);
    searchPath.add (extra);
    searchPath.add (presetFolder);
    searchPath.add (juce::File (extra.getFullPathName() + "/"));
    searchPath.add (extra.getChildFile ("missing"));
    Preferences::getInstance()->setSearchPath (searchPath);

    const auto registry = CrateKitRegistry::getInstance();
    ScanLog log;
    // The hook runs on the scanner thread before each pack file is read, so the log is filled
    // there.
    registry->setScanHookForTesting ([&] (const juce::File& file) { log.add (file); });
    scanAndWait (*registry);

    // Each pack is read once: the factory folder first, then the user folder, then the search
    // path. The defaults, the repeated folder and the missing one are left out of that last pass.
    EXPECT_EQ (log.get().joinIntoString (","), "Spoolwick Presets.cratekit,Mine.cratekit,Extra.cratekit");
    // isInUserFolder marks only packs in the default user folder, not those found through the
    // search path.
    EXPECT_TRUE (registry->findCrateKit ("Mine")->getInfo().isInUserFolder);
    EXPECT_FALSE (registry->findCrateKit ("Extra")->getInfo().isInUserFolder);
}

TEST_F (CrateKitRegistryTest, OnlyTheFirstSearchFoldersAreScanned)
{
    // A search path of thousands of folders takes no longer to set up than a short one.
    juce::FileSearchPath searchPath;
    // The 10000 folders are only named, not created. Three of them get a pack, at positions 0,
    // maxSearchFolders - 1 and maxSearchFolders.
    for (int i = 0; i < 10000; ++i)
        searchPath.add (TestSupport::getTestRoot().getChildFile ("search/" + juce::String (i)));

    PackFixtures::writePack (PackFixtures::folder ("search/0"), "First", "1.0.0");
    PackFixtures::writePack (PackFixtures::folder ("search/" + juce::String (CrateKitRegistry::maxSearchFolders - 1)), "Last", "1.0.0");
    PackFixtures::writePack (PackFixtures::folder ("search/" + juce::String (CrateKitRegistry::maxSearchFolders)), "Beyond", "1.0.0");
    Preferences::getInstance()->setSearchPath (searchPath);

    const auto registry = CrateKitRegistry::getInstance();
    scanAndWait (*registry);

    // Only the first maxSearchFolders entries of the search path count, so the pack at index
    // maxSearchFolders - 1 is the last one found and Beyond is never read.
    EXPECT_EQ (packIDs (registry->getCrateKitInfos()).joinIntoString (","), "First,Last");
}

TEST_F (CrateKitRegistryTest, StopDuringTheReadOfALargePackKillsNoThread)
{
    // Records whether any thread had to be killed by force during the test.
    const TestSupport::ForcedKillWatch kills;

    std::vector<PackFixtures::Entry> entries;
    // CrateKit::maxPatches is the most patches a readable pack may hold, each stored in its own
    // folder, so reading this pack takes long enough to be interrupted.
    for (int i = 0; i < CrateKit::maxPatches; ++i)
        entries.push_back ({ "Patches/Folder " + juce::String (i) + "/Patch.spool", "p", false });
    PackFixtures::writeZip (userFolder.getChildFile ("Large.cratekit"), entries);

    auto registry = CrateKitRegistry::getInstance();
    juce::WaitableEvent reached;
    registry->setScanHookForTesting ([&] (const juce::File&) { reached.signal(); });
    registry->requestScan();
    // Waits up to ten seconds for the hook, which fires as the scanner reaches the pack.
    ASSERT_TRUE (reached.wait (10000));

    // The scanner is about to read the pack, or reading it: it stops between two entries.
    registry.reset();

    // Dropping the only holder destroyed the registry, and it did so by asking its scanner to stop
    // rather than killing it.
    EXPECT_FALSE (SharedInstance<CrateKitRegistry>::exists());
    EXPECT_FALSE (kills.sawForcedKill());
}

TEST_F (CrateKitRegistryTest, ScanIfNeededScansOnlyOnce)
{
    PackFixtures::writePack (presetFolder, "Spoolwick Presets", "1.0.0");
    const auto registry = CrateKitRegistry::getInstance();
    ScanLog log;
    juce::WaitableEvent started, proceed;
    std::atomic<int> reads { 0 };
    // The hook holds the first read until proceed is signalled, so the second scanIfNeeded call
    // lands while a scan is running.
    registry->setScanHookForTesting ([&] (const juce::File& file)
    {
        log.add (file);

        if (reads++ == 0)
        {
            started.signal();
            // wait(-1) has no time limit, so only proceed.signal releases it.
            proceed.wait (-1);
        }
    });
    CountingListener listener;
    registry->addListener (&listener);

    registry->scanIfNeeded();
    ASSERT_TRUE (started.wait (10000));
    registry->scanIfNeeded();   // a scan is running
    proceed.signal();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return listener.calls > 0; }));

    registry->scanIfNeeded();   // a snapshot exists
    EXPECT_FALSE (registry->isScanning());
    // Gives any scan started by mistake time to read and post before the counts are checked. One
    // read and one notification mean neither later call scanned.
    TestSupport::pumpMessages (20);
    EXPECT_EQ (log.get().size(), 1);
    EXPECT_EQ (listener.calls, 1);
    registry->removeListener (&listener);
}

TEST_F (CrateKitRegistryTest, RescanDuringAScanDropsItsResult)
{
    PackFixtures::writePack (presetFolder, "Spoolwick Presets", "1.0.0");
    const auto later = PackFixtures::folder ("later");
    PackFixtures::writePack (later, "Later", "1.0.0");

    const auto registry = CrateKitRegistry::getInstance();
    juce::WaitableEvent firstStarted, firstGo, secondStarted, secondGo;
    std::atomic<int> reads { 0 };
    // The first scan is held at its first read. The search path then gains the later folder, and
    // rescan is called before the first scan may go on.
    registry->setScanHookForTesting ([&] (const juce::File&)
    {
        const auto read = reads++;

        if (read == 0) { firstStarted.signal(); firstGo.wait (-1); }
        if (read == 1) { secondStarted.signal(); secondGo.wait (-1); }
    });
    CountingListener listener;
    registry->addListener (&listener);

    registry->requestScan();
    ASSERT_TRUE (firstStarted.wait (10000));

    juce::FileSearchPath searchPath;
    searchPath.add (later);
    Preferences::getInstance()->setSearchPath (searchPath);
    registry->rescan();
    firstGo.signal();

    // The first scan has ended without publishing; the second holds at its first pack.
    ASSERT_TRUE (secondStarted.wait (10000));
    // The first scan ended without publishing, so nothing is ready while the second holds.
    EXPECT_FALSE (registry->isReady());
    EXPECT_TRUE (registry->isScanning());

    secondGo.signal();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return listener.calls > 0; }));
    EXPECT_FALSE (registry->isScanning());
    EXPECT_NE (registry->findCrateKit ("Later"), nullptr);
    EXPECT_NE (registry->findCrateKit ("Spoolwick Presets"), nullptr);

    TestSupport::pumpMessages (20);
    EXPECT_EQ (listener.calls, 1);
    // There are three reads. The first scan read only the built-in pack, and the second read it
    // again plus Later from the new search path. The single notification confirms the first scan's
    // result was dropped.
    EXPECT_EQ (reads.load(), 3);
    registry->removeListener (&listener);
}

TEST_F (CrateKitRegistryTest, LastHolderGoneMidScanPublishesNothing)
{
    for (int i = 0; i < 8; ++i)
        PackFixtures::writePack (userFolder, "Pack" + juce::String (i), "1.0.0");

    auto registry = CrateKitRegistry::getInstance();
    juce::WaitableEvent started;
    std::atomic<int> reads { 0 };
    // The first read spins until the thread is told to exit, which only the registry's destructor
    // does here.
    registry->setScanHookForTesting ([&] (const juce::File&)
    {
        if (reads++ == 0)
        {
            started.signal();

            // Hold the scan until the destructor has asked the thread to stop.
            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);
        }
    });
    CountingListener listener;
    registry->addListener (&listener);
    registry->requestScan();
    ASSERT_TRUE (started.wait (10000));

    registry.reset();   // the listener is still registered

    EXPECT_FALSE (SharedInstance<CrateKitRegistry>::exists());
    // No pack after the first was read once the stop was asked.
    EXPECT_EQ (reads.load(), 1);
    TestSupport::pumpMessages (50);
    // The stopped scan posts nothing, even to a listener that is still registered and alive.
    EXPECT_EQ (listener.calls, 0);

    // The next holder gets a fresh registry that has never scanned.
    EXPECT_FALSE (CrateKitRegistry::getInstance()->isReady());
}

// The user pack folder is Cratekits inside the platform's user data folder. Both it and the
// factory folder count as default folders, but a folder inside them does not.
TEST_F (CrateKitRegistryTest, DefaultFoldersAndLocationFlags)
{
    EXPECT_EQ (CrateKitRegistry::getDefaultCrateKitFolder(), PlatformPaths::getUserDataFolder().getChildFile ("Cratekits"));
    EXPECT_TRUE (CrateKitRegistry::isDefaultFolder (presetFolder));
    EXPECT_TRUE (CrateKitRegistry::isDefaultFolder (userFolder));
    EXPECT_FALSE (CrateKitRegistry::isDefaultFolder (userFolder.getChildFile ("Sub")));

    juce::FileSearchPath path;
    for (auto folder : { userFolder, PackFixtures::folder ("a"), presetFolder, PackFixtures::folder ("b"), PackFixtures::folder ("a") })
        path.add (folder);

    // Both default folders and the second copy of a are removed, leaving the others in their first
    // order.
    const auto cleaned = CrateKitRegistry::removeDefaultFolders (path);
    ASSERT_EQ (cleaned.getNumPaths(), 2);
    EXPECT_EQ (cleaned[0], PackFixtures::folder ("a"));
    EXPECT_EQ (cleaned[1], PackFixtures::folder ("b"));

    const auto nested = userFolder.getChildFile ("Sub/Deep.cratekit");
    // A path anywhere under the user folder counts as in it. This one, nested in Sub and never
    // created, reports isFile false.
    EXPECT_TRUE (CrateKitRegistry::getLocationFlags (nested).isInUserFolder);
    EXPECT_FALSE (CrateKitRegistry::getLocationFlags (nested).isFile);
    EXPECT_FALSE (CrateKitRegistry::getLocationFlags (presetFolder.getChildFile ("X.cratekit")).isInUserFolder);

    // With the user folder deleted, ensureUserCrateKitFolderExists recreates it and returns true.
    // It returns true again when the folder already exists.
    ASSERT_TRUE (userFolder.deleteRecursively());
    const auto registry = CrateKitRegistry::getInstance();
    EXPECT_EQ (registry->getUserCrateKitFolder(), userFolder);
    EXPECT_TRUE (registry->ensureUserCrateKitFolderExists());
    EXPECT_TRUE (userFolder.isDirectory());
    EXPECT_TRUE (registry->ensureUserCrateKitFolderExists());
}
