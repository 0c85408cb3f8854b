#pragma once

#include "ThumbnailWorkerPool.h"
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/**
    The waveform thumbnail of one tape editor lane and its rebuilding: at most one build runs at a
    time on the pane's worker pool; refreshes asked for meanwhile fold into one more, started 100 ms
    after the running one delivers; a result older than the latest request never replaces the
    thumbnail. Builds read their audio through the source function and touch nothing of the lane;
    their results come back on the message thread behind a weak reference, and a lane destroyed
    meanwhile simply never hears them. Message thread, except where a line says otherwise.
*/
class LaneThumbnail : private juce::Timer
{
public:
    /** The audio a thumbnail is built from: one channel and its rate in Hz. */
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    /** Gives the audio to build from; runs on a worker thread. */
    using Source = std::function<Audio()>;

    /** Told on the message thread after a build delivered: whether the thumbnail was replaced and
        whether the busy indicator should go away. */
    using ResultCallback = std::function<void (bool thumbnailReplaced, bool hideBusyIndicator)>;

    LaneThumbnail (ThumbnailWorkerPool& pool, Source source, ResultCallback onResult);

    /** Results of builds still running are dropped from now on. */
    ~LaneThumbnail() override;

    /** Starts a build, or marks one pending while a build runs. */
    void refreshAsync();

    /** A build runs. Any thread. */
    bool isBusy() const noexcept                 { return busy.load(); }

    /** The thumbnail to draw (null until the first build delivered); the copy keeps it alive while
        it is drawn. Any thread. */
    std::shared_ptr<juce::AudioThumbnail> getThumbnail() const;

    /** Source samples per thumbnail sample. */
    static constexpr int samplesPerThumbnailSample = 50;

    /** The wait between a delivered build and the follow-up of requests that came meanwhile. */
    static constexpr int retryDelayMs = 100;

private:
    void timerCallback() override;
    void deliver (int buildGeneration, std::shared_ptr<juce::AudioThumbnail> built);
    static void build (const ThumbnailWorkerPool::StopQuery& shouldStop, const std::shared_ptr<const std::atomic<bool>>& alive,
                       const Source& source, juce::AudioFormatManager& formats, juce::AudioThumbnailCache& cache,
                       juce::WeakReference<LaneThumbnail> weakThis, int buildGeneration);

    ThumbnailWorkerPool& pool;
    const Source source;
    const ResultCallback onResult;

    std::atomic<bool> busy { false };       // set by the request that starts a build, cleared by its result
    std::atomic<bool> pending { false };    // a refresh was asked for while a build ran
    std::atomic<int> generation { 0 };      // the latest request's number

    std::shared_ptr<juce::AudioThumbnail> thumbnail;   // guarded by thumbnailLock
    mutable std::mutex thumbnailLock;

    // Lowered by the destructor; a build that sees it down stops early.
    const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_WEAK_REFERENCEABLE (LaneThumbnail)
    JUCE_DECLARE_NON_COPYABLE (LaneThumbnail)
};
