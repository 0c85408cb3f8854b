#pragma once

#include <cstddef>

/**
    The bipolar tilt of the two send effects, on a stereo pair.

    Below zero the tilt is a low-pass that closes from about 13440 Hz (near 0) down to 440 Hz (at -1);
    above zero a high-pass that opens from 440 Hz (near 0) up to 5440 Hz (at +1). The filtered signal
    is crossfaded in over the first tenth of either half of the range (nothing below a magnitude of
    0.05, all of it from 0.15), so a tilt near zero leaves the signal as it is and no setting clicks.

    Each channel is one state-variable filter in its topology-preserving form with Q = 1. The
    coefficients are set up once per block with a polynomial tangent, and the crossfade ramps linearly
    across the block from where the last block left it.

    Threads: prepare from the owner's prepare; everything else on the audio thread. Allocates nothing.
*/
class SendEffectTilt
{
public:
    /** A tilt whose magnitude is at or below bypassThreshold leaves the signal, the filter states and
        the crossfade untouched. */
    explicit SendEffectTilt (float bypassThreshold) noexcept;

    /** Scales the corner frequencies to the sample rate in hertz. A rate that is not a finite number
        above zero is ignored. Called from the owner's prepare, never while a block runs. */
    void prepare (float sampleRate) noexcept;

    /** Clears both filters' states; the crossfade keeps its position. Audio thread. */
    void reset() noexcept;

    /** Sets up a block of numSamples frames for a tilt from -1 (dark) to +1 (bright). Returns false
        when the tilt is within the bypass threshold (or the block is empty): processFrame must then
        not be called for this block. Audio thread. */
    bool beginBlock (float tilt, std::size_t numSamples) noexcept;

    /** Tilts one stereo frame in place and advances the crossfade by one frame. Only between a
        beginBlock that returned true and the end of that block. Audio thread. Defined here because the
        effects call it once per sample inside their own loops. */
    void processFrame (float& left, float& right) noexcept
    {
        mix += mixStep;
        left += (filter (leftState, left) - left) * mix;
        right += (filter (rightState, right) - right) * mix;
    }

    /** The crossfade reached by the last frame: 0 unfiltered, 1 filtered. Audio thread (and tests). */
    float getMix() const noexcept { return mix; }

    /** The largest gain that the tilt applies to any frequency during the block set up by the last
        beginBlock that returned true: the filters peak 1.25 dB above 1 near their corner, as far as
        they are mixed in. A loop that holds its own gain under the inverse of this cannot grow.
        Audio thread. */
    float getLargestGain() const noexcept { return largestGain; }

private:
    struct State
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    // One step of the state-variable filter; the tilt's sign picks the low-pass or the high-pass tap.
    float filter (State& state, float input) const noexcept
    {
        const float highPass = (input - dampingPlusG * state.s1 - state.s2) * h;
        const float bandPass = g * highPass + state.s1;
        state.s1 = g * highPass + bandPass;
        const float lowPass = g * bandPass + state.s2;
        state.s2 = g * bandPass + lowPass;
        return lowPassTap ? lowPass : highPass;
    }

    float bypassThreshold;
    float base;      // 440 Hz as a fraction of the sample rate
    float lowRange;  // 13000 Hz as a fraction of the sample rate
    float highRange; // 5000 Hz as a fraction of the sample rate

    float g = 0.0f;
    float dampingPlusG = 1.0f;
    float h = 1.0f;
    bool lowPassTap = true;
    State leftState;
    State rightState;

    float mix = 0.0f;
    float mixStep = 0.0f;
    float largestGain = 1.0f;
};
