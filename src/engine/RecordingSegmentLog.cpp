#include "RecordingSegmentLog.h"
#include <cmath>

namespace
{
    // A stretch holds at most this much input, so that no single read-back grows without bound.
    constexpr double longestStretchSeconds = 30.0;

    // Speeds closer than this count as one, and positions this close to where the stretch has got
    // to continue it (the transport's step start is rounded to whole samples).
    constexpr float speedTolerance = 0.00001f;
    constexpr juce::int64 positionToleranceSamples = 2;

    juce::int64 wrapNonNegative (juce::int64 value, juce::int64 length)
    {
        auto r = value % length;
        return r < 0 ? r + length : r;
    }
}

void RecordingSegmentLog::reset (double newSampleRate)
{
    entries.clear();
    sampleRate = newSampleRate;
    loopLength = 0;
}

juce::int32 RecordingSegmentLog::toTapeSample (double seconds) const noexcept
{
    auto p = (juce::int64) (juce::int32) std::llround (seconds * sampleRate);
    if (loopLength > 0)
        p = wrapNonNegative (p, loopLength);
    return (juce::int32) p;
}

bool RecordingSegmentLog::extendsLast (juce::int32 n, juce::int32 p, float speed) const noexcept
{
    const auto* last = entries.getLast();
    if (last == nullptr || last->kind != RecordingSegment::stretch)
        return false;

    const auto covered = std::llround ((double) last->length * (double) last->speed);
    const auto expected = (juce::int64) last->tapeStart + (last->reversed ? -covered : covered);

    juce::int64 distance = 0;
    if (loopLength > 0)
    {
        const auto d = std::abs (wrapNonNegative (expected, loopLength) - (juce::int64) p);
        distance = std::min ((juce::int64) loopLength - d, d);
    }
    else
    {
        distance = std::abs (expected - (juce::int64) p);
    }

    const auto limit30 = std::llround (sampleRate * longestStretchSeconds);
    const auto spanLimit = (loopLength > 0 && loopLength < limit30) ? (juce::int64) loopLength : limit30;
    const auto newLength = (juce::int64) last->length + n;

    return last->reversed == (speed < 0.0f)
        && std::abs (last->speed - std::abs (speed)) <= speedTolerance
        && distance <= positionToleranceSamples
        && newLength <= limit30
        && (juce::int64) std::ceil ((double) last->speed * (double) newLength) <= spanLimit;
}

bool RecordingSegmentLog::canLogBlock (juce::int32 n, juce::int32 p, float speed) const noexcept
{
    // A new stretch keeps one entry free, so that a gap can always be marked after it.
    return extendsLast (n, p, speed) || entries.getFreeRoom() >= 2;
}

void RecordingSegmentLog::logBlock (juce::int32 n, juce::int32 p, float speed) noexcept
{
    if (extendsLast (n, p, speed))
    {
        entries.getLast()->length += n;
        return;
    }

    RecordingSegment segment;
    segment.speed = std::abs (speed);
    segment.reversed = speed < 0.0f;
    segment.length = n;
    segment.kind = RecordingSegment::stretch;
    segment.tapeStart = p;
    entries.append (segment);
}

void RecordingSegmentLog::logJump (juce::int32 p) noexcept
{
    appendMarker (p);
}

void RecordingSegmentLog::logGap (juce::int32 p) noexcept
{
    const auto* last = entries.getLast();
    if (last == nullptr || last->kind != RecordingSegment::jumpMarker)
        appendMarker (p);
}

void RecordingSegmentLog::appendMarker (juce::int32 p) noexcept
{
    RecordingSegment marker;
    marker.kind = RecordingSegment::jumpMarker;
    marker.tapeStart = p;
    entries.append (marker);
}
