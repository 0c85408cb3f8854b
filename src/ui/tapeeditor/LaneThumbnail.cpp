/*
 * Keeps one lane's waveform thumbnail and rebuilds it on the worker pool. The atomics busy,
 * pending and generation coordinate the steps. refreshAsync either claims busy and queues a job,
 * or records a pending request. build runs on a worker: it fetches the audio through the source,
 * adds it in blocks while checking for a stop, and posts the result to the message thread. There
 * deliver swaps the thumbnail in when the build's number still matches, clears busy, and starts a
 * timer for a pending request. timerCallback then calls refreshAsync again.
 */
#include "LaneThumbnail.h"

namespace
{
    // Samples added per block, so that a closing pane stops a long build quickly.
    constexpr int blockSamples = 1 << 16;
}

LaneThumbnail::LaneThumbnail (ThumbnailWorkerPool& workers, Source audioSource, ResultCallback resultCallback)
    : pool (workers), source (std::move (audioSource)), onResult (std::move (resultCallback))
{
}

LaneThumbnail::~LaneThumbnail()
{
    // A running build sees the lowered token at its next check and stops. Deliveries already
    // posted find the weak reference empty.
    alive->store (false);
    stopTimer();
}

void LaneThumbnail::refreshAsync()
{
    auto expected = false;
    // Only the caller that changes busy from false to true starts a build. Every other caller only
    // sets pending.
    if (! busy.compare_exchange_strong (expected, true))
    {
        pending = true;
        return;
    }

    // The number tags this build and is compared with generation at delivery.
    const auto buildGeneration = ++generation;
    pending = false;

    // The job gets everything it needs by value; of the lane it holds only the alive token and a
    // weak reference that it never dereferences off the message thread.
    pool.addJob ([aliveToken = std::shared_ptr<const std::atomic<bool>> (alive), src = source,
                  &formats = pool.getFormatManager(), &cache = pool.getThumbnailCache(),
                  weakThis = juce::WeakReference<LaneThumbnail> (this), buildGeneration] (const ThumbnailWorkerPool::StopQuery& shouldStop)
    {
        build (shouldStop, aliveToken, src, formats, cache, weakThis, buildGeneration);
    });
}

std::shared_ptr<juce::AudioThumbnail> LaneThumbnail::getThumbnail() const
{
    const std::lock_guard<std::mutex> lock (thumbnailLock);
    return thumbnail;
}

void LaneThumbnail::build (const ThumbnailWorkerPool::StopQuery& shouldStop, const std::shared_ptr<const std::atomic<bool>>& aliveToken,
                           const Source& src, juce::AudioFormatManager& formats, juce::AudioThumbnailCache& cache,
                           juce::WeakReference<LaneThumbnail> weakThis, int buildGeneration)
{
    // A build stops when the pool asks it to, or when its lane has been destroyed.
    const auto stopped = [&] { return shouldStop() || ! aliveToken->load(); };
    if (stopped())
        return;

    auto audio = src();
    const auto n = audio.samples.getNumSamples();

    std::shared_ptr<juce::AudioThumbnail> built;
    // Empty audio, no channels or a rate of 0 or less leaves built null. The null result is still
    // posted, so that busy is cleared.
    if (n >= 1 && audio.samples.getNumChannels() >= 1 && audio.sampleRate > 0.0)
    {
        built = std::make_shared<juce::AudioThumbnail> (samplesPerThumbnailSample, formats, cache);
        built->reset (1, audio.sampleRate, n);

        // Example: 200000 samples are added in four blocks, three of 65536 and a last one of 3392.
        for (int from = 0; from < n; from += blockSamples)
        {
            if (stopped())
                return;

            built->addBlock (from, audio.samples, from, std::min (blockSamples, n - from));
        }
    }

    juce::MessageManager::callAsync ([weakThis, buildGeneration, built = std::move (built)]() mutable
    {
        if (auto* self = weakThis.get())
            self->deliver (buildGeneration, std::move (built));
    });
}

void LaneThumbnail::deliver (int buildGeneration, std::shared_ptr<juce::AudioThumbnail> built)
{
    const auto hasAudio = built != nullptr;
    auto replaced = false;
    if (hasAudio && buildGeneration == generation.load())
    {
        std::shared_ptr<juce::AudioThumbnail> old;
        {
            const std::lock_guard<std::mutex> lock (thumbnailLock);
            // The old thumbnail moves into old and is released when old goes out of scope after
            // the lock is dropped, so drawers are not blocked while it is destroyed.
            old = std::exchange (thumbnail, std::move (built));
        }
        replaced = true;   // the old thumbnail goes here, outside the lock
    }

    // busy is cleared before the follow-up is scheduled, so that the timer's refreshAsync can
    // claim it.
    busy = false;
    const auto wasPending = pending.exchange (false);
    if (wasPending)
        startTimer (retryDelayMs);

    // The indicator is hidden when the thumbnail was replaced, or when there was no audio and
    // nothing is pending. A null result with a pending request keeps it shown, because a follow-up
    // build is coming.
    if (onResult != nullptr)
        onResult (replaced, replaced || (! hasAudio && ! wasPending));
}

void LaneThumbnail::timerCallback()
{
    // The timer fires only once for each follow-up.
    stopTimer();
    refreshAsync();
}
