// Loading: names, load requests, decoded samples on their way to the audio thread, and each load's outcome.
#include "TapeTrack.h"
#include <cmath>

namespace
{
    // An empty sample: two channels, no samples, at the default rate.
    constexpr int emptySampleChannels = 2;
    constexpr double emptySampleRate = 44100.0;

    const char* const refusedSampleMessage = "The sample is empty or shorter than 0.01 seconds.";
}

juce::String TapeTrack::getLoadFailureReason() const
{
    return loadFailed && ! sampleNotFound ? loadFailureMessage : juce::String();
}

//==================================================================================================
const juce::String& TapeTrack::getDisplayName() const noexcept
{
    return displayNameOverride.has_value() ? *displayNameOverride : sampleName;
}

void TapeTrack::setDisplayNameOverride (const std::optional<juce::String>& name)
{
    // Pack samples keep their own names.
    if (location.kind == SampleLocation::pack)
        displayNameOverride.reset();
    else
        displayNameOverride = name;

    callListeners ([this] (Listener& l) { l.displayNameChanged (*this); });
}

void TapeTrack::relocateSample (const SampleLocation& newLocation)
{
    location = newLocation;
}

void TapeTrack::refreshSampleName()
{
    const auto name = getNameForLocation (location);
    if (name == sampleName)
        return;

    sampleName = name;
    clipLoaded (false, false);
}

juce::String TapeTrack::getNameForLocation (const SampleLocation& where)
{
    if (where.kind == SampleLocation::none)
        return {};

    auto name = where.path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false)
                          .fromLastOccurrenceOf ("/", false, false);

    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);

    return name;
}

//==================================================================================================
void TapeTrack::requestLoad (std::unique_ptr<juce::InputStream> stream, const SampleLocation& newLocation,
                             const juce::String& whyNotOpened)
{
    const bool hasStream = stream != nullptr;
    requestHasInput = hasStream;
    openFailure = hasStream ? juce::String() : whyNotOpened;
    ++requestGeneration;
    if (hasStream && newLocation.kind != SampleLocation::none)
        latestLoadGeneration = requestGeneration;
    loader->placeRequest (std::move (stream), newLocation, requestGeneration);

    // An empty request onto an empty track: the empty sample is in place or on its way.
    if (newLocation.kind == SampleLocation::none && location.kind == SampleLocation::none)
        return;

    if (newLocation == location && ! loadFailed)
    {
        clipLoaded (false, false);
        return;
    }

    loadFailed = false;
    location = newLocation;
    loading = newLocation.kind != SampleLocation::none;

    if (newLocation.kind == SampleLocation::pack && displayNameOverride.has_value())
    {
        displayNameOverride.reset();
        callListeners ([this] (Listener& l) { l.displayNameChanged (*this); });
    }

    if (newLocation.kind == SampleLocation::none)
    {
        queueEmptySample (location.path.isEmpty());
        return;
    }

    if (! hasStream)
    {
        // Nothing arrives for the user: the empty sample must not fit the clip to itself.
        loadInitiatedByUser = false;
        queueEmptySample (false);
        sampleLoadingFailed();
        return;
    }

    const auto name = getNameForLocation (newLocation);
    callListeners ([this, &name] (Listener& l) { l.sampleLoadingStarted (*this, name); });
    loader->startIfIdle();
}

void TapeTrack::clearSample()
{
    if (location.kind == SampleLocation::none)
        return;

    // The clip resets now rather than when the audio thread installs the empty sample: a newer load
    // asked for before that (a redo right after an undo) brings settings of its own, which a late
    // reset would overwrite.
    fitClipToSample (0.0f, 0.0f);
    loading = false;
    location = SampleLocation();
    sampleName = {};
    loadFailed = false;
    queueEmptySample (true);
}

void TapeTrack::queueEmptySample (bool clearsStart)
{
    auto empty = std::make_shared<SampleData>();
    empty->buffer.setSize (emptySampleChannels, 0);
    empty->sampleRate = emptySampleRate;
    pendingSamples.publish ({ std::move (empty), clearsStart, requestGeneration });
}

void TapeTrack::deliverDecodedSample (juce::AudioBuffer<float> buffer, double sampleRate)
{
    deliverDecodedSample (std::move (buffer), sampleRate, anyGeneration);
}

void TapeTrack::deliverDecodedSample (juce::AudioBuffer<float> buffer, double sampleRate, int generation)
{
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 1 || ! std::isfinite (sampleRate) || sampleRate <= 0.0 || numSamples < 1
        || (double) numSamples / sampleRate < minimumSampleSeconds)
    {
        reportLoadFailure (generation);
        return;
    }

    auto data = std::make_shared<SampleData>();
    data->buffer = std::move (buffer);
    data->sampleRate = sampleRate;
    pendingSamples.publish ({ std::move (data), false, generation });
}

void TapeTrack::applyLoadedSample (bool clearsStart)
{
    const auto lengthSeconds = player.getLengthSeconds();

    if (loadInitiatedByUser.exchange (false))
    {
        // A sample the user loaded fits the clip: it plays once from the clip's start, unpitched.
        if (clearsStart)
            start = 0.0f;

        fitClipToSample (start, lengthSeconds);
    }

    // A stored loop that does not fit the sample gives way to the whole sample.
    constexpr auto shortest = (float) minimumSampleSeconds;
    auto loopStart = sourceLoopStart.get();
    auto loopEnd = sourceLoopEnd.get();

    if (lengthSeconds < shortest)
    {
        loopStart = loopEnd = 0.0f;
    }
    else if (loopEnd - loopStart < shortest)
    {
        loopStart = 0.0f;
        loopEnd = lengthSeconds;
    }
    else
    {
        loopStart = juce::jlimit (0.0f, lengthSeconds, loopStart);
        loopEnd = juce::jlimit (0.0f, lengthSeconds, loopEnd);

        if (loopEnd - loopStart < shortest)
        {
            loopStart = 0.0f;
            loopEnd = lengthSeconds;
        }
    }

    sourceLoopStart = loopStart;
    sourceLoopEnd = loopEnd;

    if (lengthSeconds >= shortest && end - start < shortest)
        end = start + shortest;

    {
        const juce::ScopedLock sl (player.getLock());
        player.setLoop (loopStart, loopEnd);
        player.setReversed (reversed);
    }

    triggerDeclick();
}

juce::AudioBuffer<float> TapeTrack::getMonoSampleBuffer() const
{
    std::shared_ptr<const SampleData> sample;
    bool isReversedClip = false;

    {
        // Only the pointer is copied under the lock; the audio thread never waits for the copy.
        const juce::ScopedLock sl (player.getLock());
        sample = player.getSample();
        isReversedClip = player.isReversed();
    }

    if (sample == nullptr)
        return juce::AudioBuffer<float> (1, 0);

    const auto& source = sample->buffer;
    const auto numSamples = source.getNumSamples();
    const auto numChannels = source.getNumChannels();
    juce::AudioBuffer<float> mono (1, numSamples);
    mono.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        mono.addFrom (0, 0, source, channel, 0, numSamples);

    if (numChannels > 1)
        mono.applyGain (1.0f / (float) numChannels);

    if (isReversedClip)
        mono.reverse (0, 0, numSamples);

    return mono;
}

//==================================================================================================
void TapeTrack::clipLoaded (bool sampleInstalled, bool alreadyApplied)
{
    if (isMessageThread())
    {
        finishClipLoaded (sampleInstalled, alreadyApplied, anyGeneration);
        return;
    }

    Notice notice;
    notice.type = Notice::clipLoadedCall;
    notice.first = sampleInstalled;
    notice.second = alreadyApplied;
    post (notice);
}

void TapeTrack::sampleLoadingFailed()
{
    reportLoadFailure (anyGeneration);
}

void TapeTrack::reportLoadFailure (int generation)
{
    if (isMessageThread())
    {
        finishLoadFailure (generation);
        return;
    }

    Notice notice;
    notice.type = Notice::loadFailed;
    notice.generation = generation;
    post (notice);
}

void TapeTrack::finishClipLoaded (bool sampleInstalled, bool alreadyApplied, int generation)
{
    if (! alreadyApplied)
        applyLoadedSample (location.path.isEmpty());

    // An installation answering an older request leaves a newer load running.
    if (generation == anyGeneration || generation == requestGeneration)
        loading = false;

    sampleName = getNameForLocation (location);

    const bool initiatedByUser = loadInitiatedByUser;
    callListeners ([this, initiatedByUser, sampleInstalled] (Listener& l)
                   { l.clipLoaded (*this, initiatedByUser, sampleInstalled); });
}

void TapeTrack::finishLoadFailure (int generation)
{
    // A failure of a request that a newer one has replaced says nothing about the newer one.
    if (generation != anyGeneration && generation != requestGeneration)
        return;

    // The loader keeps the words of its latest request only; the track keeps them with the failure
    // they explain. An input that could not be opened never reached the loader's decode: whoever
    // opened it knows whether anything was there.
    loadFailureMessage = requestHasInput || openFailure.isEmpty() ? loader->getFailureMessage() : openFailure;
    sampleNotFound = ! requestHasInput && openFailure.isEmpty();

    // Only a decoded sample that the track itself refused comes without words from the loader.
    if (loadFailureMessage.isEmpty())
        loadFailureMessage = refusedSampleMessage;

    // The user's load ends here: the next sample that arrives (an undo bringing the old clip back,
    // a host state) keeps the clip it is given rather than being fitted as a new load.
    loadInitiatedByUser = false;
    loading = false;
    loadFailed = true;
    sampleName = getNameForLocation (location);

    const auto name = sampleName;
    callListeners ([this, &name] (Listener& l) { l.sampleLoadingFailed (*this, name); });
}
