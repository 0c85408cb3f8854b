#pragma once

#include "LinearRamp.h"
#include <juce_audio_basics/juce_audio_basics.h>

/**
    The tape drive law: y = atan(k x) with k = 12 d + 0.8 for a drive d from 0 to 1, the drive
    ramped per sample. The output is not normalised: at drive 0 a small signal comes out at 0.8 of
    its level, at drive 1 at 12.8, and the arctangent keeps every output within +-pi/2.

    The tracks drive their tape and monitored input with it and end their strip with a stage held
    at 0; the processor saturates its effect returns with stages of its own (applyTapeDrive below).
    A plain DSP unit: the audio thread owns it; it allocates nothing.
*/
class DriveStage
{
public:
    /** A stage whose drive starts at, and heads for, the given value (0 to 1). */
    explicit DriveStage (float initialDrive = 0.0f);

    /** The number of samples a drive change takes; below 1 changes jump. */
    void setRampLength (int samples)                { ramp.setLength (samples); }

    /** The drive to head for, 0 to 1. Values that are not finite are ignored. */
    void setDrive (float targetDrive);

    /** Ends a running ramp at its target. */
    void jumpToTarget();

    /** Advances the ramp by one sample and returns the drive, which becomes the last value. */
    float next()                                    { return lastValue = ramp.next(); }

    /** The drive of the last sample processed (or jumped to). */
    float getLastValue() const                      { return lastValue; }

    /** Drives numSamples of the first channel and, when given, of the second, advancing the ramp
        once per sample. */
    void process (float* first, float* second, int numSamples);

    /** The gain that a small signal sees at drive d: 12 d + 0.8. */
    static float getSmallSignalGain (float drive)   { return 12.0f * drive + 0.8f; }

private:
    LinearRamp ramp;
    float lastValue;
};

/** Drives every sample of channel 0 and, unless firstChannelOnly, channel 1 of the buffer through
    the stage (see DriveStage). Audio thread; allocates nothing. */
void applyTapeDrive (DriveStage& stage, juce::AudioBuffer<float>& buffer, bool firstChannelOnly);
