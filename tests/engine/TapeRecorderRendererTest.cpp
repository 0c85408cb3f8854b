/*
 * Tests TapeRecorderRenderer in two parts. The static buildReadbackPlan turns recorded segments
 * (stretches carrying speed, direction, length and tape position, plus jump markers) into file
 * reads, each with its tape length and position, and into groups of covered tape intervals; a
 * table of cases checks it. The renderer itself starts a temporary file, takes written blocks with
 * a tape position, stops writing, and reads the pass back either as linear audio with its coverage
 * or wrapped into one loop. The test file must be gone once the renderer is destroyed, and a
 * renderer that was never started yields nothing.
 */
#include "engine/TapeRecorderRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The brace order must follow RecordingSegment's fields: speed, reversed, length, kind, then
    // tape position.
    RecordingSegment stretch (float speed, bool reversed, juce::int32 length, juce::int32 tapeStart)
    {
        return { speed, reversed, length, RecordingSegment::stretch, tapeStart };
    }

    RecordingSegment marker (juce::int32 p)
    {
        // A jump marker has zero speed and length; its tape position carries the place the jump
        // goes to.
        return { 0.0f, false, 0, RecordingSegment::jumpMarker, p };
    }

    // One row of the plan table; wrap is the loop length, where 0 means no loop, and coverage
    // holds one group of half-open tape intervals per continuous run.
    struct PlanCase
    {
        const char* name;
        std::vector<RecordingSegment> segments;
        juce::int64 fileLength;
        juce::int32 wrap;
        std::vector<ReadbackEntry> entries;
        std::vector<TapeIntervalGroup> coverage;
    };

    // Compares all five fields; the brace form of an expected entry is segment index, file start,
    // read length, tape length, tape position.
    bool operator== (const ReadbackEntry& a, const ReadbackEntry& b)
    {
        return a.segmentIndex == b.segmentIndex && a.fileStart == b.fileStart && a.readLength == b.readLength
            && a.tapeLength == b.tapeLength && a.tapeStart == b.tapeStart;
    }
}

class ReadbackPlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P (ReadbackPlanTable, PlansTheStretchesOntoTheTape)
{
    const auto& c = GetParam();
    const auto plan = TapeRecorderRenderer::buildReadbackPlan (c.segments, c.fileLength, c.wrap);

    ASSERT_EQ (plan.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i)
        EXPECT_TRUE (plan.entries[i] == c.entries[i]) << "entry " << i << ": file " << plan.entries[i].fileStart
                                                        << " read " << plan.entries[i].readLength << " tape " << plan.entries[i].tapeLength
                                                        << " at " << plan.entries[i].tapeStart;
    EXPECT_EQ (plan.coverage, c.coverage);
}

// In the first case a speed-2 stretch of 64 reads 66 file samples and covers 128 tape samples from
// 100; the next stretch starts in the file at 64 and on tape at 228, so coverage merges into
// 100..292. A reversed stretch at 500 covers 436..500. With a wrap of 1000, 980 + 64 crosses the
// end and splits into 980..1000 and 0..44. At the file end a stretch yields one tape sample fewer
// than it reads, 64 giving 63.
INSTANTIATE_TEST_SUITE_P (Cases, ReadbackPlanTable, ::testing::Values (
    PlanCase { "DoubleSpeedReadsTwoMoreAndProducesTwice", { stretch (2.0f, false, 64, 100), stretch (1.0f, false, 64, 228) }, 1000, 0,
               { { 0, 0, 66, 128, 100 }, { 1, 64, 66, 64, 228 } }, { { { 100, 292 } } } },
    PlanCase { "HalfSpeedProducesHalf", { stretch (0.5f, false, 64, 0) }, 1000, 0, { { 0, 0, 66, 32, 0 } }, { { { 0, 32 } } } },
    PlanCase { "AtTheFileEndOneSampleLessThanItHolds", { stretch (1.0f, false, 88200, 441000) }, 88200, 0,
               { { 0, 0, 88200, 88199, 441000 } }, { { { 441000, 529199 } } } },
    PlanCase { "AReversedStretchCoversTheTapeBelowTheCursor", { stretch (1.0f, true, 64, 500) }, 1000, 0,
               { { 0, 0, 66, 64, 436 } }, { { { 436, 500 } } } },
    PlanCase { "CrossingTheLoopEndGivesTwoIntervals", { stretch (1.0f, false, 64, 980) }, 1000, 1000,
               { { 0, 0, 66, 64, 980 } }, { { { 0, 44 }, { 980, 1000 } } } },
    PlanCase { "AJumpStartsANewGroupPlacedByItsOwnPosition",
               { stretch (1.0f, false, 64, 100), marker (600), stretch (1.0f, false, 64, 600) }, 1000, 0,
               { { 0, 0, 66, 64, 100 }, { 2, 64, 66, 64, 600 } }, { { { 100, 164 } }, { { 600, 664 } } } },
    PlanCase { "LaterStretchesContinueFromTheCursor", { stretch (1.0f, false, 64, 100), stretch (1.0f, false, 64, 170) }, 1000, 0,
               { { 0, 0, 66, 64, 100 }, { 1, 64, 66, 64, 164 } }, { { { 100, 228 } } } },
    PlanCase { "OverlapsAndTouchingIntervalsMerge",
               { stretch (1.0f, false, 64, 100), stretch (1.0f, true, 32, 0), stretch (1.0f, false, 64, 0) }, 1000, 0,
               { { 0, 0, 66, 64, 100 }, { 1, 64, 34, 32, 132 }, { 2, 96, 66, 64, 132 } }, { { { 100, 196 } } } },
    PlanCase { "AStandingTapeProducesNothingButAdvancesTheFile", { stretch (0.0f, false, 64, 100), stretch (1.0f, false, 32, 100) }, 1000, 0,
               { { 1, 64, 34, 32, 100 } }, { { { 100, 132 } } } },
    PlanCase { "AnEmptyFileProducesNothing", { stretch (1.0f, false, 64, 100) }, 0, 0, {}, {} },
    PlanCase { "AStretchNearTheEndOfAShortFileReadsWhatIsThere", { stretch (1.0f, false, 64, 0), stretch (1.0f, false, 64, 64) }, 70, 0,
               { { 0, 0, 66, 64, 0 }, { 1, 64, 6, 5, 64 } }, { { { 0, 69 } } } },
    PlanCase { "StretchesBeyondAShortFileArePassedOver", { stretch (1.0f, false, 64, 0), stretch (1.0f, false, 64, 64) }, 64, 0,
               { { 0, 0, 64, 63, 0 } }, { { { 0, 63 } } } }
), [] (const auto& info) { return std::string (info.param.name); });

//==================================================================================================
namespace
{
    // The left channel climbs by one 16-bit step per sample from the start value and the right is
    // its negation, so the readback can be checked sample by sample and the channels told apart.
    juce::AudioBuffer<float> ramp (int numSamples, float from)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            block.setSample (0, i, from + (float) i / 32768.0f);
            block.setSample (1, i, -(from + (float) i / 32768.0f));
        }
        return block;
    }
}

TEST (TapeRecorderRenderer, ALinearPassReadsBackInTapeOrderAndDeletesItsFileWhenDestroyed)
{
    TestSupport::clearTestRoot();
    juce::File tempFile;
    {
        TapeRecorderRenderer renderer;
        // The file is taken before the renderer's block ends, so the final check can see that
        // destroying the renderer deleted it.
        tempFile = renderer.getTemporaryFile();
        renderer.start (2, 44100.0);
        // Without a loop length the pass is read back linearly.
        renderer.clearLoopLength();

        // Two blocks forward from 1 s, then a jump back to 0.5 s and one more.
        renderer.write (ramp (32, 0.0f), false, 1.0f, 1.0f);
        // The second block continues the first block's ramp and sits 32 samples later on tape, so
        // the two form one continuous run.
        renderer.write (ramp (32, 32.0f / 32768.0f), false, 1.0f, 1.0f + 32.0f / 44100.0f);
        renderer.jump (0.5f);
        renderer.write (ramp (32, 0.5f), true, 1.0f, 0.5f);
        renderer.stopWriting();

        EXPECT_TRUE (tempFile.existsAsFile());
        EXPECT_TRUE (tempFile.isAChildOf (TestSupport::getTestRoot()));
        EXPECT_TRUE (renderer.isFileComplete());
        EXPECT_TRUE (renderer.isLinear());
        EXPECT_TRUE (renderer.hasStereoInput());

        const auto result = renderer.readLinear();
        // Readback positions count from the lowest tape position written, 0.5 s = 22050, which
        // puts the 1 s run at 44100 - 22050 = 22050 in the audio.
        EXPECT_EQ (result.tapeStart, 22050);
        // The end is the 1 s run's start plus its two 32-sample blocks.
        EXPECT_EQ (result.tapeEnd, 44100 + 64);
        ASSERT_EQ (result.coverage.size(), 2u);
        EXPECT_EQ (result.coverage[0], (TapeIntervalGroup { { 22050, 22050 + 64 } }));
        // The last block ends the file, so its 32 samples cover only 31 tape samples, as in the
        // table's file-end case.
        EXPECT_EQ (result.coverage[1], (TapeIntervalGroup { { 0, 31 } }));

        // The first run, continuous across its two blocks, lands at 1 s; 16-bit precision.
        EXPECT_NEAR (result.audio.getSample (0, 22050 + 40), 40.0f / 32768.0f, 1.0e-4f);
        EXPECT_NEAR (result.audio.getSample (1, 22050 + 40), -40.0f / 32768.0f, 1.0e-4f);
        EXPECT_NEAR (result.audio.getSample (0, 10), 0.5f + 10.0f / 32768.0f, 1.0e-4f);
        // A linear pass yields no loop.
        EXPECT_EQ (renderer.readLoop().getNumSamples(), 0);
    }
    EXPECT_FALSE (tempFile.exists());
}

TEST (TapeRecorderRenderer, ALoopedPassWrapsIntoOneLoop)
{
    TestSupport::clearTestRoot();
    TapeRecorderRenderer renderer;
    // The third argument sets a loop; at 1000 Hz the loop read back is 1000 samples long.
    renderer.start (2, 1000.0, 1.0f);

    // Starting at tape sample 980, the first 20 samples fill 980..1000 and the other 44 wrap to
    // 0..44.
    renderer.write (ramp (64, 0.1f), false, 1.0f, 0.98f);
    // The second block starts at 44, continuing the wrapped run; as the last block it covers 31
    // samples, so the groups merge to 0..75 and 980..1000.
    renderer.write (ramp (32, 0.2f), false, 1.0f, 0.044f);
    renderer.stopWriting();

    const auto loop = renderer.readLoop();
    ASSERT_EQ (loop.getNumSamples(), 1000);
    ASSERT_EQ (renderer.getCoverage().size(), 1u);
    EXPECT_EQ (renderer.getCoverage()[0], (TapeIntervalGroup { { 0, 75 }, { 980, 1000 } }));
    EXPECT_NEAR (loop.getSample (0, 980), 0.1f, 1.0e-4f);
    // Tape sample 5 holds ramp index 20 + 5 = 25, after the 20 samples placed before the wrap.
    EXPECT_NEAR (loop.getSample (0, 5), 0.1f + 25.0f / 32768.0f, 1.0e-4f);   // continues at tape sample 0
    // Tape that no block covered stays silent.
    EXPECT_EQ (loop.getSample (0, 500), 0.0f);
    EXPECT_EQ (renderer.readLinear().audio.getNumSamples(), 0);
}

TEST (TapeRecorderRenderer, WithoutAFileThePassIsIncomplete)
{
    TestSupport::clearTestRoot();
    TapeRecorderRenderer renderer;
    renderer.clearLoopLength();
    renderer.write (ramp (32, 0.0f), false, 1.0f, 0.0f);   // never started: no writer
    renderer.stopWriting();

    // Without start there is no file, so the pass is incomplete and reads back empty.
    EXPECT_FALSE (renderer.isFileComplete());
    EXPECT_EQ (renderer.readLinear().audio.getNumSamples(), 0);
}
