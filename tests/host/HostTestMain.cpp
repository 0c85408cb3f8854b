#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <unistd.h>

// The host's message thread is this main thread. The plug-in's user folders move under a temporary
// root, so loading it never touches the real home folder.
int main (int argc, char** argv)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("spoolwick-host-test-" + juce::String ((int) getpid()) + "-"
                                         + juce::String::toHexString (juce::Random().nextInt64()));
    root.createDirectory();
    setenv ("SPOOLWICK_ROOT", root.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    root.deleteRecursively();
    return result;
}
