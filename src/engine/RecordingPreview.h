#pragma once

#include "PreviewBlock.h"
#include "base/ChunkedLog.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

/**
    The live waveform of a recording pass, as the tape editor draws it while the pass runs: one
    PreviewBlock (lowest and highest value, mean tape position) per 512 recorded samples.

    A run is a stretch recorded without a jump, a turn of direction or a step against the direction
    of travel; a new run closes the open block, and every block carries its run's number.

    The owning session's lock guards it: the audio thread adds buffers without allocating (room for
    blocks is kept ready by ensureRoom() from another thread; a block that finds none is left out of
    the preview, which never affects the recording), the message thread reads the blocks.
*/
class RecordingPreview
{
public:
    /** Samples per block at most. */
    static constexpr int samplesPerBlock = 512;

    /** Blocks per chunk of room. */
    static constexpr int chunkBlocks = 4096;

    /** Adds a buffer recorded at one tape position in seconds: the mean of its first two channels
        (a single channel as it is). Starts a new run when the direction turned or the tape went
        against it. Audio thread. */
    void addBuffer (const juce::AudioBuffer<float>& buffer, bool reversed, float positionSeconds);

    /** Adds one value recorded at a tape position; the block closes when full. Audio thread. */
    void addSample (bool reversed, float value, float positionSeconds);

    /** Closes the open block, when it holds a sample. Audio thread. */
    void closeBlock();

    /** Closes the open block and begins the next run. Audio thread. */
    void startNewRun();

    /** A copy of the closed blocks, followed by the open one as it would close now. Allocates;
        not the audio thread. */
    std::vector<PreviewBlock> getBlocks() const;

    /** Keeps room for at least one chunk of blocks ready; takes the owner's lock. Not the audio thread. */
    void ensureRoom (const juce::CriticalSection& ownerLock)  { blocks.ensureRoom (ownerLock, chunkBlocks); }

private:
    PreviewBlock makeOpenBlock() const;

    // The open block: its range, the sum of its samples' positions and whether any was reversed.
    juce::int32 count = 0;
    float minimum = 0.0f, maximum = 0.0f;
    double positionSum = 0.0;
    bool anyReversed = false;

    juce::int32 run = 0;
    bool hasLast = false;
    float lastPosition = 0.0f;
    bool lastReversed = false;

    ChunkedLog<PreviewBlock, chunkBlocks> blocks;
};
