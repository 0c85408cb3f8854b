/*
 * Gives tests access to the per-process root folder named by the environment variable, and runs
 * the message loop in a polling loop or for a fixed time. Counts threads by reading Linux
 * per-thread names. A logger swap flags forced thread kills and still prints every message.
 */
#include "TestSupport.h"
#include "platform/PlatformPaths.h"

juce::File TestSupport::getTestRoot()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable (PlatformPaths::rootVariable, {}));
}

void TestSupport::clearTestRoot()
{
    const auto root = getTestRoot();
    // Refuses, in debug builds, to wipe a folder whose path lacks the name the test main gives its
    // root.
    jassert (root.getFullPathName().contains ("spoolwick-test"));
    root.deleteRecursively();
    root.createDirectory();
}

bool TestSupport::pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // The condition is checked before the clock, so a condition already true returns true even
        // with a zero timeout.
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void TestSupport::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int TestSupport::countThreadsNamed (const juce::String& name)
{
    int count = 0;

    // Linux cuts thread names to 15 characters, so the wanted name is cut the same way before
    // comparing.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trimEnd() == name.substring (0, 15))
            ++count;

    return count;
}

TestSupport::ForcedKillWatch::ForcedKillWatch() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

TestSupport::ForcedKillWatch::~ForcedKillWatch()
{
    juce::Logger::setCurrentLogger (previous);
}

void TestSupport::ForcedKillWatch::logMessage (const juce::String& message)
{
    // The message still reaches the debug output after the flag is set.
    if (message.contains ("killing thread by force"))
        forcedKill = true;

    juce::Logger::outputDebugString (message);
}
