#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

/**
    Hands the latest of a series of values from producer threads to one real-time consumer without
    the consumer ever waiting, allocating or destroying a value (a triple buffer).

    Three cells: producers (serialised by a mutex among themselves) write the back cell and swap it
    into the middle; the consumer swaps the middle into its front cell when a fresh value waits and
    reads it there. A value that was replaced before the consumer took it is destroyed by a
    producer thread, never by the consumer. The consumer's front cell keeps its value until the
    consumer takes a newer one, so a copy the consumer keeps of it (a shared pointer) is never the
    last reference when the consumer drops it.

    releaseStale() lets a producer thread destroy the values that no longer matter (those outside
    the front cell) as soon as the consumer has moved on, instead of at the next publication.
*/
template <typename ValueType>
class LatestValueSlot
{
public:
    LatestValueSlot() = default;

    /** Stores a value for the consumer, replacing one it has not taken yet. Any thread but the
        consumer's; may wait for another producer. */
    void publish (ValueType value)
    {
        const std::lock_guard<std::mutex> producer (producerLock);
        cells[back] = std::move (value);
        back = middle.exchange ((std::uint8_t) (back | freshBit), std::memory_order_acq_rel) & indexMask;
    }

    /** The latest value when one was published since the last call, else null. The pointer stays
        valid until the next call. The consumer thread only; never blocks. */
    const ValueType* takeLatest() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & freshBit) == 0)
            return nullptr;

        front = middle.exchange (front, std::memory_order_acq_rel) & indexMask;
        return &cells[front];
    }

    /** Resets every cell the consumer is not reading to a default value, destroying what they held
        on the calling thread; a value that waits for the consumer is kept. Any thread but the
        consumer's. */
    void releaseStale()
    {
        const std::lock_guard<std::mutex> producer (producerLock);
        cells[back] = ValueType();

        auto expected = middle.load (std::memory_order_acquire);
        if ((expected & freshBit) == 0
            && middle.compare_exchange_strong (expected, back, std::memory_order_acq_rel))
        {
            back = expected & indexMask;
            cells[back] = ValueType();
        }
    }

private:
    static constexpr std::uint8_t indexMask = 3;
    static constexpr std::uint8_t freshBit = 4;

    std::array<ValueType, 3> cells {};
    std::atomic<std::uint8_t> middle { 1 };
    std::uint8_t back = 0;     // producers only, under producerLock
    std::uint8_t front = 2;    // the consumer only
    std::mutex producerLock;

    JUCE_DECLARE_NON_COPYABLE (LatestValueSlot)
};
