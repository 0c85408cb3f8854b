/*
 * Drives the missing samples page through the real processor and face. The fixture opens the face,
 * takes the page the processor shows when a load fails, and swaps the page's file dialog for a
 * recorder, so tests answer through fileChosen directly. Tests first check the row texts that
 * describeRow builds. They then load broken or absent samples, read the page's labels and buttons,
 * and relink from an audio file, a cassette or a pack. Rendering blocks after a key press confirms
 * the tracks sound again. Undo steps are compared after clearHistory, and waitForSamples follows
 * each load before a track's failed state is read.
 */
#include "PackBrowserTestSupport.h"
#include "base/Preferences.h"
#include "core/ParamIDs.h"
#include "platform/PlatformPaths.h"
#include "ui/editor/AudioFileNameDisplay.h"
#include "ui/librarywindows/MissingSamplesComponent.h"

// The missing samples page on the face with the real processor: its rows, and relinking from an
// audio file, a cassette or a pack, after which the tracks really load again.
namespace
{
    // Fixture built on PackBrowserTest; every dialog request the page makes is kept in asked.
    class MissingSamplesComponentTest : public PackBrowserTest
    {
    protected:
        /** Opens the face; the processor shows the page by itself when a load has failed. */
        MissingSamplesComponent& openPage()
        {
            // The face must be open before the page can be taken from it.
            openFace();
            auto& page = face->getMissingSamples();
            // Swaps the file chooser for a recorder: each request is stored as its button name and
            // start folder and no dialog opens, so tests give the answer through fileChosen
            // themselves.
            page.chooseFile = [this] (const juce::String& buttonName, const juce::File& start) { asked.push_back ({ buttonName, start }); };
            return page;
        }

        // Tests read this after waitForSamples, so the load in question has finished.
        bool failed (int track) { return processor->getTrack (track)->hasSampleLoadingFailed(); }

        /** Loudest output over a while after a key press on the tracks. */
        float playKey()
        {
            // One note-on (channel 1, note 60, velocity 100) at the start of the first block only;
            // later blocks get an empty MIDI buffer so the note is not struck again.
            juce::MidiBuffer key;
            key.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            float loudest = 0.0f;
            // 40 blocks of 512 samples give the sound time to start; the peak of channel 0 over
            // all of them is returned.
            for (int block = 0; block < 40; ++block)
            {
                // processBlock uses one buffer for input and output, so it needs the larger of the
                // two channel counts; clearing it leaves only what the processor writes.
                juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
                buffer.clear();
                auto midi = block == 0 ? key : juce::MidiBuffer();
                processor->processBlock (buffer, midi);
                loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, 512));
            }
            return loudest;
        }

        /** The sample name field of a track strip, the user's door for loads. */
        AudioFileNameDisplay& nameDisplay (int track) { return face->getTrackPanel (track).getSampleNameDisplay(); }

        /** Writes one component of the face as it shows now. */
        static void writeComponentSnapshot (juce::Component& component, const juce::String& fileName)
        {
            // Pumps messages first so pending layout and repaints reach the component before it is
            // drawn at scale 2.
            TestSupport::pumpMessages (100);
            ASSERT_TRUE (UiTestSupport::writeSnapshot (component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f), fileName));
        }

        // Every chooseFile request in order, as button name and start folder.
        std::vector<std::pair<juce::String, juce::File>> asked;
    };
}

TEST_F (MissingSamplesComponentTest, RowsNameTheSampleAndWhereItWasExpected)
{
    // Each case gives a location and whether its load failed, with the name, location text and
    // missing mark the row must show.
    struct Case { SampleLocation location; bool loadFailed; MissingSamplesComponent::RowTexts expected; };
    const Case cases[] {
        { { SampleLocation::file, {}, "/home/me/Drums/kick.wav", 0 }, true, { "kick.wav", "/home/me/Drums", true } },
        { { SampleLocation::file, {}, "/home/me/Drums/kick.wav", 0 }, false, { "kick.wav", "/home/me/Drums", false } },
        { { SampleLocation::patch, "/home/me/Beat.cassette", "kick.wav", 0 }, true, { "kick.wav", "/home/me/Beat.cassette", true } },
        { { SampleLocation::pack, "Tape Keys", "Tones/Sine", 0 }, true, { "Sine", "Tape Keys", true } },
        { { SampleLocation::pack, "Tape Keys", "Tones\\Sine", 0 }, true, { "Sine", "Tape Keys", true } },
        { {}, true, { "", "", false } },
        { { 7, "x", "y/z", 0 }, true, { "z", "!!!", true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location.toString());
        const auto row = MissingSamplesComponent::describeRow (c.location, c.loadFailed);
        EXPECT_EQ (row.name, c.expected.name);
        EXPECT_EQ (row.location, c.expected.location);
        EXPECT_EQ (row.missing, c.expected.missing);
    }
}

TEST_F (MissingSamplesComponentTest, ARowSaysWhyAFailedSampleThatIsThereCouldNotBeLoaded)
{
    struct Case { SampleLocation location; bool loadFailed; juce::String reason, expectedReason; };
    const SampleLocation file { SampleLocation::file, {}, "/home/me/Drums/kick.wav", 0 };
    // The reason is trimmed of surrounding whitespace and shown only for a failed load of a
    // non-empty location. An empty or blank reason, a load that has since succeeded, or an empty
    // location all leave it empty.
    const Case cases[] {
        { file, true, "The file is not audio that Spoolwick reads.", "The file is not audio that Spoolwick reads." },
        { file, true, "  The file is damaged.\n", "The file is damaged." },
        { file, true, {}, {} },                          // not there: the location says it all
        { file, true, " ", {} },
        { file, false, "The file is damaged.", {} },     // loaded since: nothing to explain
        { {}, true, "The file is damaged.", {} },
        { { SampleLocation::pack, "Tape Keys", "Tones/Sine", 0 }, true, "The file is damaged.", "The file is damaged." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location.toString() + " / " + c.reason);
        const auto row = MissingSamplesComponent::describeRow (c.location, c.loadFailed, c.reason);
        EXPECT_EQ (row.reason, c.expectedReason);

        // The other texts stay what they were.
        const auto plain = MissingSamplesComponent::describeRow (c.location, c.loadFailed);
        EXPECT_EQ (row.name, plain.name);
        EXPECT_EQ (row.location, plain.location);
        EXPECT_EQ (row.missing, plain.missing);
    }
}

TEST_F (MissingSamplesComponentTest, EachRowNamesTheLoadersReasonForAFileThatIsThere)
{
    // Zero-filled blocks of a given size for WAV data chunks.
    const auto zeros = [] (size_t size) { return juce::MemoryBlock (size, true); };
    const auto gone = TestSupport::getTestRoot().getChildFile ("Gone/kick.wav");
    const auto folder = TestSupport::getTestRoot().getChildFile ("Samples/Folder.wav");
    // A directory named like a WAV file, for the case where the chosen path is a folder.
    ASSERT_TRUE (folder.createDirectory());

    struct Case { const char* name; juce::File file; juce::String expected; };
    // Each case names a file the loader rejects and a phrase its reason must contain. The files
    // are plain text, a WAV whose format chunk declares 40 channels, a WAV with an unusual data
    // chunk, a folder, a device file and a path that does not exist. For the last, the location
    // text falls back to the expected folder.
    const Case cases[] {
        { "text named like audio", AudioFixtures::writeText ("bad.wav", "These are words, not audio."), "not audio" },
        { "too many channels", AudioFixtures::writeBytes ("wide.wav", AudioFixtures::wavFile ({ AudioFixtures::wavFormatChunk (1, 40, 44100, 16),
                                                                                                { "data", zeros (8000), {} } })),
          "more than 32 channels" },
        { "damaged", AudioFixtures::writeBytes ("short.wav", AudioFixtures::wavFile ({ AudioFixtures::wavFormatChunk (1, 2, 44100, 16),
                                                                                       { "data", zeros (4000), 0xfffffff0u } })),
          "damaged" },
        { "a folder", folder, "folder" },
        { "a device", juce::File ("/dev/zero"), "not a regular file" },
        { "nothing there", gone, gone.getParentDirectory().getFullPathName() },
    };

    setSession ({});   // a host state: no first-start patch arrives meanwhile
    auto& page = openPage();
    // Every case loads into track 1 in turn and the same page is read after each, so the page must
    // follow each new failure.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->loadSample (1, SampleLocation::fromFile (c.file));
        waitForSamples();
        ASSERT_TRUE (failed (1));
        // The name label keeps the file name even when the location text carries the reason.
        EXPECT_EQ (page.getNameLabel (1).getText(), c.file.getFileName());
        EXPECT_TRUE (page.getLocationLabel (1).getText().contains (c.expected)) << page.getLocationLabel (1).getText();
        if (c.file.exists())
            EXPECT_FALSE (page.getLocationLabel (1).getText().containsIgnoreCase ("missing")) << "nobody is told a file is missing";
        // Every failed row offers Find, whatever the reason.
        EXPECT_TRUE (page.getFindButton (1).isVisible());
    }
}

// As a musician met it: a tone on track 2, then a text file named "bad.wav" chosen through the
// track's sample field. The page says why; one undo brings the tone back and it sounds.
TEST_F (MissingSamplesComponentTest, AFailedLoadIsOneUndoStepThatBringsTheReplacedSampleBack)
{
    setSession ({});
    auto& page = openPage();
    // Track 2 is soloed so that playKey hears only its tone.
    set (ParamIDs::numbered (ParamIDs::solo, 2), 1.0f);
    // Track 1 gets its own loads, so the later undo can be shown to leave other tracks alone.
    nameDisplay (1).loadChosenFile (writeTone ("Keys/Piano.wav"));
    waitForSamples();
    const auto bells = writeTone ("Bells/Glass Bells.wav");
    nameDisplay (2).loadChosenFile (bells);
    waitForSamples();
    ASSERT_FALSE (failed (2));
    // The level of the good tone; after undo at least half of it is expected again.
    const auto toneLevel = playKey();
    ASSERT_GT (toneLevel, 0.1f);
    // History is cleared after the setup loads, so only the Organ load and the failed load are
    // counted below.
    clearHistory();
    nameDisplay (1).loadChosenFile (writeTone ("Keys/Organ.wav"));   // an older, unrelated load
    waitForSamples();

    const auto bad = AudioFixtures::writeText ("Bells/bad.wav", "These are words, not audio.");
    nameDisplay (2).loadChosenFile (bad);
    waitForSamples();
    ASSERT_TRUE (failed (2));
    EXPECT_EQ (processor->getCurrentView(), EditorView::missingSamples);
    // Two Load Sample steps, the Organ load and the failed one, so the failed load is recorded as
    // a single undoable step of its own.
    EXPECT_EQ (undoSteps(), juce::StringArray ("Load Sample", "Load Sample"));
    EXPECT_EQ (page.getNameLabel (2).getText(), "bad.wav");
    EXPECT_TRUE (page.getLocationLabel (2).getText().contains ("not audio")) << page.getLocationLabel (2).getText();
    // The tooltip keeps the folder path while the text gives the reason.
    EXPECT_EQ (page.getLocationLabel (2).getTooltip(), bad.getParentDirectory().getFullPathName());
    EXPECT_TRUE (page.getFindButton (2).isVisible());
    writeSnapshot ("missing-samples-not-audio.png");
    processor->closeOverlay (EditorView::missingSamples);
    writeComponentSnapshot (nameDisplay (2), "missing-samples-not-audio-field.png");

    // One undo reverts only the failed load. Track 2 gets Glass Bells back and loads cleanly,
    // track 1 keeps Organ, and the page leaves because nothing on it is missing.
    ASSERT_TRUE (processor->getUndoManager().undo());
    waitForSamples();
    EXPECT_FALSE (failed (2));
    EXPECT_EQ (processor->getTrack (2)->getSampleLocation().path, bells.getFullPathName());
    EXPECT_EQ (processor->getTrack (2)->getDisplayName(), "Glass Bells");
    EXPECT_EQ (processor->getTrack (1)->getDisplayName(), "Organ") << "the older load on track 1 stays";
    EXPECT_NE (processor->getCurrentView(), EditorView::missingSamples);
    EXPECT_GT (playKey(), 0.5f * toneLevel) << "the tone sounds again";
    writeComponentSnapshot (nameDisplay (2), "missing-samples-undone-field.png");

    // Redo applies the bad file again, so the failure, the page and its reason all come back.
    ASSERT_TRUE (processor->getUndoManager().redo());
    waitForSamples();
    EXPECT_TRUE (failed (2));
    EXPECT_EQ (processor->getTrack (2)->getSampleLocation().path, bad.getFullPathName());
    EXPECT_EQ (processor->getCurrentView(), EditorView::missingSamples);
    EXPECT_TRUE (page.getLocationLabel (2).getText().contains ("not audio"));
}

TEST_F (MissingSamplesComponentTest, AnAudioFileRelinksOnlyItsRowsTrackWhichThenPlays)
{
    const auto gone = TestSupport::getTestRoot().getChildFile ("Gone/kick.wav");
    // The same gone file is stored as text for tracks 1 and 3; track 2 stays empty.
    const auto goneLocation = SampleLocation (SampleLocation::file, {}, gone.getFullPathName(), 0).toString();
    setSession ({ goneLocation, {}, goneLocation });
    auto& page = openPage();
    ASSERT_TRUE (failed (1) && failed (3));
    EXPECT_EQ (processor->getCurrentView(), EditorView::missingSamples);
    EXPECT_EQ (page.getNameLabel (3).getText(), "kick.wav");
    EXPECT_EQ (page.getLocationLabel (3).getText(), gone.getParentDirectory().getFullPathName());
    EXPECT_TRUE (page.getFindButton (3).isVisible());
    // Track 2 is empty, so its row has no Find button and is dimmed to half alpha.
    EXPECT_FALSE (page.getFindButton (2).isVisible());
    EXPECT_NEAR (page.getNameLabel (2).getAlpha(), 0.5f, 0.01f);
    writeSnapshot ("missing-samples.png");

    // Find reaches the recording chooser with "Find 3" as the button name, which fileChosen later
    // uses to pick the track.
    click (page.getFindButton (3));
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].first, "Find 3");

    // A cancelled dialog changes nothing.
    page.fileChosen ("Find 3", {});
    EXPECT_TRUE (failed (3));

    // History is cleared so the relink is the only step compared.
    clearHistory();
    const auto found = writeTone ("Found/kick.wav");
    page.fileChosen ("Find 3", found);
    // The relink is recorded as one Relink Sample step at once, before the sample has finished
    // loading.
    EXPECT_EQ (undoSteps(), juce::StringArray ("Relink Sample"));
    waitForSamples();
    EXPECT_FALSE (failed (3));
    EXPECT_EQ (processor->getTrack (3)->getSampleLocation().path, found.getFullPathName());
    EXPECT_TRUE (failed (1)) << "only the row's track is relinked";
    EXPECT_FALSE (page.getFindButton (3).isVisible());
    EXPECT_GT (playKey(), 0.1f);   // the tape's noise alone stays near 0.006

    // The next dialog starts where the last file was found.
    click (page.getFindButton (1));
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[1].second, found.getParentDirectory());
}

TEST_F (MissingSamplesComponentTest, FindStartsInTheExpectedFolderWhenItExistsElseTheHomeFolder)
{
    // Track 1's file is gone but its folder is there; track 2's folder is gone too; track 3
    // expects a cassette that is gone from a folder that is there; track 4 a pack that is missing.
    const auto root = TestSupport::getTestRoot();
    // Drums and Tapes exist; the Gone folder and the Missing Kit pack are never created.
    const auto drums = root.getChildFile ("Drums"), tapes = root.getChildFile ("Tapes");
    ASSERT_TRUE (drums.createDirectory() && tapes.createDirectory());
    setSession ({ fileLocation (drums.getChildFile ("kick.wav")), fileLocation (root.getChildFile ("Gone/snare.wav")),
                  SampleLocation (SampleLocation::patch, tapes.getChildFile ("Beat.cassette").getFullPathName(), "hat.wav", 0).toString(),
                  "pack://Missing Kit/Tones/Sine" });
    auto& page = openPage();
    const auto home = PlatformPaths::getUserHomeFolder();

    struct Case { int track; juce::File expectedStart; };
    // The expected start folder is the existing folder of the file or cassette, otherwise the
    // user's home folder, and in no case the working directory.
    const Case cases[] { { 1, drums }, { 2, home }, { 3, tapes }, { 4, home } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        ASSERT_TRUE (page.getFindButton (c.track).isVisible());
        asked.clear();
        click (page.getFindButton (c.track));
        ASSERT_EQ (asked.size(), 1u);
        EXPECT_EQ (asked[0].first, "Find " + juce::String (c.track));
        EXPECT_EQ (asked[0].second, c.expectedStart);
        // getFindStartFolder must agree with the folder the click asked the chooser to start in.
        EXPECT_EQ (page.getFindStartFolder (c.track), c.expectedStart);
        EXPECT_NE (asked[0].second, juce::File::getCurrentWorkingDirectory());
    }

    // A file chosen elsewhere (that does not fix track 2) moves the fallback, not an existing
    // expected folder.
    const auto elsewhere = writeTone ("Elsewhere/other.wav");
    // Answering "Find 4" with an unrelated file records that file's folder. It becomes the start
    // for track 2, whose own folder is gone, while track 1 keeps its existing Drums folder.
    page.fileChosen ("Find 4", elsewhere);
    EXPECT_EQ (page.getFindStartFolder (2), elsewhere.getParentDirectory());
    EXPECT_EQ (page.getFindStartFolder (1), drums);
}

TEST_F (MissingSamplesComponentTest, ACassetteRelinksEveryTrackThatMissesOneOfItsSamples)
{
    // Two tones are saved into a cassette; after saving, the tracks' locations point into it as
    // patch entries.
    const auto kick = fileLocation (writeTone ("kick.wav"));
    const auto snare = fileLocation (writeTone ("snare.wav"));
    setSession ({ kick, snare });
    const auto saved = TestSupport::getTestRoot().getChildFile ("Cassettes/Beat.cassette");
    ASSERT_TRUE (processor->saveCassette (saved));
    const auto kickEntry = processor->getTrack (1)->getSampleLocation();
    const auto snareEntry = processor->getTrack (2)->getSampleLocation();
    // Saving must have turned the file locations into patch entries, or the relink below would not
    // involve the cassette.
    ASSERT_EQ (kickEntry.kind, SampleLocation::patch);

    // The cassette moves; tracks 2 and 4 still expect it where it was.
    const auto moved = TestSupport::getTestRoot().getChildFile ("Moved/Beat Tape.cassette");
    ASSERT_TRUE (moved.getParentDirectory().createDirectory());
    ASSERT_TRUE (saved.moveFileTo (moved));
    // Tracks 2 and 4 now expect the cassette at its old path; tracks 1 and 3 are empty.
    setSession ({ {}, kickEntry.toString(), {}, snareEntry.toString() });
    auto& page = openPage();
    ASSERT_TRUE (failed (2) && failed (4));
    // A patch row shows the cassette's path as its location.
    EXPECT_EQ (page.getLocationLabel (2).getText(), saved.getFullPathName());

    clearHistory();
    // Choosing the moved cassette for track 2 also relinks track 4, which expected the same
    // cassette, all in one undo step. Track 2's base becomes the new path and track 4 keeps its
    // entry path.
    page.fileChosen ("Find 2", moved);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Relink Sample")) << "one step for every track";
    waitForSamples();
    EXPECT_FALSE (failed (2));
    EXPECT_FALSE (failed (4));
    EXPECT_EQ (processor->getTrack (2)->getSampleLocation().base, moved.getFullPathName());
    EXPECT_EQ (processor->getTrack (4)->getSampleLocation().path, snareEntry.path);
    EXPECT_EQ (processor->getCurrentView(), EditorView::none) << "nothing is missing any more";
}

TEST_F (MissingSamplesComponentTest, APackAddsItsFolderOnceAndItsTracksLoadWhenItIsListed)
{
    // Tracks 1 and 3 expect the same pack by name, and both fail since no such pack is listed yet.
    setSession ({ "pack://MyPack/Tones/Sine", {}, "pack://MyPack/Tones/Sine" });
    auto& page = openPage();
    ASSERT_TRUE (failed (1) && failed (3));
    EXPECT_EQ (page.getLocationLabel (1).getText(), "MyPack");

    const auto folder = TestSupport::getTestRoot().getChildFile ("Elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    // Writes a MyPack 1.0.0 pack file into a folder of its own, which the relink should add to the
    // search path.
    const auto bytes = packBytes ("MyPack", "1.0.0", {}, 4800);
    const auto pack = folder.getChildFile ("MyPack.cratekit");
    ASSERT_TRUE (pack.replaceWithData (bytes.getData(), bytes.getSize()));

    // Counts the search-path entries equal to the pack's folder.
    const auto countFolder = [&]
    {
        const auto path = processor->getPreferences().getSearchPath();
        int count = 0;
        for (int i = 0; i < path.getNumPaths(); ++i)
            count += path[i] == folder ? 1 : 0;
        return count;
    };

    page.fileChosen ("Find 1", pack);
    // Listing the pack and reloading both tracks takes several rounds, so messages are pumped
    // until both succeed or waitMs passes.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { waitForSamples(); return ! failed (1) && ! failed (3); }, waitMs));
    EXPECT_EQ (countFolder(), 1);
    // Choosing the same pack again must not add its folder a second time.
    page.fileChosen ("Find 1", pack);
    EXPECT_EQ (countFolder(), 1) << "the folder is added once";
}

TEST_F (MissingSamplesComponentTest, RemoveEmptiesTheTrackAndCloseLeaves)
{
    // Only track 2 has a sample, and its file does not exist.
    const auto gone = SampleLocation (SampleLocation::file, {}, TestSupport::getTestRoot().getChildFile ("Gone/hat.wav").getFullPathName(), 0);
    setSession ({ {}, gone.toString() });
    auto& page = openPage();
    ASSERT_TRUE (page.getRemoveButton (2).isVisible());

    // The page takes hits only down to y 404; a point at 405 falls outside it.
    EXPECT_TRUE (page.hitTest (100, 404));
    EXPECT_FALSE (page.hitTest (100, 405));

    clearHistory();
    // Remove clears track 2 in a single Remove Sample step; the row then loses its Remove button
    // and is dimmed like an empty track.
    click (page.getRemoveButton (2));
    EXPECT_EQ (undoSteps(), juce::StringArray ("Remove Sample"));
    waitForSamples();
    EXPECT_EQ (processor->getTrack (2)->getSampleLocation().kind, SampleLocation::none);
    EXPECT_FALSE (page.getRemoveButton (2).isVisible());
    EXPECT_NEAR (page.getNameLabel (2).getAlpha(), 0.5f, 0.01f);

    // Shows the page again explicitly, so Close is tested from a visible page.
    processor->showOverlay (EditorView::missingSamples);
    click (page.getCloseButton());
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
}
