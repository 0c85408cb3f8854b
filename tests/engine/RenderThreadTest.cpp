/*
 * Exercises RenderThread's job queue. Jobs pair a callable with an int argument, are queued with
 * addJob (possibly before startThread), and run on the render thread in order. JobLog records what
 * jobs do: a mutex guards its values because jobs append from the render thread while the test
 * reads, and a WaitableEvent wakes a waiting test after each append.
 */
#include "engine/RenderThread.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
    // Generous safety limit for waits on other threads; never an assertion about speed.
    constexpr int patienceMs = 10000;

    struct JobLog
    {
        void add (int value)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                values.push_back (value);
            }
            changed.signal();
        }

        // The count is checked under the lock before every wait, and each wait lasts at most 50
        // ms, so the loop rechecks often and gives up with false once patienceMs has passed.
        bool waitForCount (size_t count)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;
            for (;;)
            {
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    if (values.size() >= count)
                        return true;
                }
                if (juce::Time::getMillisecondCounter() > end)
                    return false;
                changed.wait (50);
            }
        }

        // A copy is returned so the caller can compare it without holding the lock.
        std::vector<int> snapshot()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return values;
        }

        std::mutex mutex;
        std::vector<int> values;
        juce::WaitableEvent changed;
    };
}

// Jobs queued before startThread are counted as waiting, then run with their own arguments in
// queue order.
TEST (RenderThread, RunsJobsInQueueOrderWithTheirArguments)
{
    JobLog log;
    RenderThread thread;
    EXPECT_FALSE (thread.isThreadRunning());

    for (int i = 0; i < 6; ++i)
        thread.addJob ({ [&log] (int arg) { log.add (arg); }, i * 10 });
    EXPECT_EQ (thread.getNumWaitingJobs(), 6);

    thread.startThread();
    ASSERT_TRUE (log.waitForCount (6));
    EXPECT_EQ (log.snapshot(), (std::vector<int> { 0, 10, 20, 30, 40, 50 }));
    EXPECT_TRUE (thread.stop (1000));
}

TEST (RenderThread, EmptyJobsAreSkipped)
{
    JobLog log;
    RenderThread thread;
    thread.addJob ({ [&log] (int arg) { log.add (arg); }, 1 });
    // A job with an empty callable must be passed over rather than called, leaving only 1 and 3 in
    // the log.
    thread.addJob ({ {}, 2 });
    thread.addJob ({ [&log] (int arg) { log.add (arg); }, 3 });
    thread.startThread();

    ASSERT_TRUE (log.waitForCount (2));
    EXPECT_EQ (log.snapshot(), (std::vector<int> { 1, 3 }));
}

// The first job outlasts the 150 ms stop timeout by sleeping 300 ms after it is asked to exit.
// finished being true shows stop still waits for it. The sentinel copy held by the queued job
// raises the use count to 2, and its return to 1 shows that the job was destroyed without running.
TEST (RenderThread, StopLetsTheRunningJobFinishAndDropsTheRest)
{
    JobLog log;
    auto sentinel = std::make_shared<int> (0);
    std::atomic<bool> finished { false };
    juce::WaitableEvent started;

    {
        RenderThread thread;

        // The first job runs until it is asked to stop, then takes a while to end cleanly.
        thread.addJob ({ [&] (int)
        {
            started.signal();
            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);
            juce::Thread::sleep (300);
            finished = true;
        }, 0 });
        thread.addJob ({ [&log, sentinel] (int arg) { log.add (arg); }, 1 });
        EXPECT_EQ (sentinel.use_count(), 2);

        thread.startThread();
        ASSERT_TRUE (started.wait (patienceMs));

        thread.stop (150);
        EXPECT_TRUE (finished.load());          // not cut off half way
        EXPECT_FALSE (thread.isThreadRunning());
    }

    EXPECT_TRUE (log.snapshot().empty());       // the queued job never ran...
    EXPECT_EQ (sentinel.use_count(), 1);        // ...and was destroyed with the thread
}

// Stopping a thread that never started must report success.
TEST (RenderThread, StopWithoutStartIsHarmless)
{
    RenderThread thread;
    EXPECT_TRUE (thread.stop (150));
}
