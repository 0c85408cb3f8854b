#pragma once

#include "RecordingSegment.h"
#include "TapeRecorderRenderer.h"
#include "TapeTrack.h"

#include <memory>
#include <vector>

/**
    The rendering of a recorded take: the track's clip re-rendered as it plays at normal speed (no
    tape modulation, no strip), the recorded pass laid over it with short crossfades at every edge,
    and the result cut into one new sample. Everything here runs on the render thread and allocates
    freely; none of it touches the track itself, only a TakeClip captured from it.
*/
namespace TakeRendering
{
    /** What rendering needs of a track's clip, captured in one go: a reader of its own over the same
        shared sample (so the render never holds the track's clip lock while it reads), the clip's
        placement and fades. */
    struct TakeClip
    {
        std::unique_ptr<TapeTrack::SamplePlayer> player;
        TapeTrack::FadeShape shape;
        float offset = 0.0f;
        int numSamples = 0;
        bool mono = true;

        /** Captures the track's clip; holds its clip lock only to copy a pointer and a few values.
            Any thread but the audio thread. */
        static TakeClip capture (const TapeTrack& track);
    };

    /** A rendered take and where its clip lies on the tape, in seconds. */
    struct RenderedTake
    {
        juce::AudioBuffer<float> audio;
        float clipStart = 0.0f;
        float clipEnd = 0.0f;
    };

    /** The largest silent stretch of a loop: where it starts and how long it is, in samples. */
    struct LoopGap
    {
        juce::int32 start = 0;
        juce::int32 length = 0;
    };

    /** The length of every crossfade and edge ramp: 0.005 s (taken in single precision) in samples. */
    int getFadeLength (double sampleRate);

    /** The tape ranges (samples) that a clip from start to end (seconds) covers on a loop of
        loopSeconds: none for an empty clip or loop, the whole loop for a clip at least as long,
        else one range or two when it wraps. */
    std::vector<TapeInterval> getClipLoopIntervals (float start, float end, float loopSeconds, double sampleRate);

    /** Lays src over dst on one interval (both indexed in the same tape samples), with a crossfade
        of up to fadeLength samples at either end when asked for. */
    void mergeRecordedInterval (juce::AudioBuffer<float>& dst, const juce::AudioBuffer<float>& src, TapeInterval interval,
                                int fadeLength, bool fadeIn, bool fadeOut);

    /** The clip as it plays at speed 1, from tape sample takeStart on, copied into take. */
    void renderClipForTake (const TakeClip& clip, juce::AudioBuffer<float>& take, int takeStart, double sampleRate);

    /** What the looped tape of loopSeconds holds for the clip, one loop long (the loop's length). */
    void renderLoopForTake (const TakeClip& clip, juce::AudioBuffer<float>& loop, float loopSeconds, double sampleRate);

    /** The largest silent gap of a loop of loopLength samples around the occupied ranges (merged
        first; on a tie an inner gap wins over the one across the loop's end). */
    LoopGap findLargestSilentGap (std::vector<TapeInterval> occupied, juce::int32 loopLength);

    /** The take of a pass on the linear tape: the old clip and the recorded range, merged. */
    RenderedTake renderLinearTake (const TakeClip& clip, const LinearReadback& recorded, int numChannels, double sampleRate);

    /** The take of a pass on a loop of loopSeconds: the loop's content with the recording laid in,
        cut to begin after the largest silent gap. */
    RenderedTake renderLoopedTake (const TakeClip& clip, const juce::AudioBuffer<float>& recorded,
                                   const std::vector<TapeIntervalGroup>& coverage, float loopSeconds,
                                   int numChannels, double sampleRate);
}
