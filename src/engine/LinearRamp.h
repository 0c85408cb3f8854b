#pragma once

/**
    A value that moves in a straight line to its target over a fixed number of steps: the noise
    level and the dropout depth, advanced once per 32-sample step.

    Setting a target that differs from the present one by no more than float rounding does nothing;
    with a length below 1 the value jumps. Audio thread; allocates nothing.
*/
class LinearRamp
{
public:
    /** At 0, with a length of 0 steps (jumps). */
    LinearRamp() = default;

    /** The number of steps a change takes; the running ramp keeps its own pace. */
    void setLength (int steps)                      { length = steps; }
    int getLength() const                           { return length; }

    /** Starts a ramp from the current value to the target. */
    void setTarget (float newTarget);

    /** Ends any ramp: the value becomes the target at once. */
    void setCurrentToTarget();

    /** Advances one step and returns the value. */
    float next();

    /** Advances count steps, writing each value as next() would return it. */
    void fill (float* values, int count);

    float getCurrent() const                        { return current; }
    float getTarget() const                         { return target; }

private:
    float current = 0.0f;
    float target = 0.0f;
    int stepsLeft = 0;
    float step = 0.0f;
    int length = 0;
};
