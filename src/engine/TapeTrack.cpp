// The track: construction, destruction, and the notices that carry other threads' news to the listeners.
#include "TapeTrack.h"
#include "RecordingTakeFileAllocator.h"
#include "TapeRecordingSession.h"

namespace
{
    // How often the message thread drains the notice queue.
    constexpr int noticeDeliveryIntervalMs = 20;
}

//==================================================================================================
TapeTrack::TapeTrack (int number, TapeTransport& transportToUse)
    : TapeTrack (number, transportToUse, juce::Random::getSystemRandom().nextInt64())
{
}

TapeTrack::TapeTrack (int number, TapeTransport& transportToUse, juce::int64 noiseSeed)
    : trackNumber (number),
      transport (transportToUse),
      takeAllocator (RecordingTakeFileAllocator::getInstance()),
      noise (noiseSeed),
      scratch (2, stepSamples),
      recordBuffer (2, stepSamples),
      driveBuffer (2, stepSamples),
      previousVoiceBuffer (2, stepSamples),
      noticeDelivery ([this] { deliverNotices(); })
{
    // JUCE leaves new buffer contents undefined, so they are cleared before any step reads them.
    for (auto* buffer : { &scratch, &recordBuffer, &driveBuffer, &previousVoiceBuffer })
        buffer->clear();

    reverbSendRamp.setTarget (0.0f);
    delaySendRamp.setTarget (0.0f);

    attachRenderAnchor();
    transport.addListener (this);
    loader = std::make_unique<LoaderThread> (*this);
    noticeDelivery.startTimer (noticeDeliveryIntervalMs);
}

TapeTrack::~TapeTrack()
{
    // Take jobs lose their way to the track before anything else is torn down.
    detachRenderAnchor();
    noticeDelivery.stopTimer();
    transport.removeListener (this);
    // Cleared so the audio thread, which writes only through this pointer, finds no session.
    currentSession.store (nullptr);
    // stop cuts the loader's link to the track, so a run that outlives the time-out never calls
    // back into it.
    loader->stop (loaderStopTimeoutMs);
    loader.reset();
}

bool TapeTrack::isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

//==================================================================================================
void TapeTrack::post (const Notice& notice)
{
    // A full queue drops the notice, and the flag makes deliverNotices restate the present state
    // instead.
    if (! notices.push (notice))
        noticesOverflowed = true;
}

void TapeTrack::deliverNotices()
{
    Notice notice;
    while (notices.pop (notice))
        handleNotice (notice);

    keepRecordingRoom();

    // Only reached when the message thread stalled for a long time: tell the present state once.
    if (noticesOverflowed.exchange (false))
    {
        // Individual notices were lost, so stale samples are freed, the clip is reported loaded
        // for any generation and the present arm is restated.
        pendingSamples.releaseStale();
        finishClipLoaded (true, true, anyGeneration);
        finishRecordArmChange (recordArmed);
    }
}

void TapeTrack::handleNotice (const Notice& notice)
{
    switch (notice.type)
    {
        case Notice::sampleInstalled:
            // The replaced samples are freed here, on the message thread.
            pendingSamples.releaseStale();
            // true, true: a sample was installed and already applied, so the clip is not fitted
            // again.
            finishClipLoaded (true, true, notice.generation);
            break;

        case Notice::clipLoadedCall:
            // first and second carry clipLoaded's sampleInstalled and alreadyApplied.
            finishClipLoaded (notice.first, notice.second, notice.generation);
            break;

        case Notice::loadFailed:
            finishLoadFailure (notice.generation);
            break;

        case Notice::recordArmChanged:
            finishRecordArmChange (notice.first);
            break;

        case Notice::renderStarted:
            // Render notices carry no payload and only move the callback onto the message thread.
            callListeners ([this] (Listener& l) { l.recordingRenderStarted (*this); });
            break;

        case Notice::renderFinished:
            callListeners ([this] (Listener& l) { l.recordingRenderFinished (*this); });
            break;

        case Notice::buttonStateChanged:
            handleButtonStateChange();
            break;
    }
}
