#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <mutex>

/**
    A set of listener pointers that any thread may call through without blocking, while other
    threads add and remove listeners.

    The engine's listener sets are walked on the audio thread (a MIDI locator press, a tape jump)
    while editor components join and leave them on the message thread. A reader never takes a lock
    and never allocates: the listeners sit in a fixed array of atomic slots, and each walk announces
    itself in one of a few reader slots. `remove` clears the listener's slot and then waits until
    every walk of another thread that might still have seen it has ended, so a listener is never
    called once `remove` has returned; a walk of the removing thread itself (a listener that removes
    itself or another from inside a callback) is not waited for, and sees the cleared slot.

    Listeners are called in slot order, which is not the order of adding. The set holds at most
    `capacity` listeners; `add` refuses more. Callbacks must not wait for a thread that may be
    removing a listener from the same set, and `remove` must not be called while holding a lock
    that a callback may take.
*/
template <typename ListenerType, size_t capacity = 64>
class RealtimeListenerSet
{
public:
    RealtimeListenerSet() = default;

    /** Adds a listener; adding one that is present changes nothing. Returns false only when the set
        is full. Any thread but the audio thread (it may wait for the writer lock). */
    bool add (ListenerType* listener)
    {
        if (listener == nullptr)
            return false;

        const std::lock_guard<std::mutex> writer (writerLock);

        if (indexOf (listener) >= 0)
            return true;

        for (auto& slot : slots)
        {
            if (slot.load (std::memory_order_relaxed) == nullptr)
            {
                slot.store (listener, std::memory_order_seq_cst);
                return true;
            }
        }

        jassertfalse;   // more listeners than the set was made for
        return false;
    }

    /** Removes a listener when present. When it returns, no thread calls that listener through this
        set any more. Any thread but the audio thread (it may wait for walks that are running). */
    void remove (ListenerType* listener)
    {
        const std::lock_guard<std::mutex> writer (writerLock);

        const auto index = indexOf (listener);
        if (index < 0)
            return;

        // Sequentially consistent on both sides: either a walk announced itself before this store
        // (and is waited for below), or it loads the slot after the store and sees it empty.
        slots[(size_t) index].store (nullptr, std::memory_order_seq_cst);

        const auto self = juce::Thread::getCurrentThreadId();
        for (auto& reader : readers)
        {
            for (;;)
            {
                const auto id = reader.load (std::memory_order_seq_cst);
                if (id == nullptr || id == self)
                    break;

                juce::Thread::yield();
            }
        }
    }

    /** True when the listener is in the set. Any thread. */
    bool contains (ListenerType* listener) const    { return listener != nullptr && indexOf (listener) >= 0; }

    /** The number of listeners in the set. Any thread. */
    int size() const
    {
        int count = 0;
        for (auto& slot : slots)
            if (slot.load (std::memory_order_relaxed) != nullptr)
                ++count;
        return count;
    }

    /** Calls the function with a reference to every listener. Any thread; never blocks unless more
        walks than there are reader slots run at the same moment. */
    template <typename Function>
    void call (Function&& function)
    {
        const auto readerIndex = announceReader();

        for (auto& slot : slots)
            if (auto* listener = slot.load (std::memory_order_seq_cst))
                function (*listener);

        readers[readerIndex].store (nullptr, std::memory_order_seq_cst);
    }

private:
    static constexpr size_t maxConcurrentWalks = 16;

    int indexOf (ListenerType* listener) const
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].load (std::memory_order_relaxed) == listener)
                return (int) i;
        return -1;
    }

    size_t announceReader()
    {
        const auto self = juce::Thread::getCurrentThreadId();

        for (;;)
        {
            for (size_t i = 0; i < readers.size(); ++i)
            {
                juce::Thread::ThreadID expected = nullptr;
                if (readers[i].compare_exchange_strong (expected, self, std::memory_order_seq_cst))
                    return i;
            }

            // Only reached with more simultaneous walks than slots: wait for one to end.
            juce::Thread::yield();
        }
    }

    std::array<std::atomic<ListenerType*>, capacity> slots {};
    std::array<std::atomic<juce::Thread::ThreadID>, maxConcurrentWalks> readers {};
    std::mutex writerLock;

    JUCE_DECLARE_NON_COPYABLE (RealtimeListenerSet)
};
