#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/**
    A bounded first-in first-out queue of small values that several threads may push to without a
    lock or an allocation, and one thread pops from.

    The transport posts its recording and button notices from the audio thread and from the message
    thread's own commands; the message thread delivers them in the order they were pushed. Each cell
    carries a sequence number that tells producers and the consumer whose turn it is (the well-known
    bounded queue with per-cell sequence counters), so a producer never waits for another.
*/
template <typename ValueType, size_t capacity>
class MultiProducerQueue
{
public:
    static_assert (capacity >= 2 && (capacity & (capacity - 1)) == 0, "capacity must be a power of two");

    MultiProducerQueue()
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Appends a value; false when the queue is full. Any thread, lock-free. */
    bool push (const ValueType& value) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** Takes the oldest value; false when there is none (or the oldest is still being written).
        One consumer thread only. */
    bool pop (ValueType& result) noexcept
    {
        auto& cell = cells[dequeuePosition & (capacity - 1)];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);

        if ((std::intptr_t) sequence - (std::intptr_t) (dequeuePosition + 1) < 0)
            return false;

        result = cell.value;
        cell.sequence.store (dequeuePosition + capacity, std::memory_order_release);
        ++dequeuePosition;
        return true;
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        ValueType value {};
    };

    std::array<Cell, capacity> cells;
    std::atomic<size_t> enqueuePosition { 0 };
    size_t dequeuePosition = 0;

    JUCE_DECLARE_NON_COPYABLE (MultiProducerQueue)
};
