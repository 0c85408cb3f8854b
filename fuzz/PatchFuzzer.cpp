// Patch XML: a ".spool" patch as a pack hands it to loadPatch, then a few blocks of audio.
#include "FuzzSupport.h"

namespace
{
    // Builds the seeds from the live processor's state in order: its current patch, then the patch
    // after every parameter is set to 0.8, then a tree carrying a sample.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto& processor = FuzzSupport::getProcessor();
        std::vector<juce::MemoryBlock> seeds;

        const auto patchText = [&processor]
        {
            return processor.getParameterState().copyState().toXmlString();
        };

        seeds.push_back (FuzzSupport::bytesOf (patchText()));

        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.8f);
        seeds.push_back (FuzzSupport::bytesOf (patchText()));

        // Copied after the parameters were set to 0.8, so this seed keeps those values as well as
        // the sample properties set below.
        auto tree = processor.getParameterState().copyState();
        // Only when the state has a "Tracks" child numbered 1 with a "Sample"; otherwise this seed
        // repeats the one before.
        if (auto sample = tree.getChildWithName ("Tracks").getChildWithProperty ("number", 1).getChildWithName ("Sample"); sample.isValid())
        {
            sample.setProperty ("location", "patch://Fuzz/Samples/Kick.wav", nullptr);
            sample.setProperty ("start", 1.5, nullptr);
            sample.setProperty ("fadeIn", 0.25, nullptr);
        }
        seeds.push_back (FuzzSupport::bytesOf (tree.toXmlString()));

        // A hand-written document with a single parameter entry, so the fuzzer also starts from a
        // patch that leaves most values out.
        seeds.push_back (FuzzSupport::bytesOf (R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.2"/></Reelhouse>)"));
        return seeds;
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = FuzzSupport::getProcessor();
    // The stream reads the fuzzer's bytes in place without copying them, which holds because
    // loadPatch returns before this function does.
    juce::MemoryInputStream stream (data, size, false);
    processor.loadPatch (stream, "Fuzz", "Fuzz Pack", 2, true, "Patches/Fuzz.spool");
    FuzzSupport::playAndCheck (processor);
    return 0;
}
