#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

/** Helpers that every test may use. */
namespace TestSupport
{
    /** The temporary folder that SPOOLWICK_ROOT points at for this test process. */
    juce::File getTestRoot();

    /** Removes everything below the test root, so the next test starts without user files. */
    void clearTestRoot();

    /** Runs the message loop until the condition holds or the time is up; true when it held. */
    bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Runs the message loop for the given time. */
    void pumpMessages (int milliseconds);

    /** The number of this process's threads with that name (as the system shows it, at most 15
        characters). */
    int countThreadsNamed (const juce::String& name);

    /** While it lives, takes the framework's log and remembers whether a thread was killed by force
        (the framework's last resort when a thread misses its stop time-out). */
    class ForcedKillWatch : private juce::Logger
    {
    public:
        ForcedKillWatch();
        ~ForcedKillWatch() override;

        /** A thread was killed by force since construction. Any thread. */
        bool sawForcedKill() const noexcept   { return forcedKill.load(); }

    private:
        void logMessage (const juce::String& message) override;

        juce::Logger* previous = nullptr;
        std::atomic<bool> forcedKill { false };
    };
}
