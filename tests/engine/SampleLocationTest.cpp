/*
 * Tests SampleLocation's text form. fromString splits a scheme-prefixed string into a kind, a base
 * and a path, toString writes it back, and reading the written text must give an equal location.
 * The cases compare kind as a bare int: 0 for empty text or no recognised scheme, 1 for file
 * (SampleLocation::file), 2 for patch, 3 for pack.
 */
#include "engine/SampleLocation.h"
#include <gtest/gtest.h>

namespace
{
    struct LocationCase
    {
        const char* text;
        int kind;
        const char* base;
        const char* path;
        const char* written;   // the text written back
    };

    class SampleLocationText : public ::testing::TestWithParam<LocationCase> {};
}

TEST_P (SampleLocationText, ParsesAndWritesBack)
{
    const auto& c = GetParam();
    const auto location = SampleLocation::fromString (juce::String::fromUTF8 (c.text));

    EXPECT_EQ (location.kind, c.kind);
    EXPECT_EQ (location.base, juce::String::fromUTF8 (c.base));
    EXPECT_EQ (location.path, juce::String::fromUTF8 (c.path));
    // Text carries no time, so a parsed location always has modificationTime 0.
    EXPECT_EQ (location.modificationTime, 0);
    EXPECT_EQ (location.toString(), juce::String::fromUTF8 (c.written));

    // What is written reads back to the same kind, base and path.
    const auto again = SampleLocation::fromString (location.toString());
    EXPECT_EQ (again, location);
}

// file paths gain a leading slash unless they start with a drive letter, and an extra slash after
// the scheme is dropped on writing. A colon inside the path survives. A patch base runs through
// the Tape.cassette folder, with the rest as the path. A pack base is everything up to the first
// slash, so a lone identifier is written back with a trailing slash.
INSTANTIATE_TEST_SUITE_P (SampleLocation, SampleLocationText, ::testing::Values (
    LocationCase { "", 0, "", "", "" },
    LocationCase { "no scheme here", 0, "", "", "" },
    LocationCase { "http://example/x.wav", 0, "", "", "" },
    LocationCase { "file://Users/me/Loops/a.wav", 1, "", "/Users/me/Loops/a.wav", "file://Users/me/Loops/a.wav" },
    LocationCase { "file:///home/me/a.wav", 1, "", "/home/me/a.wav", "file://home/me/a.wav" },
    LocationCase { "file://home/me/take 10:30.wav", 1, "", "/home/me/take 10:30.wav", "file://home/me/take 10:30.wav" },
    LocationCase { "file://C:/Loops/a.wav", 1, "", "C:/Loops/a.wav", "file://C:/Loops/a.wav" },
    LocationCase { "file://", 1, "", "", "file://" },
    LocationCase { "patch://Users/me/Tape.cassette/kick.wav", 2, "/Users/me/Tape.cassette", "kick.wav", "patch://Users/me/Tape.cassette/kick.wav" },
    LocationCase { "patch://Users/me/Tape.cassette/drums/kick.wav", 2, "/Users/me/Tape.cassette", "drums/kick.wav", "patch://Users/me/Tape.cassette/drums/kick.wav" },
    LocationCase { "pack://com.tinheron.presets/Drum Samples/kick.wav", 3, "com.tinheron.presets", "Drum Samples/kick.wav", "pack://com.tinheron.presets/Drum Samples/kick.wav" },
    LocationCase { "pack://onlyid", 3, "onlyid", "", "pack://onlyid/" }));

// fromFile stores the file's modification time in milliseconds. The text form drops it, so the
// round trip gives an unequal location. The temp file is deleted at the end.
TEST (SampleLocation, FromFileKeepsPathAndTime)
{
    const auto file = juce::File::createTempFile (".wav");
    file.replaceWithText ("x");
    const auto location = SampleLocation::fromFile (file);

    EXPECT_EQ (location.kind, SampleLocation::file);
    EXPECT_EQ (location.path, file.getFullPathName());
    EXPECT_EQ (location.modificationTime, file.getLastModificationTime().toMilliseconds());
    EXPECT_NE (location, SampleLocation::fromString (location.toString()));   // the text drops the time
    file.deleteFile();
}
