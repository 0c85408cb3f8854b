/*
 * Tests the bounded queue: first-in first-out order, refusal when full, reuse of cells after
 * wrapping, and four producer threads racing into 64 cells against one consumer, with nothing lost
 * and each producer's order kept.
 */
#include "base/MultiProducerQueue.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST (MultiProducerQueue, KeepsOrderAndRefusesWhenFull)
{
    MultiProducerQueue<int, 4> queue;

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (queue.push (i));
    // A capacity of 4 holds exactly four values; the fifth push fails.
    EXPECT_FALSE (queue.push (99));

    int value = -1;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (queue.pop (value));
        EXPECT_EQ (value, i);
    }
    EXPECT_FALSE (queue.pop (value));

    // The cells are reused after wrapping.
    EXPECT_TRUE (queue.push (7));
    ASSERT_TRUE (queue.pop (value));
    EXPECT_EQ (value, 7);
}

TEST (MultiProducerQueue, ConcurrentProducersLoseNothingAndKeepTheirOwnOrder)
{
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    MultiProducerQueue<int, 64> queue;

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&queue, p]
        {
            // Each value encodes its producer as p × 20000 + i. A refused push is retried until
            // the consumer frees a cell.
            for (int i = 0; i < perProducer; ++i)
                while (! queue.push (p * perProducer + i))
                    std::this_thread::yield();
        });

    std::vector<int> nextExpected (producers, 0);
    int received = 0;
    int value = 0;
    while (received < producers * perProducer)
    {
        if (! queue.pop (value))
        {
            std::this_thread::yield();
            continue;
        }

        // Example: 45003 decodes to producer 2, index 5003. Producers may interleave, but each
        // one's indices must arrive as 0, 1, 2 and so on.
        const auto producer = value / perProducer;
        ASSERT_EQ (value % perProducer, nextExpected[(size_t) producer]);
        ++nextExpected[(size_t) producer];
        ++received;
    }

    for (auto& thread : threads)
        thread.join();

    // Once every value has been received and the threads joined, nothing extra remains.
    EXPECT_FALSE (queue.pop (value));
}
