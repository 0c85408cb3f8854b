#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>

/**
    A stereo loop that sounds are painted onto. Whatever is added past the loop's end wraps onto
    its start, so a note's tail rings on into the next pass and the loop point is seamless by
    construction; effects run over the loop as if it repeated forever.
*/
class LoopCanvas
{
public:
    /** A silent loop of the given length in samples. */
    explicit LoopCanvas (int lengthInSamples);

    /** The loop's length in samples. */
    int getLength() const noexcept { return buffer.getNumSamples(); }

    /** Adds a mono or stereo sound starting at the sample position, wrapping around the end,
        panned with equal power (-1 left, 1 right) and scaled by the gain. */
    void add (const juce::AudioBuffer<float>& sound, int startSample, float gain, float pan = 0.0f);

    /** Adds another loop of the same length, scaled. */
    void mix (const LoopCanvas& other, float gain);

    /** A stereo effect that takes one input frame and gives one output frame. */
    using Effect = std::function<void (float inLeft, float inRight, float& outLeft, float& outRight, int position)>;

    /** Runs the effect over the loop as if it repeated: warm-up passes first, so that the state at
        the loop's start is the state its end leaves, then the pass that is kept. The position given
        to the effect is the sample's place in the loop. */
    void processCircular (const Effect& effect, int warmUpPasses = 2);

    /** Scales the loop so that its highest peak is the given level; a silent loop stays silent. */
    void normalise (float peak);

    /** The loop's audio: two channels, or one when mono is asked for (the average of both). */
    juce::AudioBuffer<float> render (bool mono) const;

private:
    juce::AudioBuffer<float> buffer;
};
