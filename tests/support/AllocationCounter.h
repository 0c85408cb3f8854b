#pragma once

#include <cstddef>

/**
    Counts the heap allocations that the calling thread makes through operator new while the counter
    lives, so a test can prove that audio-thread code allocates nothing:

        const AllocationCounter allocations;
        effect.process (left, right, 32);
        EXPECT_EQ (allocations.getCount(), 0u);

    The test executable's global operator new (every form) counts per thread; other threads, such as
    the message thread, never disturb a count. Counters may nest.
*/
class AllocationCounter
{
public:
    /** Starts counting on the calling thread. */
    AllocationCounter() noexcept;

    /** Allocations that the calling thread made since construction. Call on the constructing thread. */
    std::size_t getCount() const noexcept;

private:
    std::size_t start;
};
