/*
 * Checks that RecordingFileWriter's background thread is running under its name as soon as it is
 * constructed, and that it runs jobs in the order addJob receives them. On destruction it must let
 * the running job finish and destroy the queued jobs without running them. The tests wait on
 * WaitableEvents for at most ten seconds.
 */
#include "engine/RecordingFileWriter.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
    constexpr int patienceMs = 10000;
}

TEST (RecordingFileWriter, StartsAtOnceAndRunsJobsInOrder)
{
    std::mutex mutex;
    std::vector<int> order;
    juce::WaitableEvent allDone;

    RecordingFileWriter writer;
    EXPECT_TRUE (writer.isThreadRunning());
    EXPECT_EQ (writer.getThreadName(), juce::String ("RecordingFileWriterThread"));

    for (int i = 1; i <= 3; ++i)
        writer.addJob ([&, i]
        {
            const std::lock_guard<std::mutex> lock (mutex);
            order.push_back (i);
            if (order.size() == 3)
                allDone.signal();
        });

    ASSERT_TRUE (allDone.wait (patienceMs));
    const std::lock_guard<std::mutex> lock (mutex);
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
}

TEST (RecordingFileWriter, DestructionFinishesTheRunningJobAndDropsTheRest)
{
    auto sentinel = std::make_shared<int> (0);
    std::atomic<bool> finished { false };
    std::atomic<bool> laterRan { false };
    juce::WaitableEvent started;

    {
        RecordingFileWriter writer;
        writer.addJob ([&]
        {
            started.signal();
            // The job spins until the thread is asked to exit and then sleeps 100 ms, so finished
            // is only true if destruction waits for the job to end.
            while (! juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep (1);
            juce::Thread::sleep (100);
            finished = true;
        });
        ASSERT_TRUE (started.wait (patienceMs));

        writer.addJob ([&laterRan, sentinel] { laterRan = true; });
        writer.addJob ([&laterRan, sentinel] { laterRan = true; });
        // The two queued jobs each hold a copy of sentinel, and with the local one that makes 3.
        EXPECT_EQ (sentinel.use_count(), 3);
    }

    EXPECT_TRUE (finished.load());
    EXPECT_FALSE (laterRan.load());
    // Back to 1 means the dropped jobs were destroyed, not leaked.
    EXPECT_EQ (sentinel.use_count(), 1);
}
