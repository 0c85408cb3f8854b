#pragma once

#include "ModulationOscillator.h"

/**
    The slow wander of the tape speed: a sine whose period (3 to 10 seconds) and amplitude (0.5 to
    1) are drawn anew every half period, running in real time whatever the tape speed. Above a
    wobble of 0.6 a re-draw may instead become one exponential pitch dip, 16 times as deep, lasting
    an eighth of the drawn period.

    Draws come from the oscillator's own generator, so equal seeds give equal drift. Audio thread,
    except where noted; allocates nothing.
*/
class DriftOscillator : public ModulationOscillator
{
public:
    /** A sine at 44100 Hz with amount 0.5 and wobble 0.25, already given its first draw. */
    explicit DriftOscillator (juce::int64 seed = 0);

    /** Re-seeds the generator and draws anew, so the drift from here on depends on the seed only. */
    void reseed (juce::int64 seed);

    /** One step: counts down to the next draw and returns the oscillator's value times the amount
        and the drawn amplitude, in semitones before the wobble scaling. */
    float next();

    /** Draws the next period and amplitude, or a dip. */
    void rerandomise();

    /** The sample rate in Hz, which sets the steps per second. */
    void setSampleRate (float sampleRateHz)         { sampleRate = sampleRateHz; }

    /** The "wobble" value, clamped to 0 to 1; above 0.6 draws may become dips. */
    void setWobble (float newWobble)                { wobble = juce::jlimit (0.0f, 1.0f, newWobble); }

    /** The "drift" value 0 to 1, scaling the output. */
    void setAmount (float newAmount)                { amount = newAmount; }

    /** The amplitude of the current draw (0.5 to 1, or 16 for a dip). */
    float getAmplitude() const                      { return amplitude; }

    /** Steps left until the next draw. */
    int getCountdown() const                        { return countdown; }

private:
    float sampleRate = 44100.0f;
    float amplitude = 0.0f;
    float amount = 0.5f;
    float wobble = 0.25f;
    int countdown = 0;
};
