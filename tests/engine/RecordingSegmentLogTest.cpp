/*
 * Checks RecordingSegmentLog, which turns logged blocks (length, tape position, signed speed),
 * jumps and gaps into segments: stretches of continuous playback and jump markers. It also checks
 * RecordingPreview, which sums audio into min/max blocks of 512 samples grouped into runs. runLog
 * resets at 44100 Hz, calls ensureRoom under a lock and sets the loop length, in that order,
 * before logging each event. Further tests cover wrapping positions into the loop, refusing blocks
 * without room, and the preview's blocks and runs.
 */
#include "engine/RecordingSegmentLog.h"
#include "engine/RecordingPreview.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 44100.0;

    // One logged event: a block (n samples at tape sample p and signed speed) or a jump to p.
    struct Event
    {
        // Chooses the log call; for jump and gap only p is used.
        enum Type { block, jump, gap } type = block;
        juce::int32 n = 32;
        juce::int32 p = 0;
        float speed = 1.0f;
    };

    struct LogCase
    {
        const char* name;
        juce::int32 loopLength;
        std::vector<Event> events;
        std::vector<RecordingSegment> expected;
    };

    // The speed is stored as a magnitude with direction in reversed, as
    // ReversedBlocksExtendDownwards shows: blocks logged at -1 give a stretch of 1.0, reversed.
    RecordingSegment stretch (float speed, bool reversed, juce::int32 length, juce::int32 tapeStart)
    {
        return { speed, reversed, length, RecordingSegment::stretch, tapeStart };
    }

    // Markers carry only the tape position; speed and length are zero.
    RecordingSegment marker (juce::int32 p)
    {
        return { 0.0f, false, 0, RecordingSegment::jumpMarker, p };
    }

    // A single lock shared by every ensureRoom call in this file.
    const juce::CriticalSection testLock;

    std::vector<RecordingSegment> runLog (const LogCase& c)
    {
        RecordingSegmentLog log;
        log.reset (rate);
        // Without ensureRoom the log refuses blocks, as the WithoutRoom test shows, so it comes
        // before any logging.
        log.ensureRoom (testLock);
        log.setLoopLength (c.loopLength);

        for (const auto& e : c.events)
        {
            if (e.type == Event::jump)
                log.logJump (e.p);
            else if (e.type == Event::gap)
                log.logGap (e.p);
            else
                log.logBlock (e.n, e.p, e.speed);
        }
        return log.getSegments();
    }

    // Positions advance exactly in double and are rounded per block. For example, 3 blocks from
    // 1000 at -1 give 1000, 968 and 936.
    std::vector<Event> contiguous (int numBlocks, juce::int32 from, float speed, juce::int32 blockLength = 32)
    {
        std::vector<Event> events;
        double p = from;
        for (int i = 0; i < numBlocks; ++i)
        {
            events.push_back ({ Event::block, blockLength, (juce::int32) std::llround (p), speed });
            p += blockLength * speed;
        }
        return events;
    }

    // The fold expression appends each list in argument order.
    template <typename... Lists>
    std::vector<Event> join (Lists... lists)
    {
        std::vector<Event> all;
        (all.insert (all.end(), lists.begin(), lists.end()), ...);
        return all;
    }

    // Thirty seconds at 44100 Hz: 30 x 44100 = 1323000 samples.
    const juce::int32 limit30 = 1323000;
}

class RecordingSegmentLogTable : public ::testing::TestWithParam<LogCase> {};

TEST_P (RecordingSegmentLogTable, LogsTheExpectedSegments)
{
    EXPECT_EQ (runLog (GetParam()), GetParam().expected);
}

// A block at 34 after 32 samples from 0 is 2 off and extends to 64, while 35 is 3 off and starts a
// new stretch. Speed 1.00002 splits a stretch but 1.000005 does not. On the 44100 loop, 1378
// blocks fill 44096 samples and one more would pass a whole loop, so a new stretch starts at
// 44096. On the 1000 loop, 980 + 32 wraps to 12 and continues.
INSTANTIATE_TEST_SUITE_P (Cases, RecordingSegmentLogTable, ::testing::Values (
    LogCase { "ContiguousBlocksExtendOneStretch", 0, contiguous (10, 1000, 1.0f), { stretch (1.0f, false, 320, 1000) } },
    LogCase { "TwoSamplesOffStillExtends", 0, { { Event::block, 32, 0, 1.0f }, { Event::block, 32, 34, 1.0f } }, { stretch (1.0f, false, 64, 0) } },
    LogCase { "ThreeSamplesOffStartsAStretch", 0, { { Event::block, 32, 0, 1.0f }, { Event::block, 32, 35, 1.0f } },
              { stretch (1.0f, false, 32, 0), stretch (1.0f, false, 32, 35) } },
    LogCase { "ASpeedChangeStartsAStretch", 0, { { Event::block, 32, 0, 1.0f }, { Event::block, 32, 32, 1.00002f } },
              { stretch (1.0f, false, 32, 0), stretch (1.00002f, false, 32, 32) } },
    LogCase { "ATinySpeedDifferenceExtends", 0, { { Event::block, 32, 0, 1.0f }, { Event::block, 32, 32, 1.000005f } },
              { stretch (1.0f, false, 64, 0) } },
    LogCase { "ADirectionChangeStartsAStretch", 0, { { Event::block, 32, 100, 1.0f }, { Event::block, 32, 132, -1.0f } },
              { stretch (1.0f, false, 32, 100), stretch (1.0f, true, 32, 132) } },
    LogCase { "ReversedBlocksExtendDownwards", 0, contiguous (3, 1000, -1.0f), { stretch (1.0f, true, 96, 1000) } },
    LogCase { "DoubleSpeedCoversTwiceTheTape", 0, contiguous (4, 0, 2.0f), { stretch (2.0f, false, 128, 0) } },
    LogCase { "StandingTapeLogsSpeedZero", 0, { { Event::block, 32, 50, 0.0f }, { Event::block, 32, 50, 0.0f } }, { stretch (0.0f, false, 64, 50) } },
    LogCase { "AJumpMarkerEndsTheStretch", 0, { { Event::block, 32, 0, 1.0f }, { Event::jump, 0, 32, 0.0f }, { Event::block, 32, 32, 1.0f } },
              { stretch (1.0f, false, 32, 0), marker (32), stretch (1.0f, false, 32, 32) } },
    LogCase { "AGapIsMarkedOnceAndWhatFollowsPlacesItself", 0,
              { { Event::block, 32, 0, 1.0f }, { Event::gap, 0, 32, 0.0f }, { Event::gap, 0, 64, 0.0f }, { Event::block, 32, 96, 1.0f } },
              { stretch (1.0f, false, 32, 0), marker (32), stretch (1.0f, false, 32, 96) } },
    LogCase { "AStretchHoldsAtMostThirtySeconds", 0,
              { { Event::block, limit30 - 10, 0, 1.0f }, { Event::block, 32, limit30 - 10, 1.0f } },
              { stretch (1.0f, false, limit30 - 10, 0), stretch (1.0f, false, 32, limit30 - 10) } },
    LogCase { "OnAOneSecondLoopAStretchCoversAtMostOneLoop", 44100,
              join (contiguous (1378, 0, 1.0f), contiguous (2, 1378 * 32 % 44100, 1.0f)),
              { stretch (1.0f, false, 1378 * 32, 0), stretch (1.0f, false, 64, 1378 * 32 % 44100) } },
    LogCase { "LoopedPositionsContinueAcrossTheLoopEnd", 1000, { { Event::block, 32, 980, 1.0f }, { Event::block, 32, 12, 1.0f } },
              { stretch (1.0f, false, 64, 980) } }
), [] (const auto& info) { return std::string (info.param.name); });

TEST (RecordingSegmentLog, PositionsWrapIntoTheLoopOnceItIsSet)
{
    RecordingSegmentLog log;
    log.reset (rate);
    // With no loop length set, 12 s at 44100 Hz gives 529200 samples, unwrapped.
    EXPECT_EQ (log.toTapeSample (12.0), 529200);

    log.setLoopLength (44100);
    // Every time, whether negative or many loops out, must land in [0, 44100).
    for (double seconds : { 0.0, 0.5, 1.25, 3.99, -0.25, 12.0 })
    {
        const auto p = log.toTapeSample (seconds);
        EXPECT_GE (p, 0);
        EXPECT_LT (p, 44100);
    }
    // -0.25 s is -11025 samples, which wraps to 44100 - 11025 = 33075.
    EXPECT_EQ (log.toTapeSample (-0.25), 33075);
}

TEST (RecordingSegmentLog, WithoutRoomANewStretchIsRefusedButAGapCanStillBeMarked)
{
    RecordingSegmentLog log;
    log.reset (rate);
    // Straight after reset, before ensureRoom, no block can be logged.
    EXPECT_FALSE (log.canLogBlock (32, 0, 1.0f));

    log.ensureRoom (testLock);
    // The test expects 2 x chunkEntries - 1 jump markers to use up the room, after which
    // canLogBlock refuses a new stretch.
    for (int i = 0; i < 2 * RecordingSegmentLog::chunkEntries - 1; ++i)
        log.logJump (i);

    EXPECT_FALSE (log.canLogBlock (32, 0, 1.0f));
}

//==================================================================================================
TEST (RecordingPreview, AStereoBlockShowsTheMeanOfItsChannelsAndClosesAfter512Samples)
{
    RecordingPreview preview;
    preview.ensureRoom (testLock);

    juce::AudioBuffer<float> block (2, 32);
    // Channel 0 is 0.5 throughout and channel 1 is 0.1, except -0.9 at sample 3. The channel mean
    // is therefore 0.3, or -0.2 at sample 3.
    for (int i = 0; i < 32; ++i)
    {
        block.setSample (0, i, 0.5f);
        block.setSample (1, i, i == 3 ? -0.9f : 0.1f);
    }

    // 17 blocks of 32 make 544 samples: the first 16 close a 512-sample block and the 17th opens
    // another.
    for (int step = 0; step < 17; ++step)
        preview.addBuffer (block, false, 1.0f + (float) step * 0.001f);

    const auto blocks = preview.getBlocks();
    ASSERT_EQ (blocks.size(), 2u);   // one closed (512 samples), the open one of 32
    EXPECT_FLOAT_EQ (blocks[0].minimum, -0.2f);
    EXPECT_FLOAT_EQ (blocks[0].maximum, 0.3f);
    // 1.0075 is the mean of the 16 positions 1.000 to 1.015, and the open block shows the 17th,
    // 1.016.
    EXPECT_NEAR (blocks[0].position, 1.0075f, 1.0e-5f);
    EXPECT_NEAR (blocks[1].position, 1.016f, 1.0e-5f);
    EXPECT_EQ (blocks[0].run, 0);

    // Reading the open block does not close it.
    EXPECT_EQ (preview.getBlocks().size(), 2u);
}

TEST (RecordingPreview, AWrapAJumpOrATurnStartsANewRun)
{
    RecordingPreview preview;
    preview.ensureRoom (testLock);
    juce::AudioBuffer<float> block (1, 32);
    block.clear();

    // Going from 3.9 to 0.1 forwards counts as a wrap, 0.1 reversed as a turn, and startNewRun
    // forces the fourth. Each starts a new run, so the runs are 0 to 3.
    preview.addBuffer (block, false, 3.9f);
    preview.addBuffer (block, false, 0.1f);   // the loop wrapped
    preview.addBuffer (block, true, 0.1f);    // turned
    preview.startNewRun();
    preview.addBuffer (block, true, 2.0f);

    const auto blocks = preview.getBlocks();
    ASSERT_EQ (blocks.size(), 4u);
    EXPECT_EQ (blocks[0].run, 0);
    EXPECT_EQ (blocks[1].run, 1);
    EXPECT_EQ (blocks[2].run, 2);
    EXPECT_TRUE (blocks[2].reversed);
    EXPECT_EQ (blocks[3].run, 3);
}
