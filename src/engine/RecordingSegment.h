#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** A half-open range of tape samples: start included, end excluded. A value type; any thread. */
struct TapeInterval
{
    juce::int32 start = 0;
    juce::int32 end = 0;

    bool operator== (const TapeInterval& other) const noexcept   { return start == other.start && end == other.end; }
};

/** The tape ranges that one run of a recording pass covered, sorted by start, disjoint. */
using TapeIntervalGroup = std::vector<TapeInterval>;

/**
    One entry of a recording pass's log: a stretch of input recorded at one speed and direction, or
    a jump marker. The file position of a stretch is not stored: it is the sum of the lengths of
    every earlier entry, since the log follows the file's order. A value type; any thread.
*/
struct RecordingSegment
{
    enum Kind : juce::int32 { stretch = 0, jumpMarker = 1 };

    float speed = 0.0f;           ///< magnitude of the tape speed (1 normal); 0 for a marker
    bool reversed = false;        ///< the tape ran backwards
    juce::int32 length = 0;       ///< input (file) samples in the stretch; 0 for a marker
    juce::int32 kind = stretch;
    juce::int32 tapeStart = 0;    ///< tape sample of the first input sample (a marker: the jump target)

    bool operator== (const RecordingSegment& other) const noexcept
    {
        return speed == other.speed && reversed == other.reversed && length == other.length
            && kind == other.kind && tapeStart == other.tapeStart;
    }
};
