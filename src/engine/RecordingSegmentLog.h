#pragma once

#include "RecordingSegment.h"
#include "base/ChunkedLog.h"

/**
    The log of a recording pass: where on the tape each block of input belongs, kept as stretches
    of constant speed and direction and jump markers, in the order the input reached the file.

    A block that continues the last stretch (same direction, same speed within 0.00001, within 2
    samples of where the stretch has got to) lengthens it; anything else starts a new stretch. A
    stretch holds at most 30 seconds of input and, on a looped tape shorter than that, never covers
    more than one loop of tape. Tape positions wrap at the loop length once one is set (0: the
    linear tape, no wrapping).

    The log belongs to its renderer, whose lock guards it: logging runs on the audio thread and
    never allocates; ensureRoom() keeps room ready from another thread.
*/
class RecordingSegmentLog
{
public:
    /** Entries per chunk of room. */
    static constexpr int chunkEntries = 4096;

    /** Forgets every entry and the loop length; positions count at this rate in Hz. */
    void reset (double newSampleRate);

    /** Positions wrap at this many samples (below 1: the linear tape). Audio thread. */
    void setLoopLength (juce::int32 samples) noexcept      { loopLength = samples; }
    juce::int32 getLoopLength() const noexcept             { return loopLength; }
    double getSampleRate() const noexcept                  { return sampleRate; }

    /** The tape sample of a position in seconds, wrapped into the loop when there is one. */
    juce::int32 toTapeSample (double seconds) const noexcept;

    /** Whether a block of n samples at tape sample p and signed speed fits: it lengthens the last
        stretch, or a new stretch fits with room to spare for a gap marker after it. */
    bool canLogBlock (juce::int32 n, juce::int32 p, float speed) const noexcept;

    /** Logs a block of n samples at tape sample p and signed speed (canLogBlock first). Audio thread. */
    void logBlock (juce::int32 n, juce::int32 p, float speed) noexcept;

    /** Logs a jump to tape sample p: the next block starts a stretch placed by its own position. */
    void logJump (juce::int32 p) noexcept;

    /** Logs that input was lost here (it never reached the file): a marker as for a jump, so what
        follows keeps its own place on the tape; none after another marker. */
    void logGap (juce::int32 p) noexcept;

    /** A copy of the entries in order. Allocates; not the audio thread. */
    std::vector<RecordingSegment> getSegments() const       { return entries.toVector(); }

    /** Keeps room for at least two chunks of entries ready; takes the owner's lock. Not the audio thread. */
    void ensureRoom (const juce::CriticalSection& ownerLock) { entries.ensureRoom (ownerLock, 2 * chunkEntries); }

private:
    bool extendsLast (juce::int32 n, juce::int32 p, float speed) const noexcept;
    void appendMarker (juce::int32 p) noexcept;

    ChunkedLog<RecordingSegment, chunkEntries> entries;
    double sampleRate = 44100.0;
    juce::int32 loopLength = 0;
};
