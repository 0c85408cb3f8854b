/*
 * Tests FixedBlockAdapter, which gathers host blocks of any length into steps of
 * FixedBlockAdapter::blockSize samples. It calls a step function for each full step and returns
 * the results to the host. The tests check the number of steps and the delay the output gets when
 * host blocks are not a multiple of the step. They also check where MIDI events land and the
 * restart after a channel count change.
 */
#include "core/FixedBlockAdapter.h"
#include <gtest/gtest.h>

namespace
{
    // Feeds a ramp 0, 1, 2, ... through the adapter with a step that passes input to output, and
    // returns what the host got back, block after block.
    std::vector<float> runRamp (FixedBlockAdapter& adapter, int blockLength, int numBlocks, int& stepsRun)
    {
        std::vector<float> out;
        float next = 0.0f;
        stepsRun = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, blockLength);
            for (int i = 0; i < blockLength; ++i)
            {
                buffer.setSample (0, i, next);
                // Channel 1 carries the negated ramp, so the two channels differ, though only
                // channel 0 is read back.
                buffer.setSample (1, i, -next);
                next += 1.0f;
            }

            // The step copies its input to its work buffer, so the host should get the ramp back,
            // shifted only by the adapter's delay.
            adapter.process (buffer, {}, [&] (int, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work, const juce::MidiBuffer&)
            {
                ++stepsRun;
                for (int channel = 0; channel < 2; ++channel)
                    work.copyFrom (channel, 0, input, channel, 0, FixedBlockAdapter::blockSize);
            });

            for (int i = 0; i < blockLength; ++i)
                out.push_back (buffer.getSample (0, i));
        }

        return out;
    }
}

TEST (FixedBlockAdapter, BlocksOfAMultipleOf32ComeBackAligned)
{
    FixedBlockAdapter adapter;
    int steps = 0;
    const auto out = runRamp (adapter, 512, 3, steps);

    // 3 blocks of 512 give 1536 samples, and 48 steps means 32 samples per step. Since 512 is 16
    // whole steps, nothing is left waiting between blocks.
    EXPECT_EQ (steps, 48);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], (float) i);
    EXPECT_EQ (adapter.getFillPosition(), 0);
    EXPECT_EQ (adapter.getNumWaiting(), 0);
}

TEST (FixedBlockAdapter, BlocksOf48TrailBy16)
{
    FixedBlockAdapter adapter;
    int steps = 0;
    // The first 48-sample block fills one 32-sample step and leaves 16 samples gathered, and that
    // leftover is the lasting 16-sample lag.
    const auto out = runRamp (adapter, 48, 6, steps);

    // The first block: 32 samples of output, then 16 of silence.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ (out[(size_t) i], (float) i);
    for (int i = 32; i < 48; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f);

    // From then on the output trails the input by 16 samples.
    for (size_t i = 48; i < out.size(); ++i)
        ASSERT_EQ (out[i], (float) i - 16.0f) << i;
}

TEST (FixedBlockAdapter, MidiLandsInTheStepThatHoldsIt)
{
    FixedBlockAdapter adapter;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Sample 40 of a 64-sample block lies in the second 32-sample step (index 1), at 40 − 32 = 8
    // within it.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 40);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 70);   // outside the block: never taken

    std::vector<std::pair<int, int>> seen;   // step index, position
    adapter.process (buffer, midi, [&] (int stepIndex, const auto&, auto&, const juce::MidiBuffer& stepMidi)
    {
        for (const auto metadata : stepMidi)
            seen.emplace_back (stepIndex, metadata.samplePosition);
    });

    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0], std::make_pair (1, 8));
}

TEST (FixedBlockAdapter, MidiWaitsAcrossHostBlocks)
{
    FixedBlockAdapter adapter;
    juce::AudioBuffer<float> buffer (2, 20);
    buffer.clear();
    juce::MidiBuffer midi;
    // The event at 15 sits in a step that completes only when a second 20-sample block takes the
    // total past 32. Its position within that step stays 15.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 15);

    int stepsWithMidi = 0, position = -1;
    const auto step = [&] (int, const auto&, auto&, const juce::MidiBuffer& stepMidi)
    {
        for (const auto metadata : stepMidi)
        {
            ++stepsWithMidi;
            position = metadata.samplePosition;
        }
    };

    // The MIDI is passed only to this call, so the adapter must keep the event until its step
    // runs.
    adapter.process (buffer, midi, step);   // 20 samples: no step yet
    EXPECT_EQ (stepsWithMidi, 0);
    adapter.process (buffer, {}, step);     // completes the step
    EXPECT_EQ (stepsWithMidi, 1);
    EXPECT_EQ (position, 15);
}

TEST (FixedBlockAdapter, ChannelCountChangeStartsOver)
{
    FixedBlockAdapter adapter;
    int steps = 0;
    runRamp (adapter, 48, 1, steps);
    // 48 samples make one 32-sample step and leave 16 gathered.
    EXPECT_EQ (adapter.getFillPosition(), 16);

    juce::AudioBuffer<float> mono (1, 16);
    mono.clear();
    // The mono buffer differs from the earlier two channels, so the 16 gathered stereo samples are
    // dropped rather than mixed with these.
    adapter.process (mono, {}, [] (int, const auto&, auto&, const auto&) {});
    EXPECT_EQ (adapter.getFillPosition(), 16);   // restarted at 0, then gathered these 16
    EXPECT_EQ (adapter.getNumWaiting(), 0);
}
