// Host state: whatever a host hands setStateInformation, then a few blocks of audio. The state goes
// in on the message thread, as a host's restore does once the plug-in's loop is running.
#include "FuzzSupport.h"
#include "support/ParameterTable.h"

namespace
{
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto& processor = FuzzSupport::getProcessor();
        std::vector<juce::MemoryBlock> seeds;

        juce::MemoryBlock fresh;
        processor.getStateInformation (fresh);
        seeds.push_back (fresh);

        // Every parameter away from its default, then a state with clips on every track.
        auto& parameters = processor.getParameterState();
        for (const auto& row : ParameterTable::expected())
            if (auto* parameter = parameters.getParameter (row.id))
                parameter->setValueNotifyingHost (0.25f);
        juce::MemoryBlock moved;
        processor.getStateInformation (moved);
        seeds.push_back (moved);

        auto xml = juce::AudioProcessor::getXmlFromBinary (moved.getData(), (int) moved.getSize());
        if (xml != nullptr)
        {
            auto* tracks = xml->getChildByName ("Tracks");
            for (int track = 1; tracks != nullptr && track <= 4; ++track)
                if (auto* node = tracks->getChildByAttribute ("number", juce::String (track)))
                    if (auto* sample = node->getChildByName ("Sample"))
                        sample->setAttribute ("location", track % 2 == 0 ? "pack://Spoolwick Presets/Samples/Loop.wav"
                                                                          : "file:///nowhere/take.wav");
            seeds.push_back (FuzzSupport::hostStateBlock (*xml));

            xml->setAttribute ("stateFormatVersion", 3);
            seeds.push_back (FuzzSupport::hostStateBlock (*xml));
        }

        seeds.push_back (FuzzSupport::hostStateBlock (*juce::parseXML (R"(<Reelhouse Name="Old Song"><PARAM id="wow" value="0.75"/></Reelhouse>)")));
        return seeds;
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = FuzzSupport::getProcessor();
    processor.setStateInformation (data, (int) size);
    FuzzSupport::playAndCheck (processor);

    // What it kept must read back as a state of its own.
    juce::MemoryBlock back;
    processor.getStateInformation (back);
    FuzzSupport::require (back.getSize() > 0, "the processor returned an empty state");
    return 0;
}
