#pragma once

#include "RecordingPreview.h"
#include "TapeRecorderRenderer.h"

#include <atomic>
#include <memory>
#include <vector>

/**
    One recording pass of one track: its renderer (the temporary file and the log) and its live
    preview. Shared by pointer between the track, its list of sessions and the take render;
    whoever drops the last reference destroys it, and with it the temporary file.

    Threads: construction, start(), ensureRoom() and getPreview() on the message thread;
    prepareFirstWrite(), write() and tapeJumped() on the audio thread. The renderer's lock guards
    the file and the log, previewLock the preview; the jump path holds previewLock and takes the
    renderer's lock inside it, and no path takes them the other way round.
*/
class TapeRecordingSession
{
public:
    /** Makes the renderer (which starts its writer thread); preview empty; not started. Message thread. */
    TapeRecordingSession();

    /** Opens the temporary file. Message thread. */
    void start (int numChannels, double sampleRate);

    /** Fixes the wrap length at the pass's first write or jump: none when the pass records the
        linear tape (passMode 1), else the tape length in seconds. Later calls do nothing. Audio thread. */
    void prepareFirstWrite (int passMode, float tapeLengthSeconds);

    /** The first write or jump has happened. Any thread. */
    bool hasStarted() const noexcept        { return started.load (std::memory_order_acquire); }

    /** Writes a block of input recorded at a signed speed from a tape position in seconds, and adds
        it to the preview. Audio thread. */
    void write (const juce::AudioBuffer<float>& block, bool stereoInput, float speed, float tapePositionSeconds);

    /** The tape jumped to a position in seconds: logged, and the preview begins a new run. Audio thread. */
    void tapeJumped (float tapePositionSeconds);

    /** The preview's blocks so far. Message thread. */
    std::vector<PreviewBlock> getPreview() const;

    /** Keeps room ready for the log and the preview, so the audio thread never allocates. Message thread. */
    void ensureRoom();

    /** The renderer. */
    TapeRecorderRenderer& getRenderer() noexcept                { return *renderer; }
    std::shared_ptr<TapeRecorderRenderer> getSharedRenderer() const   { return renderer; }

private:
    std::shared_ptr<TapeRecorderRenderer> renderer;
    RecordingPreview preview;                  // guarded by previewLock
    juce::CriticalSection previewLock;
    std::atomic<bool> started { false };       // written by the audio thread

    JUCE_DECLARE_NON_COPYABLE (TapeRecordingSession)
};
