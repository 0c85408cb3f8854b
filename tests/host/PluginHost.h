#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** Loads the built Spoolwick.vst3 through JUCE's VST3 hosting, as a host would. Message thread. */
namespace PluginHost
{
    /** The path of the built bundle. */
    juce::File getPluginBundle();

    /** The bundle's description as a host's plug-in scan reports it; fails the test when missing. */
    juce::PluginDescription describePlugin();

    /** A plug-in state as a VST3 host stores it: the component's bytes inside the host's own
        wrapper, ready for setStateInformation of a hosted instance. */
    juce::MemoryBlock wrapComponentState (const juce::MemoryBlock& componentState);

    /** The plug-in's own state inside a state as a VST3 host stores it (wrapComponentState's
        reverse), as XML; null when there is none. */
    std::unique_ptr<juce::XmlElement> unwrapComponentState (const juce::MemoryBlock& hostState);

    /** The plug-in's own state inside what a hosted instance saved, as XML; null when there is none. */
    std::unique_ptr<juce::XmlElement> getComponentState (juce::AudioPluginInstance& instance);

    /** The name of every program in every program list, as the plug-in reports them through its
        VST3 unit interface (a host that lists presets asks there). */
    juce::StringArray getProgramNames (juce::AudioPluginInstance& instance);

    /** A new instance of the plug-in, or null with the error in errorMessage. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize,
                                                               juce::String& errorMessage);
}
