#include "ThumbnailWorkerPool.h"

namespace
{
    // Two threads: the four lanes rarely rebuild at once, and a long sample in one lane should not
    // hold up the others.
    constexpr int numThreads = 2;
}

class ThumbnailWorkerPool::Job : public juce::ThreadPoolJob
{
public:
    explicit Job (std::function<void (const StopQuery&)> work)
        : juce::ThreadPoolJob ("Lane thumbnail"), body (std::move (work)) {}

    JobStatus runJob() override
    {
        body ([this] { return shouldExit(); });
        return jobHasFinished;
    }

private:
    std::function<void (const StopQuery&)> body;
};

ThumbnailWorkerPool::ThumbnailWorkerPool (juce::AudioFormatManager& formats, juce::AudioThumbnailCache& cache)
    : formatManager (formats), thumbnailCache (cache), pool (numThreads)
{
}

ThumbnailWorkerPool::~ThumbnailWorkerPool()
{
    pool.removeAllJobs (true, stopTimeoutMs);
}

void ThumbnailWorkerPool::addJob (std::function<void (const StopQuery&)> job)
{
    pool.addJob (new Job (std::move (job)), true);
}
