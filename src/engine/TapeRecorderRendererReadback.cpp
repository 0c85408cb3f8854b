// The read-back of a finished pass: its file laid onto the tape in tape order.
#include "TapeRecorderRenderer.h"
#include <algorithm>
#include <cmath>

namespace
{
    // Each read takes the stretch's own samples and the two after it, the neighbours that the
    // interpolation at its end needs.
    constexpr juce::int64 extraReadSamples = 2;

    // Needs wrap >= 1. Folds negative values back into 0..wrap-1, where plain % would keep the
    // sign: -5 with wrap 100 gives 95.
    juce::int32 wrapInto (juce::int64 value, juce::int32 wrap)
    {
        auto r = value % wrap;
        return (juce::int32) (r < 0 ? r + wrap : r);
    }

    // Sorts by start, then joins each interval into the previous one when it overlaps or touches
    // it. For example, [0,10), [10,20) and [30,40) become [0,20) and [30,40).
    TapeIntervalGroup mergeIntervals (TapeIntervalGroup intervals)
    {
        std::sort (intervals.begin(), intervals.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

        TapeIntervalGroup merged;
        for (const auto& interval : intervals)
        {
            // Touching intervals join too.
            if (! merged.empty() && interval.start <= merged.back().end)
            {
                merged.back().start = std::min (merged.back().start, interval.start);
                merged.back().end = std::max (merged.back().end, interval.end);
            }
            else
            {
                merged.push_back (interval);
            }
        }
        return merged;
    }

    // Copies samples [from, from + count) of every channel of source into destination at at,
    // leaving out what falls outside the destination.
    void copyClipped (juce::AudioBuffer<float>& destination, int at, const juce::AudioBuffer<float>& source, int from, int count)
    {
        // first skips what lies before the destination and last stops at its end. With at = -3,
        // count = 10 and a 5-sample destination, source samples from+3 to from+8 land at 0 to 5. A
        // destination channel beyond the source's count repeats the source's last channel.
        const auto first = std::max (0, -at);
        const auto last = std::min (count, destination.getNumSamples() - at);
        if (last <= first)
            return;

        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
            destination.copyFrom (channel, at + first, source, std::min (channel, source.getNumChannels() - 1), from + first, last - first);
    }
}

// fileCursor walks the file by every logged length, including stretches that are skipped, so each
// stretch keeps its own file offset. tapeFraction carries the fractional tape samples left over
// from one stretch into the next, so rounding does not drift over a pass. cursor is where the
// current run has reached on the tape.
ReadbackPlan TapeRecorderRenderer::buildReadbackPlan (const std::vector<RecordingSegment>& segments, juce::int64 fileLength, juce::int32 wrap)
{
    ReadbackPlan plan;
    double fileCursor = 0.0;
    double tapeFraction = 0.0;
    juce::int32 cursor = 0;
    bool cursorSet = false;
    TapeIntervalGroup open;

    const auto closeGroup = [&]
    {
        if (! cursorSet)
            return;

        plan.coverage.push_back (mergeIntervals (std::move (open)));
        open.clear();
        cursorSet = false;
    };

    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& segment = segments[i];

        if (segment.kind == RecordingSegment::jumpMarker)
        {
            // A jump ends the run. The next stretch that reaches the tape places itself at its own
            // logged tapeStart.
            closeGroup();
            continue;
        }

        // Input recorded while the tape stood still puts nothing on the tape.
        if (segment.speed <= 0.0f)
        {
            fileCursor += segment.length;
            continue;
        }

        // The product in single precision, as the stretch's speed is kept.
        tapeFraction += (double) (segment.speed * (float) segment.length);
        // At speed 0.5, two stretches of 3 samples give 1.5, so produced is 1 and 0.5 is carried.
        // The next stretch reaches 2.0, so produced is 2.
        const auto produced = (juce::int64) std::floor (tapeFraction);
        const auto fileStart = (juce::int64) std::floor (fileCursor);
        const auto readLength = std::min (fileLength - fileStart, (juce::int64) segment.length + extraReadSamples);
        // The tape length is capped so that the last interpolated index k / speed stays below
        // readLength - 1. Near the end of the file, with 50 samples left at speed 1, readLength is
        // 50 and tapeLength is 49.
        const auto tapeLength = std::min ((juce::int64) std::floor ((double) segment.speed * (double) (readLength - 1)), produced);

        // A skipped stretch still advances fileCursor and drops its produced samples from
        // tapeFraction. It does not move cursor.
        const bool passedOver = produced < 1 || fileStart < 0 || fileStart >= fileLength || readLength < 2 || tapeLength < 1;

        if (! passedOver)
        {
            // Only the first stretch of a run places itself; the others continue from where the
            // previous one ended, so timing differences never open gaps inside a run.
            if (! cursorSet)
            {
                cursor = segment.tapeStart;
                cursorSet = true;
            }

            juce::int64 start = 0;
            if (segment.reversed)
            {
                // A reversed stretch ends at the cursor and leaves the cursor at its start. With
                // cursor 10, tapeLength 30 and wrap 100, start is -20, which wraps to 80.
                start = (juce::int64) cursor - tapeLength;
                if (wrap >= 1)
                    start = wrapInto (start, wrap);
                cursor = (juce::int32) start;
            }
            else
            {
                start = cursor;
                const auto next = start + tapeLength;
                cursor = (juce::int32) (wrap >= 1 ? wrapInto (next, wrap) : next);
            }

            const auto end = start + tapeLength;
            // A span that crosses the loop's end is split: start 80 with length 30 on a wrap of
            // 100 gives [80,100) and [0,10).
            if (wrap >= 1 && end > wrap)
            {
                open.push_back ({ (juce::int32) start, wrap });
                open.push_back ({ 0, (juce::int32) (end - wrap) });
            }
            else
            {
                open.push_back ({ (juce::int32) start, (juce::int32) end });
            }

            plan.entries.push_back ({ (juce::uint64) i, fileStart, (juce::int32) readLength, (juce::int32) tapeLength, (juce::int32) start });
        }

        tapeFraction -= (double) produced;
        fileCursor += segment.length;
    }

    closeGroup();

    // Spans every interval of every group. Without any interval, tapeStart and tapeEnd both stay
    // 0.
    bool first = true;
    for (const auto& group : plan.coverage)
    {
        for (const auto& interval : group)
        {
            plan.tapeStart = first ? interval.start : std::min (plan.tapeStart, interval.start);
            plan.tapeEnd = first ? interval.end : std::max (plan.tapeEnd, interval.end);
            first = false;
        }
    }

    return plan;
}

juce::AudioBuffer<float> TapeRecorderRenderer::renderPlan (juce::AudioFormatReader& reader, const std::vector<RecordingSegment>& segments,
                                                           const ReadbackPlan& plan, juce::int32 origin, juce::int32 length, juce::int32 wrap)
{
    const auto channels = (int) juce::jmax (1u, reader.numChannels);
    // A negative length gives an empty buffer. The output holds silence wherever no entry lands.
    juce::AudioBuffer<float> output (channels, std::max (length, 0));
    output.clear();

    juce::AudioBuffer<float> input, resampled;

    for (const auto& entry : plan.entries)
    {
        const auto& segment = segments[(size_t) entry.segmentIndex];
        const auto speed = (double) segment.speed;

        // Resizing may keep the existing allocation, so the buffers are reused across entries.
        input.setSize (channels, entry.readLength, false, false, true);
        input.clear();
        reader.read (&input, 0, entry.readLength, entry.fileStart, true, true);

        resampled.setSize (channels, entry.tapeLength, false, false, true);
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto* in = input.getReadPointer (channel);
            auto* out = resampled.getWritePointer (channel);

            for (int k = 0; k < entry.tapeLength; ++k)
            {
                // Linear interpolation at k / speed. At speed 2, k = 3 gives x = 1.5, halfway
                // between in[1] and in[2]. next is clamped to the last sample read.
                const auto x = (double) k / speed;
                const auto j = (int) std::floor (x);
                const auto f = (float) (x - (double) j);
                const auto next = std::min (j + 1, entry.readLength - 1);
                out[k] = in[j] + f * (in[next] - in[j]);
            }

            // Reversing after resampling makes the stretch run backward over its tape span.
            if (segment.reversed)
                resampled.reverse (channel, 0, entry.tapeLength);
        }

        if (wrap >= 1)
        {
            // The part that fits before the loop's end goes at tapeStart, and the rest wraps to 0.
            // With wrap 100, tapeStart 80 and length 30, 20 samples fill [80,100) and 10 fill
            // [0,10).
            const auto first = std::min (wrap - entry.tapeStart, entry.tapeLength);
            copyClipped (output, entry.tapeStart, resampled, 0, first);
            if (entry.tapeLength - first >= 1)
                copyClipped (output, 0, resampled, first, entry.tapeLength - first);
        }
        else
        {
            // Linear tape: positions are shifted by origin, and copyClipped drops whatever falls
            // outside length.
            copyClipped (output, entry.tapeStart - origin, resampled, 0, entry.tapeLength);
        }
    }

    return output;
}

juce::AudioBuffer<float> TapeRecorderRenderer::readLoop()
{
    const auto segments = getSegments();
    // The loop length is read under writerLock because the audio thread may set it.
    const auto loopLength = [this] { const juce::ScopedLock sl (writerLock); return log.getLoopLength(); }();
    if (loopLength < 1)
        return {};

    const auto reader = openReader();
    if (reader == nullptr)
        return {};

    const auto plan = buildReadbackPlan (segments, reader->lengthInSamples, loopLength);
    coverage = plan.coverage;
    return renderPlan (*reader, segments, plan, 0, loopLength, loopLength);
}

LinearReadback TapeRecorderRenderer::readLinear()
{
    // Cleared first, so every early return leaves no coverage from an earlier read-back.
    coverage.clear();

    if (! isLinear())
        return {};

    const auto reader = openReader();
    if (reader == nullptr)
        return {};

    const auto segments = getSegments();
    const auto plan = buildReadbackPlan (segments, reader->lengthInSamples, 0);
    if (plan.entries.empty() || plan.tapeEnd <= plan.tapeStart)
        return {};

    LinearReadback result;
    result.audio = renderPlan (*reader, segments, plan, plan.tapeStart, plan.tapeEnd - plan.tapeStart, 0);
    result.tapeStart = plan.tapeStart;
    result.tapeEnd = plan.tapeEnd;

    // Each group is copied, then shifted to start from plan.tapeStart. An end that would fall
    // below its start is raised to the start.
    for (auto group : plan.coverage)
    {
        for (auto& interval : group)
        {
            interval.start -= plan.tapeStart;
            interval.end = std::max (interval.end - plan.tapeStart, interval.start);
        }
        result.coverage.push_back (std::move (group));
    }

    coverage = result.coverage;
    return result;
}
