// Pack archive with its manifest: a ".cratekit" file read as the pack registry reads one, then every
// patch, sample and artwork it lists opened and read as the browser and the loader read them.
#include "FuzzSupport.h"
#include "library/CrateKit.h"
#include "library/PackFixtures.h"
#include "library/SampleScrambler.h"
#include "support/AudioFixtures.h"

namespace
{
    // Both caps keep one input from reading without bound; the entry budget is shared by patches
    // and samples together.
    constexpr int maxEntriesRead = 64;
    // 1 << 20 = 1,048,576 bytes at most per stream.
    constexpr int maxBytesRead = 1 << 20;

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        constexpr double rate = 22050.0;
        const auto wav = AudioFixtures::encode (AudioFixtures::Format::wav, AudioFixtures::sine (1, 400, rate, 220.0, 0.5f), rate);
        // A scrambled copy of the same WAV, so one seed exercises the unscrambling stream.
        const auto scrambled = SampleScrambler::scramble (wav.getData(), wav.getSize(), 0x5eed);
        const juce::String patch (R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.2"/></Reelhouse>)");

        std::vector<juce::MemoryBlock> seeds;
        // The seeds are a full manifest with content under Content/, a manifest with only a name
        // and top-level folders, an archive with no manifest, and a pack made by the fixtures' own
        // writer.
        seeds.push_back (PackFixtures::zipBytes ({ PackFixtures::manifest ({ { "formatVersion", "2" }, { "name", "Kit" },
                                                                             { "version", "1.2.0" }, { "developer", "Tin Heron" },
                                                                             { "url", "https://example.invalid/kit" } }),
                                                   { "Content/Patches/Bass/Deep.spool", patch },
                                                   { "Content/Samples/Drums/Kick.wav", wav.toString(), false },
                                                   { "Content/Artwork/Cover.png", "png" } }));
        seeds.push_back (PackFixtures::zipBytes ({ PackFixtures::manifest ({ { "name", "Old Kit" } }),
                                                   { "Patches/Old.spool", patch },
                                                   { "Samples/Loop.wav", scrambled.toString(), false } }));
        seeds.push_back (PackFixtures::zipBytes ({ { "Patches/NoManifest.spool", patch } }));

        juce::MemoryBlock written;
        PackFixtures::writePack (FuzzSupport::getScratchFolder(), "Written", "2.0.1").loadFileAsData (written);
        seeds.push_back (written);
        return seeds;
    }

    // Takes ownership of the stream and skips a null one, which means the entry was missing or
    // refused.
    void readWhole (std::unique_ptr<juce::InputStream> stream)
    {
        if (stream == nullptr)
            return;

        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes, maxBytesRead);
        // The length is clamped at zero, so a stream that reports a negative length fails as soon
        // as it delivers any byte.
        FuzzSupport::require ((juce::int64) bytes.getSize() <= juce::jmax ((juce::int64) 0, stream->getTotalLength()),
                              "a stream delivered more than its length");
    }

    // Depth-first walk: each node of the given type costs one unit of the shared budget, and the
    // walk stops once the budget reaches zero.
    void readNodes (const CrateKit& kit, const juce::ValueTree& tree, const juce::Identifier& type, bool samples, int& budget)
    {
        for (const auto& child : tree)
        {
            if (budget <= 0)
                return;

            if (child.hasType (type))
            {
                --budget;
                const auto path = child["path"].toString();
                if (samples)
                    readWhole (SampleScrambler::createUnscramblingStream (kit.createSampleStream (path)));
                else
                    readWhole (kit.createPatchStream (path));
            }

            // Descends into every child, matching or not, so entries nested inside folder nodes
            // are reached too.
            readNodes (kit, child, type, samples, budget);
        }
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = FuzzSupport::getScratchFolder().getChildFile ("Fuzz.cratekit");
    file.replaceWithData (data, size);

    {
        // The kit lives in its own block, so it is destroyed before checkAfterInput deletes the
        // scratch folder that holds its file.
        const CrateKit kit (file, true, true);
        const auto& info = kit.getInfo();
        // The condition means version <= highest; for example, if the highest supported format is
        // 2, a version of 3 must come with isFormatSupported false.
        FuzzSupport::require (info.formatVersion < CrateKit::highestSupportedFormat + 1 || ! info.isFormatSupported,
                              "a newer layout was taken as supported");
        if (info.url.has_value())
            FuzzSupport::require (info.url->getScheme() == "http" || info.url->getScheme() == "https",
                                  "a pack link other than http or https was kept");

        // A single budget of 64 covers the patch walk and then the sample walk, so many patches
        // can leave no budget for samples.
        int budget = maxEntriesRead;
        readNodes (kit, kit.getPatchTree(), "Patch", false, budget);
        readNodes (kit, kit.getSampleTree(), "Sample", true, budget);
        // Artwork is read under one fixed name and does not use the budget.
        readWhole (kit.createArtworkStream ("Cover.png"));
    }

    // Reading the pack must not have written anything outside the sandbox root.
    FuzzSupport::checkAfterInput();
    return 0;
}
