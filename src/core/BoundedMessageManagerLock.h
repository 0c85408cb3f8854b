#pragma once

#include <juce_events/juce_events.h>

/**
    The message thread's lock, waited for at most a given time.

    A thread that has to change what the message thread's listeners and windows read holds the
    message thread still with this lock, as with juce::MessageManagerLock. But a message thread
    that is itself waiting for the caller can never hand the lock over; after the time-out the
    caller gives up instead of hanging with it, and lockWasGained says so.

    Taken on construction and released on destruction. The message thread itself, or a thread
    that already holds the lock, gains it at once; so does any thread while no message manager
    exists, as there is then no message thread to race with. Any thread but the audio thread.
*/
class BoundedMessageManagerLock
{
public:
    /** Waits up to timeoutMs milliseconds for the message thread to stop at a safe point. */
    explicit BoundedMessageManagerLock (int timeoutMs);

    /** Lets the message thread run on. */
    ~BoundedMessageManagerLock() = default;

    /** True when the message thread is held (or need not be) until this object goes. */
    bool lockWasGained() const noexcept { return gained; }

private:
    juce::MessageManager::Lock lock;
    bool gained = false;

    JUCE_DECLARE_NON_COPYABLE (BoundedMessageManagerLock)
};
