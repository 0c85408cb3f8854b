/*
 * Routes one recording pass's audio-thread writes to the renderer and then, under previewLock,
 * into the preview. A jump holds previewLock while the renderer logs it and the preview opens a
 * new run. prepareFirstWrite fixes the wrap length once and publishes started with release order,
 * so hasStarted readers see the renderer already set. ensureRoom keeps capacity ready from the
 * message thread.
 */
#include "TapeRecordingSession.h"

namespace
{
    // The pass mode in which a pass records the linear tape.
    constexpr int linearPassMode = 1;
}

TapeRecordingSession::TapeRecordingSession()
    : renderer (std::make_shared<TapeRecorderRenderer>())
{
    preview.ensureRoom (previewLock);
}

void TapeRecordingSession::start (int numChannels, double sampleRate)
{
    renderer->start (numChannels, sampleRate);
}

void TapeRecordingSession::prepareFirstWrite (int passMode, float tapeLengthSeconds)
{
    // A relaxed load is enough here, because only the audio thread stores started.
    if (started.load (std::memory_order_relaxed))
        return;

    if (passMode == linearPassMode)
        renderer->clearLoopLength();
    else
        renderer->setLoopLength (tapeLengthSeconds);

    started.store (true, std::memory_order_release);
}

void TapeRecordingSession::write (const juce::AudioBuffer<float>& block, bool stereoInput, float speed, float tapePositionSeconds)
{
    renderer->write (block, stereoInput, speed, tapePositionSeconds);

    const juce::ScopedLock sl (previewLock);
    preview.addBuffer (block, speed < 0.0f, tapePositionSeconds);
}

void TapeRecordingSession::tapeJumped (float tapePositionSeconds)
{
    const juce::ScopedLock sl (previewLock);
    renderer->jump (tapePositionSeconds);
    preview.startNewRun();
}

std::vector<PreviewBlock> TapeRecordingSession::getPreview() const
{
    const juce::ScopedLock sl (previewLock);
    return preview.getBlocks();
}

void TapeRecordingSession::ensureRoom()
{
    renderer->ensureRoom();
    preview.ensureRoom (previewLock);
}
