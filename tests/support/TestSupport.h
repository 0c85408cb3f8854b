#pragma once

#include <juce_events/juce_events.h>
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
}
