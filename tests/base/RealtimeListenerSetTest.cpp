/*
 * Tests RealtimeListenerSet, a set of listener pointers with a fixed capacity that call walks in
 * order. It checks that duplicates are kept once, that an add past capacity is refused, and that
 * listeners may remove themselves and others during a walk. It also checks that once remove
 * returns on one thread, a walk running on another thread no longer calls the removed listener.
 * Counter is the listener type, and its subclasses override hit to observe removal and thread
 * timing.
 */
#include "base/RealtimeListenerSet.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    // hit is virtual so the later tests' subclasses can replace plain counting.
    struct Counter
    {
        virtual ~Counter() = default;
        virtual void hit() { ++hits; }
        int hits = 0;
    };

    using Set = RealtimeListenerSet<Counter, 8>;
}

TEST (RealtimeListenerSet, IsASet)
{
    Set set;
    Counter a, b;

    EXPECT_TRUE (set.add (&a));
    // Adding a pointer that is already present still returns true but does not grow the set.
    EXPECT_TRUE (set.add (&a));
    EXPECT_TRUE (set.add (&b));
    EXPECT_EQ (set.size(), 2);

    set.call ([] (Counter& c) { c.hit(); });
    EXPECT_EQ (a.hits, 1);
    EXPECT_EQ (b.hits, 1);

    set.remove (&a);
    // Removing a pointer that is no longer present is harmless.
    set.remove (&a);
    set.call ([] (Counter& c) { c.hit(); });
    EXPECT_EQ (a.hits, 1);
    EXPECT_EQ (b.hits, 2);
    EXPECT_FALSE (set.contains (&a));
    EXPECT_TRUE (set.contains (&b));
}

TEST (RealtimeListenerSet, RefusesMoreThanItsCapacity)
{
    // The second template argument is the capacity, here two slots.
    RealtimeListenerSet<Counter, 2> set;
    Counter a, b, c;

    EXPECT_TRUE (set.add (&a));
    EXPECT_TRUE (set.add (&b));
    EXPECT_FALSE (set.add (&c));

    set.remove (&a);
    // A removal frees a slot that a refused listener can then take.
    EXPECT_TRUE (set.add (&c));
}

TEST (RealtimeListenerSet, ListenerMayRemoveItselfAndOthersDuringACall)
{
    // A walk on the removing thread is not waited for (that would never end); the removed
    // listeners are skipped for the rest of the walk.
    Set set;

    struct SelfRemover : Counter
    {
        void hit() override
        {
            ++hits;
            // Removes itself and also a listener that comes later in the same walk.
            owner->remove (this);
            owner->remove (other);
        }

        Set* owner = nullptr;
        Counter* other = nullptr;
    };

    SelfRemover remover;
    Counter first, later;
    set.add (&first);
    set.add (&remover);
    set.add (&later);
    remover.owner = &set;
    remover.other = &later;

    // On the first walk, first is hit, then remover drops itself and later, so later is skipped;
    // on the second walk only first remains.
    set.call ([] (Counter& c) { c.hit(); });
    set.call ([] (Counter& c) { c.hit(); });

    EXPECT_EQ (first.hits, 2);
    EXPECT_EQ (remover.hits, 1);
    EXPECT_EQ (later.hits, 0);
}

TEST (RealtimeListenerSet, RemovedListenerIsNeverCalledAfterRemoveReturns)
{
    // One thread walks the set without pause while this one adds and removes a listener; the
    // listener reports any call that arrives after its removal returned.
    struct AtomicCounter : Counter
    {
        void hit() override     { walks.fetch_add (1); }
        std::atomic<int> walks { 0 };
    };

    struct Watched : Counter
    {
        void hit() override
        {
            if (removed.load())
                lateCalls.fetch_add (1);
        }

        std::atomic<bool> removed { false };
        std::atomic<int> lateCalls { 0 };
    };

    Set set;
    AtomicCounter bystander;
    set.add (&bystander);

    std::atomic<bool> done { false };
    // Walks without pause until done is set.
    std::thread walker ([&]
    {
        while (! done.load())
            set.call ([] (Counter& c) { c.hit(); });
    });

    // Waits for at least one walk, so the rounds below overlap running walks.
    while (bystander.walks.load() == 0)
        std::this_thread::yield();

    int lateCalls = 0;
    for (int round = 0; round < 20000; ++round)
    {
        // watched is destroyed at the end of each round, so remove must not return while a walk
        // can still reach it.
        Watched watched;
        set.add (&watched);
        std::this_thread::yield();
        set.remove (&watched);
        // Set only after remove has returned, so any hit that sees the flag is a late call.
        watched.removed = true;
        std::this_thread::yield();
        lateCalls += watched.lateCalls.load();
    }

    // Read before stopping the walker, to show that many walks overlapped the rounds.
    const auto walksDuringRounds = bystander.walks.load();
    done = true;
    walker.join();

    EXPECT_EQ (lateCalls, 0);
    EXPECT_GT (walksDuringRounds, 1000);
}
