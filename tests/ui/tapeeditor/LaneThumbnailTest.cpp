/*
 * Checks that a lane's thumbnail builds run on a worker pool and report back through the message
 * loop. HeldSource hands each build one second of samples, counts the calls, and can block the
 * first call until the test signals `release`. Results counts the deliveries and remembers the
 * last hide flag. Workers owns the pool together with the format manager and cache it is given.
 * Each test starts builds with `refreshAsync`, then pumps messages or spins until the expected
 * build count or delivery count is reached.
 */
#include "ui/tapeeditor/LaneThumbnail.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    // The audio of a build: a second of a tone at 1000 Hz; builds can be held at their start.
    struct HeldSource
    {
        LaneThumbnail::Source source()
        {
            return [this]
            {
                // `calls` is incremented before any wait, so the first build is call 1 and
                // `entered` shows a build has started even while it is still blocked.
                const auto call = ++calls;
                entered = call;
                // Only the first call is held; the 20000 wait is a timeout, so a test that never
                // signals still finishes.
                if (holdFirst && call == 1)
                    release.wait (20000);

                LaneThumbnail::Audio audio;
                audio.samples.setSize (1, 1000);
                for (int i = 0; i < 1000; ++i)
                    audio.samples.setSample (0, i, std::sin ((float) i * 0.3f));
                // With `empty` set, samples are still written but the rate is 0, which the lane
                // must treat as unusable audio.
                audio.sampleRate = empty ? 0.0 : 1000.0;
                return audio;
            };
        }

        std::atomic<int> calls { 0 }, entered { 0 };
        bool holdFirst = true;
        bool empty = false;
        // A manual-reset event stays signalled once set, so every later wait on it returns at
        // once.
        juce::WaitableEvent release { true };
    };

    struct Results
    {
        LaneThumbnail::ResultCallback callback()
        {
            return [this] (bool replaced, bool hide)
            {
                ++count;
                replacedCount += replaced ? 1 : 0;
                lastHide = hide;
            };
        }

        int count = 0, replacedCount = 0;
        bool lastHide = false;
    };

    struct Workers
    {
        juce::AudioFormatManager formats;
        juce::AudioThumbnailCache cache { 4 };
        // Kept in a unique_ptr so a test can destroy the pool on its own; it is declared after
        // `formats` and `cache`, so it is destroyed before them.
        std::unique_ptr<ThumbnailWorkerPool> pool = std::make_unique<ThumbnailWorkerPool> (formats, cache);
    };
}

TEST (LaneThumbnailTest, RequestsDuringABuildFoldIntoOneMoreAfterTheDelay)
{
    Workers workers;
    HeldSource audio;
    Results results;
    std::vector<int> buildsAtDelivery;
    // Records the build count at each delivery, to show how many builds had run when the first
    // result arrived.
    LaneThumbnail thumbnail (*workers.pool, audio.source(), [&] (bool replaced, bool hide)
    {
        buildsAtDelivery.push_back (audio.calls.load());
        results.callback() (replaced, hide);
    });

    thumbnail.refreshAsync();
    // Waiting for `entered` guarantees the first build is blocked inside the source before the
    // extra requests arrive.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return audio.entered.load() == 1; }));
    EXPECT_TRUE (thumbnail.isBusy());

    thumbnail.refreshAsync();
    thumbnail.refreshAsync();
    thumbnail.refreshAsync();

    audio.release.signal();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return results.count == 1; }));
    EXPECT_EQ (results.replacedCount, 1);
    EXPECT_TRUE (results.lastHide);
    ASSERT_NE (thumbnail.getThumbnail(), nullptr);
    EXPECT_NEAR (thumbnail.getThumbnail()->getTotalLength(), 1.0, 1.0e-9);
    EXPECT_EQ (buildsAtDelivery.front(), 1);   // the follow-up waits for its delay

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return results.count == 2; }));
    EXPECT_EQ (audio.calls.load(), 2);
    EXPECT_FALSE (thumbnail.isBusy());

    // Further pumping with the count still 2 shows that the three requests produced exactly one
    // follow-up build.
    TestSupport::pumpMessages (300);
    EXPECT_EQ (audio.calls.load(), 2);   // three requests, one more build
}

TEST (LaneThumbnailTest, AudioWithoutARateKeepsTheOldThumbnailAndHidesTheIndicator)
{
    Workers workers;
    HeldSource audio;
    audio.holdFirst = false;
    Results results;
    LaneThumbnail thumbnail (*workers.pool, audio.source(), results.callback());

    thumbnail.refreshAsync();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return results.count == 1; }));
    const auto first = thumbnail.getThumbnail();
    ASSERT_NE (first, nullptr);

    audio.empty = true;
    thumbnail.refreshAsync();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return results.count == 2; }));
    // The same pointer means the rate-less audio replaced nothing; a result is still delivered,
    // with hide set.
    EXPECT_EQ (thumbnail.getThumbnail(), first);
    EXPECT_EQ (results.replacedCount, 1);
    EXPECT_TRUE (results.lastHide);
}

TEST (LaneThumbnailTest, LaneDestroyedDuringABuildHearsNothing)
{
    Workers workers;
    HeldSource audio;
    Results results;
    auto thumbnail = std::make_unique<LaneThumbnail> (*workers.pool, audio.source(), results.callback());

    thumbnail->refreshAsync();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return audio.entered.load() == 1; }));

    // The pane goes: its lanes first, then its worker pool, which waits for the running build.
    thumbnail.reset();
    // The lane is already gone when the blocked build is allowed to finish.
    audio.release.signal();
    workers.pool.reset();

    TestSupport::pumpMessages (50);
    EXPECT_EQ (results.count, 0);
}

TEST (LaneThumbnailTest, ResultPostedBeforeTheLaneWentIsDropped)
{
    Workers workers;
    HeldSource audio;
    audio.holdFirst = false;
    Results results;
    auto thumbnail = std::make_unique<LaneThumbnail> (*workers.pool, audio.source(), results.callback());

    thumbnail->refreshAsync();

    // Without the message loop running, the build finishes and posts its result, not yet delivered.
    const auto until = juce::Time::getMillisecondCounter() + 20000;
    // Spins without pumping messages, so the finished build's result stays queued; the counter
    // bound keeps the loop from hanging.
    while (workers.pool->getNumJobs() > 0 && juce::Time::getMillisecondCounter() < until)
        std::this_thread::yield();
    ASSERT_EQ (workers.pool->getNumJobs(), 0);
    EXPECT_EQ (audio.calls.load(), 1);
    thumbnail.reset();

    TestSupport::pumpMessages (50);
    EXPECT_EQ (results.count, 0);
}
