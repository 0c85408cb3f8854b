#include "library/CrateKit.h"
#include "library/CrateKitWriter.h"
#include "library/PackFixtures.h"
#include "library/SampleScrambler.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    class CrateKitWriterTest : public ::testing::Test
    {
    protected:
        void SetUp() override { TestSupport::clearTestRoot(); }

        static CrateKitWriter makeWriter()
        {
            CrateKitWriter writer;
            writer.setManifest ("Demo Kit", "1.2.3", "Tin Heron", "https://example.com/demo");
            EXPECT_TRUE (writer.addPatch ("Keys/Soft", "<Reelhouse Name=\"Soft\"/>"));
            EXPECT_TRUE (writer.addSample ("Drums/Kick.wav", juce::MemoryBlock ("RIFF kick", 9), true));
            EXPECT_TRUE (writer.addSample ("Drums/Plain.wav", juce::MemoryBlock ("RIFF plain", 10), false));
            EXPECT_TRUE (writer.addArtwork ("Cover.png", juce::MemoryBlock ("png", 3)));
            return writer;
        }
    };
}

TEST_F (CrateKitWriterTest, WrittenPackReadsBack)
{
    const auto file = PackFixtures::folder ("out").getChildFile ("Demo.cratekit");
    ASSERT_TRUE (makeWriter().writeTo (file).wasOk());

    const CrateKit kit (file, false, true);
    EXPECT_EQ (kit.getInfo().name, "Demo Kit");
    EXPECT_EQ (kit.getInfo().version, juce::String ("1.2.3"));
    EXPECT_EQ (kit.getInfo().developer, juce::String ("Tin Heron"));
    EXPECT_EQ (kit.getInfo().url->toString (false), "https://example.com/demo");
    EXPECT_EQ (kit.getInfo().formatVersion, 2);

    auto patch = kit.createPatchStream ("Keys/Soft");
    ASSERT_NE (patch, nullptr);
    EXPECT_EQ (patch->readEntireStreamAsString(), "<Reelhouse Name=\"Soft\"/>");

    juce::MemoryBlock kick;
    kit.createSampleStream ("Drums/Kick")->readIntoMemoryBlock (kick);
    ASSERT_TRUE (SampleScrambler::unscrambleInPlace (kick));
    EXPECT_EQ (kick.toString(), "RIFF kick");

    juce::MemoryBlock plain;
    kit.createSampleStream ("Drums/Plain")->readIntoMemoryBlock (plain);
    EXPECT_EQ (plain.toString(), "RIFF plain");
    EXPECT_TRUE (kit.hasArtwork ("Cover.png"));
}

TEST_F (CrateKitWriterTest, SameContentGivesTheSameBytes)
{
    const auto first = PackFixtures::folder ("out").getChildFile ("First.cratekit");
    const auto second = PackFixtures::folder ("out").getChildFile ("Second.cratekit");
    ASSERT_TRUE (makeWriter().writeTo (first).wasOk());
    ASSERT_TRUE (makeWriter().writeTo (second).wasOk());

    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_EQ (a, b);
}

TEST_F (CrateKitWriterTest, ReplacesAnExistingPackWhole)
{
    const auto file = PackFixtures::folder ("out").getChildFile ("Demo.cratekit");
    file.replaceWithText (juce::String::repeatedString ("old ", 100000));

    ASSERT_TRUE (makeWriter().writeTo (file).wasOk());
    EXPECT_EQ (CrateKit (file, false, true).getInfo().name, "Demo Kit");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (CrateKitWriterTest, RefusesUnsafeAndTakenNames)
{
    CrateKitWriter writer;

    for (auto* path : { "", "/Abs", "../Up", "A/../B", "A//B", "A/./B", "Back\\Slash", "C:Drive", "Tab\there", "A/" })
        EXPECT_FALSE (writer.addPatch (path, "<Reelhouse/>")) << path;

    EXPECT_FALSE (writer.addSample ("Drums/NoExtension", juce::MemoryBlock ("x", 1), false));
    EXPECT_FALSE (writer.addArtwork ("Sub/Cover.png", juce::MemoryBlock ("x", 1)));

    EXPECT_TRUE (writer.addPatch ("Keys/Soft", "<Reelhouse/>"));
    EXPECT_FALSE (writer.addPatch ("Keys/Soft", "<Reelhouse/>"));
}
