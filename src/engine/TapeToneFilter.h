#pragma once

#include "OnePoleLowPass.h"

/**
    The tone of the tape type on a track's played clip: Normal tape runs both channels through a
    6 kHz one-pole low-pass, Chrome tape passes them untouched (an exact bypass).

    Switching to Chrome clears the filters, so that switching back to Normal starts from silence
    rather than from a stale state. A plain DSP unit: audio thread, allocates nothing.
*/
class TapeToneFilter
{
public:
    /** Normal tape, at 44100 Hz. */
    TapeToneFilter();

    /** Sets the cut-off coefficient for the sample rate in Hz; keeps the state. */
    void prepare (double sampleRate);

    /** Clears both filters. */
    void reset();

    /** True for Chrome tape. Becoming bypassed clears both filters. */
    void setBypassed (bool shouldBypass);
    bool isBypassed() const                         { return bypassed; }

    /** Filters numSamples of both channels in place unless bypassed. */
    void process (float* left, float* right, int numSamples);

    /** The cut-off of Normal tape, in Hz. */
    static constexpr float cutoffHz = 6000.0f;

private:
    OnePoleLowPass left, right;
    bool bypassed = false;
};
