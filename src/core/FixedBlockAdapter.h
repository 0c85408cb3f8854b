#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Turns host blocks of any length into fixed steps of 32 samples.

    Host audio and MIDI are gathered until a step is complete; the step runs on a work block and its
    output joins a queue from which the host buffer is filled. A host block whose length is a
    multiple of 32, arriving with an empty fill position, comes back within the same call; otherwise
    the output trails the input by the samples that were short. Audio thread only.
*/
class FixedBlockAdapter
{
public:
    /** Samples per step. */
    static constexpr int blockSize = 32;

    FixedBlockAdapter();

    /** Sizes the blocks for the host buffer's channel count. When the count changed, the fill
        position returns to 0, waiting MIDI is dropped and waiting output becomes silence. May
        allocate, only when the channel count changes. */
    void prepare (int numChannels);

    /** Gathers one host block. For every completed step calls
        step (stepIndex, inputBlock, workBlock, stepMidi): inputBlock holds the step's 32 input
        samples in the host buffer's channel layout; workBlock starts cleared and receives the
        step's output. Then hands the waiting output back into the host buffer. */
    template <typename StepFunction>
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, StepFunction&& step);

    /** Samples of the current step gathered so far (0 to 31 between host blocks). */
    int getFillPosition() const noexcept { return fillPosition; }

    /** Output samples waiting to be handed to the host. */
    int getNumWaiting() const noexcept { return waiting; }

private:
    void gather (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int numSamples);
    void beginStep();
    void endStep();
    void pushOutput();
    void popOutput (juce::AudioBuffer<float>& buffer);

    int numChannels = -1;
    int fillPosition = 0;
    int waiting = 0;
    juce::AudioBuffer<float> inputBlock, workBlock, outputQueue;
    juce::MidiBuffer pendingMidi, stepMidi, remainingMidi;

    JUCE_DECLARE_NON_COPYABLE (FixedBlockAdapter)
};

template <typename StepFunction>
void FixedBlockAdapter::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, StepFunction&& step)
{
    prepare (buffer.getNumChannels());

    const auto length = buffer.getNumSamples();
    int consumed = 0, stepIndex = 0;

    while (consumed < length)
    {
        const auto n = juce::jmin (length - consumed, blockSize - fillPosition);
        gather (buffer, midi, consumed, n);
        fillPosition += n;

        if (fillPosition == blockSize)
        {
            beginStep();
            step (stepIndex, static_cast<const juce::AudioBuffer<float>&> (inputBlock), workBlock,
                  static_cast<const juce::MidiBuffer&> (stepMidi));
            endStep();
            ++stepIndex;
            fillPosition = 0;
        }

        consumed += n;
    }

    popOutput (buffer);
}
