/*
 * Builds offline effects as LoopCanvas::Effect closures: each takes one stereo input sample and
 * its position in the loop, and writes one stereo output. Effects with memory keep it in a State
 * held by a captured shared_ptr, so copies of one effect share the same delay lines and filters,
 * and samples must come in order. DelayLine is a ring buffer read with linear interpolation;
 * chorus and reverb use it. Chorus and the breathing filter take their phase from position /
 * loopLength, so their movement repeats exactly once per loop.
 */
#include "FactoryEffects.h"
#include "SynthPrimitives.h"
#include <array>
#include <memory>
#include <vector>

using namespace SynthPrimitives;

namespace
{
    // The first chorus tap's centre delay; the second uses 1.37 times it.
    constexpr double chorusBaseMs = 13.0;
    constexpr double reverbPredelaySeconds = 0.022;
    // Feedback line lengths in samples. The mixing loop pairs entries with doubling widths, so the
    // count has to stay a power of two.
    constexpr std::array<int, 8> reverbDelays { 1327, 1559, 1801, 2053, 2311, 2539, 2791, 3049 };
    // 1/√2 gives a Butterworth response, with no resonant peak at the cutoff.
    constexpr double butterworthQ = 0.7071;

    // A delay line read at a fractional position.
    struct DelayLine
    {
        // Zero-filled, so reads before enough pushes return silence.
        explicit DelayLine (int capacity) : samples ((size_t) capacity, 0.0f) {}

        void push (float value)
        {
            samples[(size_t) writeIndex] = value;
            // writeIndex is the slot the next push fills; the newest sample sits just before it.
            writeIndex = (writeIndex + 1) % (int) samples.size();
        }

        float read (double delaySamples) const
        {
            const auto size = (int) samples.size();
            // Counts back from the newest sample, so delay 0 returns it. Example: size 10,
            // writeIndex 3, delay 2.5 gives position -0.5, floor -1, fraction 0.5, a = 9 and b =
            // 0, halfway between those slots. Delays must stay below size - 1 or the read wraps
            // onto newer samples.
            const auto position = writeIndex - 1 - delaySamples;
            const auto floorPosition = std::floor (position);
            const auto fraction = (float) (position - floorPosition);
            // The double modulo maps negative positions into range, since % keeps the sign.
            const auto a = ((int) floorPosition % size + size) % size;
            const auto b = (a + 1) % size;
            return samples[(size_t) a] + fraction * (samples[(size_t) b] - samples[(size_t) a]);
        }

        std::vector<float> samples;
        int writeIndex = 0;
    };
}

LoopCanvas::Effect FactoryEffects::chorus (int loopLength, double depthMs, int cyclesPerLoop, float wet)
{
    struct State
    {
        // 50 ms holds the longer tap, 17.81 ms, plus depths up to about 32 ms.
        DelayLine left { toSamples (0.05) }, right { toSamples (0.05) };
    };

    auto state = std::make_shared<State>();

    return [state, loopLength, depthMs, cyclesPerLoop, wet] (float inLeft, float inRight, float& outLeft, float& outRight, int position)
    {
        // cyclesPerLoop whole sine periods across loopLength, so the taps return to their start at
        // the loop's end.
        const auto phase = twoPi * cyclesPerLoop * position / loopLength;
        const auto depth = depthMs * 0.001 * sampleRate;
        const auto base = chorusBaseMs * 0.001 * sampleRate;

        state->left.push (inLeft);
        state->right.push (inRight);

        // Each side averages two taps with different phase offsets, so the left and right sides
        // move apart.
        const auto tapsLeft = 0.5f * (state->left.read (base + depth * std::sin (phase))
                                      + state->left.read (base * 1.37 + depth * std::sin (phase + 2.1)));
        const auto tapsRight = 0.5f * (state->right.read (base + depth * std::sin (phase + 1.57))
                                       + state->right.read (base * 1.37 + depth * std::sin (phase + 3.7)));

        // The dry signal drops by half the wet amount; at wet 1 it is half dry plus the full tap
        // average.
        outLeft = inLeft * (1.0f - 0.5f * wet) + tapsLeft * wet;
        outRight = inRight * (1.0f - 0.5f * wet) + tapsRight * wet;
    };
}

LoopCanvas::Effect FactoryEffects::reverb (double decaySeconds, double dampingHz, float wet)
{
    struct State
    {
        std::vector<DelayLine> lines;
        std::array<OnePole, reverbDelays.size()> damping;
        std::array<float, reverbDelays.size()> feedback {};
        DelayLine predelayLeft { toSamples (0.1) }, predelayRight { toSamples (0.1) };
    };

    auto state = std::make_shared<State>();

    for (size_t i = 0; i < reverbDelays.size(); ++i)
    {
        // The two spare slots keep the read, reverbDelays[i] - 1 back, from reaching the slot
        // being written.
        state->lines.emplace_back (reverbDelays[i] + 2);
        // Each line loses 60 dB over the decay time, in proportion to its length.
        state->feedback[i] = (float) std::pow (10.0, -3.0 * reverbDelays[i] / (decaySeconds * sampleRate));
    }

    return [state, dampingHz, wet] (float inLeft, float inRight, float& outLeft, float& outRight, int)
    {
        constexpr auto size = reverbDelays.size();
        std::array<float, size> taps {};

        for (size_t i = 0; i < size; ++i)
            taps[i] = (float) state->damping[i].lowPass (state->lines[i].read (reverbDelays[i] - 1), dampingHz) * state->feedback[i];

        // A Hadamard mix spreads every line into every other without changing the energy.
        for (size_t width = 1; width < size; width *= 2)
            for (size_t i = 0; i < size; i += 2 * width)
                for (size_t j = i; j < i + width; ++j)
                {
                    // Width 1 combines 0 with 1, 2 with 3 and so on; width 2 combines 0 with 2;
                    // width 4 combines 0 with 4. After three passes each tap is a signed sum of
                    // all eight.
                    const auto a = taps[j], b = taps[j + width];
                    taps[j] = a + b;
                    taps[j + width] = a - b;
                }

        // The three passes raise the level by √8; this brings it back.
        const auto normalise = 1.0f / std::sqrt ((float) size);
        state->predelayLeft.push (inLeft);
        state->predelayRight.push (inRight);
        const auto delayedLeft = state->predelayLeft.read (reverbPredelaySeconds * sampleRate);
        const auto delayedRight = state->predelayRight.read (reverbPredelaySeconds * sampleRate);

        float sumLeft = 0.0f, sumRight = 0.0f;

        for (size_t i = 0; i < size; ++i)
        {
            const auto value = taps[i] * normalise;
            // Even lines take the delayed left input and odd lines the delayed right.
            state->lines[i].push (value + ((i % 2) == 0 ? delayedLeft : delayedRight));

            if (i % 2 == 0)
                sumLeft += value * ((i % 4) == 0 ? 1.0f : -1.0f);
            else
                sumRight += value * ((i % 4) == 1 ? 1.0f : -1.0f);
        }

        // The dry signal passes at full level, with half the wet sum added.
        outLeft = inLeft + wet * sumLeft * 0.5f;
        outRight = inRight + wet * sumRight * 0.5f;
    };
}

LoopCanvas::Effect FactoryEffects::band (double lowCutHz, double highCutHz)
{
    struct State
    {
        Svf lowCut[2], highCut[2];
    };

    auto state = std::make_shared<State>();

    return [state, lowCutHz, highCutHz] (float inLeft, float inRight, float& outLeft, float& outRight, int)
    {
        float* outputs[2] = { &outLeft, &outRight };
        const float inputs[2] = { inLeft, inRight };

        for (int channel = 0; channel < 2; ++channel)
        {
            state->lowCut[channel].process (inputs[channel], lowCutHz, butterworthQ);
            // Per channel, the first filter's high member feeds the second, whose low member
            // becomes the output.
            state->highCut[channel].process (state->lowCut[channel].high, highCutHz, butterworthQ);
            *outputs[channel] = (float) state->highCut[channel].low;
        }
    };
}

LoopCanvas::Effect FactoryEffects::saturate (float drive)
{
    return [drive] (float inLeft, float inRight, float& outLeft, float& outRight, int)
    {
        // For small inputs this gives about unity gain, and the output stays within ±1/drive. For
        // example, drive 2 and input 0.5 give tanh(1)/2 ≈ 0.381.
        outLeft = std::tanh (drive * inLeft) / drive;
        outRight = std::tanh (drive * inRight) / drive;
    };
}

LoopCanvas::Effect FactoryEffects::breathingNoiseFilter (int loopLength, double lowHz, double highHz)
{
    struct State
    {
        Svf filters[2];
    };

    auto state = std::make_shared<State>();

    return [state, loopLength, lowHz, highHz] (float inLeft, float inRight, float& outLeft, float& outRight, int position)
    {
        const auto phase = twoPi * position / loopLength;
        // The centre sweeps geometrically between lowHz and highHz once per loop; at position 0 it
        // is their geometric mean.
        const auto centre = lowHz * std::pow (highHz / lowHz, 0.5 + 0.5 * std::sin (phase));
        // The level moves twice per loop, between 0.1 and 1.0.
        const auto level = 0.55 + 0.45 * std::sin (2.0 * phase + 0.8);
        state->filters[0].process (inLeft, centre, 0.9);
        // The right channel runs 7% higher, so the two sides differ.
        state->filters[1].process (inRight, centre * 1.07, 0.9);
        // Only the band member reaches the output; the input itself does not pass through.
        outLeft = (float) (state->filters[0].band * level);
        outRight = (float) (state->filters[1].band * level);
    };
}
