/*
 * Checks how PackArchive::open classifies archive bytes written to a file, and how a CrateKit
 * reports a pack it refuses. Each table case builds a small zip with PackFixtures, then patches
 * single little-endian fields of its end record or central directory, so each case differs from a
 * readable archive in one known way. The examine suite checks the status, and checks that an
 * archive that is not readable exposes no entries or streams. The refusal suite also checks the
 * availability, reason text, pack ID and empty patch tree of a kit built on the same file. Every
 * test starts from a cleared test root.
 */
#include "library/CrateKit.h"
#include "library/PackArchive.h"
#include "library/PackFixtures.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    using Status = PackArchive::Status;

    juce::MemoryBlock smallZip()
    {
        // Two one-byte entries: the first is deflated by default and the second is stored, so
        // tests can read "a" from entry 0 and expect a size of 1 for entry 1.
        return PackFixtures::zipBytes ({ { "Patches/A.spool", "a" }, { "Samples/B.wav", "b", false } });
    }

    struct ArchiveCase
    {
        // Names the generated test through the instantiation's name generator and through PrintTo.
        const char* label;
        // A factory rather than fixed bytes, so each case builds a fresh archive when the test
        // runs.
        std::function<juce::MemoryBlock()> bytes;
        Status expected;
    };

    std::vector<ArchiveCase> archiveCases()
    {
        return {
            { "SmallZipIsReadable", [] { return smallZip(); }, Status::readable },
            { "EmptyArchiveIsReadable", [] { return PackFixtures::zipBytes ({}); }, Status::readable },
            { "EmptyFileIsUnreadable", [] { return juce::MemoryBlock(); }, Status::unreadable },
            { "TextIsUnreadable", [] { return juce::MemoryBlock ("not a zip at all, only text", 27); }, Status::unreadable },
            { "SaturatedDirectorySizeIsZip64", []
              {
                  auto zip = smallZip();
                  // Offset 12 of the end record is the central directory's size; all ones in that
                  // 4-byte field is the zip64 marker.
                  PackFixtures::setEndRecordField (zip, 12, 0xffffffff, 4);
                  return zip;
              }, Status::zip64 },
            { "SaturatedDirectoryOffsetIsZip64", []
              {
                  auto zip = smallZip();
                  // Offset 16 is the directory's offset, saturated the same way.
                  PackFixtures::setEndRecordField (zip, 16, 0xffffffff, 4);
                  return zip;
              }, Status::zip64 },
            { "SaturatedEntrySizeIsZip64", []
              {
                  auto zip = smallZip();
                  // Offset 24 of entry 1's directory record is its uncompressed size; saturating
                  // it marks only that one entry as zip64.
                  PackFixtures::setDirectoryField (zip, 1, 24, 0xffffffff, 4);
                  return zip;
              }, Status::zip64 },
            { "Zip64LocatorIsZip64", []
              {
                  // A 64-bit end-record locator right before the end record.
                  auto zip = smallZip();
                  // With no comment the end record is the last 22 bytes, so it starts here.
                  const auto endRecord = zip.getSize() - 22;
                  // Only the four signature bytes are set and the other 16 stay zero. Inserting
                  // before the end record keeps the directory offset valid, because the directory
                  // lies before the insertion point.
                  const juce::uint8 locator[20] = { 0x50, 0x4b, 0x06, 0x07 };
                  zip.insert (locator, sizeof (locator), endRecord);
                  return zip;
              }, Status::zip64 },
            { "NameThatIsNotUtf8IsUnreadable", []
              {
                  // The first name byte starts a three-byte sequence that never continues.
                  auto zip = smallZip();
                  // Byte 46 of a directory record is the first byte of the file name.
                  PackFixtures::setDirectoryField (zip, 0, 46, 0xe5, 1);
                  return zip;
              }, Status::unreadable },
            { "CountThatDisagreesIsUnreadable", []
              {
                  auto zip = smallZip();
                  // The entries-on-this-disk and total-entries fields both become 3, while the
                  // directory holds only 2 records.
                  PackFixtures::setEndRecordField (zip, 8, 3, 2);
                  PackFixtures::setEndRecordField (zip, 10, 3, 2);
                  return zip;
              }, Status::unreadable },
            { "DirectoryPastTheEndRecordIsUnreadable", []
              {
                  auto zip = smallZip();
                  // A directory of about 16 MB starting at its real offset would run far past the
                  // end record in a file of a few hundred bytes.
                  PackFixtures::setEndRecordField (zip, 12, 0x00ffffff, 4);
                  return zip;
              }, Status::unreadable },
            { "DirectoryAtTheStartIsUnreadable", []
              {
                  // The framework would load everything from this offset into memory.
                  auto zip = smallZip();
                  // Offset 4 points into the first local header, so the directory would span
                  // nearly the whole file.
                  PackFixtures::setEndRecordField (zip, 16, 4, 4);
                  return zip;
              }, Status::unreadable },
            { "SpannedArchiveIsUnreadable", []
              {
                  auto zip = smallZip();
                  // Offset 4 is this disk's number; a nonzero value describes a multi-disk
                  // archive.
                  PackFixtures::setEndRecordField (zip, 4, 1, 2);
                  return zip;
              }, Status::unreadable },
            { "CommentIsIgnored", []
              {
                  auto zip = smallZip();
                  const juce::String comment ("a comment that mentions PK and more");
                  // Offset 20 holds the comment length, which must match the appended bytes. The
                  // end record is then no longer the file's last 22 bytes, so a reader has to
                  // search back for it.
                  PackFixtures::setEndRecordField (zip, 20, (juce::uint32) comment.length(), 2);
                  zip.append (comment.toRawUTF8(), (size_t) comment.length());
                  return zip;
              }, Status::readable },
        };
    }

    class PackArchiveExamine : public ::testing::TestWithParam<ArchiveCase>
    {
    protected:
        // Clearing before each case keeps files from earlier cases out of the packs folder.
        void SetUp() override { TestSupport::clearTestRoot(); }
    };

    // Makes gtest print the label instead of the struct's raw bytes when a case fails.
    void PrintTo (const ArchiveCase& c, std::ostream* os) { *os << c.label; }
}

TEST_P (PackArchiveExamine, ClassifiesTheArchive)
{
    const auto file = PackFixtures::writeBytes (PackFixtures::folder ("packs").getChildFile ("Case.cratekit"),
                                                GetParam().bytes());
    const auto archive = PackArchive::open (file);

    EXPECT_EQ (archive->getStatus(), GetParam().expected);

    // A refused archive must behave as an empty one: zero entries and no stream for index 0.
    if (archive->getStatus() != Status::readable)
    {
        EXPECT_EQ (archive->getNumEntries(), 0);
        EXPECT_EQ (archive->createEntryStream (0), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, PackArchiveExamine, ::testing::ValuesIn (archiveCases()),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (PackArchive, ReadableArchiveListsItsEntries)
{
    TestSupport::clearTestRoot();
    const auto file = PackFixtures::writeBytes (PackFixtures::folder ("packs").getChildFile ("Small.cratekit"), smallZip());
    const auto archive = PackArchive::open (file);

    ASSERT_EQ (archive->getNumEntries(), 2);
    EXPECT_EQ (archive->getEntryName (0), "Patches/A.spool");
    EXPECT_EQ (archive->getEntryName (1), "Samples/B.wav");
    // An index past the last entry gives an empty name rather than failing.
    EXPECT_EQ (archive->getEntryName (2), juce::String());
    EXPECT_EQ (archive->getEntrySize (1), 1);
    EXPECT_EQ (archive->readEntry (0, 1).value_or (juce::MemoryBlock()).toString(), "a");
    // With a second argument of 0, or with index -1, readEntry gives no value.
    EXPECT_FALSE (archive->readEntry (0, 0).has_value());
    EXPECT_FALSE (archive->readEntry (-1, 10).has_value());
}

namespace
{
    struct RefusalCase
    {
        const char* label;
        // Writes the pack at the given path and returns the file that PackArchive and CrateKit
        // then open.
        std::function<juce::File (const juce::File&)> write;
        Status expected;
        const char* reason;
    };

    std::vector<RefusalCase> refusalCases()
    {
        return {
            { "MoreThan65535Entries", [] (const juce::File& file)
              {
                  // The end record's 16-bit count wraps; the walk through the directory sees them all.
                  std::vector<PackFixtures::Entry> entries;

                  // Two entries past the limit; they are empty and stored to keep the archive
                  // small.
                  for (int i = 0; i < PackArchive::maxEntries + 2; ++i)
                      entries.push_back ({ "Samples/" + juce::String (i) + ".wav", {}, false });

                  return PackFixtures::writeZip (file, entries);
              }, Status::tooManyEntries, "This pack holds more than 65535 files, which Spoolwick cannot read." },

            { "LargerThan4GB", [] (const juce::File& file)
              {
                  // A sparse file: a real archive followed by a hole past the 4 GB mark.
                  PackFixtures::writeBytes (file, smallZip());
                  // The stream opens the archive just written. Moving past the 4 GB limit and
                  // truncating there sets the file's length, and the zip's own bytes stay at its
                  // start.
                  juce::FileOutputStream out (file);
                  out.setPosition (PackArchive::maxArchiveBytes + 1);
                  out.truncate();
                  return file;
              }, Status::tooLarge, "This pack is larger than 4 GB, which Spoolwick cannot read." },

            { "Zip64", [] (const juce::File& file)
              {
                  auto zip = smallZip();
                  PackFixtures::setEndRecordField (zip, 12, 0xffffffff, 4);
                  return PackFixtures::writeBytes (file, zip);
              }, Status::zip64,
              "This pack uses the 64-bit zip format (for archives over 4 GB or with more than 65535 files), "
              "which Spoolwick cannot read." },
        };
    }

    class PackArchiveRefusal : public ::testing::TestWithParam<RefusalCase>
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }
    };

    void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.label; }
}

TEST_P (PackArchiveRefusal, PackIsListedAsNotAvailableWithItsReason)
{
    const auto& c = GetParam();
    // Every refused pack is written as Refused.cratekit, which is where the expected pack ID comes
    // from.
    const auto file = c.write (PackFixtures::folder ("packs").getChildFile ("Refused.cratekit"));

    EXPECT_EQ (PackArchive::open (file)->getStatus(), c.expected);

    // The kit must still list the pack, with the reason, while offering no patches and no entry
    // streams.
    const CrateKit kit (file, false, true);
    EXPECT_EQ (kit.getInfo().availability, CrateKitInfo::Availability::notAvailable);
    EXPECT_EQ (kit.getInfo().unavailableReason, c.reason);
    EXPECT_EQ (kit.getInfo().packID, "Refused");
    EXPECT_EQ (kit.getPatchTree().getNumChildren(), 0);
    EXPECT_EQ (kit.createEntryStream (0), nullptr);
}

INSTANTIATE_TEST_SUITE_P (Table, PackArchiveRefusal, ::testing::ValuesIn (refusalCases()),
                          [] (const auto& info) { return std::string (info.param.label); });
