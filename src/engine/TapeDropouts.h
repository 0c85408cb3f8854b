#pragma once

#include "Biquad.h"
#include "LinearRamp.h"
#include "ModulationOscillator.h"

class DropoutApplier;

/**
    Momentary losses of treble and level: two smoothed random sources, a quarter cycle apart, drive
    two high shelves (down to -20 dB) and, when the depth is above 0.5, two level dips. The sources
    run with the tape, about 8.5 new values per second at normal speed, and hold while it stands.

    The transport runs it once per step; each track applies the result to its own audio through its
    DropoutApplier. Each source has its own random generator, seeded from the seed given here, so
    equal seeds give equal dropouts. Audio thread, except prepare(); allocates nothing.
*/
class TapeDropouts
{
public:
    /** Depth 0.2^1.5, shelves at 0 dB and 44100 Hz, generators seeded from the seed. */
    explicit TapeDropouts (juce::int64 seed = 0);

    /** Re-seeds both sources. */
    void setSeed (juce::int64 seed);

    /** The sample rate in Hz for the shelves and the source rate; the depth jumps to its target
        and later changes ramp over 10 ms of steps. Message thread, while the audio thread is
        stopped. */
    void prepare (float sampleRateHz);

    /** The "dropouts" value 0 to 1 (clamped); the depth target becomes value^1.5. Values that are
        not finite are ignored. */
    void setAmount (float amount);

    /** One step at the given signed tape speed (1 is normal speed). */
    void process (float speed);

    /** Copies the two shelves and the two level targets into a track's applier. */
    void copyTo (DropoutApplier& applier) const;

    /** The depth of this step, 0 to 1. */
    float getDepth() const                          { return depth.getCurrent(); }

    /** The level dips of this step, 0 (silence) to 1 (none), for the first and second channel. */
    float getDip1() const                           { return dip1; }
    float getDip2() const                           { return dip2; }

    /** The shelves of this step. */
    const Biquad& getShelf1() const                 { return shelf1; }
    const Biquad& getShelf2() const                 { return shelf2; }

private:
    ModulationOscillator source1, source2;
    Biquad shelf1, shelf2;
    LinearRamp depth;
    float dip1 = 1.0f, dip2 = 1.0f;
    float sampleRate = 44100.0f;
};
