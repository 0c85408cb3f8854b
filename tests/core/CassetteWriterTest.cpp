/*
 * Checks CassetteWriter's rules for naming archive entries, picking extensions, stamping entry
 * times and naming artwork, and that a failed write leaves the target folder as it was. The static
 * helpers are called directly. The naming tests share one writer, so a name already handed out
 * affects the names that follow. The write test feeds a stream that fails on its first read and
 * then checks the folder on disk.
 */
#include "core/CassetteWriter.h"
#include "library/PackArchive.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // Pairs a source key with an in-memory stream over the given bytes. The final true makes the
    // stream keep its own copy of the data, so the literal's lifetime does not matter.
    CassetteWriter::Source source (const juce::String& key, const char* bytes = "RIFF")
    {
        return { key, std::make_unique<juce::MemoryInputStream> (bytes, std::strlen (bytes), true) };
    }

    // An input that fails part way, as a sample on a failing disk does.
    struct BrokenStream : juce::InputStream
    {
        // It reports a length of 100 but every read returns -1, so any copy of this stream fails
        // on its first read. setPosition returns false, so it cannot be rewound either.
        juce::int64 getTotalLength() override { return 100; }
        bool isExhausted() override { return false; }
        int read (void*, int) override { return -1; }
        juce::int64 getPosition() override { return 0; }
        bool setPosition (juce::int64) override { return false; }
    };
}

TEST (CassetteWriter, EntryNamesAreSingleLegalNames)
{
    for (const auto* name : { "Kick.wav", "Bass Drum.wav", "Über Pad.ogg", "a.b.c" })
        EXPECT_TRUE (CassetteWriter::isSafeEntryName (name)) << name;

    // Each rejected name contains a path separator, is empty or a dot name, starts with a drive
    // prefix, or holds a character such as '?', a tab or '#'.
    for (const auto* name : { "", ".", "..", "a/b.wav", "..\\x.wav", "/abs.wav", "C:evil", "what?.wav", "tab\there", "Kick #1" })
        EXPECT_FALSE (CassetteWriter::isSafeEntryName (name)) << name;
}

TEST (CassetteWriter, NamesFallBackAndNeverCollide)
{
    struct Case { const char* key; const char* name; const char* fallback; const char* extension; const char* expected; };
    // The cases run in order against one writer. The same key returns the name it got before,
    // while a new key with a taken name gets " 2", then " 3". An unsafe name gives way to the
    // fallback, and "Sample" is used when both are unsafe. An extension that holds a separator is
    // dropped.
    const Case cases[] {
        { "file:/a/Kick.wav", "Bass Drum", "Kick", ".wav", "Bass Drum.wav" },
        { "file:/a/Kick.wav", "Bass Drum", "Kick", ".wav", "Bass Drum.wav" },     // the same source shares
        { "file:/b/Kick.wav", "Bass Drum", "Kick", ".wav", "Bass Drum 2.wav" },   // another source does not
        { "file:/c/Kick.wav", "Bass Drum", "Kick", ".wav", "Bass Drum 3.wav" },
        { "file:/d/x.wav", "../../x", "x", ".wav", "x.wav" },
        { "file:/e/..", "..", "..", "", "Sample" },
        { "file:/f/y", "y", "y", "/../z", "y" },
        { "patch:/g.cassette\nLoop", "Loop", "Loop", "", "Loop" },
    };

    CassetteWriter writer;
    for (const auto& c : cases)
        EXPECT_EQ (writer.addSample (source (c.key), c.name, c.fallback, c.extension), juce::String (c.expected)) << c.key;
}

TEST (CassetteWriter, ExtensionsComeFromTheLastPartOnly)
{
    EXPECT_EQ (CassetteWriter::getExtension ("Kick.wav"), ".wav");
    // The dot sits in a folder part and not in the last part, so there is no extension.
    EXPECT_EQ (CassetteWriter::getExtension ("folder.d/Kick"), "");
    EXPECT_EQ (CassetteWriter::getExtension ("Kick"), "");
    EXPECT_EQ (CassetteWriter::getExtension ("a.b.flac"), ".flac");
}

TEST (CassetteWriter, EntryTimesHaveEvenSecondsAndNoMilliseconds)
{
    struct Case { int seconds; int expected; };
    // The seconds are rounded down to an even number (1 gives 0, 59 gives 58) and the 999
    // milliseconds are cleared. The minutes stay 20, so the rounding never carries into the next
    // minute.
    for (const auto c : { Case { 0, 0 }, Case { 1, 0 }, Case { 30, 30 }, Case { 59, 58 } })
    {
        const auto time = CassetteWriter::cassetteEntryTime (juce::Time (2026, 11, 14, 10, 20, c.seconds, 999, true));
        EXPECT_EQ (time.getSeconds(), c.expected);
        EXPECT_EQ (time.getMilliseconds(), 0);
        EXPECT_EQ (time.getMinutes(), 20);
    }
}

TEST (CassetteWriter, ArtworkThatWouldPassForAPatchIsRenamed)
{
    CassetteWriter writer;
    EXPECT_EQ (writer.addArtwork (std::make_unique<juce::MemoryInputStream> ("x", 1, true), "Cover.png"), "Cover.png");
    // The ".spool" name comes back as "Artwork.spool": the extension stays and the given stem is
    // replaced.
    EXPECT_EQ (writer.addArtwork (std::make_unique<juce::MemoryInputStream> ("x", 1, true), "Evil.spool"), "Artwork.spool");
}

TEST (CassetteWriter, AFailedWriteLeavesNothingBehind)
{
    TestSupport::clearTestRoot();
    const auto folder = TestSupport::getTestRoot().getChildFile ("Out");
    folder.createDirectory();
    const auto target = folder.getChildFile ("Song.cassette");
    // The target already holds known text, so the test can see that the failed write did not
    // replace it.
    target.replaceWithText ("keep me");

    CassetteWriter writer;
    writer.addSample ({ "file:/broken", std::make_unique<BrokenStream>() }, "Broken", "Broken", ".wav");
    writer.setPatch ("<Reelhouse/>");
    EXPECT_FALSE (writer.writeTo (target));

    EXPECT_EQ (target.loadFileAsString(), "keep me");
    // The target alone may remain, so the write leaves no partial or temporary file behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
