#pragma once

#include "LoopCanvas.h"

/**
    The effects that finish the factory sounds, each made for LoopCanvas::processCircular. An
    effect that moves over time completes whole cycles within the loop, so it too wraps cleanly.
    Offline use only.
*/
class FactoryEffects
{
public:
    /** A stereo chorus: two modulated delay taps per side, moving through whole cycles per loop. */
    static LoopCanvas::Effect chorus (int loopLength, double depthMs, int cyclesPerLoop, float wet);

    /** A dense stereo reverb (a feedback delay network), the given decay time to -60 dB. */
    static LoopCanvas::Effect reverb (double decaySeconds, double dampingHz, float wet);

    /** A gentle low-pass and high-pass pair, 12 dB per octave each. */
    static LoopCanvas::Effect band (double lowCutHz, double highCutHz);

    /** Soft saturation, as a tape track driven a little hot. */
    static LoopCanvas::Effect saturate (float drive);

    /** A band of noise that breathes: its centre and level move through whole cycles per loop. */
    static LoopCanvas::Effect breathingNoiseFilter (int loopLength, double lowHz, double highHz);
};
