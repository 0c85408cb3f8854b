#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** A timer that calls a function: the message-thread one-shot and periodic callbacks. */
class TimedCallback final : public juce::Timer
{
public:
    TimedCallback() = default;

    /** Takes the function to call on every tick. Message thread. */
    explicit TimedCallback (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}

    ~TimedCallback() override { stopTimer(); }

    /** Replaces the function to call. Message thread. */
    void setCallback (std::function<void()> callbackToUse) { callback = std::move (callbackToUse); }

    void timerCallback() override
    {
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (TimedCallback)
};
