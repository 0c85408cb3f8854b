#include "TapeTrack.h"
#include "SampleAudioFormat.h"
#include "SampleFileCheck.h"
#include "library/SampleScrambler.h"

#include <cerrno>
#include <functional>
#include <new>

namespace
{
    const char* const couldNotOpenMessage = "The sample could not be opened: it is missing, cannot be read or is not a regular file.";
    const char* const notAudioMessage = "The file is not audio that Spoolwick reads (WAV, AIFF, FLAC, Ogg Vorbis or MP3).";
    const char* const tooShortMessage = "The sample is shorter than 0.01 seconds.";
    const char* const tooLongMessage = "The sample is longer than Spoolwick loads: an hour of stereo at 48 kHz (two hours of mono).";
    const char* const tooManyChannelsMessage = "The file has more than 32 channels.";
    const char* const damagedMessage = "The file is damaged: its header does not agree with its size.";
    const char* const noMemoryMessage = "There is not enough memory for the sample.";

    using ShouldAbandon = std::function<bool()>;

    // Reads through to a source until the loader gives up; from then on every read and seek fails,
    // and a read sets errno as a failed read of a file does: the Ogg Vorbis decoder tells a read
    // error from the end of the data only by errno, and without it seeks back and reads again for
    // ever. So no reader keeps a run going once it should stop.
    class StopAwareStream final : public juce::InputStream
    {
    public:
        StopAwareStream (std::unique_ptr<juce::InputStream> sourceToUse, ShouldAbandon shouldStopToUse)
            : source (std::move (sourceToUse)), shouldStop (std::move (shouldStopToUse))
        {
        }

        juce::int64 getTotalLength() override   { return source->getTotalLength(); }
        bool isExhausted() override             { return shouldStop() || source->isExhausted(); }
        juce::int64 getPosition() override      { return source->getPosition(); }

        bool setPosition (juce::int64 position) override
        {
            return ! shouldStop() && source->setPosition (position);
        }

        int read (void* destination, int maxBytes) override
        {
            if (shouldStop())
            {
                errno = ECANCELED;
                return 0;
            }

            return source->read (destination, maxBytes);
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        ShouldAbandon shouldStop;
    };

    // What a decode ended with: a sample, a failure in words, or nothing (it was abandoned).
    struct Decoded
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
        juce::String failure;
    };

    const char* describe (SampleFileCheck::Problem problem)
    {
        return problem == SampleFileCheck::Problem::tooManyChannels ? tooManyChannelsMessage : damagedMessage;
    }

    // A float file may hold NaN, infinities or 3.4e38, and a reader may decode a broken file into
    // such values: none of them may reach the audio thread, where one would poison every output for
    // the rest of the session.
    void sanitise (juce::AudioBuffer<float>& buffer, int start, int count)
    {
        constexpr auto limit = TapeTrack::LoaderThread::maxSampleMagnitude;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel, start);

            for (int i = 0; i < count; ++i)
                samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-limit, limit, samples[i]) : 0.0f;
        }
    }

    Decoded decode (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> stream,
                    const SampleLocation& location, const ShouldAbandon& shouldAbandon)
    {
        // The header check and the unscrambling read through the first stop-aware stream, the
        // readers through the second.
        std::unique_ptr<juce::InputStream> input = std::make_unique<StopAwareStream> (std::move (stream), shouldAbandon);

        // Pack samples may be scrambled: they are turned back into the audio file as they are read.
        if (location.kind == SampleLocation::pack)
            input = SampleScrambler::createUnscramblingStream (std::move (input));

        if (input == nullptr)
            return { {}, 0.0, shouldAbandon() ? juce::String() : couldNotOpenMessage };

        auto checked = SampleFileCheck::check (std::move (input));

        if (shouldAbandon())
            return {};

        if (checked.problem != SampleFileCheck::Problem::none)
            return { {}, 0.0, describe (checked.problem) };

        const auto fileBytes = checked.stream->getTotalLength();
        const std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<StopAwareStream> (std::move (checked.stream), shouldAbandon)));

        if (shouldAbandon())
            return {};

        if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1
            || ! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
            return { {}, 0.0, notAudioMessage };

        const auto numChannels = (juce::int64) reader->numChannels;
        const auto length = reader->lengthInSamples;
        const auto sampleRate = reader->sampleRate;

        if (numChannels > SampleFileCheck::maxChannels)
            return { {}, 0.0, tooManyChannelsMessage };

        if ((double) length / sampleRate < TapeTrack::minimumSampleSeconds)
            return { {}, 0.0, tooShortMessage };

        if (length > TapeTrack::LoaderThread::maxSampleValues / numChannels)
            return { {}, 0.0, tooLongMessage };

        // The length is the header's claim; the WAV and AIFF headers were held to the file's size
        // already, the compressed formats are held to it here.
        if (length > fileBytes * TapeTrack::LoaderThread::maxFramesPerFileByte)
            return { {}, 0.0, damagedMessage };

        Decoded decoded;
        decoded.sampleRate = sampleRate;

        try
        {
            // Left uncleared: the memory is taken up as the chunks below arrive.
            decoded.buffer.setSize ((int) numChannels, (int) length);
        }
        catch (const std::bad_alloc&)
        {
            return { {}, 0.0, noMemoryMessage };
        }

        // In chunks, so that a newer request or a stop is noticed within a fraction of a second.
        for (juce::int64 position = 0; position < length; position += TapeTrack::LoaderThread::chunkFrames)
        {
            if (shouldAbandon())
                return {};

            const auto count = (int) juce::jmin ((juce::int64) TapeTrack::LoaderThread::chunkFrames, length - position);
            reader->read (&decoded.buffer, (int) position, count, position, true, true);
            sanitise (decoded.buffer, (int) position, count);
        }

        return decoded;
    }
}

//==================================================================================================
// What the loader object and its runs share. The object and every run hold it, so it outlives
// both: a run that a stop has given up on still finds its request slot and its formats.
struct TapeTrack::LoaderThread::Shared
{
    bool shouldAbandon() const
    {
        return stopped.load() || requestWaiting.load() || juce::Thread::currentThreadShouldExit();
    }

    juce::String threadName;
    juce::AudioFormatManager formats;

    mutable juce::CriticalSection lock;
    TapeTrack* track = nullptr;                         // guarded by lock: null once stopped
    std::unique_ptr<juce::InputStream> requestStream;   // guarded by lock
    SampleLocation requestLocation;                     // guarded by lock
    int requestGeneration = 0;                          // guarded by lock
    bool requestPending = false;                        // guarded by lock
    bool running = false;                               // guarded by lock: a run is going and looks at the slot before it ends
    juce::String failureMessage;                        // guarded by lock: why the latest request failed

    // Mirrors requestPending for the decode's frequent look: set with the request (under the lock),
    // cleared when a run takes it.
    std::atomic<bool> requestWaiting { false };

    // Set once, by stop (under the lock): runs give up and end, and none starts again.
    std::atomic<bool> stopped { false };

    // Signalled whenever a run ends, for stop's wait.
    juce::WaitableEvent runEnded;
};

TapeTrack::LoaderThread::LoaderThread (TapeTrack& owner)
    : shared (std::make_shared<Shared>())
{
    shared->threadName = "Loader " + juce::String (owner.getTrackNumber());
    shared->track = &owner;

    // One format that hands the content to the one reader its signature names, whatever the file
    // is called: a file one reader refuses never reaches another.
    shared->formats.registerFormat (new SampleAudioFormat(), true);
}

TapeTrack::LoaderThread::~LoaderThread()
{
    stop (0);
}

const juce::AudioFormatManager& TapeTrack::LoaderThread::getFormats() const noexcept
{
    return shared->formats;
}

void TapeTrack::LoaderThread::placeRequest (std::unique_ptr<juce::InputStream> stream, const SampleLocation& location,
                                            int generation)
{
    std::unique_ptr<juce::InputStream> replaced;

    {
        const juce::ScopedLock sl (shared->lock);

        if (shared->stopped)
            return;

        shared->failureMessage = stream == nullptr && location.kind != SampleLocation::none ? couldNotOpenMessage : "";
        replaced = std::exchange (shared->requestStream, std::move (stream));
        shared->requestLocation = location;
        shared->requestGeneration = generation;
        shared->requestPending = true;
        shared->requestWaiting = true;
    }

    // The replaced stream is closed outside the lock, so a run never waits for it.
    replaced.reset();
}

void TapeTrack::LoaderThread::startIfIdle()
{
    // The same lock decides whether a run ends, so a request placed while a run is ending is
    // either taken by it or starts a new one.
    const juce::ScopedLock sl (shared->lock);

    if (shared->running || shared->stopped)
        return;

    shared->running = launchRun (shared);
}

bool TapeTrack::LoaderThread::launchRun (const std::shared_ptr<Shared>& sharedToRun)
{
    // The framework frees a launched thread when its function returns; the function holds what
    // the run shares.
    return juce::Thread::launch ([sharedToRun] { run (sharedToRun); });
}

bool TapeTrack::LoaderThread::stop (int timeoutMs)
{
    std::unique_ptr<juce::InputStream> dropped;

    {
        const juce::ScopedLock sl (shared->lock);
        shared->stopped = true;
        shared->track = nullptr;
        shared->requestPending = false;
        dropped = std::move (shared->requestStream);
    }

    dropped.reset();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        {
            const juce::ScopedLock sl (shared->lock);

            if (! shared->running)
                return true;
        }

        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return false;

        shared->runEnded.wait ((int) (deadline - now));
    }
}

juce::String TapeTrack::LoaderThread::getFailureMessage() const
{
    const juce::ScopedLock sl (shared->lock);
    return shared->failureMessage;
}

void TapeTrack::LoaderThread::run (const std::shared_ptr<Shared>& sharedState)
{
    auto& state = *sharedState;
    juce::Thread::setCurrentThreadName (state.threadName);
    const ShouldAbandon shouldAbandon = [&state] { return state.shouldAbandon(); };

    for (;;)
    {
        std::unique_ptr<juce::InputStream> stream;
        SampleLocation location;
        int generation = 0;

        {
            const juce::ScopedLock sl (state.lock);

            if (state.stopped || ! state.requestPending)
            {
                state.running = false;
                state.runEnded.signal();
                return;
            }

            // This thread was asked to exit through the framework: every decode here would give up
            // at once, so a new run takes the waiting request.
            if (juce::Thread::currentThreadShouldExit())
            {
                state.running = launchRun (sharedState);
                state.runEnded.signal();
                return;
            }

            state.requestPending = false;
            state.requestWaiting = false;
            stream = std::move (state.requestStream);
            location = state.requestLocation;
            generation = state.requestGeneration;
        }

        // An empty request, or one whose input could not be opened (the track has reported it
        // already), only ends the decode it replaced.
        if (location.kind == SampleLocation::none || stream == nullptr)
            continue;

        auto decoded = decode (state.formats, std::move (stream), location, shouldAbandon);

        // Decided under the lock that a stop or a new request takes: a result goes to the track
        // only while the track is there and no newer request waits.
        const juce::ScopedLock sl (state.lock);

        if (shouldAbandon() || state.track == nullptr)
            continue;

        if (decoded.failure.isNotEmpty())
        {
            state.failureMessage = decoded.failure;
            state.track->reportLoadFailure (generation);
        }
        else if (decoded.buffer.getNumChannels() > 0)
        {
            state.track->deliverDecodedSample (std::move (decoded.buffer), decoded.sampleRate, generation);
        }
    }
}
