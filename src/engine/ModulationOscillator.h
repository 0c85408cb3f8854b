#pragma once

#include <juce_core/juce_core.h>

/**
    A low-frequency oscillator advanced once per 32-sample step: the wow and flutter of the tape,
    the base of the drift, and the random sources of the dropouts.

    Each step gives a left value and, a quarter cycle later, a right value, optionally smoothed by a
    one-pole low-pass whose cut-off is 2 to 102 times the oscillator frequency. The sample-and-hold
    shape draws from the oscillator's own random generator, so equal seeds give equal output.

    Audio thread; allocates nothing.
*/
class ModulationOscillator
{
public:
    /** The shapes. */
    enum Waveform
    {
        sampleAndHold = 0,
        square = 1,
        saw = 2,
        triangle = 3,
        sine = 4,
        dip = 5,            // from -1 at the cycle start back to 0
        reversedDip = 6     // from 0 falling to -1
    };

    /** A sine at 0.1 cycles per step, unsmoothed, with its generator seeded from the seed. */
    explicit ModulationOscillator (juce::int64 seed = 0);
    virtual ~ModulationOscillator() = default;

    /** Re-seeds the random generator. */
    void setSeed (juce::int64 seed)                 { random.setSeed (seed); }

    /** One step: returns the left value and keeps the right one (see getRightOutput). */
    float next();

    /** The shape, 0 to 6 (other values give silence). */
    void setWaveform (int newWaveform)              { waveform = newWaveform; }
    int getWaveform() const                         { return waveform; }

    /** The phase, 0 to 1. */
    void setPhase (float newPhase)                  { phase = newPhase; }
    float getPhase() const                          { return phase; }

    /** Phase advance per step, in cycles. */
    void setIncrement (float cyclesPerStep)         { increment = cyclesPerStep; }
    float getIncrement() const                      { return increment; }

    /** The frequency, in cycles per step, that sets the smoother's cut-off; marks the smoother
        coefficients for recomputation. */
    void setSmoothingFrequency (float cyclesPerStep);

    /** Smoothing from 0 (none) to 1 (the lowest cut-off); marks the coefficients for recomputation. */
    void setSmoothing (float amount);

    /** Added to the phase of both values. */
    void setPhaseOffset (float offset)              { phaseOffset = offset; }

    /** Makes the next step pre-charge the smoothers to its raw values. */
    void settleSmoother()                           { settle = true; }

    /** Clears both smoother states. */
    void clearSmootherStates()                      { leftState = rightState = 0.0f; }

    /** The right value of the last step. */
    float getRightOutput() const                    { return rightOutput; }

protected:
    juce::Random random;

private:
    void updateSmootherCoefficients();
    float rawValue (float p, bool isLeft) const;

    int waveform = sine;
    float phase = 0.0f;
    float increment = 0.1f;
    float smoothingFrequency = 0.1f;
    float rightOutput = 0.0f;
    float smoothing = 0.0f;
    bool coefficientsDirty = true;
    float phaseOffset = 0.0f;
    float leftG = 0.0f, leftH = 1.0f, leftState = 0.0f;
    float rightG = 0.0f, rightH = 1.0f, rightState = 0.0f;
    bool settle = true;
    float heldLeft = 0.0f, heldRight = 0.0f;
};
