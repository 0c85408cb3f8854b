/*
 * Runs DesktopServices with a script given as its opener command; the script writes down the
 * arguments it receives. Each test removes the record file, asks for a link, folder or file to be
 * opened, then waits for the record. It then checks that the record holds the single expected
 * argument and that no embedded shell command ran. The trash tests give DesktopServices its own
 * trash folder and check the files and info records it writes there.
 */
#include "platform/DesktopServices.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

// Links, paths and the trash: nothing from outside reaches a shell, and a trashed file can be put
// back by the file manager.
namespace
{
    // Up to 20 seconds for the opener to start and finish.
    constexpr int waitMs = 20000;

    class DesktopServicesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            root = TestSupport::getTestRoot();
            record = root.getChildFile ("opener-arguments.txt");

            // An opener that writes down the arguments it was given, one per line, and nothing else.
            opener = root.getChildFile ("opener.sh");
            // The script writes to a .part file and then renames it, so the record appears only
            // once complete and awaitArguments never reads half of it.
            opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.getFullPathName() + ".part\"\n"
                                    "mv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                    false, false, "\n");
            opener.setExecutePermission (true);
        }

        /** The opener's arguments, once it has run. */
        juce::StringArray awaitArguments()
        {
            // Pumps the message loop until the record exists, and fails the expectation if it
            // never appears.
            EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return record.existsAsFile(); }, waitMs));
            juce::StringArray lines;
            lines.addLines (record.loadFileAsString());
            // Drops the blank line left after the last argument's newline.
            lines.removeEmptyStrings (false);
            return lines;
        }

        juce::File root, record, opener;
    };
}

TEST_F (DesktopServicesTest, HostileLinksReachTheOpenerAsOneArgumentAndRunNothing)
{
    const auto marker = root.getChildFile ("ran");
    const juce::String links[] {
        "https://x/$(touch /tmp/p)",
        "https://x/$(touch " + marker.getFullPathName() + ")",
        "https://x/`touch " + marker.getFullPathName() + "`",
        "http://x/a;touch " + marker.getFullPathName(),
        "https://x/?q=1&b=$(id)|touch " + marker.getFullPathName(),
    };

    // Removed first, so that its absence afterwards shows that none of the links' commands ran.
    juce::File ("/tmp/p").deleteFile();
    for (const auto& link : links)
    {
        SCOPED_TRACE (link);
        // Each link gets its own record, so the wait sees this run rather than the previous one.
        record.deleteFile();
        DesktopServices desktop (opener.getFullPathName());
        ASSERT_TRUE (desktop.openLink (juce::URL (link)));
        // The recorded argument lines, joined, must equal the URL's full text including its query.
        EXPECT_EQ (awaitArguments().joinIntoString ("|"), juce::URL (link).toString (true));
        EXPECT_FALSE (marker.exists());
        EXPECT_FALSE (juce::File ("/tmp/p").exists());
    }
}

TEST_F (DesktopServicesTest, OnlyHttpAndHttpsLinksAreOpened)
{
    DesktopServices desktop (opener.getFullPathName());
    // isOpenableLink and openLink must each refuse all of these: other schemes, an empty host, an
    // option-like string and a link containing a newline.
    for (const juce::String refused : { "", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/a", "-h",
                                        "https://", "mailto:someone@example.com", "https://example.com/a\nb" })
    {
        SCOPED_TRACE (refused);
        EXPECT_FALSE (DesktopServices::isOpenableLink (juce::URL (refused)));
        EXPECT_FALSE (desktop.openLink (juce::URL (refused)));
    }

    // Nothing was started for them: the first opener run is the accepted link's.
    ASSERT_TRUE (desktop.openLink (juce::URL ("HTTPS://example.com/packs?id=7&lang=en")));
    EXPECT_EQ (awaitArguments().joinIntoString ("|"), "HTTPS://example.com/packs?id=7&lang=en");
}

TEST_F (DesktopServicesTest, FoldersAndFilesAreShownByTheirFullPath)
{
    // Shell syntax in the path must reach the opener as plain text.
    const auto folder = root.getChildFile ("Packs $(touch x) `y`");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Old Pack.cratekit");
    ASSERT_TRUE (file.replaceWithText ("pack"));

    // showInFolder on a file hands over the file's parent folder; on a folder, it hands over the
    // folder itself.
    struct Case { const char* name; std::function<bool (DesktopServices&)> ask; juce::File expected; };
    const Case cases[] {
        { "a file shows its folder", [&] (DesktopServices& d) { return d.showInFolder (file); }, folder },
        { "a folder shows itself", [&] (DesktopServices& d) { return d.showInFolder (folder); }, folder },
        { "a folder opens", [&] (DesktopServices& d) { return d.openFolder (folder); }, folder },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        record.deleteFile();
        DesktopServices desktop (opener.getFullPathName());
        ASSERT_TRUE (c.ask (desktop));
        EXPECT_EQ (awaitArguments().joinIntoString ("|"), c.expected.getFullPathName());
        EXPECT_FALSE (folder.getChildFile ("x").exists());
    }

    DesktopServices desktop (opener.getFullPathName());
    // openFolder needs an existing directory, and showInFolder needs an existing path.
    EXPECT_FALSE (desktop.openFolder (file)) << "a file is not a folder";
    EXPECT_FALSE (desktop.openFolder (root.getChildFile ("missing")));
    EXPECT_FALSE (desktop.showInFolder (root.getChildFile ("missing/gone.cratekit")));
}

TEST_F (DesktopServicesTest, TrashedFilesGetARecordAndNeverOverwriteEachOther)
{
    const auto trash = root.getChildFile ("data/Trash");
    DesktopServices desktop (opener.getFullPathName(), trash);

    const auto first = root.getChildFile ("a/My Pack #1.cratekit");
    const auto second = root.getChildFile ("b/My Pack #1.cratekit");
    ASSERT_TRUE (first.create() && first.replaceWithText ("first"));
    ASSERT_TRUE (second.create() && second.replaceWithText ("second"));

    ASSERT_FALSE (trash.exists());
    // The trash's files and info folders do not exist yet, and moveToTrash must create them.
    ASSERT_TRUE (desktop.moveToTrash (first)) << "the missing trash folders are created";
    ASSERT_TRUE (desktop.moveToTrash (second));

    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
    EXPECT_EQ (trash.getChildFile ("files/My Pack #1.cratekit").loadFileAsString(), "first");
    // The second file with the same name gets " 2" before its extension instead of replacing the
    // first.
    EXPECT_EQ (trash.getChildFile ("files/My Pack #1 2.cratekit").loadFileAsString(), "second");

    juce::StringArray info;
    info.addLines (trash.getChildFile ("info/My Pack #1 2.cratekit.trashinfo").loadFileAsString());
    ASSERT_GE (info.size(), 3);
    EXPECT_EQ (info[0], "[Trash Info]");
    // The original path is recorded with its name percent-encoded: a space becomes %20 and #
    // becomes %23.
    EXPECT_EQ (info[1], "Path=" + root.getChildFile ("b").getFullPathName() + "/My%20Pack%20%231.cratekit");
    // Only the year is checked, so the test does not depend on the exact time of day.
    EXPECT_TRUE (info[2].startsWith ("DeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-")));
}

TEST_F (DesktopServicesTest, AFileThatCannotBeTrashedStaysAndIsReported)
{
    const auto file = root.getChildFile ("Keep.cratekit");
    ASSERT_TRUE (file.replaceWithText ("pack"));

    // The trash cannot be made: its place is taken by a file.
    const auto blocked = root.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    // The file must stay where it was when the trash folder cannot be created.
    EXPECT_FALSE (DesktopServices (opener.getFullPathName(), blocked).moveToTrash (file));
    EXPECT_EQ (file.loadFileAsString(), "pack");

    // A file that does not exist cannot be trashed.
    EXPECT_FALSE (DesktopServices (opener.getFullPathName(), root.getChildFile ("Trash")).moveToTrash (root.getChildFile ("gone.cratekit")));
}
