#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <functional>

/**
    The worker threads on which the tape editor's lanes build their waveform thumbnails, with the
    format manager and the thumbnail cache the thumbnails are made with. The timeline pane owns it,
    after the format manager and the cache it hands out, so its destructor runs first: it asks every
    job to stop and waits for them, and no job outlives what it was given. Message thread, except
    where a line says otherwise.
*/
class ThumbnailWorkerPool
{
public:
    /** A job's question whether it should end at once (the pool is closing). Any thread. */
    using StopQuery = std::function<bool()>;

    ThumbnailWorkerPool (juce::AudioFormatManager& formatManager, juce::AudioThumbnailCache& thumbnailCache);

    /** Asks the running jobs to stop, drops the waiting ones and waits until none runs. */
    ~ThumbnailWorkerPool();

    /** Queues a job; it runs on one of the pool's threads. */
    void addJob (std::function<void (const StopQuery&)> job);

    /** The number of jobs waiting or running. Any thread. */
    int getNumJobs() const noexcept                                 { return pool.getNumJobs(); }

    /** What the thumbnails are made with; both outlive every job. Any thread. */
    juce::AudioFormatManager& getFormatManager() const noexcept    { return formatManager; }
    juce::AudioThumbnailCache& getThumbnailCache() const noexcept  { return thumbnailCache; }

    /** How long the destructor waits for a running job, in milliseconds. Jobs look at the stop
        request between blocks, so they end long before. */
    static constexpr int stopTimeoutMs = 20000;

private:
    class Job;

    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache& thumbnailCache;
    juce::ThreadPool pool;

    JUCE_DECLARE_NON_COPYABLE (ThumbnailWorkerPool)
};
