#include "core/ReelhouseAudioProcessor.h"
#include "platform/JackMessages.h"

// The framework's creation hook: the host's factory calls it for every new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The Standalone app creates its processor before it scans the audio systems; a host never
    // scans them in our process.
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone)
        JackMessages::silence();

    return new ReelhouseAudioProcessor();
}
