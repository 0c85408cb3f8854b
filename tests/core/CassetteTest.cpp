/*
 * Tests saving the session as a cassette archive, reopening it, saving again from an opened
 * cassette, and failed saves that must leave files untouched. It also covers the new-cassette undo
 * step, artwork changes and the announcement of newer patch formats. A cassette holds the sample
 * entries, with checked and deduplicated names, then any artwork, then Patch.spool. The helpers
 * write sine WAV files below the test root and read entries back through PackArchive. setSession
 * builds a format-2 host state with four tracks and an artwork location, then runs audio until
 * every track has loaded. makeProcessor waits for the content library and applies an empty state
 * before preparing, so each processor starts with no patch.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "library/PackArchive.h"
#include "library/PackFixtures.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

// Saving the session as a cassette, opening it again, starting a new one, the cassette artwork.
namespace
{
    constexpr double toneRate = 44100.0;

    // A second of a sine at the frequency, as a WAV file at the path below the test root.
    juce::File writeTone (const juce::String& relativePath, double hz)
    {
        // Relative paths may name subfolders, as in "A/Drum.wav", so the parent folder is created
        // first.
        const auto file = TestSupport::getTestRoot().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // One second of mono sine at half amplitude.
        const auto tone = AudioFixtures::sine (1, (int) toneRate, toneRate, hz, 0.5f);
        const auto bytes = AudioFixtures::encode (AudioFixtures::Format::wav, tone, toneRate);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    std::vector<juce::String> entryNames (const juce::File& archiveFile)
    {
        std::vector<juce::String> names;
        const auto archive = PackArchive::open (archiveFile);
        // Names come in archive order, which the cases compare with the order they were written.
        for (int i = 0; i < archive->getNumEntries(); ++i)
            names.push_back (archive->getEntryName (i));
        return names;
    }

    juce::MemoryBlock entryBytes (const juce::File& archiveFile, const juce::String& name)
    {
        const auto archive = PackArchive::open (archiveFile);
        for (int i = 0; i < archive->getNumEntries(); ++i)
            if (archive->getEntryName (i) == name)
                return archive->readEntry (i, 1 << 26).value_or (juce::MemoryBlock());
        return {};
    }

    std::unique_ptr<juce::XmlElement> savedPatch (const juce::File& archiveFile)
    {
        // A missing entry gives empty text, so the callers check for a null result.
        return juce::parseXML (entryBytes (archiveFile, "Patch.spool").toString());
    }

    // What a track holds in a session: a sample location and the user's name for it.
    struct TrackSetup
    {
        juce::String location;
        juce::String displayName;
    };

    juce::String fileLocation (const juce::File& file) { return SampleLocation::fromFile (file).toString(); }

    class CassetteTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = makeProcessor();
        }

        // A processor whose library is ready and that plays; an empty state first keeps the
        // default patch away.
        static std::unique_ptr<ReelhouseAudioProcessor> makeProcessor()
        {
            auto p = std::make_unique<ReelhouseAudioProcessor>();
            EXPECT_TRUE (ProcessorTestSupport::waitForContentLibrary (*p));
            // A format-2 state with no children, which replaces whatever the processor would
            // otherwise start with.
            const auto empty = ProcessorTestSupport::hostState (R"(<Reelhouse stateFormatVersion="2"/>)");
            p->setStateInformation (empty.getData(), (int) empty.getSize());
            p->prepareToPlay (toneRate, 512);
            return p;
        }

        // Sets a session as a host state: the tracks in order (the others empty), the artwork.
        void setSession (const std::vector<TrackSetup>& setups, const juce::String& artwork = "preset://1",
                         const juce::String& name = "Session")
        {
            juce::ValueTree root ("Reelhouse");
            root.setProperty ("stateFormatVersion", 2, nullptr);
            root.setProperty ("Name", name, nullptr);
            juce::ValueTree tracksTree ("Tracks");
            for (int number = 1; number <= 4; ++number)
            {
                juce::ValueTree sample ("Sample");
                // index is zero-based, and tracks past the end of setups get an empty location.
                const auto index = (size_t) number - 1;
                sample.setProperty ("location", index < setups.size() ? setups[index].location : juce::String(), nullptr);
                sample.setProperty ("end", 1.0, nullptr);
                // Only non-empty display names are written, so the others carry no override at
                // all.
                if (index < setups.size() && setups[index].displayName.isNotEmpty())
                    sample.setProperty ("displayNameOverride", setups[index].displayName, nullptr);
                juce::ValueTree track ("Track");
                track.setProperty ("number", number, nullptr);
                track.appendChild (sample, nullptr);
                tracksTree.appendChild (track, nullptr);
            }
            root.appendChild (tracksTree, nullptr);
            root.appendChild (juce::ValueTree ("Artwork", { { "location", artwork } }), nullptr);

            const auto state = ProcessorTestSupport::hostState (root.toXmlString());
            processor->setStateInformation (state.getData(), (int) state.getSize());
            // EXPECT rather than ASSERT, so a slow load still lets the calling test go on.
            EXPECT_TRUE (waitForSamples (*processor));
        }

        SampleLocation location (int track) const
        {
            // The location as the session's clip node holds it, which can differ from what the
            // track has loaded.
            return SampleLocation::fromString (processor->getClipNode (track)["location"].toString());
        }

        // Runs audio until every track has taken its sample.
        static bool waitForSamples (ReelhouseAudioProcessor& p)
        {
            // Each poll runs one block, which lets tracks take up loads that have finished.
            return TestSupport::pumpMessagesUntil ([&p]
            {
                juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 512);
                juce::MidiBuffer midi;
                p.processBlock (buffer, midi);
                for (int track = 1; track <= 4; ++track)
                    if (p.getTrack (track)->isLoadingSample())
                        return false;
                return true;
            }, 10000);
        }

        juce::File cassetteFile (const juce::String& name) const
        {
            // An empty name gives the Cassettes folder itself.
            return TestSupport::getTestRoot().getChildFile ("Cassettes").getChildFile (name);
        }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
    };
}

TEST_F (CassetteTest, SamplesAreStoredUnderCheckedNamesOncePerSource)
{
    const auto kick = fileLocation (writeTone ("Kick.wav", 110.0));
    const auto drumA = fileLocation (writeTone ("A/Drum.wav", 220.0));
    const auto drumB = fileLocation (writeTone ("B/Drum.wav", 330.0));

    struct Case
    {
        const char* what;
        std::vector<TrackSetup> tracks;
        std::vector<juce::String> entries;     // in the order written
        std::vector<juce::String> paths;       // each track's path in the session afterwards
    };

    // The cases cover a display name used as the entry name, one source on two tracks stored once,
    // clashing names getting " 2", and names with path parts, "..", a drive or illegal characters
    // falling back to the source's file name.
    const std::vector<Case> cases {
        { "a renamed file", { { kick, "Bass Drum" } }, { "Samples/Bass Drum.wav", "Patch.spool" }, { "Bass Drum.wav" } },
        { "one file on two tracks", { { kick, {} }, {}, { kick, {} } }, { "Samples/Kick.wav", "Patch.spool" }, { "Kick.wav", "", "Kick.wav" } },
        { "two files named alike", { { drumA, {} }, { drumB, {} } },
          { "Samples/Drum.wav", "Samples/Drum 2.wav", "Patch.spool" }, { "Drum.wav", "Drum 2.wav" } },
        { "two files given one name", { { kick, "Hit" }, { drumA, "Hit" } },
          { "Samples/Hit.wav", "Samples/Hit 2.wav", "Patch.spool" }, { "Hit.wav", "Hit 2.wav" } },
        { "names that would leave the folder", { { kick, "../../x" }, { drumA, ".." }, { drumB, "a/b" }, { kick, "C:\\evil" } },
          { "Samples/Kick.wav", "Samples/Drum.wav", "Samples/Drum 2.wav", "Patch.spool" }, { "Kick.wav", "Drum.wav", "Drum 2.wav", "Kick.wav" } },
        { "a name that is no legal file name", { { kick, "Kick?*" } }, { "Samples/Kick.wav", "Patch.spool" }, { "Kick.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setSession (c.tracks);
        const auto file = cassetteFile ("Saved.cassette");
        ASSERT_TRUE (processor->saveCassette (file));

        // The samples come first, in track order without repeats, and the patch comes last.
        EXPECT_EQ (entryNames (file), c.entries);
        for (size_t i = 0; i < c.paths.size(); ++i)
        {
            const auto track = (int) i + 1;
            if (c.paths[i].isEmpty())
            {
                // A track left empty has no location after the save either.
                EXPECT_EQ (location (track).kind, SampleLocation::none);
                continue;
            }

            // After the save, the session points each track at its entry inside the saved
            // cassette.
            EXPECT_EQ (location (track), SampleLocation (SampleLocation::patch, file.getFullPathName(), c.paths[i], 0));
            EXPECT_EQ (processor->getTrack (track)->getSampleLocation().toString(), location (track).toString());
            // The override is dropped, because the entry name now carries it.
            EXPECT_FALSE (processor->getTrack (track)->getDisplayNameOverride().has_value());
            EXPECT_FALSE (processor->getClipNode (track).hasProperty ("displayNameOverride"));
            // The display name is the entry path up to its last dot, so "Bass Drum.wav" shows as
            // "Bass Drum".
            EXPECT_EQ (processor->getTrack (track)->getDisplayName(), c.paths[i].upToLastOccurrenceOf (".", false, false));
        }

        // The patch names each stored sample by its entry, without name or identity of its own.
        const auto patch = savedPatch (file);
        ASSERT_NE (patch, nullptr);
        // The stored patch carries no session name and no base location.
        EXPECT_FALSE (patch->hasAttribute ("Name"));
        EXPECT_FALSE (patch->hasAttribute ("PatchLocationBase"));
        EXPECT_EQ (patch->getChildByName ("Tracks")->getChildByAttribute ("number", "1")->getChildByName ("Sample")
                        ->getStringAttribute ("location"),
                   SampleLocation (SampleLocation::patch, file.getFullPathName(), c.paths[0], 0).toString());

        // The program takes the cassette's file name without its extension.
        EXPECT_EQ (processor->getProgramName (0), "Saved");
        EXPECT_EQ (processor->getPatchLocationType(), 1);
        EXPECT_EQ (processor->getPatchLocationBase(), file.getFullPathName());
    }
}

TEST_F (CassetteTest, TwoSamplesNamedAlikeEachPlayTheirOwnAudioWhenReopened)
{
    const auto first = writeTone ("A/Drum.wav", 220.0);
    const auto second = writeTone ("B/Drum.wav", 330.0);
    setSession ({ { fileLocation (first), {} }, { fileLocation (second), {} } });
    const auto file = cassetteFile ("Drums.cassette");
    ASSERT_TRUE (processor->saveCassette (file, "Drums"));

    // Each entry holds its own source's exact bytes, not a re-encoding.
    EXPECT_EQ (entryBytes (file, "Samples/Drum.wav"), [&] { juce::MemoryBlock b; first.loadFileAsData (b); return b; }());
    EXPECT_EQ (entryBytes (file, "Samples/Drum 2.wav"), [&] { juce::MemoryBlock b; second.loadFileAsData (b); return b; }());

    auto reopened = makeProcessor();
    ASSERT_EQ (reopened->loadCassette (file).status, StateFormatResult::applicable);
    ASSERT_TRUE (waitForSamples (*reopened));

    for (const auto& [track, source] : { std::pair { 1, first }, std::pair { 2, second } })
    {
        double rate = 0.0;
        const auto expected = AudioFixtures::decode (source, rate);
        const auto played = reopened->getTrack (track)->getMonoSampleBuffer();
        ASSERT_EQ (played.getNumSamples(), expected.getNumSamples()) << track;
        // Every 97th sample of the played buffer is compared with the decoded source.
        for (int i = 0; i < expected.getNumSamples(); i += 97)
            ASSERT_NEAR (played.getSample (0, i), expected.getSample (0, i), 1.0e-4f) << track << " at " << i;
    }
}

TEST_F (CassetteTest, ResavingCopiesTheSamplesAndArtworkOutOfTheOldCassette)
{
    const auto kick = writeTone ("Kick.wav", 110.0);
    juce::MemoryBlock kickBytes;
    kick.loadFileAsData (kickBytes);
    // Four bytes named as a PNG; the test only compares them and never decodes them.
    const auto art = PackFixtures::writeBytes (TestSupport::getTestRoot().getChildFile ("Art.png"), juce::MemoryBlock ("PNG!", 4));
    setSession ({ { fileLocation (kick), "Bass Drum" } }, "file://" + art.getFullPathName());

    const auto old = cassetteFile ("Old.cassette");
    ASSERT_TRUE (processor->saveCassette (old));
    // The artwork is stored between the samples and the patch, and the patch refers to it relative
    // to the cassette.
    EXPECT_EQ (entryNames (old), (std::vector<juce::String> { "Samples/Bass Drum.wav", "Art.png", "Patch.spool" }));
    EXPECT_EQ (savedPatch (old)->getChildByName ("Artwork")->getStringAttribute ("location"), "patch://Art.png");

    // Opened elsewhere, with the original files gone.
    kick.deleteFile();
    art.deleteFile();
    // With both originals deleted, the cassette is the only place left to copy from.
    auto other = makeProcessor();
    ASSERT_EQ (other->loadCassette (old).status, StateFormatResult::applicable);
    // After loading, the relative artwork location is resolved against the cassette's full path.
    EXPECT_EQ (other->getCassetteArtworkLocation(), "patch://" + old.getFullPathName() + "/Art.png");

    const auto resaved = cassetteFile ("New.cassette");
    ASSERT_TRUE (other->saveCassette (resaved));
    EXPECT_EQ (entryNames (resaved), (std::vector<juce::String> { "Samples/Bass Drum.wav", "Art.png", "Patch.spool" }));
    EXPECT_EQ (entryBytes (resaved, "Samples/Bass Drum.wav"), kickBytes);
    EXPECT_EQ (entryBytes (resaved, "Art.png"), juce::MemoryBlock ("PNG!", 4));

    // Saving over the cassette the samples come from keeps them.
    ASSERT_TRUE (other->saveCassette (resaved));
    EXPECT_EQ (entryBytes (resaved, "Samples/Bass Drum.wav"), kickBytes);
}

TEST_F (CassetteTest, PresetArtworkStoresNoImage)
{
    // No tracks, with a preset as the artwork.
    setSession ({}, "preset://3");
    const auto file = cassetteFile ("Preset.cassette");
    ASSERT_TRUE (processor->saveCassette (file));

    // A preset artwork adds no entry; only the patch is stored.
    EXPECT_EQ (entryNames (file), (std::vector<juce::String> { "Patch.spool" }));
    EXPECT_EQ (savedPatch (file)->getChildByName ("Artwork")->getStringAttribute ("location"), "preset://3");
    EXPECT_EQ (processor->getCassetteArtworkLocation(), "preset://3");
}

TEST_F (CassetteTest, AFailedSaveWritesNothingAndLeavesTheTargetAlone)
{
    const auto kick = writeTone ("Kick.wav", 110.0);
    const auto missing = TestSupport::getTestRoot().getChildFile ("Gone.wav");

    // failedTrack 0 means no track should report a failed load, as in the artwork case.
    struct Case { const char* what; std::vector<TrackSetup> tracks; juce::String artwork; int failedTrack; };
    // The cases are a missing source file on track 2, track 1 pointing into a cassette that does
    // not exist, and missing artwork.
    const std::vector<Case> cases {
        { "a missing file", { { fileLocation (kick), {} }, { fileLocation (missing), {} } }, "preset://1", 2 },
        { "a missing cassette entry", { { SampleLocation (SampleLocation::patch, cassetteFile ("None.cassette").getFullPathName(), "X.wav", 0).toString(), {} } }, "preset://1", 1 },
        { "missing artwork", { { fileLocation (kick), {} } }, "file://" + missing.getFullPathName(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setSession (c.tracks, c.artwork, "Before");
        const auto folder = cassetteFile ({});
        // The folder is emptied each round, so the count of its children is exact.
        folder.deleteRecursively();
        const auto existing = PackFixtures::writeBytes (folder.getChildFile ("Existing.cassette"), juce::MemoryBlock ("old bytes", 9));

        // Saving over an existing file and saving to a new name must both fail.
        EXPECT_FALSE (processor->saveCassette (existing));
        EXPECT_FALSE (processor->saveCassette (folder.getChildFile ("Fresh.cassette")));

        juce::MemoryBlock after;
        existing.loadFileAsData (after);
        EXPECT_EQ (after, juce::MemoryBlock ("old bytes", 9));
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);   // no new or temporary file
        // A failed save does not rename the program.
        EXPECT_EQ (processor->getProgramName (0), "Before");
        if (c.failedTrack > 0)
            EXPECT_TRUE (processor->getTrack (c.failedTrack)->hasSampleLoadingFailed());
        // Track 1 keeps its original kind of location, so the session was not pointed into a
        // cassette.
        EXPECT_EQ (location (1).kind, c.tracks[0].location.startsWith ("file") ? SampleLocation::file : SampleLocation::patch);
    }
}

TEST_F (CassetteTest, NothingIsSavedWhileANewerStateIsKeptOrWithoutAName)
{
    setSession ({});
    // A name made only of characters no file name may hold is refused.
    EXPECT_FALSE (processor->saveCassette (cassetteFile ("Nameless.cassette"), "?*/"));

    // A kept state in a newer format must not be saved as format 2.
    const auto newer = ProcessorTestSupport::hostState (R"(<Reelhouse stateFormatVersion="3"/>)");
    processor->setStateInformation (newer.getData(), (int) newer.getSize());
    EXPECT_FALSE (processor->saveCassette (cassetteFile ("Future.cassette")));
    EXPECT_FALSE (cassetteFile ("Future.cassette").exists());
    EXPECT_FALSE (cassetteFile ("Nameless.cassette").exists());
}

TEST_F (CassetteTest, EntriesAreStoredWithAnEvenSecondTime)
{
    setSession ({ { fileLocation (writeTone ("Kick.wav", 110.0)), {} } });
    // ZIP times have two-second steps and are stored rounded down to an even second, so the lower
    // bound is moved back two seconds.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (2.0);
    const auto file = cassetteFile ("Timed.cassette");
    ASSERT_TRUE (processor->saveCassette (file));
    const auto after = juce::Time::getCurrentTime();

    juce::ZipFile zip (file);
    // One sample entry and the patch.
    ASSERT_EQ (zip.getNumEntries(), 2);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        EXPECT_EQ (entry->fileTime.getSeconds() % 2, 0);
        EXPECT_GE (entry->fileTime, before);
        EXPECT_LE (entry->fileTime, after);
    }

    // Stored, not deflated: the archive is at least as large as what it holds.
    EXPECT_GE (file.getSize(), zip.getEntry (0)->uncompressedSize + zip.getEntry (1)->uncompressedSize);
}

TEST_F (CassetteTest, AnOversizedPatchEntryIsAnInvalidCassette)
{
    // Nine MiB of spaces makes the patch entry too large for loadCassette to accept.
    const auto padding = juce::String::repeatedString (" ", 9 * 1024 * 1024);
    const auto file = PackFixtures::writeZip (cassetteFile ("Huge.cassette"),
                                              { { "Patch.spool", "<Reelhouse stateFormatVersion=\"2\">" + padding + "</Reelhouse>", false } });

    EXPECT_EQ (processor->loadCassette (file).status, StateFormatResult::invalid);
}

TEST_F (CassetteTest, NewCassetteIsOneStepThatKeepsRoutingRecordInputsAndMappings)
{
    setSession ({ { fileLocation (writeTone ("Kick.wav", 110.0)), "Bass Drum" } }, "preset://4", "Song");
    auto& state = processor->getParameterState();
    processor->setTapeLengthMode (0, false);
    // wow is a session setting, output_bus_2 a routing, rec_input_1 a record input.
    for (const auto& [id, value] : { std::pair { "wow", 0.9f }, { "output_bus_2", 0.0f }, { "rec_input_1", 1.0f } })
        state.getParameter (id)->setValueNotifyingHost (value);
    juce::ValueTree mappings ("MidiMappings");
    mappings.appendChild (juce::ValueTree ("Map", { { "target", "wow" } }), nullptr);
    state.state.appendChild (mappings, nullptr);
    state.copyState();
    // With the history cleared, the new cassette has to be the only undo step.
    processor->getUndoManager().clearUndoHistory();

    processor->newCassette();

    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "New Cassette");
    EXPECT_EQ (location (1).kind, SampleLocation::none);
    EXPECT_EQ (processor->getProgramName (0), "Untitled");
    EXPECT_EQ (processor->getPatchLocationType(), 0);
    // The tape length mode was switched away from linear above, and a new cassette makes it linear
    // again.
    EXPECT_TRUE (processor->isLinearTapeMode());
    EXPECT_EQ (processor->getCassetteArtworkLocation(), "preset://1");
    EXPECT_FLOAT_EQ (state.getParameter ("wow")->getValue(), state.getParameter ("wow")->getDefaultValue());
    // Routing, record inputs and MIDI mappings survive the new cassette unchanged.
    EXPECT_FLOAT_EQ (state.getParameter ("output_bus_2")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (state.getParameter ("rec_input_1")->getValue(), 1.0f);
    EXPECT_EQ (state.state.getChildWithName ("MidiMappings").getChild (0)["target"].toString(), "wow");

    // A single undo restores the tracks, name, tape mode, artwork and settings, and leaves nothing
    // more to undo.
    ASSERT_TRUE (processor->getUndoManager().undo());
    EXPECT_EQ (location (1).kind, SampleLocation::file);
    EXPECT_EQ (processor->getProgramName (0), "Song");
    EXPECT_FALSE (processor->isLinearTapeMode());
    EXPECT_EQ (processor->getCassetteArtworkLocation(), "preset://4");
    EXPECT_FLOAT_EQ (state.getParameter ("wow")->getValue(), 0.9f);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

namespace
{
    // Records how many artwork changes were announced and the last newer patch version refused.
    struct ArtworkListener : ReelhouseAudioProcessor::UIListener
    {
        void cassetteArtworkChanged() override { ++calls; }
        void unsupportedPatchVersionEncountered (int version) override { refusedVersion = version; }
        int calls = 0, refusedVersion = 0;
    };
}

TEST_F (CassetteTest, ArtworkChangesAreOneUndoStepOrSilent)
{
    ArtworkListener listener;
    processor->addUIListener (&listener);
    EXPECT_EQ (processor->getCassetteArtworkLocation(), "preset://1");
    processor->getUndoManager().clearUndoHistory();

    // true makes the change an undo step that is announced to listeners.
    processor->setCassetteArtworkLocation ("preset://7", true);
    EXPECT_EQ (processor->getCassetteArtworkLocation(), "preset://7");
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Change Cassette Artwork");
    EXPECT_EQ (listener.calls, 1);

    processor->getUndoManager().clearUndoHistory();
    // false applies the change with no undo step and no announcement.
    processor->setCassetteArtworkLocation ("preset://2", false);
    EXPECT_EQ (processor->getCassetteArtworkLocation(), "preset://2");
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    EXPECT_EQ (listener.calls, 1);
    processor->removeUIListener (&listener);
}

TEST_F (CassetteTest, ANewerPatchIsAnnouncedOnlyForLoadsTheUserStarted)
{
    ArtworkListener listener;
    processor->addUIListener (&listener);
    const juce::String text (R"(<Reelhouse stateFormatVersion="3"/>)");

    juce::MemoryInputStream quiet (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    // A newer patch is refused with its version, and nothing is announced when the user did not
    // start the load.
    EXPECT_EQ (processor->loadPatch (quiet, "P", {}, 2, false, {}), (StateFormatResult { StateFormatResult::newerFormat, 3 }));
    EXPECT_EQ (listener.refusedVersion, 0);

    juce::MemoryInputStream loud (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    // A load the user started announces the refused version.
    EXPECT_EQ (processor->loadPatch (loud, "P", {}, 2, true, {}).status, StateFormatResult::newerFormat);
    EXPECT_EQ (listener.refusedVersion, 3);
    processor->removeUIListener (&listener);
}
