#include "PluginHost.h"

juce::File PluginHost::getPluginBundle()
{
    // The build names the folder of the bundle's binary: Spoolwick.vst3/Contents/<architecture>-linux.
    return juce::File (SPOOLWICK_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory();
}

juce::PluginDescription PluginHost::describePlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, getPluginBundle().getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize,
                                                                       juce::String& errorMessage)
{
    juce::VST3PluginFormat format;
    const auto description = describePlugin();
    if (description.name.isEmpty())
    {
        errorMessage = "no plug-in found in " + getPluginBundle().getFullPathName();
        return {};
    }

    return format.createInstanceFromDescription (description, sampleRate, blockSize, errorMessage);
}

juce::MemoryBlock PluginHost::wrapComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}
