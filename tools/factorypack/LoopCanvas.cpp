/*
 * Builds a loop by summing sounds into a two-channel buffer that wraps at its end, then reshapes
 * it in place. add and mix accumulate into the buffer; processCircular replaces it with an
 * effect's output; normalise and render come last, render returning stereo or a mono average.
 */
#include "LoopCanvas.h"

LoopCanvas::LoopCanvas (int lengthInSamples) : buffer (2, lengthInSamples)
{
    buffer.clear();
}

void LoopCanvas::add (const juce::AudioBuffer<float>& sound, int startSample, float gain, float pan)
{
    const auto length = getLength();
    // Pan -1..1 maps to an angle of 0..pi/2; with the sqrt2 factor a centred pan gives
    // cos(pi/4)*sqrt2 = 1 per side, so the centre keeps the plain gain.
    const auto angle = (juce::jlimit (-1.0f, 1.0f, pan) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    const float gains[2] = { gain * std::cos (angle) * juce::MathConstants<float>::sqrt2,
                             gain * std::sin (angle) * juce::MathConstants<float>::sqrt2 };
    // The double modulo also wraps negative starts: length 100 and start -5 give 95.
    auto position = ((startSample % length) + length) % length;

    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            // A mono sound reads channel 0 for both sides.
            const auto source = sound.getSample (juce::jmin (channel, sound.getNumChannels() - 1), i);
            buffer.addSample (channel, position, source * gains[channel]);
        }

        if (++position == length)
            position = 0;
    }
}

void LoopCanvas::mix (const LoopCanvas& other, float gain)
{
    jassert (other.getLength() == getLength());

    for (int channel = 0; channel < 2; ++channel)
        buffer.addFrom (channel, 0, other.buffer, channel, 0, getLength(), gain);
}

void LoopCanvas::processCircular (const Effect& effect, int warmUpPasses)
{
    const auto length = getLength();
    juce::AudioBuffer<float> output (2, length);

    // Earlier passes only advance the effect's state; output is kept from the last pass alone.
    for (int pass = 0; pass <= warmUpPasses; ++pass)
    {
        for (int i = 0; i < length; ++i)
        {
            float left = 0.0f, right = 0.0f;
            effect (buffer.getSample (0, i), buffer.getSample (1, i), left, right, i);

            if (pass == warmUpPasses)
            {
                output.setSample (0, i, left);
                output.setSample (1, i, right);
            }
        }
    }

    buffer = std::move (output);
}

void LoopCanvas::normalise (float peak)
{
    const auto highest = buffer.getMagnitude (0, getLength());

    if (highest > 0.0f)
        buffer.applyGain (peak / highest);
}

juce::AudioBuffer<float> LoopCanvas::render (bool mono) const
{
    if (! mono)
        return buffer;

    juce::AudioBuffer<float> result (1, getLength());
    result.clear();
    result.addFrom (0, 0, buffer, 0, 0, getLength(), 0.5f);
    result.addFrom (0, 0, buffer, 1, 0, getLength(), 0.5f);
    return result;
}
