// Cassette archive: a ".cassette" file opened as the user opens one (its patch, then its samples
// and artwork read from inside it), then a few blocks of audio.
#include "FuzzSupport.h"
#include "library/PackFixtures.h"
#include "support/AudioFixtures.h"

namespace
{
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        auto& processor = FuzzSupport::getProcessor();
        std::vector<juce::MemoryBlock> seeds;

        const auto cassetteBytes = [&processor]
        {
            const auto file = FuzzSupport::getScratchFolder().getChildFile ("Seed.cassette");
            processor.writeCassetteArchive (file);
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        };

        seeds.push_back (cassetteBytes());

        // Short samples on two tracks, so the cassette carries its samples.
        constexpr double rate = 22050.0;
        processor.loadSample (1, SampleLocation::fromFile (AudioFixtures::write (AudioFixtures::Format::wav, "Kick",
                                                                                 AudioFixtures::sine (1, 600, rate, 110.0, 0.5f), rate)));
        processor.loadSample (3, SampleLocation::fromFile (AudioFixtures::write (AudioFixtures::Format::aiff, "Pad",
                                                                                 AudioFixtures::sine (2, 900, rate, 330.0, 0.25f), rate)));
        FuzzSupport::waitForTrackLoads (processor);
        seeds.push_back (cassetteBytes());

        seeds.push_back (PackFixtures::zipBytes ({ { "Patch.spool", R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.2"/></Reelhouse>)" },
                                                   { "Samples/Kick.wav", "not audio", false } }));
        return seeds;
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = FuzzSupport::getProcessor();
    const auto file = FuzzSupport::getScratchFolder().getChildFile ("Fuzz.cassette");
    file.replaceWithData (data, size);

    processor.loadCassette (file);
    FuzzSupport::playAndCheck (processor);
    return 0;
}
