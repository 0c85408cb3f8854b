/*
 * Helpers that load the built VST3 bundle through JUCE's own VST3 hosting, so the tests see the
 * plug-in as a host does. The bundle is found from a folder the build provides, scanned for a
 * description, and instantiated from that description. wrapComponentState and unwrapComponentState
 * are inverses over a "VST3PluginState" element whose "IComponent" child holds the component's
 * bytes in base64. getComponentState runs a hosted instance's saved state through that unwrap.
 * getProgramNames goes past the JUCE wrapper to the raw IComponent and asks its IUnitInfo
 * interface.
 */
#include "PluginHost.h"
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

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
    // Only the first type the scan reports is used. A default PluginDescription, whose name is
    // empty, stands for "nothing found", and createInstance tests for exactly that.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate, int blockSize,
                                                                       juce::String& errorMessage)
{
    juce::VST3PluginFormat format;
    const auto description = describePlugin();
    // An empty name means the scan found nothing, so failing here gives a clearer message than the
    // one JUCE would give for an empty description.
    if (description.name.isEmpty())
    {
        errorMessage = "no plug-in found in " + getPluginBundle().getFullPathName();
        return {};
    }

    // On failure JUCE returns null and fills errorMessage, so both outcomes reach the caller the
    // same way.
    return format.createInstanceFromDescription (description, sampleRate, blockSize, errorMessage);
}

juce::MemoryBlock PluginHost::wrapComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    // The component's raw bytes become base64 text, so binary state survives inside the XML.
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock wrapped;
    // Written in JUCE's binary XML form, which getXmlFromBinary in unwrapComponentState reads
    // back.
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}

std::unique_ptr<juce::XmlElement> PluginHost::unwrapComponentState (const juce::MemoryBlock& hostState)
{
    // There are two layers here: the outer block is binary XML holding the wrapper, and the
    // decoded IComponent text is itself binary XML holding the plug-in's own state.
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    // A missing child or text that is not valid base64 both give null.
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};

    // This is also null when the decoded bytes are not binary XML.
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

std::unique_ptr<juce::XmlElement> PluginHost::getComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    return unwrapComponentState (saved);
}

juce::StringArray PluginHost::getProgramNames (juce::AudioPluginInstance& instance)
{
    struct ComponentVisitor : juce::ExtensionsVisitor
    {
        // JUCE exposes format-specific handles only through this visitor, and only a VST3 instance
        // calls visitVST3Client. For any other format, component stays null and the result is an
        // empty list.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    ComponentVisitor visitor;
    instance.getExtensions (visitor);

    juce::StringArray names;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface hands over a reference that the release at the end gives back.
    // The early return releases nothing because nothing was obtained.
    if (visitor.component == nullptr
        || visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk
        || units == nullptr)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        // A list the plug-in cannot describe is skipped, and the lists after it are still read.
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            // A program the plug-in cannot name counts as one with an empty name.
            Steinberg::Vst::String128 name {};
            if (units->getProgramName (info.id, program, name) != Steinberg::kResultOk)
                name[0] = 0;
            // String128 holds UTF-16 code units, so it is read through JUCE's UTF-16 pointer.
            names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }

    // Gives back the reference taken by queryInterface.
    units->release();
    return names;
}
