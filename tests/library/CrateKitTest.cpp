/*
 * Tests how one pack archive is read into a CrateKit: its info from the manifest and file, patch
 * and sample trees built from entry paths under its format's prefix, artwork names, lookups and
 * entry streams. A table of cases writes a zip per case, optionally damaged, and compares the info
 * and a text description of each tree. A second table checks path lookups under formats 0, 1 and
 * 2. Further tests check that streams outlive their pack and file and serve several threads, and
 * that streams refuse sizes the zip directory cannot back. Others check that the read keeps to its
 * patch count, folder depth and stop callback.
 */
#include "base/SharedConstants.h"
#include "library/CrateKit.h"
#include "library/PackFixtures.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <thread>

using PackFixtures::Entry;

namespace
{
    // none writes the entries as given, garbage writes random bytes instead of an archive, and
    // truncated writes a valid archive minus its tail.
    enum class Damage { none, garbage, truncated };

    // Inputs come first (file base name, entries, damage), then the expected info fields, tree
    // descriptions and artwork names.
    struct PackCase
    {
        const char* label;
        const char* packID;
        std::vector<Entry> entries;
        Damage damage;

        juce::String name;
        int formatVersion;
        bool isFormatSupported;
        bool isValid;
        std::optional<juce::String> version;
        std::optional<juce::String> developer;
        std::optional<juce::String> url;
        // Expected describeTree output has one line per node, with two spaces of indent per level,
        // followed by that node's properties.
        juce::String patchTree;
        juce::String sampleTree;
        std::vector<juce::String> artwork;
    };

    // A valid manifest padded by a comment of 40000 eight-character repeats, 320000 characters in
    // all, which the case expects to be too large to read.
    const juce::String hugeManifest = "<CrateKit name=\"Huge\" formatVersion=\"2\"/>\n<!--"
                                      + juce::String::repeatedString ("padding ", 40000) + "-->";

    // The framework's parser would overflow its stack on this.
    const juce::String deepManifest = "<CrateKit name=\"Deep\" formatVersion=\"2\">" + juce::String::repeatedString ("<a>", 30000)
                                      + juce::String::repeatedString ("</a>", 30000) + "</CrateKit>";

    // The name attribute is built only from entity references; the case expects the manifest to be
    // refused, not expanded.
    const juce::String entityManifest = "<?xml version=\"1.0\"?>\n<!DOCTYPE CrateKit [ <!ENTITY a \"aaaaaaaaaa\"> ]>\n"
                                        "<CrateKit name=\"&a;&a;&a;\" formatVersion=\"2\"/>";

    // Without a usable manifest, the name is the pack ID, the format is 1, and version, developer
    // and url are absent. Manifest values are trimmed, blank ones count as absent, and only web
    // links are kept as url. Formats 1 and 0 read Patches/ and Samples/, format 2 reads
    // Content/Patches/ and Content/Samples/, and unsupported format 3 gets empty trees. An invalid
    // version leaves bare roots carrying only their id. A format number beyond int saturates at
    // 2147483647.
    std::vector<PackCase> packCases()
    {
        // FormatOneRules traced by entry index: 0 is the manifest and 1, 2 and 4 are patches. 3 is
        // skipped because .SPOOL differs in case, 5 is a folder entry and 6 is Kick.wav. 7 and 8
        // lack a usable extension, and 9 keeps Beat.one after losing only its last extension. 10
        // is artwork, known by file name alone. 11 to 15 fall outside the prefix, climb out with
        // .., use format 2's prefix, hide a separator in quotes or name a folder. Samples lose
        // their extension in both filename and name, while patches keep it in filename.
        return {
            { "NoManifest", "Plain",
              { { "Patches/Bass/Deep.spool", "deep" }, { "Samples/Drums/Kick.wav", "kick", false }, { "Artwork/Cover.png", "png" } },
              Damage::none, "Plain", 1, true, true, {}, {}, {},
              "Patches id=Plain formatVersion=1 isFormatSupported=1\n"
              "  Folder folderName=Bass\n"
              "    Patch name=Deep filename=Deep.spool path=Bass/Deep entry=0 packID=Plain\n",
              "Samples id=Plain formatVersion=1 isFormatSupported=1\n"
              "  Folder folderName=Drums\n"
              "    Sample filename=Kick name=Kick path=Drums/Kick entry=1 packID=Plain\n",
              { "Cover.png" } },

            { "FormatOneRules", "Old",
              { PackFixtures::manifest ({ { "name", "  Old Kit  " }, { "developer", " Tin Heron " },
                                          { "version", " 1.2.0 " }, { "url", "https://example.com/old" } }),
                { "Patches/Bass/Deep.spool", "deep" },
                { "Patches/Bass/Wide.spool", "wide" },
                { "Patches/Deep.SPOOL", "not a patch: the extension test counts case" },
                { "Patches/Top.spool", "top" },
                { "Samples/Drums/", "", false },
                { "Samples/Drums/Kick.wav", "kick", false },
                { "Samples/.hidden", "dot right after the prefix" },
                { "Samples/noext", "no dot" },
                { "Samples/Loops/Beat.one.ogg", "beat" },
                { "Artwork/Sub/Cover.PNG", "png" },
                { "Other/Stray.spool", "outside every prefix" },
                { "Patches/../Escape.spool", "climbs out of its folder" },
                { "Content/Patches/New.spool", "format 2 prefix in a format 1 pack" },
                { "Samples/\"Odd/Name\".wav", "a separator kept inside a quoted part" },
                { "Samples/Loops.v2/", "a folder entry with a dot" } },
              Damage::none, "Old Kit", 1, true, true, juce::String ("1.2.0"), juce::String ("Tin Heron"),
              juce::String ("https://example.com/old"),
              "Patches id=Old formatVersion=1 isFormatSupported=1\n"
              "  Folder folderName=Bass\n"
              "    Patch name=Deep filename=Deep.spool path=Bass/Deep entry=1 packID=Old\n"
              "    Patch name=Wide filename=Wide.spool path=Bass/Wide entry=2 packID=Old\n"
              "  Patch name=Top filename=Top.spool path=Top entry=4 packID=Old\n",
              "Samples id=Old formatVersion=1 isFormatSupported=1\n"
              "  Folder folderName=Drums\n"
              "    Sample filename=Kick name=Kick path=Drums/Kick entry=6 packID=Old\n"
              "  Folder folderName=Loops\n"
              "    Sample filename=Beat.one name=Beat.one path=Loops/Beat.one entry=9 packID=Old\n",
              { "Cover.PNG" } },

            { "FormatTwo", "New",
              { PackFixtures::manifest ({ { "formatVersion", "2" }, { "name", "New Kit" } }),
                { "Content/Patches/Humvale.spool", "humvale" },
                { "Content/Samples/Drums/Kick.wav", "kick", false },
                { "Content/Samples/Pads/Warm.ogg", "warm" },
                { "Patches/Old.spool", "format 1 prefix in a format 2 pack" },
                { "Content/Artwork/Tape.png", "png" },
                { "Content/Patches/Keys/Soft.spool", "soft" } },
              Damage::none, "New Kit", 2, true, true, {}, {}, {},
              "Patches id=New formatVersion=2 isFormatSupported=1\n"
              "  Patch name=Humvale filename=Humvale.spool path=Humvale entry=1 packID=New\n"
              "  Folder folderName=Keys\n"
              "    Patch name=Soft filename=Soft.spool path=Keys/Soft entry=6 packID=New\n",
              "Samples id=New formatVersion=2 isFormatSupported=1\n"
              "  Folder folderName=Drums\n"
              "    Sample filename=Kick name=Kick path=Drums/Kick entry=2 packID=New\n"
              "  Folder folderName=Pads\n"
              "    Sample filename=Warm name=Warm path=Pads/Warm entry=3 packID=New\n",
              { "Tape.png" } },

            { "UnsupportedFormatThree", "Future",
              { PackFixtures::manifest ({ { "formatVersion", "3" } }), { "Content/Patches/A.spool", "a" },
                { "Content/Artwork/A.png", "png" } },
              Damage::none, "Future", 3, false, true, {}, {}, {},
              "Patches id=Future formatVersion=3 isFormatSupported=0\n",
              "Samples id=Future formatVersion=3 isFormatSupported=0\n",
              {} },

            { "FormatZeroReadsFormatOnePrefixes", "Zero",
              { PackFixtures::manifest ({ { "formatVersion", "0" } }), { "Patches/Z.spool", "z" } },
              Damage::none, "Zero", 0, true, true, {}, {}, {},
              "Patches id=Zero formatVersion=0 isFormatSupported=1\n"
              "  Patch name=Z filename=Z.spool path=Z entry=1 packID=Zero\n",
              "Samples id=Zero formatVersion=0 isFormatSupported=1\n",
              {} },

            { "NegativeFormatIsSupported", "Negative",
              { PackFixtures::manifest ({ { "formatVersion", "-4" } }) },
              Damage::none, "Negative", -4, true, true, {}, {}, {},
              "Patches id=Negative formatVersion=-4 isFormatSupported=1\n",
              "Samples id=Negative formatVersion=-4 isFormatSupported=1\n",
              {} },

            { "HugeFormatNumberSaturates", "Giant",
              { PackFixtures::manifest ({ { "formatVersion", "99999999999999999999" } }) },
              Damage::none, "Giant", 2147483647, false, true, {}, {}, {},
              "Patches id=Giant formatVersion=2147483647 isFormatSupported=0\n",
              "Samples id=Giant formatVersion=2147483647 isFormatSupported=0\n",
              {} },

            { "TwoPartVersionIsInvalid", "Bad",
              { PackFixtures::manifest ({ { "formatVersion", "2" }, { "version", "1.0" }, { "name", "Named" } }),
                { "Content/Patches/A.spool", "a" } },
              Damage::none, "Named", 2, true, false, {}, {}, {},
              "Patches id=Bad\n", "Samples id=Bad\n", {} },

            { "EmptyVersionIsInvalid", "Blank",
              { PackFixtures::manifest ({ { "version", "" } }) },
              Damage::none, "Blank", 1, true, false, {}, {}, {},
              "Patches id=Blank\n", "Samples id=Blank\n", {} },

            { "ManifestNotXml", "Mangled",
              { { "Manifest.xml", "this is not <xml" }, { "Patches/A.spool", "a" } },
              Damage::none, "Mangled", 1, true, true, {}, {}, {},
              "Patches id=Mangled formatVersion=1 isFormatSupported=1\n"
              "  Patch name=A filename=A.spool path=A entry=1 packID=Mangled\n",
              "Samples id=Mangled formatVersion=1 isFormatSupported=1\n", {} },

            { "ManifestOfAnotherRoot", "Foreign",
              { { "Manifest.xml", "<Pack name=\"X\" formatVersion=\"2\"/>" } },
              Damage::none, "Foreign", 1, true, true, {}, {}, {},
              "Patches id=Foreign formatVersion=1 isFormatSupported=1\n",
              "Samples id=Foreign formatVersion=1 isFormatSupported=1\n", {} },

            { "ManifestNameCaseCounts", "Lower",
              { { "manifest.xml", "<CrateKit name=\"Ignored\" formatVersion=\"2\"/>" } },
              Damage::none, "Lower", 1, true, true, {}, {}, {},
              "Patches id=Lower formatVersion=1 isFormatSupported=1\n",
              "Samples id=Lower formatVersion=1 isFormatSupported=1\n", {} },

            { "FirstManifestWins", "Twice",
              { PackFixtures::manifest ({ { "name", "First" } }), PackFixtures::manifest ({ { "name", "Second" } }) },
              Damage::none, "First", 1, true, true, {}, {}, {},
              "Patches id=Twice formatVersion=1 isFormatSupported=1\n",
              "Samples id=Twice formatVersion=1 isFormatSupported=1\n", {} },

            { "BlankFieldsCountAsAbsent", "Blanks",
              { PackFixtures::manifest ({ { "name", "   " }, { "developer", "" }, { "url", "  " } }) },
              Damage::none, "Blanks", 1, true, true, {}, {}, {},
              "Patches id=Blanks formatVersion=1 isFormatSupported=1\n",
              "Samples id=Blanks formatVersion=1 isFormatSupported=1\n", {} },

            { "OnlyWebLinksAreKept", "Local",
              { PackFixtures::manifest ({ { "url", "file:///etc/passwd" } }) },
              Damage::none, "Local", 1, true, true, {}, {}, {},
              "Patches id=Local formatVersion=1 isFormatSupported=1\n",
              "Samples id=Local formatVersion=1 isFormatSupported=1\n", {} },

            { "OversizedManifestCountsAsMissing", "Huge",
              { { "Manifest.xml", hugeManifest } },
              Damage::none, "Huge", 1, true, true, {}, {}, {},
              "Patches id=Huge formatVersion=1 isFormatSupported=1\n",
              "Samples id=Huge formatVersion=1 isFormatSupported=1\n", {} },

            { "ManifestWithEntitiesIsNotParsed", "Entities",
              { { "Manifest.xml", entityManifest } },
              Damage::none, "Entities", 1, true, true, {}, {}, {},
              "Patches id=Entities formatVersion=1 isFormatSupported=1\n",
              "Samples id=Entities formatVersion=1 isFormatSupported=1\n", {} },

            { "DeeplyNestedManifestIsNotParsed", "Deep",
              { { "Manifest.xml", deepManifest } },
              Damage::none, "Deep", 1, true, true, {}, {}, {},
              "Patches id=Deep formatVersion=1 isFormatSupported=1\n",
              "Samples id=Deep formatVersion=1 isFormatSupported=1\n", {} },

            { "CorruptArchiveHasNoContent", "Corrupt",
              {}, Damage::garbage, "Corrupt", 1, true, true, {}, {}, {},
              "Patches id=Corrupt formatVersion=1 isFormatSupported=1\n",
              "Samples id=Corrupt formatVersion=1 isFormatSupported=1\n", {} },

            { "TruncatedArchiveHasNoContent", "Truncated",
              { PackFixtures::manifest ({ { "name", "Lost" } }), { "Patches/A.spool", "a" } },
              Damage::truncated, "Truncated", 1, true, true, {}, {}, {},
              "Patches id=Truncated formatVersion=1 isFormatSupported=1\n",
              "Samples id=Truncated formatVersion=1 isFormatSupported=1\n", {} },
        };
    }

    // The file is named after the pack ID, which a pack without a usable manifest also takes as
    // its name.
    juce::File writeCase (const PackCase& c)
    {
        const auto file = PackFixtures::folder ("packs").getChildFile (juce::String (c.packID) + ".cratekit");

        switch (c.damage)
        {
            case Damage::none:
                return PackFixtures::writeZip (file, c.entries);

            case Damage::garbage:
            {
                juce::MemoryBlock bytes;
                // The fixed seed of 42 writes the same garbage on every run.
                juce::Random random (42);

                for (int i = 0; i < 4096; ++i)
                    bytes.append ("PK\x05\x06" + (random.nextInt (4)), 1);

                return PackFixtures::writeBytes (file, bytes);
            }

            case Damage::truncated:
            {
                auto bytes = PackFixtures::zipBytes (c.entries);
                // Cuts the last 30 bytes off a valid archive, so its end is missing.
                bytes.setSize (bytes.getSize() - 30);
                return PackFixtures::writeBytes (file, bytes);
            }
        }

        // Not reached while every Damage value has its own case.
        return {};
    }

    class CrateKitRead : public ::testing::TestWithParam<PackCase>
    {
    protected:
        // Each case starts from an empty test root, so no pack from an earlier case remains.
        void SetUp() override { TestSupport::clearTestRoot(); }
    };

    void PrintTo (const PackCase& c, std::ostream* os) { *os << c.label; }
}

TEST_P (CrateKitRead, ReadsInfoTreesAndArtwork)
{
    const auto& c = GetParam();
    const auto file = writeCase (c);
    // The two true flags make the info report isInUserFolder and isFile, as checked below.
    const CrateKit kit (file, true, true);
    const auto& info = kit.getInfo();

    EXPECT_EQ (info.packID, c.packID);
    EXPECT_EQ (info.name, c.name);
    EXPECT_EQ (info.formatVersion, c.formatVersion);
    EXPECT_EQ (info.isFormatSupported, c.isFormatSupported);
    EXPECT_EQ (info.isValid, c.isValid);
    EXPECT_EQ (info.version, c.version);
    EXPECT_EQ (info.developer, c.developer);
    // url is compared through its text form, and an absent url must stay absent.
    EXPECT_EQ (info.url.has_value() ? std::optional<juce::String> (info.url->toString (true)) : std::nullopt, c.url);
    EXPECT_EQ (info.file, file);
    // size is the archive's size on disk.
    EXPECT_EQ (info.size, file.getSize());
    EXPECT_EQ (info.availability, CrateKitInfo::Availability::available);
    EXPECT_TRUE (info.isInUserFolder);
    EXPECT_TRUE (info.isFile);

    EXPECT_EQ (PackFixtures::describeTree (kit.getPatchTree()), c.patchTree);
    EXPECT_EQ (PackFixtures::describeTree (kit.getSampleTree()), c.sampleTree);

    for (auto& name : c.artwork)
    {
        EXPECT_TRUE (kit.hasArtwork (name)) << name;
        // Artwork names match case exactly. For Cover.PNG the lowercase cover.png must miss; only
        // an all-lowercase name would be retried in upper case.
        EXPECT_FALSE (kit.hasArtwork (name.toLowerCase() == name ? name.toUpperCase() : name.toLowerCase())) << name;
    }

    // With no artwork expected, a plain name is checked to be absent as well.
    if (c.artwork.empty())
        EXPECT_FALSE (kit.hasArtwork ("A.png"));
}

INSTANTIATE_TEST_SUITE_P (Table, CrateKitRead, ::testing::ValuesIn (packCases()),
                          [] (const auto& info) { return std::string (info.param.label); });

namespace
{
    class CrateKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }

        static juce::File writeFormatTwoPack()
        {
            // Entry indices: 0 manifest, 1 Humvale, 2 Kick written with false, 3 Warm of 5000
            // five-character repeats (25000 bytes, read as the deflated entry below), 4 Tape.png,
            // 5 Soft.
            return PackFixtures::writeZip (PackFixtures::folder ("packs").getChildFile ("New.cratekit"),
                                           { PackFixtures::manifest ({ { "formatVersion", "2" } }),
                                             { "Content/Patches/Humvale.spool", "<Reelhouse Name=\"Humvale\"/>" },
                                             { "Content/Samples/Drums/Kick.wav", "stored kick bytes", false },
                                             { "Content/Samples/Pads/Warm.ogg", juce::String::repeatedString ("warm ", 5000) },
                                             { "Content/Artwork/Tape.png", "tape png" },
                                             { "Content/Patches/Keys/Soft.spool", "soft" } });
        }
    };

    // One lookup row: the pack is written in this format, and path is looked up as a patch or as a
    // sample.
    struct FindCase
    {
        const char* label;
        int formatVersion;
        bool isPatch;
        const char* path;
        int expectedEntry;   // -1: nothing found
    };

    // Entries of the find pack by index: 0 manifest, 1 Bass/Deep, 2 Keys/Soft, 3 Top, 4
    // Drums/Kick.wav, 5 Other/Kick.wav. Format 1 falls back from the path to the name alone, so
    // Elsewhere/Deep finds 1. It also drops a .wav in any case from a sample path, so
    // Drums/Kick.WAV finds 4, and of the two samples named Kick the first, 4, wins. A .ogg is not
    // dropped and misses. Format 2 needs the exact path without extension, and format 0 finds
    // nothing of either kind.
    const FindCase findCases[] = {
        { "FormatOnePatchByPath", 1, true, "Bass/Deep", 1 },
        { "FormatOnePatchByNameElsewhere", 1, true, "Elsewhere/Deep", 1 },
        { "FormatOnePatchByBareName", 1, true, "Top", 3 },
        { "FormatOnePatchMissing", 1, true, "Nope", -1 },
        { "FormatOneSampleByFileNameWithWavInAnyCase", 1, false, "Drums/Kick.WAV", 4 },
        { "FormatOneSampleFoundAnywhere", 1, false, "Elsewhere/Kick", 4 },
        { "FormatOneSampleOtherExtensionIsKept", 1, false, "Kick.ogg", -1 },
        { "FormatTwoPatchByPath", 2, true, "Keys/Soft", 2 },
        { "FormatTwoPatchNoNameFallback", 2, true, "Soft", -1 },
        { "FormatTwoSampleByPath", 2, false, "Drums/Kick", 4 },
        { "FormatTwoSampleWithExtensionMisses", 2, false, "Drums/Kick.wav", -1 },
        { "FormatZeroFindsNothing", 0, true, "Top", -1 },
        { "FormatZeroFindsNoSample", 0, false, "Drums/Kick", -1 },
    };

    class CrateKitFind : public ::testing::TestWithParam<FindCase>
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }
    };

    void PrintTo (const FindCase& c, std::ostream* os) { *os << c.label; }
}

TEST_P (CrateKitFind, FindsByTheRulesOfItsFormat)
{
    const auto& c = GetParam();
    // The same five entries are written for every row, under Content/ only for format 2.
    const auto prefix = juce::String (c.formatVersion == 2 ? "Content/" : "");
    const auto file = PackFixtures::writeZip (PackFixtures::folder ("packs").getChildFile ("Find.cratekit"),
                                              { PackFixtures::manifest ({ { "formatVersion", juce::String (c.formatVersion).toRawUTF8() } }),
                                                { prefix + "Patches/Bass/Deep.spool", "deep" },
                                                { prefix + "Patches/Keys/Soft.spool", "soft" },
                                                { prefix + "Patches/Top.spool", "top" },
                                                { prefix + "Samples/Drums/Kick.wav", "kick" },
                                                { prefix + "Samples/Other/Kick.wav", "second kick" } });
    const CrateKit kit (file, false, true);

    const auto node = c.isPatch ? kit.findPatchNode (c.path) : kit.findSampleNode (c.path);
    // entry holds the zip index of the node found, and -1 stands for no node.
    EXPECT_EQ (node.isValid() ? (int) node[IDs::entry] : -1, c.expectedEntry);

    const auto stream = c.isPatch ? kit.createPatchStream (c.path) : kit.createSampleStream (c.path);
    // A stream exists exactly when the lookup found a node.
    EXPECT_EQ (stream != nullptr, c.expectedEntry >= 0);
}

INSTANTIATE_TEST_SUITE_P (Table, CrateKitFind, ::testing::ValuesIn (findCases),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST_F (CrateKitTest, StreamsDeliverTheEntries)
{
    const CrateKit kit (writeFormatTwoPack(), false, true);

    auto patch = kit.createPatchStream ("Humvale");
    auto stored = kit.createSampleStream ("Drums/Kick");
    auto deflated = kit.createSampleStream ("Pads/Warm");
    auto artwork = kit.createArtworkStream ("Tape.png");
    ASSERT_TRUE (patch != nullptr && stored != nullptr && deflated != nullptr && artwork != nullptr);

    EXPECT_EQ (PackFixtures::readAll (*patch), "<Reelhouse Name=\"Humvale\"/>");
    EXPECT_EQ (PackFixtures::readAll (*stored), "stored kick bytes");
    // 5000 repeats of five characters give 25000 bytes, reported before any read.
    EXPECT_EQ (deflated->getTotalLength(), 25000);
    EXPECT_EQ (PackFixtures::readAll (*deflated), juce::String::repeatedString ("warm ", 5000));
    EXPECT_EQ (PackFixtures::readAll (*artwork), "tape png");

    // Artwork streams match case exactly, like hasArtwork.
    EXPECT_EQ (kit.createArtworkStream ("tape.png"), nullptr);
    EXPECT_EQ (kit.createArtworkStream ("Missing.png"), nullptr);
    // Entry indices run from 0 to 5 in this pack, so -1 and 6 give no stream while 5 does.
    EXPECT_EQ (kit.createEntryStream (-1), nullptr);
    EXPECT_EQ (kit.createEntryStream (6), nullptr);
    EXPECT_NE (kit.createEntryStream (5), nullptr);
}

TEST_F (CrateKitTest, StreamOutlivesItsPackAndTheFile)
{
    const auto file = writeFormatTwoPack();
    auto kit = std::make_unique<CrateKit> (file, false, true);
    // deflated is partly read and stored not read at all when the pack and its file go away.
    auto deflated = kit->createSampleStream ("Pads/Warm");
    auto stored = kit->createSampleStream ("Drums/Kick");
    ASSERT_TRUE (deflated != nullptr && stored != nullptr);

    // Read a little, then take away everything the stream came from.
    char firstBytes[4] = {};
    ASSERT_EQ (deflated->read (firstBytes, 4), 4);
    kit.reset();
    ASSERT_TRUE (file.deleteFile());

    // The first four bytes plus the rest must still make up the whole text.
    EXPECT_EQ (juce::String (firstBytes, 4) + PackFixtures::readAll (*deflated), juce::String::repeatedString ("warm ", 5000));
    EXPECT_EQ (PackFixtures::readAll (*stored), "stored kick bytes");

    // Rewinding to 0 still works after the file is gone and yields all 25000 bytes again.
    ASSERT_TRUE (deflated->setPosition (0));
    EXPECT_EQ (PackFixtures::readAll (*deflated).length(), 25000);
}

TEST_F (CrateKitTest, SeveralThreadsReadStreamsAtOnce)
{
    const CrateKit kit (writeFormatTwoPack(), false, true);
    const auto expected = juce::String::repeatedString ("warm ", 5000);
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;

    // Four threads each open and read 25 streams of the same entry from one const kit. The counter
    // is atomic because every thread may increment it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 25; ++i)
            {
                auto stream = kit.createSampleStream ("Pads/Warm");

                if (stream == nullptr || PackFixtures::readAll (*stream) != expected)
                    ++mismatches;
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mismatches.load(), 0);
}

TEST_F (CrateKitTest, DirectoryThatOverstatesASizeIsNotTrusted)
{
    // Entry indices: 0 manifest, 1 Bomb, 2 Short, 3 Fine, 4 Stored, the last written with false.
    auto bytes = PackFixtures::zipBytes ({ PackFixtures::manifest ({ { "formatVersion", "2" } }),
                                           { "Content/Samples/Bomb.wav", juce::String::repeatedString ("x", 1000) },
                                           { "Content/Samples/Short.wav", juce::String::repeatedString ("y", 1000) },
                                           { "Content/Samples/Fine.wav", "fine" },
                                           { "Content/Samples/Stored.wav", "stored", false } });
    PackFixtures::setDirectoryField (bytes, 1, 24, 0x7fffffff, 4);   // claims 2 GB from a few bytes
    PackFixtures::setDirectoryField (bytes, 2, 24, 10, 4);           // claims 10 bytes of 1000
    PackFixtures::setDirectoryField (bytes, 4, 24, 600, 4);          // a stored entry whose sizes differ
    const auto file = PackFixtures::writeBytes (PackFixtures::folder ("packs").getChildFile ("Bomb.cratekit"), bytes);
    const CrateKit kit (file, false, true);

    // The node still exists; only its stream is refused.
    ASSERT_TRUE (kit.findSampleNode ("Bomb").isValid());
    EXPECT_EQ (kit.createSampleStream ("Bomb"), nullptr);
    EXPECT_EQ (kit.createSampleStream ("Stored"), nullptr);

    auto understated = kit.createSampleStream ("Short");
    ASSERT_NE (understated, nullptr);
    // A directory size smaller than the data limits the stream to that size: ten bytes, not 1000.
    EXPECT_EQ (understated->getTotalLength(), 10);
    EXPECT_EQ (PackFixtures::readAll (*understated), "yyyyyyyyyy");

    auto fine = kit.createSampleStream ("Fine");
    ASSERT_NE (fine, nullptr);
    EXPECT_EQ (PackFixtures::readAll (*fine), "fine");
}

TEST_F (CrateKitTest, MissingFileKeepsEveryDefault)
{
    // A file that does not exist gives a kit whose info keeps its defaults: no pack ID, no file,
    // no size, format 1, valid, an empty tree and no streams.
    const CrateKit kit (TestSupport::getTestRoot().getChildFile ("Absent.cratekit"), true, false);
    const auto& info = kit.getInfo();

    EXPECT_TRUE (info.packID.isEmpty());
    EXPECT_EQ (info.file, juce::File());
    EXPECT_FALSE (info.size.has_value());
    EXPECT_EQ (info.formatVersion, 1);
    EXPECT_TRUE (info.isValid);
    EXPECT_EQ (kit.getPatchTree().getNumChildren(), 0);
    EXPECT_EQ (kit.createEntryStream (0), nullptr);
}

TEST_F (CrateKitTest, PackOfMorePatchesThanTheLimitIsNotAvailable)
{
    // Each patch in a folder of its own: the folders are many, and still found at once.
    std::vector<Entry> entries;
    // Writes one more patch than maxPatches, each stored in its own folder.
    for (int i = 0; i <= CrateKit::maxPatches; ++i)
        entries.push_back ({ "Patches/Folder " + juce::String (i) + "/Patch.spool", "p", false });

    const auto packs = PackFixtures::folder ("packs");
    const CrateKit tooMany (PackFixtures::writeZip (packs.getChildFile ("Many.cratekit"), entries), true, true);
    EXPECT_EQ (tooMany.getInfo().availability, CrateKitInfo::Availability::notAvailable);
    // The refusal names the limit in its reason text.
    EXPECT_EQ (tooMany.getInfo().unavailableReason, "This pack holds more than 10000 patches, which Spoolwick cannot read.");

    // Dropping the last entry leaves exactly maxPatches, which is accepted.
    entries.pop_back();
    const CrateKit atTheLimit (PackFixtures::writeZip (packs.getChildFile ("Enough.cratekit"), entries), true, true);
    EXPECT_EQ (atTheLimit.getInfo().availability, CrateKitInfo::Availability::available);
    // With one patch per folder, the root has one child folder per patch.
    EXPECT_EQ (atTheLimit.getPatchTree().getNumChildren(), CrateKit::maxPatches);
    // The last folder written is still found by its path.
    EXPECT_TRUE (atTheLimit.findPatchNode ("Folder 9999/Patch").isValid());
}

TEST_F (CrateKitTest, EntriesNestedDeeperThanTheLimitAreLeftOut)
{
    // Builds depth nested folders named f, each followed by a separator.
    const auto folders = [] (int depth) { return juce::String::repeatedString ("f/", depth); };
    const auto file = PackFixtures::writeZip (PackFixtures::folder ("packs").getChildFile ("Nested.cratekit"),
                                              { { "Patches/" + folders (CrateKit::maxFolderDepth) + "Kept.spool", "k" },
                                                { "Patches/" + folders (CrateKit::maxFolderDepth + 1) + "Lost.spool", "l" },
                                                { "Samples/" + folders (CrateKit::maxFolderDepth) + "Kept.wav", "k" },
                                                { "Samples/" + folders (CrateKit::maxFolderDepth + 1) + "Lost.wav", "l" } });
    const CrateKit kit (file, true, true);

    // A patch exactly maxFolderDepth folders deep is kept, while one a level deeper is left out.
    EXPECT_TRUE (kit.findPatchNode (folders (CrateKit::maxFolderDepth) + "Kept").isValid());
    EXPECT_FALSE (kit.findPatchNode (folders (CrateKit::maxFolderDepth + 1) + "Lost").isValid());
    // Format 1 sample lookup falls back to the name, so Kept is found however deep it sits, while
    // Lost is missing from the tree altogether.
    EXPECT_TRUE (kit.findSampleNode ("Kept").isValid());
    EXPECT_FALSE (kit.findSampleNode ("Lost").isValid());
}

TEST_F (CrateKitTest, ReadEndsWhenAskedToStop)
{
    std::vector<Entry> entries;
    for (int i = 0; i < 100; ++i)
        entries.push_back ({ "Patches/P" + juce::String (i) + ".spool", "p" });

    const auto file = PackFixtures::writeZip (PackFixtures::folder ("packs").getChildFile ("Stopped.cratekit"), entries);
    int asked = 0;
    // The stop callback answers true on its eleventh call.
    const CrateKit kit (file, true, true, [&] { return ++asked > 10; });

    // Exactly 11 calls means the read stops at the first true and never asks again. The unfinished
    // pack is not available.
    EXPECT_EQ (asked, 11);
    EXPECT_EQ (kit.getInfo().availability, CrateKitInfo::Availability::notAvailable);
}

TEST (CrateKitFindNode, SearchesChildrenBeforeSubtreesAndSkipsTheRoot)
{
    // The root itself matches but is skipped.
    juce::ValueTree root ("Patches", { { "path", "match" } });
    juce::ValueTree folder ("Folder");
    folder.appendChild (juce::ValueTree ("Patch", { { "path", "match" }, { "entry", 1 } }), nullptr);
    root.appendChild (folder, nullptr);
    root.appendChild (juce::ValueTree ("Patch", { { "path", "match" }, { "entry", 2 } }), nullptr);

    // The folder, appended first, holds a matching patch, yet the root's own matching child, entry
    // 2, is returned. Every direct child is checked before any subtree.
    EXPECT_EQ ((int) CrateKit::findNodeWithProperty (root, "path", "match")["entry"], 2);
    // Values are compared with case.
    EXPECT_FALSE (CrateKit::findNodeWithProperty (root, "path", "Match").isValid());
    // An invalid tree yields an invalid node.
    EXPECT_FALSE (CrateKit::findNodeWithProperty (juce::ValueTree(), "path", "match").isValid());
}
