/*
 * Drives real recording passes through the processor with a 1 kHz tone on input bus 1, using four
 * stereo inputs and seven stereo outputs. The checks cover the take files written, the clips they
 * become, undo and redo of each pass, playback pitch, and cleanup of the temporary recording
 * folder. The fixture's helpers stand in for a host: processOneBlock runs one audio block, run
 * alternates blocks with turns of the message loop, and recordPass goes through the whole Record,
 * Play, Record, Stop sequence and then waits until every track has finished committing. Some tests
 * also call the processor from a second thread to stand in for an audio thread or for automation.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "engine/RecordingTakeFileAllocator.h"
#include "platform/PlatformPaths.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    // The frequency check divides by this rate, so it must match the rate given to prepareToPlay.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double toneHz = 1000.0;

    // Keeps the last failure text a track reports so a test can look for it after the pass.
    struct FailureListener : TapeTrack::Listener
    {
        void recordingFailed (TapeTrack&, const juce::String& text) override { message = text; }
        juce::String message;
    };

    class RecordingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            // The processor is built only after the root is cleared, so it starts from empty
            // preferences.
            processor = std::make_unique<ReelhouseAudioProcessor>();

            juce::AudioProcessor::BusesLayout layout;
            for (int i = 0; i < 4; ++i)
                layout.inputBuses.add (juce::AudioChannelSet::stereo());
            for (int i = 0; i < 7; ++i)
                layout.outputBuses.add (juce::AudioChannelSet::stereo());
            // setBusesLayout must accept the layout, or the channel numbers used below would not
            // line up.
            ASSERT_TRUE (processor->setBusesLayout (layout));

            // A steady tape, so that the recorded tone plays back at its own pitch.
            for (auto* id : { "wow", "flutter", "drift", "wobble", "noise_level", "dropouts", "tape_lag" })
                setParameter (id, 0.0f);
            for (int track = 1; track <= 4; ++track)
            {
                // Every track records input 1 in mode 0, which the text tests show reads as
                // Stereo, so each armed track takes the tone that processOneBlock puts on channels
                // 0 and 1.
                setParameter ("rec_input_" + juce::String (track), 1.0f);
                setParameter ("rec_input_mode_" + juce::String (track), 0.0f);
            }

            processor->prepareToPlay (sampleRate, blockSize);
            // The wait and the message pump let work started by prepareToPlay finish before any
            // test begins.
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
            TestSupport::pumpMessages (20);
            // Setting parameters above left undo steps; clearing them makes each recorded pass the
            // top step.
            processor->getUndoManager().clearUndoHistory();
        }

        void setParameter (const juce::String& id, float value)
        {
            auto* parameter = processor->getParameterState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        TapeTransport& transport()  { return processor->getTapeTransport(); }

        // One host block; with the tone on, input bus 1 carries it. Returns the main output's left channel.
        std::vector<float> processOneBlock (bool tone)
        {
            // One buffer serves as both input and output in processBlock, so it needs as many
            // channels as the larger side.
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), blockSize);
            buffer.clear();
            if (tone)
                for (int i = 0; i < blockSize; ++i)
                    for (int channel = 0; channel < 2; ++channel)
                        buffer.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (double) (samplesRun + i) / sampleRate));

            samplesRun += blockSize;
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            // After processBlock the buffer holds the output, and channel 0 is the main bus's left
            // channel.
            return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
        }

        // Runs the audio for a time, with the message loop turning between blocks as in a host.
        std::vector<float> run (double seconds, bool tone)
        {
            std::vector<float> output;
            // Rounds up to whole blocks: 2.0 s is 2 × 48000 / 512 = 187.5, so 188 blocks are run.
            const auto blocks = (int) std::ceil (seconds * sampleRate / blockSize);
            for (int block = 0; block < blocks; ++block)
            {
                const auto out = processOneBlock (tone);
                output.insert (output.end(), out.begin(), out.end());
                // Turning the message loop for about a millisecond after each block lets work
                // queued for the message thread run, as it would in a host.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
            return output;
        }

        // Records for a time on the armed tracks: Record, Play, the pass, Record again to end it,
        // Stop; then waits until every take is rendered, written and committed.
        bool recordPass (double seconds)
        {
            transport().toggleRecord (true);
            TestSupport::pumpMessages (30);
            transport().play (true);
            run (seconds, true);
            transport().toggleRecord (true);
            transport().setStopPressed (true);
            // Pressing and then releasing Stop mirrors a button click.
            transport().setStopPressed (false);

            return TestSupport::pumpMessagesUntil ([this]
            {
                // Silent blocks keep the audio side running while the wait goes on, so tracks can
                // reach the point where their pass ends.
                processOneBlock (false);
                for (int track = 1; track <= 4; ++track)
                    if (processor->getTrack (track)->getNumRecordingSessions() > 0)
                        return false;
                return ! processor->isAnyTrackRecording();
            }, 30000) && (run (0.1, false), true);
        }

        static double measureFrequency (const std::vector<float>& samples)
        {
            int crossings = 0;
            for (size_t i = 1; i < samples.size(); ++i)
                if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
                    ++crossings;
            // Counts rising zero crossings, one per cycle: 500 crossings in 24000 samples gives
            // 500 × 48000 / 24000 = 1000 Hz.
            return crossings * sampleRate / (double) samples.size();
        }

        ClipState clip (int track) const   { return ClipState::fromValueTree (processor->getClipNode (track)); }

        static juce::File takeFile (int number)
        {
            // Take numbers count from 1 within the allocator's day folder, so a fresh test root
            // means the first pass writes Take 1.
            return RecordingTakeFileAllocator::getDayFolder().getChildFile ("Take " + juce::String (number) + ".flac");
        }

        static int countTemporaryFiles()
        {
            // Counts only files, so any folders inside the temporary folder are not included.
            return PlatformPaths::getTemporaryRecordingFolder().getNumberOfChildFiles (juce::File::findFiles);
        }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
        juce::int64 samplesRun = 0;
    };
}

TEST_F (RecordingTest, LinearAndLoopedPassesBecomeTakeFilesAndClipsOneUndoStepEach)
{
    // Mode 1 is the one the initial session tree starts with; the test calls this pass the linear
    // one.
    processor->setTapeLengthMode (1, false);
    processor->setRecordEnabled (1, true);
    auto* track = processor->getTrack (1);
    auto& undo = processor->getUndoManager();

    // The linear pass.
    ASSERT_TRUE (recordPass (2.0));
    ASSERT_TRUE (takeFile (1).existsAsFile());
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::FileInputStream (takeFile (1)), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ (reader->numChannels, 2u);
        // The length may be off by 0.2 s to allow for rounding to whole blocks and for the start
        // and end of the pass.
        EXPECT_NEAR ((double) reader->lengthInSamples / sampleRate, 2.0, 0.2);
    }
    EXPECT_EQ (track->getSampleLocation().path, takeFile (1).getFullPathName());
    EXPECT_EQ (clip (1).location.path, takeFile (1).getFullPathName());
    EXPECT_EQ (track->getPitch(), 1.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Record Audio");
    // Once a take is committed, its temporary file must be gone.
    EXPECT_EQ (countTemporaryFiles(), 0);

    // One step undoes the pass and redo brings it back.
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (clip (1).location.path.isEmpty());
    // The short silent run between undo and redo gives the track time to act on the cleared clip.
    run (0.2, false);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (clip (1).location.path, takeFile (1).getFullPathName());
    // Redo starts loading the sample again, and playback would be silent until that load is done.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { processOneBlock (false); return ! track->isLoadingSample(); }, 10000));
    run (0.1, false);

    // The take plays the tone at its own pitch where it was recorded.
    processor->setRecordEnabled (1, false);
    // Disarming and turning monitoring off leave only the take on the output, so the measured tone
    // comes from playback.
    processor->setInputMonitoring (false);
    transport().locatorTriggered (track->getStart() + 0.5f);
    transport().play (true);
    // The first 0.3 s is thrown away to let playback settle before the 0.5 s that gets measured.
    run (0.3, false);
    const auto played = run (0.5, false);
    EXPECT_NEAR (measureFrequency (played), toneHz, 20.0);
    transport().setStopPressed (true);
    transport().setStopPressed (false);
    run (0.3, false);

    // The looped pass (the linear pass fitted the loop to the take).
    EXPECT_EQ (transport().getTapeLengthMode(), 0);
    processor->setRecordEnabled (1, true);
    transport().locatorTriggered (0.0f);
    run (0.05, false);
    ASSERT_TRUE (recordPass (1.0));
    ASSERT_TRUE (takeFile (2).existsAsFile());
    EXPECT_EQ (track->getSampleLocation().path, takeFile (2).getFullPathName());
    EXPECT_EQ (undo.getUndoDescription(), "Record Audio");
    ASSERT_TRUE (undo.undo());
    // Undoing the looped pass brings back take 1, not an empty clip.
    EXPECT_EQ (clip (1).location.path, takeFile (1).getFullPathName());
    EXPECT_EQ (countTemporaryFiles(), 0);
}

TEST_F (RecordingTest, TwoTracksRecordedInOnePassAreOneUndoStep)
{
    processor->setRecordEnabled (1, true);
    processor->setRecordEnabled (2, true);
    ASSERT_TRUE (recordPass (1.0));

    ASSERT_TRUE (takeFile (1).existsAsFile());
    ASSERT_TRUE (takeFile (2).existsAsFile());
    EXPECT_TRUE (clip (1).location.path.startsWith (RecordingTakeFileAllocator::getDayFolder().getFullPathName()));
    EXPECT_TRUE (clip (2).location.path.startsWith (RecordingTakeFileAllocator::getDayFolder().getFullPathName()));

    auto& undo = processor->getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Record Audio");
    // One undo must clear both tracks, which proves the two takes were recorded as one step.
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (clip (1).location.path.isEmpty());
    EXPECT_TRUE (clip (2).location.path.isEmpty());
    EXPECT_NE (undo.getUndoDescription(), "Record Audio");
}

TEST_F (RecordingTest, DisarmingAPassMadeReadyDiscardsItAndItsTemporaryFile)
{
    processor->setRecordEnabled (1, true);
    transport().toggleRecord (true);
    TestSupport::pumpMessages (30);
    auto* track = processor->getTrack (1);
    // Toggling Record with a track armed readies a pass, which makes one recording session and one
    // temporary file.
    ASSERT_EQ (track->getNumRecordingSessions(), 1);
    EXPECT_EQ (countTemporaryFiles(), 1);

    processor->setRecordEnabled (1, false);
    // Disarming drops both the session and its file before this call returns, without waiting for
    // the message loop.
    EXPECT_EQ (track->getNumRecordingSessions(), 0);
    EXPECT_EQ (countTemporaryFiles(), 0);
    TestSupport::pumpMessages (50);
    EXPECT_FALSE (takeFile (1).exists());
    // The message pump above gives any late work a chance to run; the discarded pass must still
    // leave no take and no undo step.
    EXPECT_NE (processor->getUndoManager().getUndoDescription(), "Record Audio");
}

TEST_F (RecordingTest, AnUnwritableMusicFolderEndsThePassWithAMessageAndKeepsTheClip)
{
    // The music folder is a plain file: no take folder can be made below it.
    PlatformPaths::getUserMusicFolder().replaceWithText ("in the way");

    FailureListener listener;
    auto* track = processor->getTrack (1);
    track->addListener (&listener);
    processor->setRecordEnabled (1, true);

    // The pass still ends normally, so recordPass returns true even though the take cannot be
    // stored.
    ASSERT_TRUE (recordPass (0.5));
    EXPECT_TRUE (listener.message.contains ("could not be kept"));
    // The track was empty before the pass and stays empty, since the failed take is not loaded.
    EXPECT_EQ (track->getSampleLocation().kind, SampleLocation::none);
    EXPECT_NE (processor->getUndoManager().getUndoDescription(), "Record Audio");
    EXPECT_EQ (countTemporaryFiles(), 0);
    track->removeListener (&listener);
}

TEST_F (RecordingTest, ArmingFromTheAudioThreadLeavesTheFileWorkToTheMessageThread)
{
    // No track is armed yet, so toggling Record here readies nothing.
    transport().toggleRecord (true);
    TestSupport::pumpMessages (30);
    auto* track = processor->getTrack (1);

    // Automation arrives on the audio thread: the arm is in force at once, the pass is made later.
    std::thread automation ([this] { processor->getRecordEnabledParameter (1)->setValueNotifyingHost (1.0f); });
    automation.join();
    EXPECT_TRUE (track->isRecordArmed());
    // The arm is already in force, but the session and its file do not yet exist because that work
    // waits for the message thread.
    EXPECT_EQ (track->getNumRecordingSessions(), 0);
    EXPECT_EQ (countTemporaryFiles(), 0);

    // The default timeout of pumpMessagesUntil applies here.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([track] { return track->getNumRecordingSessions() == 1; }));
    EXPECT_EQ (countTemporaryFiles(), 1);

    std::thread release ([this] { processor->getRecordEnabledParameter (1)->setValueNotifyingHost (0.0f); });
    release.join();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([track] { return track->getNumRecordingSessions() == 0; }));
    EXPECT_EQ (countTemporaryFiles(), 0);
}

TEST_F (RecordingTest, PassesEndedWhileTheAudioThreadRecordsNeverLoseATakeOrAFile)
{
    processor->setRecordEnabled (2, true);
    transport().toggleRecord (true);
    transport().play (true);

    std::atomic<bool> stop { false };
    std::thread audio ([this, &stop]
    {
        while (! stop)
            processOneBlock (true);
    });

    // Track 1's arm goes on and off while the audio thread writes: each time a pass is made,
    // written and let go under the audio thread's feet.
    for (int i = 0; i < 20; ++i)
    {
        // Even turns arm track 1 and odd turns disarm it, so the last of the 20 turns leaves it
        // disarmed.
        processor->setRecordEnabled (1, i % 2 == 0);
        TestSupport::pumpMessages (5);
    }

    stop = true;
    audio.join();
    processor->setRecordEnabled (1, false);
    // With the audio thread stopped, toggling Record ends track 2's pass and Stop is then pressed
    // without being released.
    transport().toggleRecord (true);
    transport().setStopPressed (true);

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this]
    {
        processOneBlock (false);
        return processor->getTrack (1)->getNumRecordingSessions() == 0 && processor->getTrack (2)->getNumRecordingSessions() == 0
            && ! processor->isAnyTrackRecording();
    }, 30000));

    EXPECT_EQ (countTemporaryFiles(), 0);
    // Track 2's take must have survived all the arming and disarming on track 1, both in the clip
    // and as a file on disk.
    EXPECT_TRUE (clip (2).location.path.startsWith (RecordingTakeFileAllocator::getDayFolder().getFullPathName()));
    EXPECT_TRUE (juce::File (clip (2).location.path).existsAsFile());
}

TEST_F (RecordingTest, ATakeOverARepitchedClipPlaysAtPitchOne)
{
    processor->setRecordEnabled (1, true);
    ASSERT_TRUE (recordPass (0.5));
    auto* track = processor->getTrack (1);
    track->setPitch (2.0f);
    // At pitch 2 the clip plays in half its length.
    EXPECT_NEAR (track->getPitchedSampleLength(), track->getSampleLength() / 2.0f, 1.0e-4f);

    ASSERT_TRUE (recordPass (0.5));
    // A new take resets the pitch to 1, so it plays back at the speed it was recorded.
    EXPECT_EQ (track->getPitch(), 1.0f);
    EXPECT_NEAR (track->getPitchedSampleLength(), track->getSampleLength(), 1.0e-4f);
    EXPECT_TRUE (takeFile (2).existsAsFile());
}
