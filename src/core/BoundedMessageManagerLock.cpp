#include "BoundedMessageManagerLock.h"
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

BoundedMessageManagerLock::BoundedMessageManagerLock (int timeoutMs)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
         || juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        gained = true;
        return;
    }

    // The framework's lock waits until the message thread answers or until someone aborts the
    // wait; a short-lived watchdog aborts it at the deadline.
    std::mutex mutex;
    std::condition_variable answered;
    bool finished = false;

    try
    {
        std::thread watchdog ([&]
        {
            std::unique_lock<std::mutex> hold (mutex);
            if (! answered.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&finished] { return finished; }))
                lock.abort();
        });

        gained = lock.tryEnter();

        {
            const std::lock_guard<std::mutex> hold (mutex);
            finished = true;
        }

        answered.notify_one();
        watchdog.join();
    }
    catch (const std::system_error&)
    {
        // No thread for the watchdog: waiting without one could hang for ever.
        gained = false;
    }
}
