/*
 * Tests ClipData, which ties each of four TapeTracks to the Sample node of its numbered Track in a
 * session ValueTree. A node's property changes reach only its own track, writers go through the
 * tree and the undo manager, non-finite numbers are dropped, and a location loads only when its
 * text differs from the track's. A replaced Tracks subtree replays its properties to the tracks.
 * The fixture builds the tree as the processor does, logs each track's notices in order, and
 * waitForLoad runs audio and message steps until a load ends. The last part tests
 * ClipData::openInput on cassette archives, plain files and other location kinds.
 */
#include "engine/ClipData.h"
#include "engine/TapeTrack.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;

    // Every notice of a track, in order, as short words.
    struct EventLog : TapeTrack::Listener
    {
        void sampleLoadingStarted (TapeTrack&, const juce::String&) override    { events.add ("started"); }
        // The installed flag splits notices into loaded and installed; the location test expects
        // loaded alone when the track already holds the file.
        void clipLoaded (TapeTrack&, bool, bool installed) override            { events.add (installed ? "installed" : "loaded"); }
        void sampleLoadingFailed (TapeTrack&, const juce::String&) override     { events.add ("failed"); }
        void clipReversedChanged (TapeTrack&, bool) override                   { events.add ("reversed"); }
        void clipDataChanged (TapeTrack&) override                             { events.add ("data"); }

        juce::StringArray events;
    };

    // The session tree as the processor builds it: "Reelhouse", "Tracks", four "Track" nodes with
    // their "Sample" node.
    juce::ValueTree makeTracks()
    {
        juce::ValueTree tracks ("Tracks");
        for (int number = 1; number <= 4; ++number)
        {
            juce::ValueTree sample ("Sample");
            // Each track starts with an empty location, zero times and fades, curves of 0.5, no
            // reverse and pitch 1, the values tests treat as untouched.
            sample.setProperty ("location", juce::String(), nullptr);
            for (auto* name : { "start", "end", "offset", "sourceLoopStart", "sourceLoopEnd", "fadeIn", "fadeOut" })
                sample.setProperty (name, 0.0, nullptr);
            sample.setProperty ("fadeInCurve", 0.5, nullptr);
            sample.setProperty ("fadeOutCurve", 0.5, nullptr);
            sample.setProperty ("reversed", false, nullptr);
            sample.setProperty ("pitch", 1.0, nullptr);

            juce::ValueTree track ("Track");
            track.setProperty ("number", number, nullptr);
            track.appendChild (sample, nullptr);
            tracks.appendChild (track, nullptr);
        }
        return tracks;
    }

    class ClipDataTest : public ::testing::Test
    {
    protected:
        ClipDataTest() : transport (1234)
        {
            TestSupport::clearTestRoot();
            transport.prepareToPlay (sampleRate);

            for (int i = 0; i < 4; ++i)
            {
                // Track numbers are i + 1; the track and log helpers subtract 1 again to index the
                // arrays.
                tracks[(size_t) i] = std::make_unique<TapeTrack> (i + 1, transport, i);
                tracks[(size_t) i]->addListener (&logs[(size_t) i]);
                // Each clip gets its own track and the shared undo manager; the third target is
                // left null here.
                clips[(size_t) i].setTargets (tracks[(size_t) i].get(), &undoManager, nullptr);
            }

            root.appendChild (makeTracks(), nullptr);
            // All four clips watch the same root, and each change below reaches only the clip
            // whose track number matches.
            for (auto& clip : clips)
                clip.setTree (root);
        }

        ~ClipDataTest() override
        {
            // logs is declared after tracks and so is destroyed first; removing the listeners here
            // keeps the tracks from holding destroyed logs.
            for (int i = 0; i < 4; ++i)
                tracks[(size_t) i]->removeListener (&logs[(size_t) i]);
        }

        juce::ValueTree sampleNode (int number)
        {
            // Walks Tracks, the Track with that number, then its Sample node; a missing step
            // yields an invalid tree.
            return root.getChildWithName ("Tracks").getChildWithProperty ("number", number).getChildWithName ("Sample");
        }

        TapeTrack& track (int number)   { return *tracks[(size_t) number - 1]; }
        EventLog& log (int number)      { return logs[(size_t) number - 1]; }

        // Runs audio steps and the message loop until the track has reported the end of a load.
        bool waitForLoad (int number)
        {
            return TestSupport::pumpMessagesUntil ([&]
            {
                // Each pass runs the transport and one 32-frame track block into a cleared buffer
                // before reading the log; the wait gives up after 10000 ms.
                transport.process();
                io.clear();
                track (number).process (io, sends, sends, false);
                return log (number).events.contains ("installed") || log (number).events.contains ("failed");
            }, 10000);
        }

        TapeTransport transport;
        juce::UndoManager undoManager;
        std::array<std::unique_ptr<TapeTrack>, 4> tracks;
        std::array<EventLog, 4> logs;
        std::array<ClipData, 4> clips;
        juce::ValueTree root { "Reelhouse" };
        juce::AudioBuffer<float> io { 4, 32 }, sends { 2, 32 };
    };
}

TEST_F (ClipDataTest, ChangeOfAClipValueReachesOnlyItsOwnTrack)
{
    sampleNode (3).setProperty ("start", 2.5, nullptr);

    EXPECT_FLOAT_EQ (track (3).getStart(), 2.5f);
    // Exactly one data notice: a plain value change sends nothing else.
    EXPECT_EQ (log (3).events, juce::StringArray ("data"));
    for (const int other : { 1, 2, 4 })
    {
        EXPECT_EQ (track (other).getStart(), 0.0f);
        EXPECT_TRUE (log (other).events.isEmpty());
    }
}

TEST_F (ClipDataTest, EveryPropertyReachesTheTrack)
{
    auto node = sampleNode (2);
    node.setProperty ("end", 4.0, nullptr);
    node.setProperty ("offset", 0.75, nullptr);
    node.setProperty ("sourceLoopStart", 0.1, nullptr);
    node.setProperty ("sourceLoopEnd", 0.2, nullptr);
    node.setProperty ("fadeIn", 0.3, nullptr);
    node.setProperty ("fadeOut", 0.4, nullptr);
    node.setProperty ("fadeInCurve", 0.9, nullptr);
    node.setProperty ("fadeOutCurve", 0.1, nullptr);
    node.setProperty ("pitch", 2.0, nullptr);
    node.setProperty ("reversed", true, nullptr);
    // The unknown property is ignored: the ten known changes give ten notices, reversed among
    // them.
    node.setProperty ("unrelated", 5, nullptr);

    auto& t = track (2);
    EXPECT_FLOAT_EQ (t.getEnd(), 4.0f);
    EXPECT_FLOAT_EQ (t.getOffset(), 0.75f);
    EXPECT_FLOAT_EQ (t.getSourceLoopStart(), 0.1f);
    EXPECT_FLOAT_EQ (t.getSourceLoopEnd(), 0.2f);
    EXPECT_FLOAT_EQ (t.getFadeIn(), 0.3f);
    EXPECT_FLOAT_EQ (t.getFadeOut(), 0.4f);
    EXPECT_FLOAT_EQ (t.getFadeInCurve(), 0.9f);
    EXPECT_FLOAT_EQ (t.getFadeOutCurve(), 0.1f);
    EXPECT_FLOAT_EQ (t.getPitch(), 2.0f);
    EXPECT_TRUE (t.isReversed());
    EXPECT_EQ (log (2).events.size(), 10);
}

namespace
{
    struct BadNumberCase
    {
        const char* label;
        juce::var value;
    };

    void PrintTo (const BadNumberCase& c, std::ostream* os)   { *os << c.label; }

    class ClipDataBadNumbers : public ClipDataTest, public ::testing::WithParamInterface<BadNumberCase> {};
}

TEST_P (ClipDataBadNumbers, NeverReachTheTrack)
{
    // Every numeric property gets the same bad value, whether a double, text, or a number too
    // large for a float.
    for (auto* name : { "start", "end", "offset", "sourceLoopStart", "sourceLoopEnd", "fadeIn", "fadeOut",
                        "fadeInCurve", "fadeOutCurve", "pitch" })
        sampleNode (1).setProperty (name, GetParam().value, nullptr);

    auto& t = track (1);
    // Every value keeps its default and no notice is sent.
    EXPECT_EQ (t.getStart(), 0.0f);
    EXPECT_EQ (t.getEnd(), 0.0f);
    EXPECT_EQ (t.getOffset(), 0.0f);
    EXPECT_EQ (t.getSourceLoopEnd(), 0.0f);
    EXPECT_EQ (t.getFadeOut(), 0.0f);
    EXPECT_EQ (t.getFadeInCurve(), 0.5f);
    EXPECT_EQ (t.getPitch(), 1.0f);
    EXPECT_TRUE (log (1).events.isEmpty());
}

// Text forms of non-finite numbers are rejected as well as real ones, and 1.0e300 is finite as a
// double but beyond float range.
INSTANTIATE_TEST_SUITE_P (Values, ClipDataBadNumbers,
                          ::testing::Values (BadNumberCase { "NaN", std::numeric_limits<double>::quiet_NaN() },
                                             BadNumberCase { "Infinity", std::numeric_limits<double>::infinity() },
                                             BadNumberCase { "NanText", "nan" },
                                             BadNumberCase { "InfText", "-inf" },
                                             BadNumberCase { "BeyondFloat", 1.0e300 }),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST_F (ClipDataTest, WritersGoThroughTheTreeAndTheUndoManager)
{
    undoManager.beginNewTransaction ("Edit");
    // The second argument decides whether the write is recorded for undo: start and reversed are,
    // pitch is not.
    clips[0].setStart (1.5f, true);
    clips[0].setReversed (true, true);
    clips[0].setPitch (0.5f, false);

    EXPECT_EQ ((double) sampleNode (1)["start"], 1.5);
    EXPECT_FLOAT_EQ (track (1).getStart(), 1.5f);
    EXPECT_TRUE (track (1).isReversed());
    EXPECT_FLOAT_EQ (track (1).getPitch(), 0.5f);
    // Two actions, not three, because the pitch write bypassed the undo manager.
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 2);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (track (1).getStart(), 0.0f);
    EXPECT_FALSE (track (1).isReversed());
    EXPECT_FLOAT_EQ (track (1).getPitch(), 0.5f);   // written without undo
}

TEST_F (ClipDataTest, ResetToDefaultsIsTwelveChangesOfTheCallersTransaction)
{
    const auto file = AudioFixtures::write (AudioFixtures::Format::wav, "reset",
                                            AudioFixtures::sine (2, 4410, sampleRate, 441.0, 0.5f), sampleRate);
    auto node = sampleNode (4);
    node.setProperty ("location", SampleLocation::fromFile (file).toString(), nullptr);
    // Waits until the file is installed so the location is a loaded one before the reset clears
    // it.
    ASSERT_TRUE (waitForLoad (4));
    node.setProperty ("start", 1.0, nullptr);
    node.setProperty ("end", 2.0, nullptr);
    node.setProperty ("offset", 1.0, nullptr);
    node.setProperty ("sourceLoopStart", 0.01, nullptr);
    node.setProperty ("sourceLoopEnd", 0.09, nullptr);
    node.setProperty ("fadeIn", 0.1, nullptr);
    node.setProperty ("fadeOut", 0.2, nullptr);
    node.setProperty ("fadeInCurve", 0.7, nullptr);
    node.setProperty ("fadeOutCurve", 0.3, nullptr);
    node.setProperty ("reversed", true, nullptr);
    // All twelve properties, location included, now differ from their defaults.
    node.setProperty ("pitch", 1.5, nullptr);

    undoManager.beginNewTransaction ("New Cassette");
    clips[3].resetToDefaults();
    // Reset adds one action per property, twelve, to the caller's open transaction, so a single
    // undo restores them all.
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 12);

    auto& t = track (4);
    EXPECT_EQ (t.getSampleLocation().kind, SampleLocation::none);
    EXPECT_EQ (t.getStart(), 0.0f);
    EXPECT_EQ (t.getEnd(), 0.0f);
    EXPECT_EQ (t.getOffset(), 0.0f);
    EXPECT_EQ (t.getFadeInCurve(), 0.5f);
    EXPECT_EQ (t.getFadeOutCurve(), 0.5f);
    EXPECT_FALSE (t.isReversed());
    EXPECT_EQ (t.getPitch(), 1.0f);
    EXPECT_EQ (node["location"].toString(), juce::String());

    ASSERT_TRUE (undoManager.undo());
    EXPECT_FLOAT_EQ (t.getStart(), 1.0f);
    EXPECT_FLOAT_EQ (t.getPitch(), 1.5f);
    // The location is compared after a round trip through text, the form the tree stores.
    EXPECT_EQ (t.getSampleLocation(), SampleLocation::fromString (SampleLocation::fromFile (file).toString()));
}

TEST_F (ClipDataTest, LocationLoadsOnlyWhenItsTextDiffersFromTheTracks)
{
    const auto file = AudioFixtures::write (AudioFixtures::Format::wav, "same",
                                            AudioFixtures::sine (2, 4410, sampleRate, 441.0, 0.5f), sampleRate);
    const auto text = SampleLocation::fromFile (file).toString();   // "file://" and the path without its "/"
    ASSERT_TRUE (text.startsWith ("file://") && ! text.startsWith ("file:///"));

    auto node = sampleNode (1);
    node.setProperty ("location", text, nullptr);
    ASSERT_TRUE (waitForLoad (1));
    // A first load sends started, then installed.
    EXPECT_EQ (log (1).events, juce::StringArray ({ "started", "installed" }));
    log (1).events.clear();

    // The same file named with a third "/": another text, so the track is asked, and finds the
    // location already loaded.
    node.setProperty ("location", "file:///" + text.fromFirstOccurrenceOf ("file://", false, false), nullptr);
    EXPECT_EQ (log (1).events, juce::StringArray ("loaded"));
    log (1).events.clear();

    // Back to the text the track's location prints to: nothing at all.
    node.setProperty ("location", text, nullptr);
    EXPECT_TRUE (log (1).events.isEmpty());
}

TEST_F (ClipDataTest, EmptyLocationClearsTheTrack)
{
    const auto file = AudioFixtures::write (AudioFixtures::Format::wav, "gone",
                                            AudioFixtures::sine (2, 4410, sampleRate, 441.0, 0.5f), sampleRate);
    auto node = sampleNode (2);
    node.setProperty ("location", SampleLocation::fromFile (file).toString(), nullptr);
    ASSERT_TRUE (waitForLoad (2));
    log (2).events.clear();

    node.setProperty ("location", juce::String(), nullptr);
    // The location is cleared at once, but the emptied player shows only after another load wait.
    EXPECT_EQ (track (2).getSampleLocation().kind, SampleLocation::none);
    ASSERT_TRUE (waitForLoad (2));
    EXPECT_EQ (track (2).getSamplePlayer().getNumSamples(), 0);
    // Clearing sends installed alone, with no started notice.
    EXPECT_EQ (log (2).events, juce::StringArray ("installed"));
}

TEST_F (ClipDataTest, NewTracksReplayAllTwelvePropertiesLocationFirst)
{
    const auto file = AudioFixtures::write (AudioFixtures::Format::wav, "replayed",
                                            AudioFixtures::sine (2, 4410, sampleRate, 441.0, 0.5f), sampleRate);
    auto replacement = makeTracks();
    auto node = replacement.getChildWithProperty ("number", 2).getChildWithName ("Sample");
    node.setProperty ("location", SampleLocation::fromFile (file).toString(), nullptr);
    node.setProperty ("start", 1.25, nullptr);
    node.setProperty ("reversed", true, nullptr);
    node.setProperty ("pitch", 2.0, nullptr);

    // Replacing the whole Tracks subtree makes each clip read its node from the new one.
    root.removeChild (root.getChildWithName ("Tracks"), nullptr);
    root.appendChild (replacement, nullptr);

    auto& events = log (2).events;
    // Twelve notices for track 2: started from the location first, then one for each of the other
    // eleven properties, with reversed at index 10 and a data notice last.
    ASSERT_EQ (events.size(), 12);
    EXPECT_EQ (events[0], "started");
    EXPECT_EQ (events.indexOf ("reversed"), 10);
    EXPECT_EQ (events[11], "data");
    EXPECT_FLOAT_EQ (track (2).getStart(), 1.25f);
    EXPECT_FLOAT_EQ (track (2).getPitch(), 2.0f);
    EXPECT_TRUE (track (2).isReversed());

    // The other tracks got their (unchanged) values too, but no load.
    EXPECT_FALSE (log (1).events.contains ("started"));
    // Track 1 gets ten notices and no started: its empty location starts no load.
    EXPECT_EQ (log (1).events.size(), 10);
}

TEST_F (ClipDataTest, WritesWithoutATreeOrANodeChangeNothing)
{
    ClipData unbound;
    // Targets alone are not enough: with no tree to write into, setStart leaves the track alone.
    unbound.setTargets (&track (1), &undoManager, nullptr);
    unbound.setStart (3.0f, true);
    EXPECT_EQ (track (1).getStart(), 0.0f);

    juce::ValueTree bare ("Reelhouse");
    juce::ValueTree tracksWithoutSamples ("Tracks");
    // A Track node with no Sample child: writers and reset find nothing to change and record no
    // undo action.
    tracksWithoutSamples.appendChild (juce::ValueTree ("Track", { { "number", 1 } }), nullptr);
    bare.appendChild (tracksWithoutSamples, nullptr);

    ClipData partial;
    partial.setTargets (&track (1), &undoManager, nullptr);
    partial.setTree (bare);
    partial.setStart (3.0f, true);
    partial.resetToDefaults();
    EXPECT_EQ (track (1).getStart(), 0.0f);
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 0);
}

TEST_F (ClipDataTest, ANewTreeTakesTheListenerAlong)
{
    juce::ValueTree other ("Reelhouse");
    other.appendChild (makeTracks(), nullptr);
    // Moving a clip to another tree must stop it following the old one.
    clips[0].setTree (other);

    sampleNode (1).setProperty ("start", 4.0, nullptr);
    EXPECT_EQ (track (1).getStart(), 0.0f);

    other.getChildWithName ("Tracks").getChildWithProperty ("number", 1).getChildWithName ("Sample")
         .setProperty ("start", 5.0, nullptr);
    EXPECT_FLOAT_EQ (track (1).getStart(), 5.0f);
}

//==================================================================================================
namespace
{
    // Builds a zip holding the audio under entryName, stored at level 0, plus a small Patch.spool
    // at level 9, replacing any earlier file.
    juce::File writeCassette (const juce::File& file, const juce::String& entryName, const juce::MemoryBlock& data)
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (data, true), 0, entryName, juce::Time (2024, 0, 1, 0, 0));
        // 12 is the length of the patch text, so the whole string is written.
        builder.addEntry (new juce::MemoryInputStream ("<Reelhouse/>", 12, false), 9, "Patch.spool", juce::Time (2024, 0, 1, 0, 0));

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        builder.writeToStream (out, nullptr);
        return file;
    }

    struct InputCase
    {
        const char* label;
        int kind;
        const char* path;
        bool opens;
    };

    void PrintTo (const InputCase& c, std::ostream* os)   { *os << c.label; }

    // Entry names match with letter case, so Kick.wav fails; a file location gets the plain file's
    // path; a none location and a pack with no registry open nothing.
    const InputCase inputCases[] = {
        { "CassetteEntry",              SampleLocation::patch, "kick.wav",  true },
        { "CassetteEntryLetterCase",    SampleLocation::patch, "Kick.wav",  false },
        { "CassetteEntryMissing",       SampleLocation::patch, "snare.wav", false },
        { "File",                       SampleLocation::file,  nullptr,     true },
        { "NoLocation",                 SampleLocation::none,  "kick.wav",  false },
        { "PackWithoutRegistry",        SampleLocation::pack,  "kick",      false },
    };

    class ClipDataInputs : public ::testing::TestWithParam<InputCase> {};
}

TEST_P (ClipDataInputs, OpenByLocationKind)
{
    const auto c = GetParam();
    TestSupport::clearTestRoot();

    const auto wav = AudioFixtures::encode (AudioFixtures::Format::wav, AudioFixtures::constant (1, 441, 0.5f), sampleRate);
    const auto cassette = writeCassette (TestSupport::getTestRoot().getChildFile ("Tape.cassette"), "Samples/kick.wav", wav);
    const auto plain = AudioFixtures::write (AudioFixtures::Format::wav, "plain", AudioFixtures::constant (1, 441, 0.5f), sampleRate);

    SampleLocation location;
    location.kind = c.kind;
    // The base is the cassette for patch locations, a pack name for packs, and empty otherwise.
    location.base = c.kind == SampleLocation::patch ? cassette.getFullPathName()
                  : c.kind == SampleLocation::pack  ? juce::String ("Pack")
                                                    : juce::String();
    location.path = c.path != nullptr ? juce::String (c.path) : plain.getFullPathName();

    // Through the text form, as the tree carries it.
    const auto stream = ClipData::openInput (SampleLocation::fromString (location.toString()), nullptr);
    ASSERT_EQ (stream != nullptr, c.opens);

    if (c.opens)
    {
        juce::MemoryBlock read;
        stream->readIntoMemoryBlock (read);
        // The cassette entry and the plain file hold the same 441-frame constant signal, so one
        // expected block serves both.
        EXPECT_EQ (read, wav);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ClipDataInputs, ::testing::ValuesIn (inputCases),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (ClipDataInput, MissingCassetteOrFileOpensNothing)
{
    TestSupport::clearTestRoot();
    const auto nowhere = TestSupport::getTestRoot().getChildFile ("nowhere");
    // A cassette that does not exist and a file in a missing folder both open nothing.
    EXPECT_EQ (ClipData::openInput ({ SampleLocation::patch, nowhere.getChildFile ("Tape.cassette").getFullPathName(), "kick.wav", 0 }, nullptr), nullptr);
    EXPECT_EQ (ClipData::openInput ({ SampleLocation::file, {}, nowhere.getChildFile ("a.wav").getFullPathName(), 0 }, nullptr), nullptr);
    EXPECT_EQ (ClipData::openInput ({ SampleLocation::file, {}, nowhere.getFullPathName(), 0 }, nullptr), nullptr);   // no file by that name
}
