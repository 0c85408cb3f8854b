/*
 * Replaces every global operator new and delete in the test executable so that each allocation
 * bumps a thread-local counter. AllocationCounter records that counter at construction, and
 * getCount returns the difference, so nested counters each see only what came after them. Throwing
 * forms turn a null result into std::bad_alloc, while nothrow forms return the null. Every release
 * goes to std::free, because both malloc and aligned_alloc memory are released by free. Releases
 * are not counted.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Plain data, so reading it inside operator new never needs a constructor to run.
    thread_local std::size_t allocationsOnThisThread = 0;

    // Asking for zero bytes still allocates one byte, so each new returns its own non-null pointer
    // and the call is counted like any other.
    void* allocate (std::size_t size) noexcept
    {
        ++allocationsOnThisThread;
        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        ++allocationsOnThisThread;
        const auto align = static_cast<std::size_t> (alignment);
        // aligned_alloc wants a size that is a multiple of the alignment.
        const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        return std::aligned_alloc (align, rounded);
    }

    // Used only by the throwing forms, so a failed allocation in those forms throws instead of
    // returning null.
    void* orThrow (void* memory)
    {
        if (memory == nullptr)
            throw std::bad_alloc();
        return memory;
    }
}

// The snapshot is taken on the constructing thread, so the count refers to that thread's counter
// only.
AllocationCounter::AllocationCounter() noexcept : start (allocationsOnThisThread) {}

std::size_t AllocationCounter::getCount() const noexcept
{
    // Reads the counter of the calling thread, which is why the result is meaningful only on the
    // thread that constructed the counter.
    return allocationsOnThisThread - start;
}

// The replaceable global allocation functions of the whole test executable. Every form is replaced,
// so that each allocation is counted once and every release matches its allocation.
void* operator new (std::size_t size) { return orThrow (allocate (size)); }
void* operator new[] (std::size_t size) { return orThrow (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return orThrow (allocateAligned (size, alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
