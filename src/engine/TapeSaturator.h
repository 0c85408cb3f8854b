#pragma once

/**
    The soft saturation of the tape: a fast-attack, slow-release envelope limiter in front of a
    rational tanh curve (its (3,2) Pade form), so the curve's input stays near its linear part.

    The drive of the stage in front pulls the input down a little (1 - 0.3 d) to keep the overall
    level steady. One instance per signal path, because the envelope is the path's memory. A plain
    DSP unit: audio thread, allocates nothing.
*/
class TapeSaturator
{
public:
    TapeSaturator() = default;

    /** Clears the envelope. */
    void reset()                                    { envelope = 0.0f; }

    /** Saturates numSamples in place with the drive d (0 to 1) of the stage in front. With a null
        right channel the signal is mono: only the left channel is read and written. */
    void process (float* left, float* right, int numSamples, float drive);

    /** The envelope's present value. */
    float getEnvelope() const                       { return envelope; }

    /** The rational curve x (x^2 + 27) / (9 x^2 + 27). */
    static float shape (float x)
    {
        const auto x2 = x * x;
        return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    }

private:
    float envelope = 0.0f;
};
