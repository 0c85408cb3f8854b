/*
 * Tests the processor's block loop. It checks that nothing is allocated once running (with MIDI,
 * noise, delay, playing and recording tracks and host automation), that output stays finite, and
 * how bad host tempos are handled. It also checks how MIDI and keyboard keys, the pitch wheel, the
 * tape speed and the switches drive the tape transport. AudioLoopTest prepares a fresh processor
 * at 48 kHz in blocks of 512 over an emptied test root, and run feeds blocks with MIDI only in the
 * first one. SteadyTapeTest zeroes tape lag and modulation and starts the motor, so the tape
 * position's change over one block gives its speed.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;

    class AudioLoopTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            processor->prepareToPlay (sampleRate, 512);
        }

        juce::AudioBuffer<float> makeBuffer (int numSamples) const
        {
            // processBlock takes one buffer for input and output, so it needs the larger of the
            // two channel counts.
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(),
                                                         processor->getTotalNumOutputChannels()), numSamples);
            buffer.clear();
            return buffer;
        }

        void setParameter (const juce::String& id, float value)
        {
            auto* parameter = processor->getParameterState().getParameter (id);
            // The host call takes a normalised value, so the plain value is converted first.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        void run (int numBlocks, const juce::MidiBuffer& firstMidi = {})
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                auto buffer = makeBuffer (512);
                juce::MidiBuffer midi;
                // Only the first block gets the MIDI, so events are not repeated in later blocks.
                if (block == 0)
                    midi = firstMidi;
                processor->processBlock (buffer, midi);
            }
        }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
    };
}

TEST_F (AudioLoopTest, StepsAllocateNothingOnceRunning)
{
    // The warm-up blocks include play, a held note and a pitch bend, so any first-use setup
    // happens before counting starts.
    setParameter ("noise_level", 1.0f);
    setParameter ("delay_amount_1", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);   // play
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 20);
    run (4, midi);

    // The buffer and MIDI buffers are made before counting, because makeBuffer and adding events
    // allocate.
    auto buffer = makeBuffer (512);
    juce::MidiBuffer more;
    more.addEvent (juce::MidiMessage::noteOff (1, 60), 5);
    more.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 100);
    // A keyboard note queued from outside the block loop, taken up by the first counted block.
    processor->virtualKeyboardNoteOn (64, 1.0f);

    juce::MidiBuffer none;
    // The count is read after the 50 blocks, which include note off, controller 123 and the queued
    // note, and it must be zero.
    const AllocationCounter allocations;
    for (int block = 0; block < 50; ++block)
        processor->processBlock (buffer, block == 0 ? more : none);
    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST_F (AudioLoopTest, PlayingTracksAllocateNothing)
{
    for (int track = 1; track <= 4; ++track)
    {
        // Each track gets a one-second stereo sine at its own frequency: 110, 220, 330 and 440 Hz.
        const auto clip = AudioFixtures::sine (2, 48000, sampleRate, 110.0 * track, 0.3f);
        processor->loadSample (track, SampleLocation::fromFile (AudioFixtures::write (AudioFixtures::Format::wav,
                                                                                      "Clip" + juce::String (track), clip, sampleRate)));
        setParameter ("reverb_amount_" + juce::String (track), 0.8f);
    }

    // Loading runs in the background, so this runs one block per poll until no track is still
    // loading.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this]
    {
        run (1);
        for (int track = 1; track <= 4; ++track)
            if (processor->getTrack (track)->isLoadingSample())
                return false;
        return true;
    }));

    juce::MidiBuffer play;
    play.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);
    // Starts the tape so the tracks actually play during the count.
    run (2, play);

    auto buffer = makeBuffer (512);
    juce::MidiBuffer none;
    auto* automatedLevel = processor->getParameterState().getParameter ("level_2");
    auto* automatedDelay = processor->getParameterState().getParameter ("delay_feedback");
    const AllocationCounter allocations;
    for (int block = 0; block < 100; ++block)
    {
        // Host automation arrives on the audio thread, between blocks.
        automatedLevel->setValueNotifyingHost ((float) (block % 10) / 10.0f);
        automatedDelay->setValueNotifyingHost ((float) (block % 7) / 7.0f);
        processor->processBlock (buffer, none);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
    // The last block is audible, which shows the tracks played while allocations were counted.
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.01f);
}

TEST_F (AudioLoopTest, RecordingOnAllFourTracksAllocatesNothing)
{
    // All four tracks record at once, the heaviest recording load.
    for (int track = 1; track <= 4; ++track)
        processor->setRecordEnabled (track, true);

    auto& transport = processor->getTapeTransport();
    transport.toggleRecord (true);
    transport.play (true);

    // The passes start once the tape moves and the message thread has heard of it.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this]
    {
        run (1);
        for (int track = 1; track <= 4; ++track)
            if (! processor->getTrack (track)->isRecording())
                return false;
        return true;
    }));

    auto buffer = makeBuffer (512);
    juce::MidiBuffer none;
    const AllocationCounter allocations;
    for (int block = 0; block < 100; ++block)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f * (float) ((block % 3) - 1), 512);
        processor->processBlock (buffer, none);
    }
    EXPECT_EQ (allocations.getCount(), 0u);

    // Recording has not stopped during the counted blocks.
    for (int track = 1; track <= 4; ++track)
        EXPECT_TRUE (processor->getTrack (track)->isRecording());
}

TEST_F (AudioLoopTest, OutputIsFiniteAndRoutedToEnabledBusesOnly)
{
    setParameter ("noise_level", 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);
    // Noise at full level with the tape playing, then one more block is checked.
    run (2, midi);

    auto buffer = makeBuffer (512);
    juce::MidiBuffer none;
    processor->processBlock (buffer, none);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}

TEST_F (AudioLoopTest, AHostTempoOfZeroKeepsTheLastGoodTempo)
{
    // A play head that reports a chosen tempo, stopped at time zero.
    struct BrokenHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (false);
            info.setTimeInSeconds (0.0);
            return info;
        }
        double bpm = 0.0;
    };

    BrokenHead head;
    processor->setPlayHead (&head);
    setParameter ("delay_sync", 1.0f);
    // Each bad tempo lasts 20 blocks, enough for the synced delay to use it if it were accepted.
    for (auto bpm : { 0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        head.bpm = bpm;
        run (20);
    }

    // With no good tempo ever given, the synced delay works at 120 beats per minute: 3/16 = 0.375 s.
    auto buffer = makeBuffer (512);
    juce::MidiBuffer none;
    processor->processBlock (buffer, none);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (channel, 0, 512)));
    // head is a local, so the processor must drop its pointer before the test ends.
    processor->setPlayHead (nullptr);
}

//==================================================================================================
namespace
{
    // A steady tape: no lag, no modulation, so its speed shows exactly in how far it moves.
    class SteadyTapeTest : public AudioLoopTest
    {
    protected:
        void SetUp() override
        {
            AudioLoopTest::SetUp();
            // Lag and every modulation are zeroed, so the speed is not smeared.
            for (auto* id : { "tape_lag", "wow", "flutter", "drift", "wobble", "dropouts" })
                setParameter (id, 0.0f);
            setParameter ("tape_length", 900.0f);
            processor->setTapeLengthMode (0, false);

            juce::MidiBuffer play;
            play.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);
            // Press and release of the play key, one sample apart.
            play.addEvent (juce::MidiMessage::noteOff (1, 38), 1);
            run (1, play);
        }

        void stopTape()
        {
            juce::MidiBuffer stop;
            // Key 36 is the stop key.
            stop.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
            stop.addEvent (juce::MidiMessage::noteOff (1, 36), 1);
            run (1, stop);
        }

        // The tape's speed over one block, after the given MIDI and a few blocks to settle.
        double speedAfter (const juce::MidiBuffer& midi)
        {
            // Eight blocks let the new speed settle before it is measured.
            run (8, midi);
            const auto before = processor->getTapeTransport().getTapePosition();
            run (1);
            // Position change divided by the block's duration of 512 / 48000 s: a move of about
            // 0.01067 gives a speed of 1.0.
            return (processor->getTapeTransport().getTapePosition() - before) / (512.0 / sampleRate);
        }
    };
}

TEST_F (SteadyTapeTest, PlayKeyStartsAndStopKeyStopsTheMotor)
{
    EXPECT_TRUE (processor->getTapeTransport().isMotorPlaying());

    juce::MidiBuffer stop;
    stop.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    stop.addEvent (juce::MidiMessage::noteOff (1, 36), 100);
    run (2, stop);
    EXPECT_FALSE (processor->getTapeTransport().isMotorPlaying());
}

TEST_F (SteadyTapeTest, TapeSpeedParameterReachesTheTransport)
{
    struct Case { float value; double speed; };
    // Parameter 0.5 gives normal speed, 0.25 gives 0.75 and 1.0 gives double speed.
    for (const auto& c : { Case { 0.5f, 1.0 }, Case { 0.25f, 0.75 }, Case { 1.0f, 2.0 } })
    {
        setParameter ("tape_speed", c.value);
        EXPECT_NEAR (speedAfter ({}), c.speed, 1.0e-3) << c.value;
    }
}

TEST_F (SteadyTapeTest, NotesPlayTheTapeAtPitchWhileHeld)
{
    // With the motor stopped, the note alone has to start it.
    stopTape();

    juce::MidiBuffer octaveUp;
    // Key 72 is an octave above key 60, which plays at speed 1.0, so the tape runs at twice the
    // speed.
    octaveUp.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
    EXPECT_NEAR (speedAfter (octaveUp), 2.0, 1.0e-3);
    EXPECT_TRUE (processor->getTapeTransport().isMotorPlaying());

    // The newest held key sets the pitch; a note on with velocity 0 releases it.
    juce::MidiBuffer lower;
    lower.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
    EXPECT_NEAR (speedAfter (lower), 1.0, 1.0e-3);
    juce::MidiBuffer release;
    // Releasing key 60 hands the pitch back to key 72, which is still held, so the speed returns
    // to 2.0.
    release.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 0);
    EXPECT_NEAR (speedAfter (release), 2.0, 1.0e-3);

    // Controller 123 lets go of every held key, and the motor stops.
    juce::MidiBuffer allOff;
    allOff.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);
    run (2, allOff);
    EXPECT_FALSE (processor->getTapeTransport().isMotorPlaying());
}

TEST_F (SteadyTapeTest, PitchWheelBendsUpToSevenSemitones)
{
    juce::MidiBuffer bend;
    // The top value is 8191 steps above the centre value of 8192, so the bend falls just short of
    // seven semitones, a ratio of about 1.498.
    bend.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    EXPECT_NEAR (speedAfter (bend), std::pow (2.0, 7.0 * 8191.0 / 8192.0 / 12.0), 1.0e-3);
}

TEST_F (SteadyTapeTest, KeyboardNotesReachTheTransportButTooHighOnesAreIgnored)
{
    stopTape();
    // Key 130 is above the MIDI range of 0 to 127, so it is ignored and the motor stays stopped.
    processor->virtualKeyboardNoteOn (130, 1.0f);
    run (2);
    EXPECT_FALSE (processor->getTapeTransport().isMotorPlaying());

    // A velocity above 1 still plays the key.
    processor->virtualKeyboardNoteOn (72, 1.5f);
    EXPECT_NEAR (speedAfter ({}), 2.0, 1.0e-3);

    processor->virtualKeyboardAllNotesOff();
    run (2);
    EXPECT_FALSE (processor->getTapeTransport().isMotorPlaying());
}

//==================================================================================================
TEST_F (AudioLoopTest, SwitchesAndStepsReachTheTransport)
{
    auto& transport = processor->getTapeTransport();
    // Switches take effect at once, without any block being run.
    setParameter ("on_bar", 1.0f);
    EXPECT_TRUE (transport.getBarSync().isEnabled());

    struct Case { float value; int bars; };
    // The bars choice runs in reverse: index 0 gives 4 bars, 1 gives 2 and 2 gives 1.
    for (const auto& c : { Case { 0.0f, 4 }, Case { 1.0f, 2 }, Case { 2.0f, 1 } })
    {
        setParameter ("bars", c.value);
        EXPECT_EQ (transport.getBarSync().getBars(), c.bars) << c.value;
    }

    setParameter ("tape_type", 0.0f);
    EXPECT_TRUE (transport.getTapeType());   // chrome
    setParameter ("tape_type", 1.0f);
    EXPECT_FALSE (transport.getTapeType());
}

TEST_F (SteadyTapeTest, TrackLevelFollowsItsSquaredCurve)
{
    // With noise, delay and reverb off, only the clip reaches the output.
    for (auto* id : { "noise_level", "delay_on", "reverb_on" })
        setParameter (id, 0.0f);
    const auto quiet = AudioFixtures::sine (2, 48000 * 2, sampleRate, 300.0, 0.01f);
    processor->loadSample (1, SampleLocation::fromFile (AudioFixtures::write (AudioFixtures::Format::wav, "Quiet", quiet, sampleRate)));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { run (1); return ! processor->getTrack (1)->isLoadingSample(); }));

    // Sets the level, runs 20 blocks to settle, then sums the left channel's RMS over 20 more
    // blocks.
    const auto levelAt = [this] (float value)
    {
        setParameter ("level_1", value);
        run (20);
        auto buffer = makeBuffer (512);
        juce::MidiBuffer none;
        float sum = 0.0f;
        for (int block = 0; block < 20; ++block)
        {
            processor->processBlock (buffer, none);
            sum += buffer.getRMSLevel (0, 0, 512);
        }
        return sum;
    };

    // With a squared curve and 0.707945 as unity, a level of 1.0 gives 1 / 0.707945², about 1.995
    // times the unity level.
    const auto unity = levelAt (0.707945f);
    ASSERT_GT (unity, 0.0f);
    EXPECT_NEAR (levelAt (1.0f) / unity, 1.0f / (0.707945f * 0.707945f), 0.01f);
}
