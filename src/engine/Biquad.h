#pragma once

/**
    The second-order filter of the tape engine: the tracks' shelving EQ, the transport's noise tone
    shelf and dropout shelves, and the copies of those that each track runs.

    Coefficients follow the audio-EQ cookbook (bandwidth in octaves for types 0 to 4; the shelves
    use a slope of 1 whatever the bandwidth). Samples run through Direct Form I in single precision.
    A filter whose numerator equals its denominator (a shelf or peak at 0 dB) passes samples through
    exactly, so a neutral stage never adds rounding noise.

    A Biquad belongs to one thread at a time (the audio thread); it allocates nothing.
*/
class Biquad
{
public:
    /** The filter shapes. */
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,   // 0 dB peak
        notch = 3,
        peaking = 4,
        lowShelf = 5,
        highShelf = 6
    };

    /** The five coefficients, each divided by a0. */
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** A pass-through filter with clear history; setAll() gives it its shape. */
    Biquad();

    /** Sets the type (0 to 6), gain in dB (types 4 to 6), frequency in Hz (cut-off, centre or
        shelf midpoint, below half the sample rate), sample rate in Hz and bandwidth in octaves
        (types 0 to 4), then recomputes the coefficients. Keeps the history. */
    void setAll (int type, float gainDb, float frequency, float sampleRate, float bandwidth);

    /** Each stores one value and recomputes the coefficients; the history is kept. */
    void setType (int type);
    void setFrequency (float frequencyHz);
    void setBandwidth (float bandwidthOctaves);
    void setSampleRate (float sampleRateHz);
    void setGainDb (float gainDb);

    /** Takes another filter's coefficients and settings but keeps this filter's own history, so a
        filter that follows another's coefficients every step never clicks. */
    void copyFrom (const Biquad& other);

    /** Clears the last two inputs and outputs. */
    void reset();

    /** Filters one sample. */
    float tick (float x)
    {
        const auto y = passThrough ? x
                                   : coefficients.b0 * x + coefficients.b1 * x1 + coefficients.b2 * x2
                                         - coefficients.a1 * y1 - coefficients.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Filters numSamples in place, as tick() on each in turn. */
    void process (float* samples, int numSamples)
    {
        if (passThrough)
        {
            // The identity keeps its history moving, as tick() does.
            if (numSamples >= 2)
            {
                x2 = y2 = samples[numSamples - 2];
                x1 = y1 = samples[numSamples - 1];
            }
            else if (numSamples == 1)
            {
                x2 = x1;
                y2 = y1;
                x1 = y1 = samples[0];
            }
            return;
        }

        const auto k = coefficients;
        auto in1 = x1, in2 = x2, out1 = y1, out2 = y2;

        for (int i = 0; i < numSamples; ++i)
            samples[i] = directForm (k, samples[i], in1, in2, out1, out2);

        x1 = in1; x2 = in2; y1 = out1; y2 = out2;
    }

    /** Two filters over their own samples side by side, as process() on each: their recursions
        overlap, so the pair costs little more than one. */
    static void processPair (Biquad& first, float* firstSamples, Biquad& second, float* secondSamples, int numSamples)
    {
        if (first.passThrough || second.passThrough)
        {
            first.process (firstSamples, numSamples);
            second.process (secondSamples, numSamples);
            return;
        }

        const auto k = first.coefficients, m = second.coefficients;
        auto in1 = first.x1, in2 = first.x2, out1 = first.y1, out2 = first.y2;
        auto v1 = second.x1, v2 = second.x2, w1 = second.y1, w2 = second.y2;

        for (int i = 0; i < numSamples; ++i)
        {
            firstSamples[i] = directForm (k, firstSamples[i], in1, in2, out1, out2);
            secondSamples[i] = directForm (m, secondSamples[i], v1, v2, w1, w2);
        }

        first.x1 = in1; first.x2 = in2; first.y1 = out1; first.y2 = out2;
        second.x1 = v1; second.x2 = v2; second.y1 = w1; second.y2 = w2;
    }

    /** The current coefficients. */
    const Coefficients& getCoefficients() const     { return coefficients; }

    /** The settings last given: type, frequency in Hz, bandwidth in octaves, sample rate in Hz,
        gain in dB. */
    int getType() const                             { return type; }
    float getFrequency() const                      { return frequency; }
    float getBandwidth() const                      { return bandwidth; }
    float getSampleRate() const                     { return sampleRate; }
    float getGainDb() const                         { return gainDb; }

private:
    void calculateCoefficients();

    // One sample of Direct Form I, on a history held in locals (the loops keep it out of memory,
    // where it might alias the samples).
    static float directForm (const Coefficients& k, float x, float& in1, float& in2, float& out1, float& out2)
    {
        const auto y = k.b0 * x + k.b1 * in1 + k.b2 * in2 - k.a1 * out1 - k.a2 * out2;
        in2 = in1;
        in1 = x;
        out2 = out1;
        out1 = y;
        return y;
    }

    // The angle's terms depend on frequency, rate and bandwidth only; a filter whose gain moves
    // every step (the dropout and tone shelves) reuses them.
    struct AngleTerms
    {
        float frequency = -1.0f, sampleRate = -1.0f, bandwidth = -1.0f;
        float w0 = 0.0f, s = 0.0f, c = 1.0f;
        double alpha = 0.0;
    };

    Coefficients coefficients;
    AngleTerms angle;
    bool passThrough = true;
    float x1 = 0.0f, x2 = 0.0f;
    float y1 = 0.0f, y2 = 0.0f;
    float sampleRate = 44100.0f;
    float frequency = 1000.0f;
    float bandwidth = 1.0f;
    float gainDb = 0.0f;
    int type = highShelf;
};
