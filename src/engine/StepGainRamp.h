#pragma once

/**
    A gain that moves to its target over a number of samples but is advanced one 32-sample step at
    a time: each step reports the gain it starts from and the gain it ends at, and the caller ramps
    linearly between the two across the step. A track's tape playback and input monitoring gains.

    A new target restarts the ramp from wherever the gain is. A plain DSP unit: audio thread.
*/
class StepGainRamp
{
public:
    /** The gains at the start and the end of one step. */
    struct Step
    {
        float from = 0.0f;
        float to = 0.0f;
    };

    /** At 0, heading for 0, over 1 sample. */
    StepGainRamp() = default;

    /** The number of samples a change takes, at least 1. */
    void setLength (int samples)                    { length = samples < 1 ? 1 : samples; }
    int getLength() const                           { return length; }

    /** Ends a running ramp at its target. */
    void jumpToTarget();

    /** Heads for the target and advances by a step of stepSamples samples. */
    Step advance (float newTarget, int stepSamples);

    float getCurrent() const                        { return current; }
    float getTarget() const                         { return target; }

private:
    float current = 0.0f;
    float target = 0.0f;
    int length = 1;
    int stepsLeft = 0;
};
