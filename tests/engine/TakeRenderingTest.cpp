/*
 * Tests the helpers that turn a recording pass into a take: the fade length, the loop intervals a
 * clip covers, and merging a recorded interval with ramps at chosen edges. They also cover finding
 * the largest silent gap on a loop and rendering a take from a linear pass or from loop runs over
 * an existing clip. Inputs are built at 1 kHz, so one sample is a millisecond and each ramp is
 * five samples long.
 */
#include "engine/TakeRendering.h"

#include <gtest/gtest.h>

using namespace TakeRendering;

namespace
{
    constexpr double rate = 1000.0;   // 1 kHz keeps the buffers small; fadeLength is 5 samples

    struct IntervalCase
    {
        const char* name;
        float start, end, loopSeconds;
        std::vector<TapeInterval> expected;
    };

    // A clip of a constant value, placed from start to end with source time 0 at start.
    TakeClip constantClip (float value, float seconds, float start, float end, int channels = 2)
    {
        auto data = std::make_shared<TapeTrack::SampleData>();
        data->buffer.setSize (channels, (int) (seconds * rate));
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (data->buffer.getWritePointer (channel), value, data->buffer.getNumSamples());
        data->sampleRate = rate;

        TakeClip clip;
        clip.player = std::make_unique<TapeTrack::SamplePlayer>();
        clip.player->setSample (data);
        clip.numSamples = data->buffer.getNumSamples();
        clip.mono = channels < 2;
        clip.shape.start = start;
        clip.shape.end = end;
        clip.offset = start;
        return clip;
    }

    // A clip with a player but no sample data, standing for a track with nothing on it.
    TakeClip emptyClip()
    {
        TakeClip clip;
        clip.player = std::make_unique<TapeTrack::SamplePlayer>();
        return clip;
    }

    // What a pass laid onto a loop: value over the given ranges.
    juce::AudioBuffer<float> recordedLoop (int loopLength, const std::vector<TapeInterval>& ranges, float value = 1.0f)
    {
        juce::AudioBuffer<float> loop (2, loopLength);
        loop.clear();
        for (const auto& r : ranges)
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (loop.getWritePointer (channel, r.start), value, r.end - r.start);
        return loop;
    }

    LinearReadback linearPass (int tapeStart, int length, float value)
    {
        LinearReadback pass;
        pass.audio.setSize (2, length);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (pass.audio.getWritePointer (channel), value, length);
        pass.tapeStart = tapeStart;
        pass.tapeEnd = tapeStart + length;
        pass.coverage = { { { 0, length } } };
        return pass;
    }
}

TEST (TakeRendering, FadeLengthIsFiveMillisecondsInSinglePrecision)
{
    // At 44100 Hz five milliseconds is 220.5 samples; the expected 220 shows that the fraction is
    // dropped rather than rounded.
    EXPECT_EQ (getFadeLength (44100.0), 220);
    EXPECT_EQ (getFadeLength (48000.0), 240);
    EXPECT_EQ (getFadeLength (96000.0), 480);
}

class ClipLoopIntervalTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P (ClipLoopIntervalTable, CoversTheLoop)
{
    const auto& c = GetParam();
    // Intervals are in samples at 1 kHz and fold into [0, loop length). For example, 3.5 to 4.5 s
    // on a 4 s loop splits at the loop end into 3500–4000 and 0–500, and a clip starting at −1 s
    // starts at 3000. A clip longer than the loop gives the whole loop once, and a zero-length
    // clip or a zero loop gives nothing.
    EXPECT_EQ (getClipLoopIntervals (c.start, c.end, c.loopSeconds, rate), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, ClipLoopIntervalTable, ::testing::Values (
    IntervalCase { "InsideTheLoop", 1.0f, 2.0f, 4.0f, { { 1000, 2000 } } },
    IntervalCase { "AcrossTheLoopEnd", 3.5f, 4.5f, 4.0f, { { 3500, 4000 }, { 0, 500 } } },
    IntervalCase { "LongerThanTheLoop", 0.0f, 5.0f, 4.0f, { { 0, 4000 } } },
    IntervalCase { "BeyondTheLoopFoldsBack", 5.0f, 6.0f, 4.0f, { { 1000, 2000 } } },
    IntervalCase { "BeforeZeroFoldsForward", -1.0f, 0.5f, 4.0f, { { 3000, 4000 }, { 0, 500 } } },
    IntervalCase { "AnEmptyClip", 2.0f, 2.0f, 4.0f, {} },
    IntervalCase { "NoLoop", 1.0f, 2.0f, 0.0f, {} }
), [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
struct MergeCase
{
    const char* name;
    TapeInterval interval;
    int fadeLength;
    bool fadeIn, fadeOut;
    std::vector<float> expected;
};

class MergeRecordedIntervalTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P (MergeRecordedIntervalTable, RampsAtTheAskedEdges)
{
    const auto& c = GetParam();
    // The source has one channel and the destination two, so every case also checks that the mono
    // source is written into both destination channels alike.
    juce::AudioBuffer<float> dst (2, 10), src (1, 10);
    dst.clear();
    juce::FloatVectorOperations::fill (src.getWritePointer (0), 1.0f, 10);

    mergeRecordedInterval (dst, src, c.interval, c.fadeLength, c.fadeIn, c.fadeOut);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR (dst.getSample (channel, i), c.expected[(size_t) i], 1.0e-5f) << "channel " << channel << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Cases, MergeRecordedIntervalTable, ::testing::Values (
    MergeCase { "BothRamps", { 2, 8 }, 3, true, true, { 0, 0, 1.0f / 3, 2.0f / 3, 1, 2.0f / 3, 1.0f / 3, 0, 0, 0 } },
    MergeCase { "NoRamps", { 2, 8 }, 3, false, false, { 0, 0, 1, 1, 1, 1, 1, 1, 0, 0 } },
    MergeCase { "FadeInOnly", { 2, 8 }, 3, true, false, { 0, 0, 1.0f / 3, 2.0f / 3, 1, 1, 1, 1, 0, 0 } },
    MergeCase { "RampsOverlapOnAShortInterval", { 2, 4 }, 5, true, true, { 0, 0, 0.75f, 1, 0, 0, 0, 0, 0, 0 } },
    MergeCase { "AnEmptyIntervalDoesNothing", { 4, 4 }, 3, true, true, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }
), [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
struct GapCase
{
    const char* name;
    std::vector<TapeInterval> occupied;
    LoopGap expected;
};

class SilentGapTable : public ::testing::TestWithParam<GapCase> {};

TEST_P (SilentGapTable, FindsTheLargestGap)
{
    const auto gap = findLargestSilentGap (GetParam().occupied, 4000);
    EXPECT_EQ (gap.start, GetParam().expected.start);
    EXPECT_EQ (gap.length, GetParam().expected.length);
}

// Worked example: with 500–1000 and 2000–3000 occupied, the inner gap 1000–2000 is 1000 long, but
// the wrap gap from 3000 round to 500 is 1500, so it wins, starting at 3000. A full loop leaves a
// gap of length 0 starting at the loop end.
INSTANTIATE_TEST_SUITE_P (Cases, SilentGapTable, ::testing::Values (
    GapCase { "NothingOccupied", {}, { 0, 4000 } },
    GapCase { "TheWrapGapBeatsASmallerInnerGap", { { 500, 1000 }, { 2000, 3000 } }, { 3000, 1500 } },
    GapCase { "OnATieTheInnerGapWins", { { 0, 1000 }, { 2000, 3000 } }, { 1000, 1000 } },
    GapCase { "TheFirstOfEqualInnerGapsWins", { { 0, 500 }, { 1000, 1500 }, { 2000, 3900 } }, { 500, 500 } },
    GapCase { "OverlappingAndTouchingRangesMergeFirst", { { 2000, 3000 }, { 0, 1000 }, { 1000, 1500 }, { 2500, 3200 } }, { 3200, 800 } },
    GapCase { "TheWholeLoop", { { 0, 4000 } }, { 4000, 0 } }
), [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
TEST (TakeRendering, ALinearPassOnAnEmptyTrackIsTheRecordedRangeAlone)
{
    // The pass starts at tape sample 10000, which is 10 s at 1 kHz, and lasts 2000 samples, so the
    // take is exactly that range on one channel.
    const auto take = renderLinearTake (emptyClip(), linearPass (10000, 2000, 0.5f), 1, rate);
    EXPECT_EQ (take.audio.getNumChannels(), 1);
    EXPECT_EQ (take.audio.getNumSamples(), 2000);
    EXPECT_FLOAT_EQ (take.clipStart, 10.0f);
    EXPECT_FLOAT_EQ (take.clipEnd, 12.0f);
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 0), 0.5f);      // the take's own edges get no ramp
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 1999), 0.5f);
}

TEST (TakeRendering, ALinearPassOverTheEndOfAClipCrossfadesInAndRunsOn)
{
    // The clip runs from 5 to 8 s and the pass from 7 to 10 s, so the take spans 5 to 10 s, 5000
    // samples. At take sample 2000 (7 s) the entry ramp weights the pass by 1/5 and the clip by
    // 4/5, giving 0.5 × 0.2 + 1 × 0.8 = 0.9. Four samples later the pass is fully in.
    const auto take = renderLinearTake (constantClip (1.0f, 3.0f, 5.0f, 8.0f), linearPass (7000, 3000, 0.5f), 2, rate);
    ASSERT_EQ (take.audio.getNumSamples(), 5000);
    EXPECT_FLOAT_EQ (take.clipStart, 5.0f);
    EXPECT_FLOAT_EQ (take.clipEnd, 10.0f);

    EXPECT_NEAR (take.audio.getSample (0, 1000), 1.0f, 1.0e-5f);          // the old clip
    EXPECT_NEAR (take.audio.getSample (1, 1999), 1.0f, 1.0e-5f);
    EXPECT_NEAR (take.audio.getSample (0, 2000), 0.9f, 1.0e-5f);          // the 5 ms entry: g = 1/5
    EXPECT_NEAR (take.audio.getSample (0, 2004), 0.5f, 1.0e-5f);
    EXPECT_NEAR (take.audio.getSample (0, 2999), 0.5f, 1.0e-5f);          // the clip's faded end lies under the recording
    EXPECT_NEAR (take.audio.getSample (0, 4999), 0.5f, 1.0e-5f);          // the take's end: no ramp
}

TEST (TakeRendering, ALinearPassIntoTheStartOfAClipFadesItsStartInAndFadesOutIntoIt)
{
    // The pass runs from 3 to 6 s and the clip from 5 to 8 s, so the take spans 3 to 8 s. The
    // pass's exit ramp covers take samples 2995 to 2999, weighting the pass by 4/5 at 2995 and by
    // 0 at 2999, where only the clip's 1 remains.
    const auto take = renderLinearTake (constantClip (1.0f, 3.0f, 5.0f, 8.0f), linearPass (3000, 3000, 0.5f), 2, rate);
    ASSERT_EQ (take.audio.getNumSamples(), 5000);
    EXPECT_FLOAT_EQ (take.clipStart, 3.0f);
    EXPECT_FLOAT_EQ (take.clipEnd, 8.0f);

    EXPECT_NEAR (take.audio.getSample (0, 1000), 0.5f, 1.0e-5f);
    EXPECT_NEAR (take.audio.getSample (0, 2995), 0.5f * 0.8f + 1.0f * 0.2f, 1.0e-5f);   // the exit ramp into the clip
    EXPECT_NEAR (take.audio.getSample (0, 2999), 1.0f, 1.0e-5f);
    EXPECT_NEAR (take.audio.getSample (0, 4000), 1.0f, 1.0e-5f);
}

TEST (TakeRendering, TwoRunsOnAnEmptyLoopStartAfterTheWrapGap)
{
    // The inner gap 1000–2000 is 1000 samples and the wrap gap from 3000 round to 500 is 1500. The
    // take therefore starts at 500 (0.5 s) and runs to 3000, which is 2500 samples.
    const auto take = renderLoopedTake (emptyClip(), recordedLoop (4000, { { 500, 1000 }, { 2000, 3000 } }),
                                        { { { 500, 1000 } }, { { 2000, 3000 } } }, 4.0f, 1, rate);
    EXPECT_FLOAT_EQ (take.clipStart, 0.5f);
    ASSERT_EQ (take.audio.getNumSamples(), 2500);
    EXPECT_FLOAT_EQ (take.clipEnd, 3.0f);
    EXPECT_EQ (take.audio.getSample (0, 700), 0.0f);      // silence from 1 s to 2 s
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 200), 1.0f);
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 0), 0.2f);   // each run fades in and out
}

TEST (TakeRendering, ARunAcrossTheLoopEndFadesWhereItEnteredAndLeft)
{
    // One run covering both ends of the loop is rendered as one stretch. The gap 500–3500 is the
    // largest, so the take starts at 3500 and wraps through the loop end to 500.
    const auto take = renderLoopedTake (emptyClip(), recordedLoop (4000, { { 0, 500 }, { 3500, 4000 } }),
                                        { { { 0, 500 }, { 3500, 4000 } } }, 4.0f, 2, rate);
    EXPECT_FLOAT_EQ (take.clipStart, 3.5f);
    ASSERT_EQ (take.audio.getNumSamples(), 1000);
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 0), 0.2f);     // entered at 3.5 s
    EXPECT_FLOAT_EQ (take.audio.getSample (1, 499), 1.0f);   // no ramp at the loop end
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 500), 1.0f);
    EXPECT_FLOAT_EQ (take.audio.getSample (0, 999), 0.0f);   // left at 0.5 s
}

TEST (TakeRendering, APassOverTheWholeLoopRunsOnOneFadePastItsEnd)
{
    // With no silent gap the take starts at 0 and holds the loop plus one fade length, 4000 + 5
    // samples.
    const auto take = renderLoopedTake (emptyClip(), recordedLoop (4000, { { 0, 4000 } }), { { { 0, 4000 } } }, 4.0f, 1, rate);
    EXPECT_FLOAT_EQ (take.clipStart, 0.0f);
    EXPECT_EQ (take.audio.getNumSamples(), 4000 + 5);
}

TEST (TakeRendering, AnEmptyLoopGivesAnEmptyTake)
{
    const auto take = renderLoopedTake (emptyClip(), recordedLoop (4000, {}), {}, 4.0f, 1, rate);
    EXPECT_EQ (take.audio.getNumSamples(), 0);
}

TEST (TakeRendering, AClipOnTheLoopIsKeptAroundTheRecording)
{
    // A clip from 1 s to 2 s, a pass from 2.5 s to 3 s: the take spans both, starting at the clip.
    const auto take = renderLoopedTake (constantClip (1.0f, 1.0f, 1.0f, 2.0f), recordedLoop (4000, { { 2500, 3000 } }, 0.5f),
                                        { { { 2500, 3000 } } }, 4.0f, 2, rate);
    EXPECT_FLOAT_EQ (take.clipStart, 1.0f);
    ASSERT_EQ (take.audio.getNumSamples(), 2000);
    EXPECT_NEAR (take.audio.getSample (0, 500), 1.0f, 1.0e-5f);
    EXPECT_NEAR (take.audio.getSample (0, 1700), 0.5f, 1.0e-5f);
    EXPECT_EQ (take.audio.getSample (0, 1200), 0.0f);
}
