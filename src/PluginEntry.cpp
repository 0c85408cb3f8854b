#include "core/ReelhouseAudioProcessor.h"

// The framework's creation hook: the host's factory calls it for every new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ReelhouseAudioProcessor();
}
