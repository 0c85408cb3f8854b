/*
 * Tests a slot that hands the newest of a stream of shared_ptr values to a consumer. The consumer
 * gets only the latest value, and only once. Taking neither destroys nor allocates anything.
 * releaseStale, on the publishing side, frees superseded values but keeps the one the consumer
 * took last and any value still waiting. A custom deleter counts destructions that happen while
 * the consumer's call is running.
 */
#include "base/LatestValueSlot.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

namespace
{
    // Counts how many of its values are destroyed while the consumer runs.
    struct Tracked
    {
        // These statics are shared by every Tracked value and every test. The threaded test uses
        // make_shared and never touches them.
        static inline bool consumerRunning = false;
        static inline int destroyedByConsumer = 0;

        static std::shared_ptr<const int> make (int value)
        {
            // The deleter runs when the last reference goes, so it shows whether the consumer's
            // call dropped that reference.
            return std::shared_ptr<const int> (new int (value), [] (const int* p)
            {
                if (consumerRunning)
                    ++destroyedByConsumer;
                delete p;
            });
        }
    };

    using Slot = LatestValueSlot<std::shared_ptr<const int>>;

    // The consumer's work as the audio thread does it: take the latest and keep a copy.
    bool consume (Slot& slot, std::shared_ptr<const int>& kept)
    {
        Tracked::consumerRunning = true;
        // A null result means nothing new has been published since the last take. kept copies the
        // value so it stays alive outside the slot.
        const auto* latest = slot.takeLatest();
        if (latest != nullptr)
            kept = *latest;
        Tracked::consumerRunning = false;
        return latest != nullptr;
    }
}

TEST (LatestValueSlot, ConsumerSeesOnlyTheLatestValueOnce)
{
    Slot slot;
    std::shared_ptr<const int> kept;
    // An empty slot yields nothing.
    EXPECT_FALSE (consume (slot, kept));

    slot.publish (Tracked::make (1));
    slot.publish (Tracked::make (2));
    slot.publish (Tracked::make (3));

    // Three publishes before one take: only 3 arrives, and 1 and 2 are skipped.
    ASSERT_TRUE (consume (slot, kept));
    EXPECT_EQ (*kept, 3);
    // A value is never delivered twice, and kept still holds its earlier copy.
    EXPECT_FALSE (consume (slot, kept));
    EXPECT_EQ (*kept, 3);
}

TEST (LatestValueSlot, ConsumerNeverDestroysAValue)
{
    // Reset because the counter is static and may be left over from earlier tests.
    Tracked::destroyedByConsumer = 0;
    Slot slot;
    std::shared_ptr<const int> kept;

    for (int i = 0; i < 50; ++i)
    {
        slot.publish (Tracked::make (i));
        // Every third round publishes twice, so one value is superseded before the consumer looks.
        if (i % 3 == 0)
            slot.publish (Tracked::make (-i));

        consume (slot, kept);
        // Clean-up runs only every fifth round, so superseded values pile up; none of them may be
        // destroyed inside consume.
        if (i % 5 == 0)
            slot.releaseStale();
    }

    EXPECT_EQ (Tracked::destroyedByConsumer, 0);
}

TEST (LatestValueSlot, ReleaseStaleFreesEverythingButTheCurrentAndTheWaiting)
{
    Slot slot;
    std::shared_ptr<const int> kept;

    auto first = Tracked::make (1);
    std::weak_ptr<const int> firstWeak = first;
    slot.publish (std::move (first));
    consume (slot, kept);

    auto second = Tracked::make (2);
    std::weak_ptr<const int> secondWeak = second;
    slot.publish (std::move (second));
    consume (slot, kept);

    // The first is only held by the slot now, in a cell the consumer has left.
    EXPECT_FALSE (firstWeak.expired());
    slot.releaseStale();
    EXPECT_TRUE (firstWeak.expired());
    EXPECT_FALSE (secondWeak.expired());

    // A value that waits for the consumer survives the clean-up.
    auto third = Tracked::make (3);
    std::weak_ptr<const int> thirdWeak = third;
    slot.publish (std::move (third));
    slot.releaseStale();
    EXPECT_FALSE (thirdWeak.expired());
    ASSERT_TRUE (consume (slot, kept));
    EXPECT_EQ (*kept, 3);
}

TEST (LatestValueSlot, TakingAllocatesNothing)
{
    Slot slot;
    std::shared_ptr<const int> kept;
    slot.publish (Tracked::make (7));

    // Created after the publish, so the count compared covers only the two consume calls, the
    // second of which finds nothing.
    const AllocationCounter allocations;
    consume (slot, kept);
    consume (slot, kept);
    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (LatestValueSlot, ValuesCrossThreadsWhole)
{
    Slot slot;
    std::atomic<bool> done { false };

    std::thread producer ([&]
    {
        for (int i = 1; i <= 20000; ++i)
            slot.publish (std::make_shared<const int> (i));
        done = true;
    });

    int last = 0;
    bool ordered = true;

    for (;;)
    {
        // done is read before the take. If it was already true, an empty take means 20000 has been
        // taken, whereas reading it afterwards could stop while the last value is still waiting.
        const bool finished = done;

        if (const auto* latest = slot.takeLatest())
        {
            // Skipping values is allowed, but a value equal to or below the last one is not.
            ordered = ordered && **latest > last;
            last = **latest;
        }
        else if (finished)
        {
            break;
        }
    }

    producer.join();
    EXPECT_TRUE (ordered);
    EXPECT_EQ (last, 20000);
}
