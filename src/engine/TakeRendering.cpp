/*
 * Builds the audio of a recorded take from a captured clip and the recorded pass. renderPiece
 * re-reads the clip at speed 1 with its fades applied at their tape times, and
 * mergeRecordedInterval lays recorded audio over it with linear crossfades. A linear pass spans
 * from the earlier start to the later end of clip and recording: the clip is rendered in, its
 * edges are ramped, and each coverage interval is merged. A looped pass renders one loop of the
 * clip, merges each coverage group, then rotates the loop so the take begins after its largest
 * silent gap.
 */
#include "TakeRendering.h"
#include <algorithm>
#include <cmath>

namespace TakeRendering
{
namespace
{
    // Every crossfade and edge ramp lasts this long; the single-precision value gives 220 samples
    // at 44.1 kHz.
    constexpr float fadeSeconds = 0.005f;

    // A quarter turn, the end angle of the cos/sin seam crossfade in renderLoopForTake.
    constexpr float halfPi = 1.5707964f;

    // Sorts by start and joins each range into the last one when it begins at or before that one's
    // end: {5,10}, {0,6}, {10,12} become {0,12}.
    std::vector<TapeInterval> mergeSorted (std::vector<TapeInterval> ranges)
    {
        std::sort (ranges.begin(), ranges.end(), [] (const auto& a, const auto& b) { return a.start < b.start; });

        std::vector<TapeInterval> merged;
        for (const auto& range : ranges)
        {
            if (! merged.empty() && range.start <= merged.back().end)
                merged.back().end = std::max (merged.back().end, range.end);
            else
                merged.push_back (range);
        }
        return merged;
    }

    // n samples of the clip as it plays from tape time t, at speed 1, with its fades: into a
    // two-channel scratch.
    juce::AudioBuffer<float> renderPiece (const TakeClip& clip, double tapeTime, int n, double sampleRate)
    {
        juce::AudioBuffer<float> scratch (2, n);
        scratch.clear();

        TapeTrack::ReadHead head;
        head.tapeTime = tapeTime;
        clip.player->setHeadPosition (head, tapeTime - (double) clip.offset);
        clip.player->readHead (scratch.getWritePointer (0), scratch.getWritePointer (1), n, head, 1.0, sampleRate);

        for (int k = 0; k < n; ++k)
        {
            // Each sample's fade gain is taken at its own tape time, so a piece that starts
            // part-way through a fade still gets the right gains.
            const auto gain = TapeTrack::getFadeGain (clip.shape, tapeTime + (double) k / sampleRate);
            scratch.setSample (0, k, scratch.getSample (0, k) * gain);
            scratch.setSample (1, k, scratch.getSample (1, k) * gain);
        }

        return scratch;
    }

    void copyPiece (juce::AudioBuffer<float>& destination, int at, const juce::AudioBuffer<float>& piece)
    {
        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
            destination.copyFrom (channel, at, piece, std::min (channel, 1), 0, piece.getNumSamples());
    }

    // Samples of the loop from start on, wrapping at its end.
    void copyFromLoop (juce::AudioBuffer<float>& destination, int at, const juce::AudioBuffer<float>& loop, int start, int count)
    {
        const auto loopLength = loop.getNumSamples();
        // first is what fits before the loop's end, and the rest wraps to index 0: loop 100, start
        // 90, count 25 copies 90 to 99, then 0 to 14.
        const auto first = std::min (loopLength - start, count);

        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
        {
            destination.copyFrom (channel, at, loop, channel, start, first);
            if (count > first)
                destination.copyFrom (channel, at + first, loop, channel, 0, count - first);
        }
    }
}

//==================================================================================================
TakeClip TakeClip::capture (const TapeTrack& track)
{
    TakeClip clip;
    clip.player = std::make_unique<TapeTrack::SamplePlayer>();

    const auto& source = track.getSamplePlayer();
    {
        // The player's settings are all read under the source player's lock, so they come from one
        // state of the clip.
        const juce::ScopedLock sl (source.getLock());
        clip.player->setSample (source.getSample());
        clip.player->setPitch (source.getPitch());
        clip.player->setReversed (source.isReversed());
        clip.player->setLoop (source.getLoopStart(), source.getLoopEnd());
        clip.numSamples = source.getNumSamples();
        clip.mono = source.isMono();
    }

    clip.shape.start = track.getStart();
    clip.shape.end = track.getEnd();
    clip.shape.fadeIn = track.getFadeIn();
    clip.shape.fadeOut = track.getFadeOut();
    clip.shape.fadeInCurve = track.getFadeInCurve();
    clip.shape.fadeOutCurve = track.getFadeOutCurve();
    clip.offset = track.getOffset();
    return clip;
}

int getFadeLength (double sampleRate)
{
    return (int) std::llround (sampleRate * (double) fadeSeconds);
}

std::vector<TapeInterval> getClipLoopIntervals (float start, float end, float loopSeconds, double sampleRate)
{
    if (end <= start || loopSeconds <= 0.0f)
        return {};

    const auto loopLength = (juce::int32) std::llround ((double) loopSeconds * sampleRate);

    if (end - start >= loopSeconds)
        return { { 0, std::max (loopLength, 0) } };

    // A negative start comes up by one loop; rounding a tiny negative remainder can give exactly
    // loopSeconds, which the next test folds back.
    auto s = std::fmod (start, loopSeconds);
    if (s < 0.0f)
        s += loopSeconds;
    if (s >= loopSeconds)
        s -= loopSeconds;

    const auto a = (juce::int32) std::llround ((double) s * sampleRate);
    // b comes from the clip's rounded length, not its rounded end. At 100 Hz on a 2 s loop, a clip
    // from 1.5 to 2.5 s gives a = 150 and b = 250, so it splits into {150, 200} and {0, 50}.
    const auto b = a + (juce::int32) std::llround ((double) (end - start) * sampleRate);

    if (b <= loopLength)
        return { { a, std::max (a, b) } };

    return { { a, std::max (loopLength, a) }, { 0, std::max (b - loopLength, 0) } };
}

void mergeRecordedInterval (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, TapeInterval interval,
                            int fadeLength, bool fadeIn, bool fadeOut)
{
    // An interval outside the buffers is cut to them.
    const auto s = std::max (interval.start, 0);
    const auto e = std::min ({ interval.end, dst.getNumSamples(), src.getNumSamples() });
    const auto n = e - s;
    if (n < 1 || dst.getNumChannels() < 1 || src.getNumChannels() < 1)
        return;

    // Each fade is at most the interval's length; when the two fades overlap, the fade-out blends
    // samples the fade-in already blended.
    const auto f = std::min (n, fadeLength);
    const auto fi = fadeIn ? f : 0;
    const auto fo = fadeOut ? f : 0;

    for (int channel = 0; channel < dst.getNumChannels(); ++channel)
    {
        auto* d = dst.getWritePointer (channel);
        const auto* r = src.getReadPointer (std::min (channel, src.getNumChannels() - 1));

        for (int k = 0; k < fi; ++k)
        {
            // Reaches the recording alone on the last fade-in sample: with fi = 4 the gains are
            // 0.25, 0.5, 0.75 and 1.
            const auto g = (float) (k + 1) / (float) fi;
            d[s + k] = d[s + k] * (1.0f - g) + r[s + k] * g;
        }

        for (int i = s + fi; i < e - fo; ++i)
            d[i] = r[i];

        for (int k = 0; k < fo; ++k)
        {
            const auto i = e - fo + k;
            // Falls to the old content alone on the interval's last sample: with fo = 4 the gains
            // are 0.75, 0.5, 0.25 and 0.
            const auto g = (float) (fo - 1 - k) / (float) fo;
            d[i] = d[i] * (1.0f - g) + r[i] * g;
        }
    }
}

void renderClipForTake (const TakeClip& clip, juce::AudioBuffer<float>& take, int takeStart, double sampleRate)
{
    if (clip.numSamples < 1 || take.getNumSamples() < 1)
        return;

    const auto cs = (juce::int64) std::llround ((double) clip.shape.start * sampleRate);
    const auto ce = (juce::int64) std::llround ((double) clip.shape.end * sampleRate);
    const auto a = cs - takeStart;
    // a is where the clip begins in the take; n runs to the clip's end or the take's end,
    // whichever comes first: at 100 Hz, a clip from 1.0 to 2.0 s and takeStart 80 give a = 20 and
    // n = 100.
    const auto n = std::min (ce - takeStart, (juce::int64) take.getNumSamples()) - a;
    if (a < 0 || n < 1)
        return;

    copyPiece (take, (int) a, renderPiece (clip, (double) clip.shape.start, (int) n, sampleRate));
}

void renderLoopForTake (const TakeClip& clip, juce::AudioBuffer<float>& loop, float loopSeconds, double sampleRate)
{
    loop.clear();
    if (clip.numSamples < 1 || loopSeconds <= 0.0f)
        return;

    const auto loopLength = loop.getNumSamples();
    auto intervals = getClipLoopIntervals (clip.shape.start, clip.shape.end, loopSeconds, sampleRate);
    const auto span = clip.shape.end - clip.shape.start;
    const auto cs = (int) juce::jlimit ((juce::int64) 0, (juce::int64) loopLength, (juce::int64) std::llround ((double) clip.shape.start * sampleRate));
    const bool fillsLoop = span >= loopSeconds;

    // A clip that fills the loop is laid from its start onwards.
    if (fillsLoop)
    {
        // Splits the fill at the clip's start: at 100 Hz on a 2 s loop, a clip from 0.5 to 3.0 s
        // gives {0, 50}, read from 2.0 s on, and {50, 200}, read from 0.5 s on.
        intervals.clear();
        if (cs >= 1)
            intervals.push_back ({ 0, cs });
        if (cs < loopLength)
            intervals.push_back ({ cs, loopLength });
    }

    for (const auto& interval : intervals)
    {
        const auto a = interval.start;
        const auto b = std::min (interval.end, loopLength);
        if (b <= a)
            continue;

        // The part of the loop before the clip's start plays after the tape has wrapped.
        auto t = (double) a / sampleRate;
        if (a < cs)
            t += (double) loopSeconds;

        copyPiece (loop, a, renderPiece (clip, t, b - a, sampleRate));
    }

    // The seam of a clip that fills the loop: its continuation past one loop fades out while its
    // beginning fades in, at equal power.
    if (fillsLoop && cs < loopLength)
    {
        const auto n = std::min (loopLength - cs, getFadeLength (sampleRate));
        if (n >= 1)
        {
            // The clip one loop past its start: the audio that would carry on over the seam at cs.
            const auto tail = renderPiece (clip, (double) loopSeconds + (double) clip.shape.start, n, sampleRate);

            for (int channel = 0; channel < loop.getNumChannels(); ++channel)
            {
                const auto* t = tail.getReadPointer (std::min (channel, 1));
                auto* l = loop.getWritePointer (channel);

                for (int k = 0; k < n; ++k)
                {
                    // At k = 0 only the tail sounds and at k = n - 1 only the loop's own content;
                    // a one-sample fade keeps only the loop's content.
                    const auto theta = n == 1 ? halfPi : (float) k / (float) (n - 1) * halfPi;
                    l[cs + k] = t[k] * std::cos (theta) + l[cs + k] * std::sin (theta);
                }
            }
        }
    }
}

LoopGap findLargestSilentGap (std::vector<TapeInterval> occupied, juce::int32 loopLength)
{
    const auto ranges = mergeSorted (std::move (occupied));
    if (ranges.empty())
        return { 0, loopLength };

    bool hasInner = false;
    juce::int32 innerGap = 0, innerStart = 0;
    for (size_t i = 0; i + 1 < ranges.size(); ++i)
    {
        const auto gap = ranges[i + 1].start - ranges[i].end;
        if (! hasInner || gap > innerGap)
        {
            hasInner = true;
            innerGap = gap;
            innerStart = ranges[i].end;
        }
    }

    // On a 200-sample loop with {20, 50} and {80, 150}, the inner gap is 30 and the wrap gap is
    // 200 - 150 + 20 = 70, so the result is {150, 70}.
    const auto wrapGap = loopLength - ranges.back().end + ranges.front().start;
    if (! hasInner || wrapGap > innerGap)
        return { ranges.back().end, wrapGap };

    return { innerStart, innerGap };
}

RenderedTake renderLinearTake (const TakeClip& clip, const LinearReadback& recorded, int numChannels, double sampleRate)
{
    const auto fadeLength = getFadeLength (sampleRate);
    const bool clipPresent = clip.numSamples >= 1 && clip.shape.end > clip.shape.start;
    const auto clipStartS = (juce::int64) std::llround ((double) clip.shape.start * sampleRate);
    const auto clipEndS = (juce::int64) std::llround ((double) clip.shape.end * sampleRate);
    const bool hasRecording = recorded.audio.getNumSamples() > 0;

    // In tape samples; when only the clip or only the recording is present, the take spans that
    // one alone.
    juce::int64 takeStart = 0, takeEnd = 0;
    if (clipPresent && hasRecording)
    {
        takeStart = std::min ((juce::int64) recorded.tapeStart, clipStartS);
        takeEnd = std::max (clipEndS, (juce::int64) recorded.tapeEnd);
    }
    else if (clipPresent)
    {
        takeStart = clipStartS;
        takeEnd = clipEndS;
    }
    else
    {
        takeStart = recorded.tapeStart;
        takeEnd = recorded.tapeEnd;
    }

    const auto length = (int) std::max (takeEnd - takeStart, (juce::int64) 0);

    RenderedTake result;
    result.audio.setSize (numChannels, length);
    result.audio.clear();
    auto& take = result.audio;
    renderClipForTake (clip, take, (int) takeStart, sampleRate);

    // The old clip's own edges fade where the take now reaches beyond them.
    if (clipPresent && fadeLength >= 1)
    {
        if (clipStartS > takeStart)
        {
            const auto a = (int) (clipStartS - takeStart);
            // A ramp from 0 on the clip's first sample to 1 on its last ramp sample, gain k / (n -
            // 1), cut short if the take ends sooner; under two samples nothing is ramped.
            const auto n = std::min (a + fadeLength, length) - a;
            if (n >= 2)
                for (int channel = 0; channel < numChannels; ++channel)
                    for (int k = 0; k < n; ++k)
                        take.setSample (channel, a + k, take.getSample (channel, a + k) * (float) k / (float) (n - 1));
        }

        if (takeEnd > clipEndS)
        {
            const auto b = (int) (clipEndS - takeStart);
            if (b >= 1)
            {
                // The ramp always ends on sample b - 1, going from 1 to 0; a clip shorter than a
                // fade is ramped from sample 0, and a single sample is zeroed.
                const auto n = std::min (b, fadeLength);
                const auto first = std::max (b - fadeLength, 0);
                for (int channel = 0; channel < numChannels; ++channel)
                {
                    if (n == 1)
                        take.setSample (channel, first, 0.0f);
                    else
                        for (int k = 0; k < n; ++k)
                            take.setSample (channel, first + k, take.getSample (channel, first + k) * (1.0f - (float) k / (float) (n - 1)));
                }
            }
        }
    }

    if (hasRecording)
    {
        // The recording is placed at its offset in a take-length buffer, so that both buffers
        // share the same sample indices; samples past the take's end are dropped.
        juce::AudioBuffer<float> layer (numChannels, length);
        layer.clear();
        const auto at = (int) (recorded.tapeStart - takeStart);
        const auto count = std::min (recorded.audio.getNumSamples(), length - at);
        for (int channel = 0; channel < numChannels && count > 0; ++channel)
            layer.copyFrom (channel, at, recorded.audio, std::min (channel, recorded.audio.getNumChannels() - 1), 0, count);

        for (const auto& group : recorded.coverage)
        {
            for (auto interval : group)
            {
                // Coverage counts from the recording's start and is moved into the take, with its
                // end kept between its start and the take's length; edges on the take's first
                // sample or its end are not crossfaded.
                interval.start += at;
                interval.end = std::max (interval.end + at, interval.start);
                interval.end = std::min (interval.end, length);
                mergeRecordedInterval (take, layer, interval, fadeLength, interval.start >= 1, interval.end < length);
            }
        }
    }

    result.clipStart = (float) ((double) takeStart / sampleRate);
    result.clipEnd = (float) ((double) takeEnd / sampleRate);
    return result;
}

RenderedTake renderLoopedTake (const TakeClip& clip, const juce::AudioBuffer<float>& recorded,
                               const std::vector<TapeIntervalGroup>& coverage, float loopSeconds,
                               int numChannels, double sampleRate)
{
    const auto fadeLength = getFadeLength (sampleRate);
    const auto loopLength = (juce::int32) std::llround (sampleRate * (double) loopSeconds);

    RenderedTake result;
    if (loopLength < 1)
        return result;

    juce::AudioBuffer<float> loop (numChannels, loopLength);
    renderLoopForTake (clip, loop, loopSeconds, sampleRate);

    // The recording is merged only when it holds at least one full loop, since coverage indexes it
    // as loop samples.
    if (recorded.getNumChannels() > 0 && recorded.getNumSamples() >= loopLength)
    {
        for (const auto& group : coverage)
        {
            const auto n = (int) group.size();
            // A group with one interval starting at 0 and one ending at the loop's length ran
            // across the wrap: for example {0, 30} and {150, 200}, where {150, 200} came first.
            const bool crossesLoopEnd = std::any_of (group.begin(), group.end(), [] (const auto& i) { return i.start == 0; })
                                     && std::any_of (group.begin(), group.end(), [loopLength] (const auto& i) { return i.end == loopLength; });

            for (int i = 0; i < n; ++i)
            {
                // A run that crossed the loop's end entered at its last interval and left at its first.
                const bool fadeIn = n == 1 || (crossesLoopEnd ? i == n - 1 : i == 0);
                // In that example {150, 200} fades in only and {0, 30} fades out only, so the join
                // at the wrap stays continuous; a lone interval fades at both ends.
                const bool fadeOut = n == 1 || (crossesLoopEnd ? i == 0 : i == n - 1);
                auto interval = group[(size_t) i];
                interval.end = std::min (interval.end, loopLength);
                mergeRecordedInterval (loop, recorded, interval, fadeLength, fadeIn, fadeOut);
            }
        }
    }

    auto occupied = getClipLoopIntervals (clip.shape.start, clip.shape.end, loopSeconds, sampleRate);
    for (const auto& group : coverage)
        occupied.insert (occupied.end(), group.begin(), group.end());

    const auto gap = findLargestSilentGap (std::move (occupied), loopLength);
    // The take runs from the gap's end round to its start: on a 200-sample loop, a gap {150, 70}
    // gives takeStart 20 and takeLength 130, samples 20 to 149.
    const auto takeStart = (int) ((gap.start + gap.length) % loopLength);
    const auto takeLength = loopLength - gap.length;

    // Content that fills the loop (but for at most one fade) runs on one fade past its end, so the
    // clip's own edges can meet without a click.
    const auto extra = gap.length <= fadeLength ? std::min (fadeLength, loopLength) : 0;

    result.audio.setSize (numChannels, takeLength + extra);
    result.audio.clear();
    if (takeLength > 0)
        copyFromLoop (result.audio, 0, loop, takeStart, takeLength);
    // The extra samples carry on from where the take stops, wrapping round the loop if needed.
    if (extra > 0)
        copyFromLoop (result.audio, takeLength, loop, (takeStart + takeLength) % loopLength, extra);

    // clipEnd includes those extra samples, so it can lie one fade past a full loop.
    result.clipStart = (float) ((double) takeStart / sampleRate);
    result.clipEnd = result.clipStart + (float) ((double) result.audio.getNumSamples() / sampleRate);
    return result;
}
}
