#include "RecordingFileWriter.h"

RecordingFileWriter::RecordingFileWriter()
    : juce::Thread ("RecordingFileWriterThread")
{
    startThread();
}

RecordingFileWriter::~RecordingFileWriter()
{
    signalThreadShouldExit();
    jobAdded.signal();

    // JUCE would kill a thread that misses its time-out, which could leave a take file half
    // written; a running job is allowed to end instead.
    if (! waitForThreadToExit (stopTimeoutMs))
        waitForThreadToExit (-1);
}

void RecordingFileWriter::addJob (std::function<void()>&& job)
{
    {
        const juce::ScopedLock scopedLock (lock);
        jobs.push_back (std::move (job));
    }
    jobAdded.signal();
}

int RecordingFileWriter::getNumWaitingJobs() const
{
    const juce::ScopedLock scopedLock (lock);
    return (int) jobs.size();
}

void RecordingFileWriter::run()
{
    do
    {
        jobAdded.wait (idleWaitMs);

        // The destructor's wake-up must not start a job: jobs that have not started are dropped.
        if (threadShouldExit())
            break;

        std::function<void()> job;
        {
            const juce::ScopedLock scopedLock (lock);
            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.erase (jobs.begin());
            }
        }

        if (job)
            job();
    }
    while (! threadShouldExit());
}
