/*
 * Checks how the recording take allocator numbers and creates take files. Each test starts from an
 * empty test root, seeds "Take N.flac" files under the recordings folder with makeTake, then asks
 * an allocator, or the static scan, for a number. The expectations require the following:
 * numbering continues from the highest take found anywhere under the recordings folder, whatever
 * day folder holds it; occupied names and dangling links are stepped over rather than written; and
 * the scan ignores folders, links and unreadable folders. Instances from getInstance share one
 * counter across callers and threads, and a fresh instance rescans the disk.
 */
#include "base/SharedInstance.h"
#include "engine/RecordingTakeFileAllocator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <mutex>
#include <sys/stat.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    class TakeFileAllocatorTest : public ::testing::Test
    {
    protected:
        // The root is cleared before the recordings folder is looked up, so every test begins with
        // no takes and no recordings folder, as the first test checks.
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            recordings = RecordingTakeFileAllocator::getRecordingsFolder();
        }

        // gtest runs this even after a failed assertion, so a folder left at mode 0 cannot outlive
        // its test.
        void TearDown() override
        {
            // Folders made unreadable by a test must be removable again.
            for (auto& folder : lockedFolders)
                chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        // The name may hold slashes, so "a/b/c/Take 21.flac" lands three folders deeper. juce's
        // File::create makes any missing parent folders, which is how the day folder appears.
        // EXPECT rather than ASSERT lets the caller go on if creation fails.
        juce::File makeTake (const juce::String& dayFolder, const juce::String& name)
        {
            const auto file = recordings.getChildFile (dayFolder).getChildFile (name);
            EXPECT_TRUE (file.create().wasOk());
            return file;
        }

        juce::File recordings;
        // Folders a test set to mode 0, restored to 0755 in TearDown.
        std::vector<juce::File> lockedFolders;
    };
}

// On an empty disk the scan finds nothing, so the first number is 1. The take is created at once
// as a zero-byte file in today's day folder, which is named in year-month-day form.
TEST_F (TakeFileAllocatorTest, FirstTakeOfAnEmptyDiskIsNumberOne)
{
    EXPECT_FALSE (recordings.exists());
    EXPECT_TRUE (recordings.isAChildOf (TestSupport::getTestRoot()));
    EXPECT_EQ (recordings.getFileName(), "Recordings");
    EXPECT_EQ (recordings.getParentDirectory().getFileName(), "Spoolwick");

    RecordingTakeFileAllocator allocator;
    const auto take = allocator.allocate();

    EXPECT_EQ (take.number, 1);
    EXPECT_EQ (take.file.getFileName(), "Take 1.flac");
    EXPECT_TRUE (take.file.existsAsFile());
    EXPECT_EQ (take.file.getSize(), 0);
    EXPECT_EQ (take.file.getParentDirectory(), RecordingTakeFileAllocator::getDayFolder());
    EXPECT_EQ (take.file.getParentDirectory().getFileName(), juce::Time::getCurrentTime().formatted ("%Y-%m-%d"));
}

// Take 12 sits in an older-named day folder than Take 7 and still wins, so day folder names play
// no part in the count: 12 + 1 = 13, then 14 from the same allocator.
TEST_F (TakeFileAllocatorTest, NumbersRunOnFromTheHighestTakeOnDisk)
{
    makeTake ("2001-02-03", "Take 7.flac");
    makeTake ("1999-12-31", "Take 12.flac");

    RecordingTakeFileAllocator allocator;
    const auto take = allocator.allocate();

    EXPECT_EQ (take.number, 13);
    EXPECT_EQ (take.file.getParentDirectory(), RecordingTakeFileAllocator::getDayFolder());
    EXPECT_EQ (allocator.allocate().number, 14);
}

// prepare counts the disk while it holds only Take 12, so the allocator's next number is 13. Take
// 13 then appears behind its back, and allocate must move on to 14 and leave the foreign file's
// text untouched.
TEST_F (TakeFileAllocatorTest, ExistingFileIsSkippedNeverOverwritten)
{
    makeTake ("1999-12-31", "Take 12.flac");
    RecordingTakeFileAllocator allocator;
    allocator.prepare();

    // Made outside the allocator after it counted the disk.
    ASSERT_TRUE (RecordingTakeFileAllocator::getDayFolder().createDirectory().wasOk());
    const auto foreign = RecordingTakeFileAllocator::getDayFolder().getChildFile ("Take 13.flac");
    ASSERT_TRUE (foreign.replaceWithText ("keep me"));

    const auto take = allocator.allocate();
    EXPECT_EQ (take.number, 14);
    EXPECT_EQ (foreign.loadFileAsString(), "keep me");
}

namespace
{
    // One scan scenario: name becomes the test name, files are paths relative to one day folder,
    // and expectedHighest is the number the scan must report.
    struct NameCase
    {
        const char* name;
        std::vector<const char*> files;
        int expectedHighest;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const NameCase& c, std::ostream* os)   { *os << c.name; }

    // Only names that are exactly "Take " plus a number plus ".flac" count, case-sensitively. The
    // number is read from the digits at the end of the stem, so "Take 2 of 9" gives 9, and a
    // trailing word gives 0. A negative number cannot raise the highest above 3. A value too big
    // for an int is ignored, leaving 8.
    const NameCase nameCases[] = {
        { "NoFolderGivesZero",                 {},                                                     0 },
        { "TrailingWordCountsAsZero",          { "Take 5 copy.flac" },                                 0 },
        { "NegativeNumbersDoNotRaise",         { "Take -40.flac", "Take 3.flac" },                     3 },
        { "DigitsAtTheEndCount",               { "Take 2 of 9.flac", "Take 4.flac" },                  9 },
        { "OtherNamesAreNotTakes",             { "take 30.flac", "Takeover 50.flac", "Take 60.wav" },   0 },
        { "HugeNumbersAreNotOurs",             { "Take 99999999999.flac", "Take 8.flac" },             8 },
        { "DeepFoldersAreSearched",            { "a/b/c/Take 21.flac", "Take 20.flac" },               21 },
    };

    class TakeNames : public TakeFileAllocatorTest, public ::testing::WithParamInterface<NameCase> {};
}

// All of a case's files go under a single day folder, then the static scan runs with no allocator
// involved.
TEST_P (TakeNames, HighestNumberOnDisk)
{
    for (const auto* name : GetParam().files)
        makeTake ("2020-01-01", name);

    EXPECT_EQ (RecordingTakeFileAllocator::findHighestTakeNumber(), GetParam().expectedHighest);
}

// The generator names each instance after its case, e.g.
// "Names/TakeNames.HighestNumberOnDisk/DeepFoldersAreSearched".
INSTANTIATE_TEST_SUITE_P (Names, TakeNames, ::testing::ValuesIn (nameCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// A directory named exactly like a take is not counted, so the answer is the real file's 2, not
// 70.
TEST_F (TakeFileAllocatorTest, FoldersNamedLikeTakesDoNotCount)
{
    ASSERT_TRUE (recordings.getChildFile ("2020-01-01").getChildFile ("Take 70.flac").createDirectory().wasOk());
    makeTake ("2020-01-01", "Take 2.flac");
    EXPECT_EQ (RecordingTakeFileAllocator::findHighestTakeNumber(), 2);
}

// Three links are added: "loop" points back at the recordings folder, "up" inside the day folder
// does the same, and "outside" reaches a folder holding Take 500. Getting 4 shows the scan follows
// none of them and still ends.
TEST_F (TakeFileAllocatorTest, ScanDoesNotFollowLinks)
{
    makeTake ("2020-01-01", "Take 4.flac");

    // A loop back up the tree, and a link to takes elsewhere.
    const auto elsewhere = TestSupport::getTestRoot().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("Take 500.flac").create().wasOk());
    ASSERT_TRUE (recordings.createSymbolicLink (recordings.getChildFile ("loop"), true));
    ASSERT_TRUE (recordings.createSymbolicLink (recordings.getChildFile ("2020-01-01").getChildFile ("up"), true));
    ASSERT_TRUE (elsewhere.createSymbolicLink (recordings.getChildFile ("outside"), true));

    EXPECT_EQ (RecordingTakeFileAllocator::findHighestTakeNumber(), 4);
}

// Mode 0 hides Take 80 from ordinary users. The expectation branches on access() because a
// privileged user can read the folder anyway.
TEST_F (TakeFileAllocatorTest, ScanSurvivesUnreadableFolders)
{
    makeTake ("2020-01-01", "Take 4.flac");
    makeTake ("2020-01-02", "Take 80.flac");
    const auto locked = recordings.getChildFile ("2020-01-02");
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    lockedFolders.push_back (locked);

    const auto highest = RecordingTakeFileAllocator::findHighestTakeNumber();

    // A privileged user still reads the folder; anyone else must skip it.
    if (access (locked.getFullPathName().toRawUTF8(), R_OK) == 0)
        EXPECT_EQ (highest, 80);
    else
        EXPECT_EQ (highest, 4);
}

// Take 3 is a link to a file that does not exist. Writing through it would create nowhere.flac, so
// the allocator must treat the name as taken and give 4.
TEST_F (TakeFileAllocatorTest, DanglingLinkIsNotWrittenThrough)
{
    makeTake ("1999-12-31", "Take 2.flac");
    const auto target = TestSupport::getTestRoot().getChildFile ("nowhere.flac");
    const auto day = RecordingTakeFileAllocator::getDayFolder();
    ASSERT_TRUE (day.createDirectory().wasOk());
    ASSERT_TRUE (target.createSymbolicLink (day.getChildFile ("Take 3.flac"), true));

    RecordingTakeFileAllocator allocator;
    EXPECT_EQ (allocator.allocate().number, 4);
    EXPECT_FALSE (target.exists());
}

// A plain file occupies the recordings path, so no day folder can be made. The failure is reported
// as number -1 with a default File, not as an exception.
TEST_F (TakeFileAllocatorTest, FolderThatCannotBeMadeGivesNoTake)
{
    ASSERT_TRUE (recordings.create().wasOk());   // a file where the folder should be

    RecordingTakeFileAllocator allocator;
    const auto take = allocator.allocate();
    EXPECT_EQ (take.number, -1);
    EXPECT_EQ (take.file, juce::File());
}

// Inside the block both handles refer to one object and draw from one counter. Once they go out of
// scope no instance exists, and a new one rescans: the highest file on disk is 11, because
// nextNumber's 12 never got a file, so 12 is handed out again.
TEST_F (TakeFileAllocatorTest, InstancesShareOneCounterAndANewOneRescans)
{
    makeTake ("2020-01-01", "Take 9.flac");
    {
        const auto first = RecordingTakeFileAllocator::getInstance();
        const auto second = RecordingTakeFileAllocator::getInstance();
        EXPECT_EQ (first.get(), second.get());

        EXPECT_EQ (first->allocate().number, 10);
        EXPECT_EQ (second->allocate().number, 11);
        EXPECT_EQ (first->nextNumber(), 12);   // a number without a file is used up too
    }

    EXPECT_FALSE (SharedInstance<RecordingTakeFileAllocator>::exists());
    const auto later = RecordingTakeFileAllocator::getInstance();
    EXPECT_EQ (later->allocate().number, 12);   // 12 never got a file, so the disk says 11
}

// Eight threads each allocate 25 times from one shared instance. The mutex guards only the result
// sets, so any exclusion between allocations must come from the allocator itself.
TEST_F (TakeFileAllocatorTest, ConcurrentCallersGetDifferentTakes)
{
    makeTake ("2020-01-01", "Take 100.flac");
    const auto allocator = RecordingTakeFileAllocator::getInstance();

    std::mutex mutex;
    std::set<int> numbers;
    std::set<juce::String> files;
    std::vector<std::thread> threads;

    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 25; ++i)
            {
                const auto take = allocator->allocate();
                const std::lock_guard<std::mutex> lock (mutex);
                numbers.insert (take.number);
                files.insert (take.file.getFullPathName());
            }
        });

    for (auto& thread : threads)
        thread.join();

    // 200 distinct numbers between 101 and 300 can only be every number in that range exactly
    // once, so no number is skipped or repeated, and each has its own file.
    EXPECT_EQ (numbers.size(), 200u);
    EXPECT_EQ (files.size(), 200u);
    EXPECT_EQ (*numbers.begin(), 101);
    EXPECT_EQ (*numbers.rbegin(), 300);
}
