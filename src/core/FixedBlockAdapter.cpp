/*
 * Carries out the steps behind process. gather copies each host slice into inputBlock and moves
 * its MIDI into pendingMidi at step positions; beginStep picks the step's MIDI and clears
 * workBlock; endStep queues the output and carries later MIDI forward; popOutput drains the queue
 * into the host buffer.
 */
#include "FixedBlockAdapter.h"

namespace
{
    constexpr int initialQueueBlocks = 2;
    constexpr int midiBytesReserved = 2048;
}

FixedBlockAdapter::FixedBlockAdapter()
{
    // Reserved up front so adding events on the audio thread does not normally have to grow these
    // buffers.
    pendingMidi.ensureSize (midiBytesReserved);
    stepMidi.ensureSize (midiBytesReserved);
    remainingMidi.ensureSize (midiBytesReserved);
}

void FixedBlockAdapter::prepare (int channels)
{
    // numChannels starts at -1, so the first call always sizes the blocks; later calls with the
    // same count return before touching anything.
    if (channels == numChannels)
        return;

    numChannels = channels;
    fillPosition = 0;
    waiting = 0;
    pendingMidi.clear();
    inputBlock.setSize (channels, blockSize);
    workBlock.setSize (channels, blockSize);
    outputQueue.setSize (channels, blockSize * initialQueueBlocks);
    inputBlock.clear();
    workBlock.clear();
    outputQueue.clear();
}

void FixedBlockAdapter::gather (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int numSamples)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        // A cleared host buffer is taken as silence without reading its samples.
        if (buffer.hasBeenCleared())
            inputBlock.clear (channel, fillPosition, numSamples);
        else
            inputBlock.copyFrom (channel, fillPosition, buffer, channel, start, numSamples);
    }

    for (const auto metadata : midi)
        if (metadata.samplePosition >= start && metadata.samplePosition < start + numSamples)
            pendingMidi.addEvent (metadata.getMessage(), metadata.samplePosition - start + fillPosition);
}

void FixedBlockAdapter::beginStep()
{
    stepMidi.clear();
    for (const auto metadata : pendingMidi)
        if (metadata.samplePosition < blockSize)
            stepMidi.addEvent (metadata.getMessage(), metadata.samplePosition);

    // A step's output starts from silence; the input is only read, for recording.
    workBlock.clear();
}

void FixedBlockAdapter::endStep()
{
    pushOutput();

    remainingMidi.clear();
    for (const auto metadata : pendingMidi)
        if (metadata.samplePosition >= blockSize)
            remainingMidi.addEvent (metadata.getMessage(), metadata.samplePosition - blockSize);
    pendingMidi.swapWith (remainingMidi);
}

void FixedBlockAdapter::pushOutput()
{
    const auto needed = waiting + blockSize;
    if (needed > outputQueue.getNumSamples())
        outputQueue.setSize (numChannels, juce::jmax (outputQueue.getNumSamples() * 2, needed), true, true, true);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (workBlock.hasBeenCleared())
            outputQueue.clear (channel, waiting, blockSize);
        else
            outputQueue.copyFrom (channel, waiting, workBlock, channel, 0, blockSize);
    }

    waiting += blockSize;
}

void FixedBlockAdapter::popOutput (juce::AudioBuffer<float>& buffer)
{
    // Clearing first leaves silence wherever the queue has nothing: with 8 waiting and a 32-sample
    // buffer, samples 8 to 31 stay silent.
    buffer.clear();

    const auto count = juce::jmin (waiting, buffer.getNumSamples());
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);
    if (count <= 0)
        return;

    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom (channel, 0, outputQueue, channel, 0, count);

    const auto remaining = waiting - count;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* data = outputQueue.getWritePointer (channel);
        // Undelivered samples move to the front and the freed tail is cleared; e.g. 40 waiting and
        // 32 delivered leave 8 at the start.
        std::memmove (data, data + count, sizeof (float) * (size_t) remaining);
        juce::FloatVectorOperations::clear (data + remaining, count);
    }

    waiting = remaining;
}
