#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

/**
    The transport's worker for writing finished takes to their files: runs queued jobs one at a
    time, oldest first, at most one per wake-up (a job queued while another runs starts at most
    100 ms after it ends).

    It starts when it is built and stops when it is destroyed, with a 3000 ms time-out. A job that
    runs at that moment is allowed to finish, so no take file is left half written; jobs that have
    not started are dropped without running.
*/
class RecordingFileWriter : public juce::Thread
{
public:
    /** Builds and starts the thread ("RecordingFileWriterThread"). Message thread. */
    RecordingFileWriter();

    /** Stops the thread (3000 ms, then waits for a running job) and drops waiting jobs. Message
        thread. */
    ~RecordingFileWriter() override;

    /** Appends a job and wakes the thread. Render thread (any thread). */
    void addJob (std::function<void()>&& job);

    /** The number of jobs waiting. Any thread. */
    int getNumWaitingJobs() const;

    /** The job loop. File-writer thread. */
    void run() override;

private:
    static constexpr int idleWaitMs = 100;
    static constexpr int stopTimeoutMs = 3000;

    juce::CriticalSection lock;
    std::vector<std::function<void()>> jobs;
    juce::WaitableEvent jobAdded;

    JUCE_DECLARE_NON_COPYABLE (RecordingFileWriter)
};
