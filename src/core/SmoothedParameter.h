#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

/**
    A linear ramp whose target may be set from any thread while the audio thread advances it.

    Parameter callbacks run on whichever thread changed the parameter; retargeting the framework's
    smoothed value from there would race with the audio thread's advance. So the target travels
    through an atomic and the audio thread retargets the ramp itself, before it advances it.
*/
class SmoothedParameter
{
public:
    explicit SmoothedParameter (float initialValue) noexcept
        : target (initialValue)
    {
        smoothed.setCurrentAndTargetValue (initialValue);
        appliedTarget = initialValue;
    }

    /** Sets the ramp length in advances and jumps to the target. Not concurrently with advance. */
    void reset (int rampLengthInAdvances) noexcept
    {
        smoothed.reset (rampLengthInAdvances);
        appliedTarget = target.load (std::memory_order_relaxed);
        smoothed.setCurrentAndTargetValue (appliedTarget);
    }

    /** Asks for a ramp to a new value. Any thread. */
    void setTarget (float newTarget) noexcept { target.store (newTarget, std::memory_order_relaxed); }

    /** The last target asked for. Any thread. */
    float getTarget() const noexcept { return target.load (std::memory_order_relaxed); }

    /** Starts a ramp when the target changed since the last call; an approximately equal target
        does not restart the ramp. Audio thread, before advancing. */
    void updateTarget() noexcept
    {
        const auto wanted = target.load (std::memory_order_relaxed);
        if (wanted != appliedTarget)
        {
            appliedTarget = wanted;
            smoothed.setTargetValue (wanted);
        }
    }

    /** Advances the ramp by one and returns the new value. Audio thread. */
    float advance() noexcept { return smoothed.getNextValue(); }

    /** The ramp's current value. Audio thread. */
    float getCurrent() const noexcept { return smoothed.getCurrentValue(); }

private:
    std::atomic<float> target;
    float appliedTarget;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothed;
};
