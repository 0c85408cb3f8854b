#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <cstdint>
#include <functional>

/**
    Requests that the audio thread raises for the message thread, one flag per index (0 to 31).

    Raising a request sets a bit and nothing else: no lock, no allocation, no message posted (the
    framework's message queue on Linux locks and may grow its array when a message is posted). A
    timer on the message thread takes every raised flag at once and calls the handler for each, in
    index order. A request raised again before it was taken runs once. The timer belongs to the
    owner's lifetime, so nothing can run after the owner is gone.
*/
class RequestFlags final : private juce::Timer
{
public:
    /** The handler runs on the message thread with each raised index. Polls every intervalMs from
        construction on. */
    RequestFlags (std::function<void (int index)> handlerToUse, int intervalMs)
        : handler (std::move (handlerToUse))
    {
        startTimer (intervalMs);
    }

    ~RequestFlags() override { stopTimer(); }

    /** Raises the request of that index; indices outside 0 to 31 are ignored. Any thread. */
    void raise (int index) noexcept
    {
        if (index >= 0 && index < maxRequests)
            flags.fetch_or (std::uint32_t (1) << index, std::memory_order_release);
    }

    /** Runs the handler for every raised request now. Message thread. */
    void takeRaised()
    {
        const auto raised = flags.exchange (0, std::memory_order_acquire);

        for (int index = 0; index < maxRequests; ++index)
            if ((raised & (std::uint32_t (1) << index)) != 0 && handler)
                handler (index);
    }

    static constexpr int maxRequests = 32;

private:
    void timerCallback() override { takeRaised(); }

    std::function<void (int)> handler;

    // Bits set by the audio thread, taken by the message thread.
    std::atomic<std::uint32_t> flags { 0 };

    JUCE_DECLARE_NON_COPYABLE (RequestFlags)
};
