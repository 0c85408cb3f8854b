#include "platform/PlatformPaths.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>

// Every test process gets its own temporary root for the user's folders, so no test ever reads or
// writes the real home folder, and the message thread is this main thread.
int main (int argc, char** argv)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("spoolwick-test-" + juce::String ((int) getpid()) + "-"
                                         + juce::String::toHexString (juce::Random().nextInt64()));
    root.createDirectory();
    setenv (PlatformPaths::rootVariable, root.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    root.deleteRecursively();
    return result;
}
