#include "RenderThread.h"

RenderThread::RenderThread()
    : juce::Thread ("Render Thread")
{
}

RenderThread::~RenderThread()
{
    stop (0);
}

void RenderThread::addJob (Job&& job)
{
    {
        const juce::ScopedLock lock (queueLock);
        jobs.push_back (std::move (job));
    }
    notify();
}

bool RenderThread::stop (int timeoutMs)
{
    if (! isThreadRunning())
        return true;

    signalThreadShouldExit();
    notify();

    if (waitForThreadToExit (timeoutMs))
        return true;

    // JUCE would kill a thread that misses its time-out, which could cut a take off half way;
    // the running job is short and bounded, so wait for it instead.
    waitForThreadToExit (-1);
    return false;
}

int RenderThread::getNumWaitingJobs() const
{
    const juce::ScopedLock lock (queueLock);
    return (int) jobs.size();
}

void RenderThread::run()
{
    while (! threadShouldExit())
    {
        Job job;
        bool haveJob = false;

        {
            const juce::ScopedLock lock (queueLock);
            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
                haveJob = true;
            }
        }

        if (! haveJob)
        {
            wait (idleWaitMs);
            continue;
        }

        if (job.fn)
            job.fn (job.arg);
    }
}
