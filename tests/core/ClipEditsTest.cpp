/*
 * Checks which of ReelhouseAudioProcessor's clip edits, sample loads and recordings become undo
 * steps, and what undo and redo bring back. The fixture prepares a processor at 44.1 kHz with
 * 512-sample blocks, waits for its content library and clears the undo history, so each test
 * starts with nothing to undo. Sample loads finish asynchronously: a test calls loadSample, then
 * runs audio blocks from the message loop until the track stops loading. Clip state is read from
 * the processor's clip node, while live playback values are read from the track. Before reading
 * the list of undo steps, tests call copyState on the parameter state.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // A short sine written as a WAV file in the test root.
    juce::File writeTone (const juce::String& name, double seconds, double sampleRate = 44100.0)
    {
        // The tone is a mono 330 Hz sine at half amplitude with seconds times rate samples, so 2.5
        // s gives 110250 samples. The fixture writer takes the name without its extension, so
        // "Pad.wav" is passed as "Pad".
        const auto tone = AudioFixtures::sine (1, (int) (seconds * sampleRate), sampleRate, 330.0, 0.5f);
        return AudioFixtures::write (AudioFixtures::Format::wav, name.upToLastOccurrenceOf (".", false, false), tone, sampleRate);
    }

    // Counts viewStateChanged calls so a test can check that the overlay was announced exactly
    // once.
    struct ViewListener : ReelhouseAudioProcessor::UIListener
    {
        void viewStateChanged() override { ++calls; }
        int calls = 0;
    };

    class ClipEditsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            processor->prepareToPlay (44100.0, 512);
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
            // Startup messages are handled before the history is cleared, so anything they add
            // does not count as a step in the tests.
            TestSupport::pumpMessages (20);
            processor->getUndoManager().clearUndoHistory();
        }

        // Runs audio until the track has taken its sample and told the message thread.
        bool loadAndWait (int track, const juce::File& file)
        {
            processor->loadSample (track, SampleLocation::fromFile (file));
            return waitForTrack (track);
        }

        // Each poll runs one 512-sample block, sized to the larger of the input and output channel
        // counts, so the audio side can take up a queued load. When the track finishes loading, 30
        // more message rounds are pumped so its updates reach the message thread. The comma
        // expression still yields true. On timeout the && skips the pumping and the result is
        // false.
        bool waitForTrack (int track)
        {
            auto* target = processor->getTrack (track);
            return TestSupport::pumpMessagesUntil ([&]
            {
                juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);
                return ! target->isLoadingSample();
            }, 10000) && (TestSupport::pumpMessages (30), true);
        }

        float tapeLength() const
        {
            auto* parameter = processor->getParameterState().getParameter ("tape_length");
            // The parameter is stored normalised, so it is mapped back to its real range before
            // being compared with clip end times.
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // Reads the clip node, which is the state that undo and redo restore, not the live track.
        ClipState clip (int track) const { return ClipState::fromValueTree (processor->getClipNode (track)); }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
    };
}

TEST_F (ClipEditsTest, FirstSampleOnAnEmptyLinearTapeFitsTheTape)
{
    // With an empty linear tape, the first load sets the tape length to the clip's end (2.5) and
    // leaves linear mode. One undo brings back the empty clip, linear mode and the length of 10.
    ASSERT_TRUE (processor->isLinearTapeMode());
    ASSERT_TRUE (loadAndWait (2, writeTone ("Pad.wav", 2.5)));

    auto& undo = processor->getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Load Sample");
    EXPECT_NEAR (clip (2).end, 2.5f, 1.0e-3f);
    EXPECT_NEAR (tapeLength(), clip (2).end, 1.0e-3f);
    EXPECT_FALSE (processor->isLinearTapeMode());

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (clip (2).location.kind, SampleLocation::none);
    EXPECT_TRUE (processor->isLinearTapeMode());
    EXPECT_NEAR (tapeLength(), 10.0f, 1.0e-3f);
}

TEST_F (ClipEditsTest, ALaterLoadLeavesTheTapeAloneAndTheSameLoadAddsNoStep)
{
    ASSERT_TRUE (loadAndWait (1, writeTone ("A.wav", 2.0)));
    const auto fittedLength = tapeLength();
    ASSERT_TRUE (loadAndWait (3, writeTone ("B.wav", 4.0)));
    EXPECT_NEAR (tapeLength(), fittedLength, 1.0e-3f);
    EXPECT_FALSE (processor->isLinearTapeMode());

    auto& undo = processor->getUndoManager();
    processor->getParameterState().copyState();
    const auto steps = undo.getNumActionsInCurrentTransaction();
    const auto description = undo.getUndoDescription();
    // The path comes from the clip node, so this reloads exactly what track 3 already holds.
    // Neither the step count nor the description may change.
    ASSERT_TRUE (loadAndWait (3, juce::File (clip (3).location.path)));
    EXPECT_EQ (undo.getUndoDescription(), description);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), steps);
}

TEST_F (ClipEditsTest, ReverseMirrorsTheOffsetAndTwiceRestores)
{
    // The clip runs from 1 to 5 with offset 2. After reversing, the offset reads 4 and the 0.25
    // fade-in has become a 0.25 fade-out. A second reverse must give back the state exactly.
    auto state = clip (1);
    state.start = 1.0f;
    state.end = 5.0f;
    state.offset = 2.0f;
    state.fadeIn = 0.25f;
    ASSERT_TRUE (processor->setClipState (1, state, "Move Clip"));

    processor->reverseClip (1);
    EXPECT_EQ (clip (1).offset, 4.0f);
    EXPECT_TRUE (clip (1).reversed);
    EXPECT_EQ (clip (1).fadeOut, 0.25f);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Reverse Clip");

    processor->reverseClip (1);
    EXPECT_EQ (clip (1), state);

    auto& undo = processor->getUndoManager();
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (clip (1), state);
    EXPECT_EQ (undo.getUndoDescription(), "Move Clip");
    // The state matches the node after the two undos, so the call returns false and adds no step.
    EXPECT_FALSE (processor->setClipState (1, state, "Move Clip"));   // no change, no step
}

TEST_F (ClipEditsTest, TwoTracksRecordedInOnePassAreOneStep)
{
    auto* one = processor->getTrack (1);
    auto* two = processor->getTrack (2);
    processor->recordingStarted (*one);
    processor->recordingStarted (*two);
    EXPECT_TRUE (processor->isTrackRecording (1));
    EXPECT_FALSE (processor->isTrackRecording (0));
    // Only tracks 1 and 2 were started, so track 0 and track 5 must report no recording.
    EXPECT_FALSE (processor->isTrackRecording (5));

    // The takes arrive: each track now holds its recorded clip.
    one->setEnd (3.2f);
    processor->recordedTakeInstalled (*one);
    processor->recordingStateChanged (false);
    // The pass is still open, because track 2's take has not arrived even though recording
    // stopped. So no "Record Audio" step exists yet.
    EXPECT_TRUE (processor->isTrackRecording (2));
    EXPECT_NE (processor->getUndoManager().getUndoDescription(), "Record Audio");

    two->setEnd (7.5f);
    processor->recordedTakeInstalled (*two);

    auto& undo = processor->getUndoManager();
    // Both takes are in, and they form one step. One undo therefore resets both clip ends to 0.
    EXPECT_EQ (undo.getUndoDescription(), "Record Audio");
    EXPECT_EQ (clip (1).end, 3.2f);
    EXPECT_EQ (clip (2).end, 7.5f);
    EXPECT_FALSE (processor->isAnyTrackRecording());

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (clip (1).end, 0.0f);
    EXPECT_EQ (clip (2).end, 0.0f);
}

TEST_F (ClipEditsTest, AFailedLoadOpensMissingSamplesOnceAndASuccessClosesIt)
{
    ViewListener listener;
    processor->addUIListener (&listener);
    const auto broken = TestSupport::getTestRoot().getChildFile ("Broken.wav");
    // A text file under a .wav name makes the decoder fail.
    broken.replaceWithText ("not audio");

    processor->loadSample (1, SampleLocation::fromFile (broken));
    ASSERT_TRUE (waitForTrack (1));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return processor->getOverlayView() == EditorView::missingSamples; }));
    // The overlay opens once and the failed load still counts as a "Load Sample" step. The good
    // load that follows closes the overlay again.
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Load Sample");

    ASSERT_TRUE (loadAndWait (1, writeTone ("Good.wav", 1.0)));
    EXPECT_EQ (processor->getOverlayView(), EditorView::none);
    processor->removeUIListener (&listener);
}

TEST_F (ClipEditsTest, APassWhoseRenderEndsWithoutATakeNoLongerHoldsUpTheOthers)
{
    auto* one = processor->getTrack (1);
    auto* two = processor->getTrack (2);
    processor->recordingStarted (*one);
    processor->recordingStarted (*two);
    processor->recordingStateChanged (false);

    one->setEnd (2.0f);
    processor->recordedTakeInstalled (*one);
    EXPECT_NE (processor->getUndoManager().getUndoDescription(), "Record Audio");

    // Track 2's render ends with no take.
    processor->recordingRenderFinished (*two);
    EXPECT_FALSE (processor->isTrackRecording (2));
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Record Audio");
    EXPECT_EQ (clip (1).end, 2.0f);
}

TEST_F (ClipEditsTest, AnUndoAndRedoWithNoAudioBetweenThemKeepTheClip)
{
    ASSERT_TRUE (loadAndWait (1, writeTone ("Keys.wav", 2.0)));
    const auto loaded = clip (1);
    ASSERT_NEAR (loaded.end, 2.0f, 1.0e-3f);

    // The undo queues the empty track for the audio thread; the redo asks for the sample again
    // before any block has run.
    auto& undo = processor->getUndoManager();
    // The undo and the redo happen with no block run between them. Afterwards both the node and
    // the live track must match the first load.
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (undo.redo());
    ASSERT_TRUE (waitForTrack (1));

    const auto after = clip (1);
    EXPECT_EQ (after.location, loaded.location);
    EXPECT_NEAR (after.end, loaded.end, 1.0e-4f);
    EXPECT_NEAR (after.sourceLoopEnd, loaded.sourceLoopEnd, 1.0e-4f);
    EXPECT_NEAR (processor->getTrack (1)->getEnd(), loaded.end, 1.0e-4f);
    EXPECT_NEAR (processor->getTrack (1)->getSampleLength(), 2.0f, 1.0e-3f);
}

namespace
{
    // make is called inside the test body, after SetUp has cleared the test root, so the failing
    // file is created fresh for each run.
    struct FailingInput
    {
        const char* name;
        std::function<juce::File()> make;
    };

    // Lets gtest print a parameter by its name instead of its bytes.
    void PrintTo (const FailingInput& input, std::ostream* os)   { *os << input.name; }

    class FailedLoadTest : public ClipEditsTest, public ::testing::WithParamInterface<FailingInput> {};
}

// Whatever made the load fail (the decoder, the opening, nothing at the path), the user's load is
// one step: its undo brings the replaced clip back whole and playing, its redo the failure.
TEST_P (FailedLoadTest, IsOneStepWhoseUndoBringsBackTheClipItReplaced)
{
    ASSERT_TRUE (loadAndWait (1, writeTone ("Piano.wav", 1.0)));
    // Track 2 gets a display-name override and trimmed settings. The test later expects start
    // 0.25, end 1.5, fade-out 0.2 and a loop of 0.5 to 1.5 back from them, so undo must restore
    // the clip as it was, not refit it to the sample.
    processor->loadSample (2, SampleLocation::fromFile (writeTone ("Glass Bells.wav", 2.0)), juce::String ("Bells"));
    ASSERT_TRUE (waitForTrack (2));
    processor->setClipSettings (2, "Trim Clip", 0.25f, 1.5f, 0.25f, 1.0f, 0.5f, 1.5f, 0.1f, 0.2f, 0.5f, 0.5f);
    const auto replaced = clip (2);
    ASSERT_EQ (replaced.displayNameOverride, "Bells");
    auto& undo = processor->getUndoManager();
    processor->getParameterState().copyState();
    const auto stepsBefore = undo.getUndoDescriptions().size();

    const auto failing = SampleLocation::fromFile (GetParam().make());
    processor->loadSample (2, failing);
    ASSERT_TRUE (waitForTrack (2));
    auto* track = processor->getTrack (2);
    ASSERT_TRUE (track->hasSampleLoadingFailed());
    processor->getParameterState().copyState();
    // The failed load adds exactly one step, and the node keeps the failing location.
    EXPECT_EQ (undo.getUndoDescriptions().size(), stepsBefore + 1);
    EXPECT_EQ (undo.getUndoDescription(), "Load Sample");
    EXPECT_EQ (clip (2).location.toString(), failing.toString()) << "the node holds the location that failed";

    // Undo restores the node at once. The track then reloads the old sample, which only completes
    // once audio blocks run.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (clip (2), replaced);
    ASSERT_TRUE (waitForTrack (2));
    EXPECT_FALSE (track->hasSampleLoadingFailed());
    EXPECT_EQ (track->getSampleLocation(), replaced.location);
    EXPECT_NEAR (track->getSampleLength(), 2.0f, 1.0e-3f);
    EXPECT_EQ (track->getStart(), 0.25f) << "the clip comes back as it was, not fitted to the sample again";
    EXPECT_EQ (track->getEnd(), 1.5f);
    EXPECT_EQ (track->getFadeOut(), 0.2f);
    EXPECT_EQ (track->getSourceLoopStart(), 0.5f);
    EXPECT_EQ (track->getSourceLoopEnd(), 1.5f);
    EXPECT_EQ (track->getDisplayName(), "Bells");
    EXPECT_EQ (clip (2), replaced) << "bringing the sample back adds nothing to the node";
    EXPECT_TRUE (undo.canRedo()) << "bringing the sample back is no step of its own";
    EXPECT_EQ (processor->getTrack (1)->getSampleName(), "Piano") << "an older load on another track stays";

    // Redo must bring back the failure itself, both on the track and in the node.
    ASSERT_TRUE (undo.redo());
    ASSERT_TRUE (waitForTrack (2));
    EXPECT_TRUE (track->hasSampleLoadingFailed());
    EXPECT_EQ (track->getSampleLocation().toString(), failing.toString());
    EXPECT_EQ (clip (2).location.toString(), failing.toString());
    EXPECT_FALSE (undo.canRedo());
}

// The three inputs make the load fail in different ways: the decoder rejects text, nothing exists
// at the path, and the path is a folder. Each test takes its name from the input's name.
INSTANTIATE_TEST_SUITE_P (
    Inputs, FailedLoadTest,
    ::testing::Values (
        FailingInput { "TextFileNamedLikeAudio", [] { return AudioFixtures::writeText ("bad.wav", "These are words, not audio."); } },
        FailingInput { "NothingAtThePath", [] { return TestSupport::getTestRoot().getChildFile ("Gone/kick.wav"); } },
        FailingInput { "AFolder", []
                       {
                           const auto folder = TestSupport::getTestRoot().getChildFile ("Folder.wav");
                           folder.createDirectory();
                           return folder;
                       } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ClipEditsTest, AFailedLoadFromAHostStateAddsNoStep)
{
    const auto gone = SampleLocation::fromFile (TestSupport::getTestRoot().getChildFile ("Gone/kick.wav"));
    // The location goes into an XML attribute, so its quotes are written as &quot; to keep the
    // attribute intact.
    const auto state = ProcessorTestSupport::hostState (
        "<Reelhouse stateFormatVersion=\"2\"><Tracks><Track number=\"1\"><Sample location=\""
        + gone.toString().replace ("\"", "&quot;") + "\" end=\"1\"/></Track></Tracks></Reelhouse>");
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (waitForTrack (1));
    ASSERT_TRUE (processor->getTrack (1)->hasSampleLoadingFailed());
    ASSERT_EQ (processor->getTrack (1)->getSampleLocation(), gone);

    processor->getParameterState().copyState();
    // A state restored from the host is not a user edit, so even a failed load from it leaves
    // nothing to undo.
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    EXPECT_EQ (clip (1).location, gone);
}

TEST_F (ClipEditsTest, TheSameFailedLoadAgainAddsNoSecondStep)
{
    const auto bad = SampleLocation::fromFile (AudioFixtures::writeText ("bad.wav", "not audio"));
    processor->loadSample (1, bad);
    ASSERT_TRUE (waitForTrack (1));
    auto& undo = processor->getUndoManager();
    processor->getParameterState().copyState();
    ASSERT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Load Sample"));

    // Loading the same failing location again must not add a second "Load Sample" step.
    processor->loadSample (1, bad);
    ASSERT_TRUE (waitForTrack (1));
    EXPECT_TRUE (processor->getTrack (1)->hasSampleLoadingFailed());
    processor->getParameterState().copyState();
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Load Sample"));
}

TEST_F (ClipEditsTest, ALoadThatReplacesAFailingOneBeforeItEndsIsTheOnlyStep)
{
    const auto bad = SampleLocation::fromFile (AudioFixtures::writeText ("bad.wav", "not audio"));
    const auto good = SampleLocation::fromFile (writeTone ("Good.wav", 1.0));

    // The second load replaces the first's pending record before the loader has answered it.
    processor->loadSample (1, bad);
    processor->loadSample (1, good);
    ASSERT_TRUE (waitForTrack (1));
    ASSERT_FALSE (processor->getTrack (1)->hasSampleLoadingFailed());

    auto& undo = processor->getUndoManager();
    processor->getParameterState().copyState();
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Load Sample"));
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (clip (1).location.kind, SampleLocation::none);
}
