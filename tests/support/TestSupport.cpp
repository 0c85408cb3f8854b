#include "TestSupport.h"
#include "platform/PlatformPaths.h"

juce::File TestSupport::getTestRoot()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable (PlatformPaths::rootVariable, {}));
}

void TestSupport::clearTestRoot()
{
    const auto root = getTestRoot();
    jassert (root.getFullPathName().contains ("spoolwick-test"));
    root.deleteRecursively();
    root.createDirectory();
}

bool TestSupport::pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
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
