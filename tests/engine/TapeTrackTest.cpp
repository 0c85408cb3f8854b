/*
 * Tests TapeTrack by driving a seeded, noise-free TapeTransport and one track in 32-sample steps,
 * always processing the transport before the track so the track renders the span the transport
 * just moved over. The Rig fixture installs decoded samples, places clips on the tape and reads
 * the direct output from io channels 2 and 3. Most tests compare that output with directOutputOf,
 * a drive-0 model of the chain. The tests cover clip entry and exit fades, source reading forwards
 * and reversed, offset jumps and loop restarts, strip routing, meters, hiss, allocation-free
 * steps, listener threading, and table tests of three static helpers.
 */
#include "engine/DriveStage.h"
#include "engine/TapeSaturator.h"
#include "engine/TapeTrack.h"
#include "support/AudioFixtures.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace
{
    // Every step runs at 44100 Hz, so the 88200-sample fixtures hold 2 s of source and 220 samples
    // are 0.005 s.
    constexpr double sampleRate = 44100.0;
    // Block size of each step; expectedCrossing maps a step onto indices 0 to 31 for this reason.
    constexpr int stepSamples = 32;
    // Gain of the direct output after the saturator, shared by the reference model and the
    // pre-strip test.
    constexpr float directGain = 0.348f;

    // The tape chain at drive 0 for a small signal: atan (0.8 x), then the saturator's 0.8 into its
    // curve, then the direct output's gain. Small signals keep the saturator's envelope below 1,
    // which makes it memoryless.
    float directOutputOf (float x)
    {
        // For the 1e-3 constant used below, atan (0.0008) is almost 0.0008, so 0.00064 enters the
        // saturator's curve, well inside its small-signal range.
        return directGain * TapeSaturator::shape (std::atan (0.8f * x) * 0.8f);
    }

    // Records listener callbacks so tests can check both how many notifications came and, for the
    // bool ones, their values in arrival order.
    struct EventLog : TapeTrack::Listener
    {
        void clipDataChanged (TapeTrack&) override                        { ++dataChanges; }
        void clipReversedChanged (TapeTrack&, bool reversed) override     { reversals.push_back (reversed); }
        void displayNameChanged (TapeTrack&) override                     { ++nameChanges; }
        // Keeps only the third argument, whether the clip was installed; the second bool is
        // ignored.
        void clipLoaded (TapeTrack&, bool, bool installed) override       { loaded.push_back (installed); }
        void recordArmedChanged (TapeTrack&, bool armed) override
        {
            arms.push_back (armed);
            // The && latches: one arm callback off the message thread leaves this false for good.
            armsOnMessageThread = armsOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        int dataChanges = 0;
        int nameChanges = 0;
        std::vector<bool> reversals, loaded, arms;
        bool armsOnMessageThread = true;
    };

    /** A transport and a track with every random source seeded and the tape made predictable:
        no wobble, no hiss, no dropouts, the quickest lag, Chrome tape and drive 0 unless a test
        asks otherwise. */
    struct Rig
    {
        // The track takes the transport by reference and the seed for its random sources; track
        // settings are made before its prepareToPlay, which other tests rely on to put settings at
        // their targets at once, so drive starts at 0 without a ramp.
        explicit Rig (juce::int64 noiseSeed = 1, int trackNumber = 1)
            : transport (1234), track (trackNumber, transport, noiseSeed)
        {
            TestSupport::clearTestRoot();
            transport.prepareToPlay (sampleRate);
            transport.setWobble (0.0f);
            transport.setNoiseLevel (0.0f);
            transport.setDropouts (0.0f);
            transport.setTapeLag (0.0f);
            transport.setTapeType (true);
            track.setDrive (0.0f);
            track.prepareToPlay (sampleRate);
            clearBuffers();
        }

        void clearBuffers()
        {
            io.clear();
            reverb.clear();
            delay.clear();
        }

        // Installs a sample on the track at its next step; the clip is fitted to it from start 0.
        void install (juce::AudioBuffer<float> sample)
        {
            // The decoded sample is only queued here; the step that follows is where the track
            // installs it. That step also advances the stopped transport by one block.
            track.setLoadInitiatedByUser (true);
            track.deliverDecodedSample (std::move (sample), sampleRate);
            step();
        }

        // Start and end are tape times in seconds; source time is tape time minus offset, so place
        // (0.5, 1.5, 0.5) reads source 0 at the clip's entry.
        void place (float start, float end, float offset)
        {
            track.setStart (start);
            track.setEnd (end);
            track.setOffset (offset);
        }

        // One step of the transport, then of the track; input is the record input of the step.
        void step (const std::function<float (int)>& input = {})
        {
            // The transport must move first: the track reads this step's start and end positions
            // to place crossings and fades.
            transport.process();
            trackStep (input);
        }

        void trackStep (const std::function<float (int)>& input = {})
        {
            // Cleared every step because the track writes into io; channels 0 and 1 carry the
            // record input in and the strip output out.
            io.clear();
            if (input)
                for (int i = 0; i < stepSamples; ++i)
                    io.setSample (0, i, input (i)), io.setSample (1, i, input (i));

            // The final true asks for the direct output, which direct() reads from channel 2.
            track.process (io, reverb, delay, true);
        }

        // Plays from the tape's start until the tape runs at speed with its gain settled.
        void startTape()
        {
            transport.play (true);
            // Gives up after 400 steps (about 0.29 s); the asserts below then fail the test rather
            // than letting it run on a stopped tape.
            for (int i = 0; i < 400 && ! (transport.isTapeRunning() && transport.getGain() == 1.0f); ++i)
                step();
            ASSERT_TRUE (transport.isTapeRunning());
            ASSERT_EQ (transport.getGain(), 1.0f);
        }

        // Steps until the next step would cross the tape time; the step itself is left to the caller.
        bool stepUntilBefore (double tapeTime, int limit = 100000)
        {
            for (int i = 0; i < limit; ++i)
            {
                // Predicts where the next step ends: at speed 1 a step covers 32 / 44100, about
                // 0.000726 s of tape.
                const auto next = transport.getTapePosition() + transport.getCurrentSpeed() * stepSamples / sampleRate;
                // Returning here leaves the crossing step unplayed, so the caller can process the
                // transport alone and compute the crossing sample before the track renders it.
                if (next >= tapeTime)
                    return true;
                step();
            }
            // Limit reached without getting near the tape time, which the callers' ASSERT_TRUE
            // turns into a failure.
            return false;
        }

        float direct (int i) const      { return io.getSample (2, i); }

        // Declared before track so it is constructed first, as the track's constructor receives
        // it.
        TapeTransport transport;
        TapeTrack track;
        // Four io channels: 0 and 1 for input and strip output, 2 and 3 for the direct output.
        juce::AudioBuffer<float> io { 4, stepSamples }, reverb { 2, stepSamples }, delay { 2, stepSamples };
    };

    // The crossing sample of a step as the tracks place it: the tape time mapped onto samples 0 to 31.
    int expectedCrossing (double x, const TapeTransport& transport)
    {
        const auto p0 = transport.getStepStartPosition();
        const auto p1 = transport.getTapePosition();
        // Forward only and without wrapping, unlike TapeTrack::getCrossingIndex; returns -1 when
        // the time is outside the step.
        if (x < p0 || x > p1)
            return -1;
        // For p0 1.0, p1 1.032 and x 1.008: 0.008 × 31 / 0.032 = 7.75, which rounds to 8.
        return (int) std::round ((x - p0) * 31.0 / (p1 - p0));
    }

    // Copies the left direct output from fromSample through sample 31, so a crossing step
    // contributes only its part after the crossing.
    std::vector<float> directOutput (Rig& rig, int fromSample)
    {
        std::vector<float> samples;
        for (int i = fromSample; i < stepSamples; ++i)
            samples.push_back (rig.direct (i));
        return samples;
    }
}

//==================================================================================================
TEST (TapeTrack, EnteringForwardsIsSilentUntilTheCrossingThenFadesInOverFiveMilliseconds)
{
    Rig rig;
    // A small constant keeps the saturator memoryless, so every output sample can be divided by
    // one settled level.
    rig.install (AudioFixtures::constant (2, 88200, 1.0e-3f));
    rig.place (0.5f, 1.5f, 0.5f);
    rig.startTape();

    // The step just played ended before 0.5, so all of it must be silent.
    ASSERT_TRUE (rig.stepUntilBefore (0.5));
    for (int i = 0; i < stepSamples; ++i)
        ASSERT_EQ (rig.direct (i), 0.0f);

    // Moves the transport alone so the crossing can be computed from this step's positions before
    // the track plays it.
    rig.transport.process();
    const auto k = expectedCrossing (0.5, rig.transport);
    ASSERT_GE (k, 0);
    rig.trackStep();

    for (int i = 0; i < k; ++i)
        EXPECT_EQ (rig.direct (i), 0.0f) << i;

    auto faded = directOutput (rig, k);
    for (int s = 0; s < 10; ++s)
    {
        rig.step();
        const auto more = directOutput (rig, 0);
        faded.insert (faded.end(), more.begin(), more.end());
    }

    const auto settled = directOutputOf (1.0e-3f);
    // The fade advances speed / 220 per output sample, so at speed 1 it reaches 1 after 220
    // samples, 0.005 s of source.
    const auto increment = (float) std::abs (rig.transport.getCurrentSpeed() / 220.0);
    auto fade = 0.0f;

    for (size_t j = 0; j < faded.size(); ++j)
    {
        // A quarter-sine fade-in, since 1.5707964 is π / 2 as a float; at fade 0.5 it gives about
        // 0.7071.
        const auto expected = fade < 1.0f ? std::sin (fade * 1.5707964f) : 1.0f;
        EXPECT_NEAR (faded[j] / settled, expected, 1.0e-4f) << j;
        if (fade < 1.0f)
            fade += increment;
    }

    // 0.005 s of source at normal speed: 220 samples.
    EXPECT_LT (faded[200] / settled, 0.9999f);
    // Sample 225 is past the 220-sample fade, so the level must have settled.
    EXPECT_NEAR (faded[225] / settled, 1.0f, 1.0e-5f);
}

TEST (TapeTrack, ClipPlaysItsSourceAtTheTapesPosition)
{
    Rig rig;
    // Sample q of this ramp holds (q + 1) × 1e-7, so the output level tells which source sample
    // was read.
    rig.install (AudioFixtures::ramp (2, 88200, 1.0e-7f));
    rig.place (0.25f, 1.75f, 0.1f);
    rig.startTape();
    // At tape 0.6 the clip reads source 0.5 s, sample 22050, long after its entry fade at 0.25
    // ended.
    ASSERT_TRUE (rig.stepUntilBefore (0.6));

    for (int s = 0; s < 5; ++s)
    {
        rig.step();
        const auto p0 = rig.transport.getStepStartPosition();
        const auto speed = rig.transport.getCurrentSpeed();

        for (int i = 0; i < stepSamples; ++i)
        {
            // Sample q of the ramp holds (q + 1) x 1e-7; source time is tape time - offset.
            const auto q = (p0 + i * speed / sampleRate - 0.1) * sampleRate;
            // Tolerance is relative: within 0.02 % of the predicted level, so a source position
            // off by a few samples in 22050 would fail.
            EXPECT_NEAR (rig.direct (i) / directOutputOf ((float) ((q + 1.0) * 1.0e-7)), 1.0f, 2.0e-4f) << s << " " << i;
        }
    }
}

TEST (TapeTrack, ReversedClipStartsAtTheLoopsLastSample)
{
    Rig rig;
    rig.install (AudioFixtures::ramp (2, 88200, 1.0e-6f));
    rig.place (0.5f, 1.5f, 0.5f);
    rig.track.setSourceLoopStart (0.1f);
    // With the source loop reversed, the first sample read at the entry is 8819.
    rig.track.setSourceLoopEnd (0.2f);   // samples 4410 to 8819
    rig.track.setReversed (true);
    rig.startTape();

    ASSERT_TRUE (rig.stepUntilBefore (0.5));
    rig.transport.process();
    const auto k = expectedCrossing (0.5, rig.transport);
    ASSERT_GE (k, 0);
    rig.trackStep();

    auto played = directOutput (rig, k);
    for (int s = 0; s < 12; ++s)
    {
        rig.step();
        const auto more = directOutput (rig, 0);
        played.insert (played.end(), more.begin(), more.end());
    }

    // Once the head's fade-in is over, sample j after the entry reads source position 8819 - j.
    const auto speed = rig.transport.getCurrentSpeed();
    // Starts at 240, past the 220-sample fade-in at speed 1.
    for (size_t j = 240; j < played.size(); ++j)
    {
        // Reversed reading moves back one source sample per output sample at speed 1; j 240 reads
        // 8579, level 8580 × 1e-6.
        const auto q = 8819.0 - (double) j * speed;
        EXPECT_NEAR (played[j] / directOutputOf ((float) ((q + 1.0) * 1.0e-6)), 1.0f, 2.0e-4f) << j;
    }
}

namespace
{
    class TapeTrackLeaving : public ::testing::TestWithParam<float> {};
}

TEST_P (TapeTrackLeaving, FadesOutBeforeTheClipsEndAndStaysSilent)
{
    // At pitch 2 the head's fade covers 0.005 s of source in half the tape time, so the head is
    // silent for the last 2.5 ms of the clip: it must stay so up to the edge.
    const auto pitch = GetParam();
    // Pitch is the parameter; the test runs at 1 and 2.
    Rig rig;
    rig.install (AudioFixtures::constant (2, 88200, 1.0e-3f));
    rig.place (0.2f, 0.6f, 0.2f);
    rig.track.setPitch (pitch);
    rig.startTape();

    // 0.595 is 0.005 s before the clip's end at 0.6, where the head's fade-out begins.
    ASSERT_TRUE (rig.stepUntilBefore (0.595));
    rig.transport.process();
    const auto k = expectedCrossing (0.595, rig.transport);
    ASSERT_GE (k, 0);
    rig.trackStep();

    const auto settled = directOutputOf (1.0e-3f);
    for (int i = 0; i < k; ++i)
        EXPECT_NEAR (rig.direct (i) / settled, 1.0f, 1.0e-5f) << i;

    auto faded = directOutput (rig, k);
    for (int s = 0; s < 40; ++s)
    {
        rig.step();
        const auto more = directOutput (rig, 0);
        faded.insert (faded.end(), more.begin(), more.end());
    }

    // At pitch 2 the increment doubles to about 1 / 110, so the fade ends after 110 samples and
    // the remaining samples must be zero.
    const auto increment = (float) std::abs (pitch * rig.transport.getCurrentSpeed() / 220.0);
    auto fade = 0.0f;
    for (size_t j = 0; j < faded.size(); ++j)
    {
        const auto expected = fade < 1.0f ? std::cos (fade * 1.5707964f) : 0.0f;
        // ASSERT stops at the first wrong sample instead of reporting the whole tail.
        ASSERT_NEAR (faded[j] / settled, expected, 1.0e-4f) << j;
        if (fade < 1.0f)
            fade += increment;
    }

    // 40 more steps are 1280 samples, about 0.029 s, so the silence is checked past the clip's end
    // at 0.6.
    EXPECT_GT (rig.transport.getTapePosition(), 0.61);
}

INSTANTIATE_TEST_SUITE_P (Pitches, TapeTrackLeaving, ::testing::Values (1.0f, 2.0f));

TEST (TapeTrack, ClipWhoseEndIsNotAfterItsStartIsSilentEverywhere)
{
    // One reversed clip and one of zero length; both must be silent.
    for (const auto [start, end] : { std::pair { 0.7f, 0.2f }, std::pair { 0.4f, 0.4f } })
    {
        Rig rig;
        // With a 1 s tape, 1379 steps of 32 samples (44128 samples) just exceed one pass, so the
        // loop below crosses both edges and the wrap twice.
        rig.transport.setTapeLength (1.0f);
        rig.install (AudioFixtures::constant (2, 88200, 0.5f));
        rig.place (start, end, 0.0f);
        rig.startTape();

        // Two passes of the looped tape, across both edges and the wrap.
        for (int s = 0; s < 2 * 1379; ++s)
        {
            rig.step();
            for (int i = 0; i < stepSamples; ++i)
                ASSERT_EQ (rig.direct (i), 0.0f) << start << " " << end << " step " << s;
        }

        // The instance getFadeGain must also report 0 at every tested tape time, not only produce
        // silent audio.
        for (double t = 0.0; t < 1.0; t += 0.01)
            EXPECT_EQ (rig.track.getFadeGain (t), 0.0f);
    }
}

TEST (TapeTrack, ChangingTheOffsetInsideTheClipCrossfadesToTheNewReading)
{
    Rig rig;
    rig.install (AudioFixtures::ramp (2, 88200, 1.0e-7f));
    rig.place (0.1f, 1.9f, 0.1f);
    rig.startTape();
    // At tape 0.8 the clip reads source 0.7 s, well inside the 0.1 to 1.9 clip.
    ASSERT_TRUE (rig.stepUntilBefore (0.8));
    rig.step();

    // A jump of 0.5 s in the source would be a step of 22050 x 1e-7 in the output without the fade.
    std::vector<float> around = directOutput (rig, 0);
    // The reading jumps from tape − 0.1 to tape − 0.6, 22050 source samples earlier.
    rig.track.setOffset (0.6f);

    for (int s = 0; s < 12; ++s)
    {
        rig.step();
        const auto more = directOutput (rig, 0);
        around.insert (around.end(), more.begin(), more.end());
    }

    const auto jump = std::abs (directOutputOf (22050.0f * 1.0e-7f));
    float largestStep = 0.0f;
    for (size_t i = 1; i < around.size(); ++i)
        largestStep = std::max (largestStep, std::abs (around[i] - around[i - 1]));
    // Any step larger than 2 % of the unfaded jump means the change was not crossfaded.
    EXPECT_LT (largestStep, jump * 0.02f);

    // Afterwards the clip reads the new position, lined up with the tape.
    const auto p0 = rig.transport.getStepStartPosition();
    const auto speed = rig.transport.getCurrentSpeed();
    for (int i = 0; i < stepSamples; ++i)
    {
        const auto q = (p0 + i * speed / sampleRate - 0.6) * sampleRate;
        EXPECT_NEAR (rig.direct (i) / directOutputOf ((float) ((q + 1.0) * 1.0e-7)), 1.0f, 2.0e-4f) << i;
    }
}

TEST (TapeTrack, ClipCoveringTheTapeRestartsWithACrossfade)
{
    Rig rig;
    // The clip fills the whole 0.5 s tape, so each pass reads source samples 0 to 22050 and then
    // starts again.
    rig.transport.setTapeLength (0.5f);
    rig.install (AudioFixtures::ramp (2, 88200, 1.0e-7f));
    rig.place (0.0f, 0.5f, 0.0f);
    rig.startTape();

    std::vector<float> played;
    // 690 steps are 22080 samples, just over one pass, so three passes give at least two restarts.
    for (int s = 0; s < 3 * 690; ++s)
    {
        rig.step();
        const auto more = directOutput (rig, 0);
        played.insert (played.end(), more.begin(), more.end());
    }

    // Each pass restarts the ramp from its first sample: the level falls back, never jumping.
    const auto top = directOutputOf (22050.0f * 1.0e-7f);
    float largestStep = 0.0f;
    int restarts = 0;
    for (size_t i = 1; i < played.size(); ++i)
    {
        largestStep = std::max (largestStep, std::abs (played[i] - played[i - 1]));
        // Counts each falling sample while the level is near the top; one crossfaded restart may
        // count several times, so the check is at least two rather than exactly.
        if (played[i - 1] > 0.9f * top && played[i] < played[i - 1])
            ++restarts;
    }

    EXPECT_GE (restarts, 2);
    EXPECT_LT (largestStep, top * 0.02f);
}

TEST (TapeTrack, NormalTapeIsDarkerThanChrome)
{
    const auto level = [] (bool chrome)
    {
        Rig rig;
        rig.transport.setTapeType (chrome);
        // A 10 kHz sine exposes the high-frequency loss of the tape types.
        rig.install (AudioFixtures::sine (2, 88200, sampleRate, 10000.0, 1.0e-3f));
        rig.place (0.0f, 2.0f, 0.0f);
        rig.startTape();

        double sum = 0.0;
        for (int s = 0; s < 200; ++s)
        {
            rig.step();
            for (int i = 0; i < stepSamples; ++i)
                sum += (double) rig.direct (i) * rig.direct (i);
        }
        // Energy in dB over 200 steps; Normal tape (false) must be more than 4 dB below Chrome.
        return 10.0 * std::log10 (sum);
    };

    EXPECT_LT (level (false), level (true) - 4.0);
}

TEST (TapeTrack, DirectOutputIsThePreStripSignalEvenWhenMuted)
{
    Rig rig;
    // Mute, level, pan and high EQ all change the strip; none of them may touch the direct output.
    rig.track.setMuted (true);
    rig.track.setLevel (0.3f);
    rig.track.setPan (0.8f);
    rig.track.setHighEq (9.0f);
    rig.track.setRecordArmed (true);
    rig.transport.setInputMonitoring (true);

    // The monitored input runs through the track's input drive and saturator before the strip.
    DriveStage drive (0.0f);
    TapeSaturator saturator;
    const auto input = [] (int n) { return 0.6f * (float) std::sin (0.05 * n); };

    int n = 0;
    for (int s = 0; s < 40; ++s)
    {
        rig.step ([&] (int i) { return input (n + i); });

        float left[stepSamples], right[stepSamples];
        for (int i = 0; i < stepSamples; ++i)
            left[i] = right[i] = input (n + i);
        drive.process (left, right, stepSamples);
        saturator.process (left, right, stepSamples, 0.0f);

        if (s >= 10)   // the monitoring gain has settled at 1
        {
            for (int i = 0; i < stepSamples; ++i)
            {
                // Exact equality: the direct output is the input through drive 0 and the
                // saturator, times directGain.
                ASSERT_EQ (rig.io.getSample (2, i), left[i] * directGain) << s << " " << i;
                ASSERT_EQ (rig.io.getSample (3, i), right[i] * directGain) << s << " " << i;
                // The strip is muted, so its output channels stay silent.
                ASSERT_EQ (rig.io.getSample (0, i), 0.0f);
                ASSERT_EQ (rig.io.getSample (1, i), 0.0f);
            }
        }

        n += stepSamples;
    }
}

TEST (TapeTrack, SoloedElsewhereSilencesTheTrackButNotItsDirectOutput)
{
    Rig rig;
    rig.track.setRecordArmed (true);
    rig.transport.setInputMonitoring (true);
    // Another track's solo silences this unsoloed track's strip.
    rig.transport.setAnySoloActive (true);

    for (int s = 0; s < 20; ++s)
        rig.step ([] (int i) { return i % 2 == 0 ? 0.2f : -0.2f; });

    // The direct output keeps playing while the strip is silenced.
    EXPECT_NE (rig.io.getSample (2, 5), 0.0f);
    EXPECT_EQ (rig.io.getSample (0, 5), 0.0f);

    rig.track.setSoloed (true);
    for (int s = 0; s < 3; ++s)
        rig.step ([] (int i) { return i % 2 == 0 ? 0.2f : -0.2f; });
    // Soloing this track brings its strip back within three steps.
    EXPECT_NE (rig.io.getSample (0, 5), 0.0f);
}

TEST (TapeTrack, SendsAddFourTimesTheSendGainOfTheStripOutput)
{
    Rig rig;
    rig.track.setReverbSend (0.25f);
    rig.track.setDelaySend (0.125f);
    // The sends are set before prepareToPlay so they start at their targets with no ramp.
    rig.track.prepareToPlay (sampleRate);   // the sends at their targets at once
    rig.track.setRecordArmed (true);
    rig.transport.setInputMonitoring (true);

    for (int s = 0; s < 20; ++s)
    {
        rig.transport.process();
        rig.io.clear();
        for (int i = 0; i < stepSamples; ++i)
            rig.io.setSample (0, i, 0.3f), rig.io.setSample (1, i, -0.1f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < stepSamples; ++i)
                rig.reverb.setSample (c, i, 1.0f), rig.delay.setSample (c, i, 2.0f);

        // False skips the direct output; the strip output lands in channels 0 and 1.
        rig.track.process (rig.io, rig.reverb, rig.delay, false);
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < stepSamples; ++i)
        {
            const auto x = rig.io.getSample (c, i);
            EXPECT_NE (x, 0.0f);
            // Reverb send 0.25 × 4 = 1, so the reverb buffer gains exactly the strip output.
            EXPECT_FLOAT_EQ (rig.reverb.getSample (c, i), 1.0f + x);
            // Delay send 0.125 × 4 = 0.5, half the strip output.
            EXPECT_FLOAT_EQ (rig.delay.getSample (c, i), 2.0f + 0.5f * x);
        }
    }
}

TEST (TapeTrack, PreparedStripStartsAtItsTargets)
{
    Rig rig;
    rig.track.setPan (-1.0f);
    rig.track.setDelaySend (0.25f);
    // Pan −1 and delay send 0.25 are set before prepareToPlay, so both start at their targets.
    rig.track.prepareToPlay (sampleRate);
    rig.track.setRecordArmed (true);
    rig.transport.setInputMonitoring (true);

    // Within the first steps, long before a pan or send ramp could have got there.
    for (int s = 0; s < 8; ++s)
    {
        // Cleared each step so the send's contribution can be read without accumulation.
        rig.delay.clear();
        rig.step ([] (int i) { return i % 2 == 0 ? 0.25f : -0.25f; });
    }

    for (int i = 0; i < stepSamples; ++i)
    {
        EXPECT_NE (rig.io.getSample (0, i), 0.0f);
        EXPECT_EQ (rig.io.getSample (1, i), 0.0f);
        // A send of 0.25 times 4 is 1, so the delay buffer equals the left strip output.
        EXPECT_EQ (rig.delay.getSample (0, i), rig.io.getSample (0, i));
    }
}

TEST (TapeTrack, MetersReadTheStripOutputAndTheDrivenSignal)
{
    LevelMeterSource unitSine;
    std::vector<float> sine (44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) std::sin (juce::MathConstants<double>::twoPi * 441.0 * (double) i / sampleRate);
    unitSine.measure (sine.data(), sine.data(), (int) sine.size());
    // A unit sine reads 0.7071, its RMS, showing the meter reports RMS.
    EXPECT_NEAR (unitSine.leftLevel, 0.7071f, 0.002f);

    Rig rig;
    rig.track.setPan (-1.0f);
    rig.track.prepareToPlay (sampleRate);
    rig.track.setRecordArmed (true);
    rig.transport.setInputMonitoring (true);

    double sum = 0.0;
    int counted = 0;
    for (int s = 0; s < 1400; ++s)
    {
        rig.step ([s] (int i) { return 0.5f * (float) std::sin (0.0628 * (s * stepSamples + i)); });
        // Only the last 100 steps are measured, after the meter and the strip have settled.
        if (s >= 1300)
            for (int i = 0; i < stepSamples; ++i, ++counted)
                sum += (double) rig.io.getSample (0, i) * rig.io.getSample (0, i);
    }

    const auto rms = std::sqrt (sum / counted);
    // The level meter must read the RMS of the strip output within 3 %.
    EXPECT_NEAR (rig.track.getLevelMeter().leftLevel, rms, rms * 0.03);
    EXPECT_LT (rig.track.getLevelMeter().rightLevel, 1.0e-6f);   // hard left
    // The drive meter must read the driven signal, not near zero.
    EXPECT_GT (rig.track.getDriveMeter().leftLevel, rig.track.getLevelMeter().leftLevel * 0.5f);
}

TEST (TapeTrack, HissIsDeterministicForASeed)
{
    const auto run = [] (juce::int64 seed)
    {
        Rig rig (seed);
        rig.transport.setNoiseLevel (1.0f);
        rig.transport.setDropouts (0.6f);
        // No place call: the clip keeps its default placement.
        rig.install (AudioFixtures::sine (2, 44100, sampleRate, 220.0, 0.2f));
        rig.startTape();

        std::vector<float> out;
        for (int s = 0; s < 300; ++s)
        {
            rig.step();
            for (int i = 0; i < stepSamples; ++i)
                out.push_back (rig.io.getSample (0, i));
        }
        return out;
    };

    const auto first = run (77);
    EXPECT_EQ (first, run (77));
    // A different seed must give different hiss and dropouts.
    EXPECT_NE (first, run (78));
}

TEST (TapeTrack, EmptyTrackHissesWhileTheTapeRuns)
{
    Rig rig;
    rig.transport.setNoiseLevel (1.0f);
    for (int s = 0; s < 50; ++s)
        rig.step();
    // With the tape stopped the empty track makes no sound.
    EXPECT_EQ (rig.direct (3), 0.0f);   // the tape stands

    rig.startTape();
    float peak = 0.0f;
    for (int s = 0; s < 50; ++s)
    {
        rig.step();
        for (int i = 0; i < stepSamples; ++i)
            peak = std::max (peak, std::abs (rig.direct (i)));
    }
    EXPECT_GT (peak, 0.0f);
    // Hiss is present but quiet, below 0.1 at full noise level.
    EXPECT_LT (peak, 0.1f);
}

TEST (TapeTrack, StepAllocatesNothing)
{
    Rig rig;
    rig.install (AudioFixtures::ramp (2, 88200, 1.0e-6f));
    rig.place (0.2f, 0.4f, 0.2f);
    // A second sample queued before any step, so the first steps must install it without
    // allocating.
    rig.track.deliverDecodedSample (AudioFixtures::ramp (1, 44100, 1.0e-6f), sampleRate);   // installed below
    rig.track.setRecordArmed (true);
    rig.transport.setNoiseLevel (0.5f);
    rig.transport.setDropouts (0.8f);
    rig.transport.play (true);

    std::size_t allocations = 0;
    const auto steps = [&] (int count, bool directOut)
    {
        // Counts allocations while it exists; the whole loop runs inside its lifetime.
        const AllocationCounter counter;
        for (int s = 0; s < count; ++s)
        {
            rig.transport.process();
            rig.io.clear();
            for (int i = 0; i < stepSamples; ++i)
                rig.io.setSample (0, i, 0.1f);
            // Switching between mono and stereo record input every step must not allocate either.
            rig.track.setRecordInputStereo (s % 2 == 0);
            rig.track.process (rig.io, rig.reverb, rig.delay, directOut);
        }
        allocations += counter.getCount();
    };

    steps (300, true);   // installs, enters, leaves
    rig.track.setOffset (0.25f);
    rig.transport.setInputMonitoring (true);
    steps (300, false);
    rig.track.setReversed (true);
    // Reversal and a locator jump to 0.3 make the last phase reach new reading positions.
    rig.transport.locatorTriggered (0.3f);
    steps (300, true);

    EXPECT_EQ (allocations, 0u);
}

//==================================================================================================
namespace
{
    struct CrossingCase
    {
        const char* name;
        double x, p0, p1, length, speed;
        int expected;
    };

    // Lets gtest print the case name instead of the struct's bytes.
    void PrintTo (const CrossingCase& c, std::ostream* os)   { *os << c.name; }

    // Arguments are tape time, step start, step end, tape length and speed. Wraps go round the
    // tape: 9.99 to 0.022 covers 0.032, and 0.01 lies 0.02 in, so 0.02 × 31 / 0.032 = 19.4 gives
    // 19; −0.005 folds to 9.995, 0.005 in, giving 5.
    const CrossingCase crossingCases[] = {
        { "StartOfStep",                   1.0,   1.0,   1.032, 10.0,  1.0,  0 },
        { "EndOfStep",                     1.032, 1.0,   1.032, 10.0,  1.0,  31 },
        { "Middle",                        1.008, 1.0,   1.032, 10.0,  1.0,  8 },
        { "NotInThisStep",                 2.0,   1.0,   1.032, 10.0,  1.0,  -1 },
        { "WrapsOverTheTapeEnd",           0.01,  9.99,  0.022, 10.0,  1.0,  19 },
        { "TimeBeyondTheTapeIsFolded",     10.01, 9.99,  0.022, 10.0,  1.0,  19 },
        { "NegativeTimeIsFolded",          -0.005, 9.99, 0.022, 10.0,  1.0,  5 },
        { "Backwards",                     1.024, 1.032, 1.0,   10.0, -1.0,  8 },
        { "BackwardsOverTheTapeStart",     9.995, 0.01,  9.978, 10.0, -1.0,  15 },
        { "TapeDidNotMove",                1.0,   1.0,   1.0,   10.0,  1.0,  -1 },
        { "NoTape",                        1.0,   1.0,   1.5,   0.0,   1.0,  -1 },
    };

    class CrossingIndex : public ::testing::TestWithParam<CrossingCase> {};

    struct FadeCase
    {
        const char* name;
        TapeTrack::FadeShape clip;
        double t;
        float expected;
    };

    void PrintTo (const FadeCase& c, std::ostream* os)   { *os << c.name; }

    // Clip 1 s to 3 s unless the case says otherwise.
    const FadeCase fadeCases[] = {
        { "NoFadesIsUnity",              { 1.0f, 3.0f, 0.0f, 0.0f, 0.5f, 0.5f }, 2.0,   1.0f },
        { "BeforeTheClipIsSilent",       { 1.0f, 3.0f, 0.0f, 0.0f, 0.5f, 0.5f }, 0.999, 0.0f },
        { "AfterTheClipIsSilent",        { 1.0f, 3.0f, 0.0f, 0.0f, 0.5f, 0.5f }, 3.001, 0.0f },
        { "EmptyClipIsSilent",           { 3.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f }, 2.0,   0.0f },
        { "LinearFadeInHalfway",         { 1.0f, 3.0f, 0.5f, 0.0f, 0.5f, 0.5f }, 1.25,  0.5f },
        { "SlowFadeInHalfway",           { 1.0f, 3.0f, 0.5f, 0.0f, 1.0f, 0.5f }, 1.25,  0.0625f },
        { "FastFadeInHalfway",           { 1.0f, 3.0f, 0.5f, 0.0f, 0.0f, 0.5f }, 1.25,  0.9375f },
        { "ThreeQuarterCurveHalfway",    { 1.0f, 3.0f, 0.5f, 0.0f, 0.75f, 0.5f }, 1.25, 0.28125f },
        { "QuarterCurveHalfway",         { 1.0f, 3.0f, 0.5f, 0.0f, 0.25f, 0.5f }, 1.25, 0.71875f },
        { "LinearFadeOutHalfway",        { 1.0f, 3.0f, 0.0f, 1.0f, 0.5f, 0.5f }, 2.5,   0.5f },
        { "SlowFadeOutStartsSlowAtEdge", { 1.0f, 3.0f, 0.0f, 1.0f, 0.5f, 1.0f }, 2.5,   0.0625f },
        { "FadeLongerThanClipIsClipped", { 1.0f, 3.0f, 5.0f, 0.0f, 0.5f, 0.5f }, 2.0,   0.5f },
        { "OverlappingFadesTakeTheLess", { 1.0f, 3.0f, 2.0f, 2.0f, 0.5f, 0.5f }, 1.5,   0.25f },
        { "CurveBelowZeroCountsAsZero",  { 1.0f, 3.0f, 0.5f, 0.0f, -3.0f, 0.5f }, 1.25, 0.9375f },
    };

    class FadeGain : public ::testing::TestWithParam<FadeCase> {};
}

TEST_P (CrossingIndex, MapsTheStepOntoItsSamples)
{
    const auto c = GetParam();
    EXPECT_EQ (TapeTrack::getCrossingIndex (c.x, c.p0, c.p1, c.length, c.speed), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, CrossingIndex, ::testing::ValuesIn (crossingCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_P (FadeGain, FollowsTheCurves)
{
    const auto c = GetParam();
    EXPECT_NEAR (TapeTrack::getFadeGain (c.clip, c.t), c.expected, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Table, FadeGain, ::testing::ValuesIn (fadeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
TEST (TapeTrack, ReplacedSamplesAreFreedOnTheMessageThreadNotInTheStep)
{
    Rig rig;
    rig.install (AudioFixtures::constant (2, 4410, 0.1f));
    // A weak pointer watches the first sample without keeping it alive.
    std::weak_ptr<const TapeTrack::SampleData> first = rig.track.getSamplePlayer().getSample();
    ASSERT_FALSE (first.expired());

    // Two samples replace it before the audio thread looks: the step takes only the latest.
    rig.track.deliverDecodedSample (AudioFixtures::constant (2, 8820, 0.2f), sampleRate);
    rig.track.deliverDecodedSample (AudioFixtures::constant (2, 13230, 0.3f), sampleRate);
    // One step must skip the 8820-sample sample and install the 13230-sample one.
    rig.step();
    EXPECT_EQ (rig.track.getSamplePlayer().getNumSamples(), 13230);

    // The step dropped its reference to the first sample without freeing it.
    EXPECT_FALSE (first.expired());
    // Only running the message loop lets the old sample be freed.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return first.expired(); }));
}

TEST (TapeTrack, ClipSettersKeepTheirValuesUsable)
{
    Rig rig;
    EventLog log;
    rig.track.addListener (&log);

    // Fade lengths below 0 become 0, curves are held in 0 to 1, non-finite start and end become 0,
    // and pitches of 0 or below are ignored.
    rig.track.setFadeIn (-1.0f);
    rig.track.setFadeOut (2.0f);
    rig.track.setFadeInCurve (1.5f);
    rig.track.setFadeOutCurve (-0.5f);
    rig.track.setStart (std::numeric_limits<float>::quiet_NaN());
    rig.track.setEnd (std::numeric_limits<float>::infinity());
    rig.track.setPitch (0.0f);
    rig.track.setPitch (-2.0f);

    EXPECT_EQ (rig.track.getFadeIn(), 0.0f);
    EXPECT_EQ (rig.track.getFadeOut(), 2.0f);
    EXPECT_EQ (rig.track.getFadeInCurve(), 1.0f);
    EXPECT_EQ (rig.track.getFadeOutCurve(), 0.0f);
    EXPECT_EQ (rig.track.getStart(), 0.0f);
    EXPECT_EQ (rig.track.getEnd(), 0.0f);
    EXPECT_EQ (rig.track.getPitch(), 1.0f);
    // Four of these eight setters notify a data change.
    EXPECT_EQ (log.dataChanges, 4);

    rig.track.setReversed (false);
    // Setting the current value again notifies no one.
    EXPECT_TRUE (log.reversals.empty());
    rig.track.setReversed (true);
    EXPECT_EQ (log.reversals, std::vector<bool> { true });

    rig.track.removeListener (&log);
}

TEST (TapeTrack, PitchSetsThePitchedLength)
{
    Rig rig;
    rig.install (AudioFixtures::constant (2, 44100, 0.1f));
    // 44100 samples at 44100 Hz is 1 s.
    EXPECT_FLOAT_EQ (rig.track.getSampleLength(), 1.0f);

    rig.track.setPitch (2.0f);
    EXPECT_FLOAT_EQ (rig.track.getPitch(), 2.0f);
    // Pitch 2 plays the source twice as fast, halving its length on tape.
    EXPECT_FLOAT_EQ (rig.track.getPitchedSampleLength(), 0.5f);
    EXPECT_EQ (rig.track.getSourceSampleRate(), sampleRate);
}

TEST (TapeTrack, MonoSampleBufferIsTheChannelMeanReversedWithTheClip)
{
    Rig rig;
    juce::AudioBuffer<float> stereo (2, 4);
    for (int i = 0; i < 4; ++i)
        stereo.setSample (0, i, (float) i), stereo.setSample (1, i, (float) (3 * i));

    // Four samples is too short for the track to accept, so nothing is installed.
    rig.install (stereo);   // too short to be accepted: nothing installed
    EXPECT_EQ (rig.track.getMonoSampleBuffer().getNumSamples(), 0);

    juce::AudioBuffer<float> longer (2, 1000);
    for (int i = 0; i < 1000; ++i)
        longer.setSample (0, i, (float) i), longer.setSample (1, i, (float) (3 * i));
    rig.install (longer);

    auto mono = rig.track.getMonoSampleBuffer();
    ASSERT_EQ (mono.getNumChannels(), 1);
    ASSERT_EQ (mono.getNumSamples(), 1000);
    // Sample 10 is the mean of 10 and 30, which is 20.
    EXPECT_EQ (mono.getSample (0, 10), 20.0f);

    rig.track.setReversed (true);
    mono = rig.track.getMonoSampleBuffer();
    // Reversed, index 0 holds the last sample: the mean of 999 and 2997 is 1998.
    EXPECT_EQ (mono.getSample (0, 0), 2.0f * 999.0f);
}

TEST (TapeTrack, ArmingFromAnotherThreadIsToldOnTheMessageThread)
{
    Rig rig;
    EventLog log;
    rig.track.addListener (&log);

    // Arming from a non-message thread must set the flag at once and notify later, on the message
    // thread.
    std::thread automation ([&] { rig.track.setRecordArmed (true); });
    automation.join();

    EXPECT_TRUE (rig.track.isRecordArmed());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! log.arms.empty(); }));
    // Exactly one notification, carrying true.
    EXPECT_EQ (log.arms, std::vector<bool> { true });
    EXPECT_TRUE (log.armsOnMessageThread);

    rig.track.setRecordArmed (true);   // unchanged: nobody is told
    // Called on the message thread, so the notification arrives before this call returns.
    rig.track.setRecordArmed (false);  // the message thread: told at once
    EXPECT_EQ (log.arms, (std::vector<bool> { true, false }));

    rig.track.removeListener (&log);
}

//==================================================================================================
namespace
{
    struct NameCase
    {
        const char* label;
        SampleLocation location;
        const char* expected;
    };

    void PrintTo (const NameCase& c, std::ostream* os)   { *os << c.label; }

    // The name is the last path segment without its final extension; a patch takes its name from
    // the sample inside it, not from the patch path.
    const NameCase nameCases[] = {
        { "NoLocation",        {},                                                        "" },
        { "FileWithExtension", { SampleLocation::file, {}, "/loops/Drums/Kick 01.wav", 0 }, "Kick 01" },
        { "LastDotOnly",       { SampleLocation::file, {}, "/a/take.v2.flac", 0 },         "take.v2" },
        { "NoExtension",       { SampleLocation::pack, "Pack", "Pads/Warm", 0 },           "Warm" },
        { "CassetteSample",    { SampleLocation::patch, "/t/Tape.cassette", "bass.aif", 0 }, "bass" },
    };

    class TrackNames : public ::testing::TestWithParam<NameCase> {};
}

TEST_P (TrackNames, ComeFromTheLocationsPath)
{
    EXPECT_EQ (TapeTrack::getNameForLocation (GetParam().location), juce::String (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (Table, TrackNames, ::testing::ValuesIn (nameCases),
                          [] (const auto& info) { return std::string (info.param.label); });
