#pragma once

#include <juce_core/juce_core.h>
#include <deque>
#include <functional>

/**
    The transport's worker for the takes of ended recording passes: runs queued jobs one at a time,
    oldest first, and empties its queue without pausing between jobs.

    It is built stopped; the transport starts it when the first pass ends and stops it when it is
    destroyed. A job that runs when the thread is asked to stop is allowed to finish, however long
    the time-out, so that no take is ever left half rendered; jobs that have not started are dropped
    without running.
*/
class RenderThread : public juce::Thread
{
public:
    /** One queued job: a function given an int, and that int. An empty function is skipped. */
    struct Job
    {
        std::function<void (int)> fn;
        juce::int32 arg = 0;
    };

    /** Builds the thread ("Render Thread") without starting it. Message thread. */
    RenderThread();

    /** Stops the thread (see stop) and destroys the jobs that never ran. Message thread. */
    ~RenderThread() override;

    /** Appends a job and wakes the thread. Message thread (any thread but the render thread's own
        jobs may call it). */
    void addJob (Job&& job);

    /** Asks the thread to exit and waits up to the time-out in milliseconds; when a job still runs
        then, waits on until it has finished. True when the thread ended within the time-out. Never
        kills the thread. Message thread. */
    bool stop (int timeoutMs);

    /** The number of jobs waiting. Any thread. */
    int getNumWaitingJobs() const;

    /** The job loop. Render thread. */
    void run() override;

private:
    static constexpr int idleWaitMs = 100;

    std::deque<Job> jobs;
    juce::CriticalSection queueLock;

    JUCE_DECLARE_NON_COPYABLE (RenderThread)
};
