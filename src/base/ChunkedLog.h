#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/**
    A list that a real-time thread appends to without ever allocating, while another thread keeps
    room ready ahead of it.

    The values live in fixed chunks of chunkSize. The appending thread only fills room that exists;
    when none is left, append() refuses the value. The other thread calls ensureRoom(), which makes
    new chunks outside the owner's lock and hands each over inside it, so the appending thread never
    waits for an allocation and never frees anything. Every member but ensureRoom() must be called
    under the owner's lock (or while no other thread can touch the log).
*/
template <typename ValueType, int chunkSize>
class ChunkedLog
{
public:
    /** Empty, without room. */
    ChunkedLog() = default;

    /** Appends a value into the existing room; false (and nothing changes) when there is none.
        Never allocates. Under the owner's lock. */
    bool append (const ValueType& value) noexcept
    {
        if (numValues >= getCapacity())
            return false;

        chunks[(size_t) (numValues / chunkSize)][(size_t) (numValues % chunkSize)] = value;
        ++numValues;
        return true;
    }

    /** The last value, or null when the log is empty. Under the owner's lock. */
    ValueType* getLast() noexcept
    {
        return numValues > 0 ? &chunks[(size_t) ((numValues - 1) / chunkSize)][(size_t) ((numValues - 1) % chunkSize)] : nullptr;
    }

    const ValueType* getLast() const noexcept
    {
        return const_cast<ChunkedLog*> (this)->getLast();
    }

    /** Values in the log, and values that fit into the room that is left. Under the owner's lock. */
    int size() const noexcept             { return numValues; }
    int getFreeRoom() const noexcept      { return getCapacity() - numValues; }

    /** Forgets every value and keeps the room. Under the owner's lock. */
    void clear() noexcept                 { numValues = 0; }

    /** A copy of the values in order. Allocates. Under the owner's lock. */
    std::vector<ValueType> toVector() const
    {
        std::vector<ValueType> result;
        result.reserve ((size_t) numValues);
        for (int i = 0; i < numValues; ++i)
            result.push_back (chunks[(size_t) (i / chunkSize)][(size_t) (i % chunkSize)]);
        return result;
    }

    /** Makes sure at least minimumFreeRoom values fit: allocates the chunks outside the lock and
        adds each under it. Any thread but the appending one; takes the lock itself. */
    void ensureRoom (const juce::CriticalSection& ownerLock, int minimumFreeRoom)
    {
        for (;;)
        {
            {
                const juce::ScopedLock sl (ownerLock);
                if (getFreeRoom() >= minimumFreeRoom)
                    return;
            }

            auto chunk = std::make_unique<ValueType[]> ((size_t) chunkSize);

            const juce::ScopedLock sl (ownerLock);
            chunks.push_back (std::move (chunk));
        }
    }

private:
    int getCapacity() const noexcept      { return (int) chunks.size() * chunkSize; }

    std::vector<std::unique_ptr<ValueType[]>> chunks;
    int numValues = 0;
};
