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

    /** Filters numSamples in place, as processSample() on each in turn up to rounding: the state's
        update is folded into s' = (g + (1 - g) a g) x + (1 - g) a s, so each sample waits on one
        multiply and add for the last rather than on five operations. */
    void process (float* samples, int numSamples)
    {
        processPair (*this, samples, nullptr, nullptr, numSamples);
    }

    /** Two filters over their own samples side by side (the second may be null), as process() on
        each: their recursions overlap. */
    static void processPair (OnePoleLowPass& first, float* firstSamples,
                             OnePoleLowPass* second, float* secondSamples, int numSamples)
    {
        const auto [inA, keepA] = first.foldedCoefficients();
        auto sA = first.state;

        if (second == nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = firstSamples[i];
                firstSamples[i] = first.a * (first.g * x + sA);
                sA = inA * x + keepA * sA;
            }
            first.state = sA;
            return;
        }

        const auto [inB, keepB] = second->foldedCoefficients();
        auto sB = second->state;
        const auto gA = first.g, aA = first.a, gB = second->g, aB = second->a;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = firstSamples[i];
            const auto y = secondSamples[i];
            firstSamples[i] = aA * (gA * x + sA);
            secondSamples[i] = aB * (gB * y + sB);
            sA = inA * x + keepA * sA;
            sB = inB * y + keepB * sB;
        }

        first.state = sA;
        second->state = sB;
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
    struct Folded
    {
        float input, keep;
    };

    // The state's update s' = g (x - low) + low with low = a (g x + s), as one multiply and add.
    Folded foldedCoefficients() const               { return { g + (1.0f - g) * a * g, (1.0f - g) * a }; }

    float g = 0.0f;
    float a = 1.0f;
    float state = 0.0f;
};
