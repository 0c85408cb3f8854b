#pragma once

#include <atomic>

/**
    A single value that one thread writes and other threads read without a lock and without any
    ordering between values: transport flags, speeds, positions and parameter values that the audio
    thread picks up at its next step.

    Loads and stores are relaxed atomics, so a reader always sees a whole value (never a torn
    double) and the program has no data race, yet nothing costs more than a plain move on the
    machines we run on. Where one value must be seen before another (a jump target before its
    flag), the owner uses a named hand-over with release and acquire instead. Any thread.
*/
template <typename ValueType>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<ValueType>::is_always_lock_free, "the audio thread must never wait on a hidden lock");

    constexpr RelaxedAtomic() noexcept = default;

    /** Starts at the given value. */
    constexpr RelaxedAtomic (ValueType initial) noexcept : value (initial) {}

    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

    /** Reads the value. Any thread. */
    ValueType get() const noexcept                  { return value.load (std::memory_order_relaxed); }

    /** Stores a value. Any thread. */
    void set (ValueType newValue) noexcept          { value.store (newValue, std::memory_order_relaxed); }

    /** Stores a value and returns the one it replaced, in one step. Any thread. */
    ValueType exchange (ValueType newValue) noexcept { return value.exchange (newValue, std::memory_order_relaxed); }

    /** Stores the desired value only when the present one equals the expected one; true when it
        did. Lets two threads race for one transition so that only one of them acts on it. */
    bool compareAndSet (ValueType expected, ValueType desired) noexcept
    {
        return value.compare_exchange_strong (expected, desired, std::memory_order_relaxed);
    }

    operator ValueType() const noexcept             { return get(); }

    RelaxedAtomic& operator= (ValueType newValue) noexcept
    {
        set (newValue);
        return *this;
    }

private:
    std::atomic<ValueType> value {};
};
