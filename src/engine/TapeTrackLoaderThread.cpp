#include "TapeTrack.h"
#include "library/SampleScrambler.h"

#include <functional>
#include <limits>
#include <new>

namespace
{
    // Pack samples are read into memory in pieces of this many bytes.
    constexpr int packReadChunkBytes = 1 << 20;

    // The most sample values (frames x channels) a decoded sample may hold: a damaged header that
    // claims more is refused rather than allowed to exhaust the memory.
    constexpr juce::int64 maxDecodedValues = (juce::int64) 1 << 30;

    // Reads through to a source until the loader should give up, then reports the end of the
    // data: a format's header scan (MP3 walks every frame to find its length) or a long read then
    // ends at once instead of running past the stop time-out.
    class StopAwareStream final : public juce::InputStream
    {
    public:
        StopAwareStream (std::unique_ptr<juce::InputStream> sourceToUse, std::function<bool()> shouldStopToUse)
            : source (std::move (sourceToUse)), shouldStop (std::move (shouldStopToUse))
        {
        }

        juce::int64 getTotalLength() override           { return source->getTotalLength(); }
        bool isExhausted() override                     { return shouldStop() || source->isExhausted(); }
        juce::int64 getPosition() override              { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        int read (void* destination, int maxBytes) override
        {
            return shouldStop() ? 0 : source->read (destination, maxBytes);
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        std::function<bool()> shouldStop;
    };
}

TapeTrack::LoaderThread::LoaderThread (TapeTrack& owner)
    : juce::Thread ("Loader " + juce::String (owner.getTrackNumber())),
      track (owner)
{
    // Tried in this order on the content, whatever the file is called.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new juce::MP3AudioFormat(), false);
}

TapeTrack::LoaderThread::~LoaderThread()
{
    stop (loaderStopTimeoutMs);
}

void TapeTrack::LoaderThread::placeRequest (std::unique_ptr<juce::InputStream> stream, const SampleLocation& location,
                                            int generation)
{
    std::unique_ptr<juce::InputStream> replaced;

    {
        const juce::ScopedLock sl (requestLock);
        replaced = std::exchange (requestStream, std::move (stream));
        requestLocation = location;
        requestGeneration = generation;
        requestPending = true;
        requestWaiting = true;
    }

    // The replaced stream is closed outside the lock, so the loader never waits for it.
    replaced.reset();
}

void TapeTrack::LoaderThread::startIfIdle()
{
    {
        // The same lock decides whether the loop ends, so a request placed while the thread is
        // ending is either seen by the loop or starts a new run.
        const juce::ScopedLock sl (requestLock);
        if (active)
            return;

        active = true;
    }

    // A run that has just left its loop may still be unwinding; the start would be lost on it.
    waitForThreadToExit (-1);
    startThread();
}

void TapeTrack::LoaderThread::stop (int timeoutMs)
{
    stopThread (timeoutMs);

    const juce::ScopedLock sl (requestLock);
    active = false;
}

bool TapeTrack::LoaderThread::shouldAbandon()
{
    return threadShouldExit() || requestWaiting.load (std::memory_order_acquire);
}

void TapeTrack::LoaderThread::fail (int generation)
{
    if (! shouldAbandon())
        track.reportLoadFailure (generation);
}

void TapeTrack::LoaderThread::run()
{
    for (;;)
    {
        std::unique_ptr<juce::InputStream> stream;
        SampleLocation location;
        int generation = 0;

        {
            const juce::ScopedLock sl (requestLock);

            if (! requestPending || threadShouldExit())
            {
                active = false;
                return;
            }

            requestPending = false;
            requestWaiting = false;
            stream = std::move (requestStream);
            location = requestLocation;
            generation = requestGeneration;
        }

        // An empty request, or one whose input could not be opened (the track has reported it
        // already), only ends the decode it replaced.
        if (location.kind == SampleLocation::none || stream == nullptr)
            continue;

        decode (std::move (stream), location, generation);
        packData.reset();
    }
}

bool TapeTrack::LoaderThread::readWholeStream (juce::InputStream& stream)
{
    packData.reset();
    juce::MemoryOutputStream out (packData, false);

    for (;;)
    {
        if (shouldAbandon())
            return false;

        if (out.writeFromInputStream (stream, packReadChunkBytes) <= 0)
            break;
    }

    out.flush();
    packData.setSize (out.getDataSize());
    return true;
}

void TapeTrack::LoaderThread::decode (std::unique_ptr<juce::InputStream> stream, const SampleLocation& location,
                                      int generation)
{
    if (location.kind == SampleLocation::pack)
    {
        // Pack samples may be scrambled: read the whole entry, turn it back into the audio file in
        // place (plain files are left as they are), and decode from memory.
        if (! readWholeStream (*stream))
            return;

        stream.reset();
        SampleScrambler::unscrambleInPlace (packData);
        stream = std::make_unique<juce::MemoryInputStream> (packData, false);
    }

    stream = std::make_unique<StopAwareStream> (std::move (stream), [this] { return shouldAbandon(); });
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
    {
        fail (generation);
        return;
    }

    const auto numChannels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    const auto sampleRate = reader->sampleRate;

    const bool acceptable = numChannels >= 1 && length >= 1 && length <= std::numeric_limits<int>::max()
                            && std::isfinite (sampleRate) && sampleRate > 0.0
                            && (double) length / sampleRate >= minimumSampleSeconds
                            && length * numChannels <= maxDecodedValues;

    if (! acceptable)
    {
        fail (generation);
        return;
    }

    juce::AudioBuffer<float> buffer;

    try
    {
        buffer.setSize (numChannels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        fail (generation);
        return;
    }

    // In chunks, so that a newer request or a stop is noticed within a fraction of a second.
    for (juce::int64 position = 0; position < length; position += chunkFrames)
    {
        if (shouldAbandon())
            return;

        const auto count = (int) juce::jmin ((juce::int64) chunkFrames, length - position);
        reader->read (&buffer, (int) position, count, position, true, true);
    }

    if (shouldAbandon())
        return;

    track.deliverDecodedSample (std::move (buffer), sampleRate, generation);
}
