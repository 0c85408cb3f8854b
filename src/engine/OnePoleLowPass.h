#pragma once

/**
    A first-order low-pass in the trapezoidal, zero-delay form: one sample x gives
    low = (g x + s) a and then s = g (x - low) + low, with a = 1 / (1 + g).

    g is tan(pi x frequency / sample rate); the two approximations below give it without a call to
    tan, which is accurate enough below a quarter of the sample rate. The high-pass is x - low.

    A plain DSP unit: it belongs to one thread at a time (the audio thread) and allocates nothing.
*/
class OnePoleLowPass
{
public:
    /** A filter that passes nothing through until a coefficient is set (g = 0). */
    OnePoleLowPass() = default;

    /** Sets g and recomputes a = 1 / (1 + g). Keeps the state. */
    void setCoefficient (float g);

    /** Sets g and a together, as the transport publishes them. Keeps the state. */
    void setCoefficients (float g, float a);

    /** Clears the state. */
    void reset()                                    { state = 0.0f; }

    /** Filters one sample and returns the low-pass output. */
    float processSample (float x)
    {
        const auto low = (g * x + state) * a;
        state = g * (x - low) + low;
        return low;
    }

    /** The coefficient g and a = 1 / (1 + g). */
    float getG() const                              { return g; }
    float getA() const                              { return a; }

    /** tan(pi v) for v = frequency / sample rate, by a short polynomial (for cut-offs up to a few
        kHz): ((55.787388 v^2 + 10.108047) v^2 + pi) v. */
    static float approximateTan (float normalisedFrequency);

    /** tan(pi v) by a longer polynomial, for the low cut's very low cut-off. */
    static float approximateTanPrecise (float normalisedFrequency);

private:
    float g = 0.0f;
    float a = 1.0f;
    float state = 0.0f;
};
