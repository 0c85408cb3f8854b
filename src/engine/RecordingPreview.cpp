/*
 * Turns recorded buffers into preview blocks: addBuffer averages the first two channels and feeds
 * each sample to addSample, which folds it into the open block until 512 accumulate and closeBlock
 * appends it. A backward step or a turn of direction closes the block early and raises the run
 * number, so no block spans two runs. getBlocks adds the open block without closing it.
 */
#include "RecordingPreview.h"

void RecordingPreview::addBuffer (const juce::AudioBuffer<float>& buffer, bool reversed, float positionSeconds)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    if (numChannels < 1 || numSamples < 1)
        return;

    if (hasLast)
    {
        // When reversed, backwards means a higher position than last time; forward, a lower one.
        // For example, 2.0 s then 1.5 s forward starts a new run.
        const bool wentBack = reversed ? positionSeconds > lastPosition : lastPosition > positionSeconds;
        if (wentBack || lastReversed != reversed)
        {
            closeBlock();
            ++run;
        }
    }

    hasLast = true;
    lastPosition = positionSeconds;
    lastReversed = reversed;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);

    for (int i = 0; i < numSamples; ++i)
        addSample (reversed, (left[i] + right[i]) * 0.5f, positionSeconds);
}

void RecordingPreview::addSample (bool reversed, float value, float positionSeconds)
{
    if (count == 0)
    {
        minimum = maximum = value;
    }
    else
    {
        minimum = juce::jmin (minimum, value);
        maximum = juce::jmax (maximum, value);
    }

    positionSum += (double) positionSeconds;
    anyReversed = anyReversed || reversed;

    if (++count >= samplesPerBlock)
        closeBlock();
}

PreviewBlock RecordingPreview::makeOpenBlock() const
{
    // count is at least 1 here, since both callers check it first.
    return { minimum, maximum, (float) (positionSum / (double) count), anyReversed, run };
}

void RecordingPreview::closeBlock()
{
    if (count < 1)
        return;

    // Without room the block is left out of the preview; the recording itself is not affected.
    blocks.append (makeOpenBlock());

    count = 0;
    minimum = maximum = 0.0f;
    positionSum = 0.0;
    anyReversed = false;
}

void RecordingPreview::startNewRun()
{
    closeBlock();
    ++run;
    // Clearing hasLast keeps the next buffer from raising the run a second time.
    hasLast = false;
}

std::vector<PreviewBlock> RecordingPreview::getBlocks() const
{
    auto result = blocks.toVector();
    if (count >= 1)
        result.push_back (makeOpenBlock());
    return result;
}
