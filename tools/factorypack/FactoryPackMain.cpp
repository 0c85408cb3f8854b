// Writes the built-in pack, "Spoolwick Presets.cratekit": its manifest, the factory patches and
// the samples they play, synthesised by FactorySamples and stored scrambled.
//
// Usage: spoolwick_factorypack <output file>

#include "FactoryPatches.h"
#include "FactorySamples.h"
#include "base/SharedConstants.h"
#include "library/CrateKitWriter.h"
#include <iostream>

namespace
{
    // The format number handed to CrateKitWriter.
    constexpr int packFormatVersion = 2;
    const juce::String packVersion { "1.0.0" };
    const juce::String packDeveloper { "Tin Heron" };
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: spoolwick_factorypack <output file>\n";
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // The same ID names the manifest and goes into every patch's XML.
    const auto& packID = SharedConstants::builtInPackName;

    CrateKitWriter writer (packFormatVersion);
    writer.setManifest (packID, packVersion, packDeveloper);

    for (const auto& sample : FactorySamples::renderAll())
    {
        const auto bytes = FactorySamples::encode (sample);

        // Samples are added before patches. An empty encoding counts as a failure, and the stored
        // name gets fileExtension appended.
        if (bytes.isEmpty() || ! writer.addSample (sample.path + FactorySamples::fileExtension, bytes, true))
        {
            std::cerr << "spoolwick_factorypack: cannot encode " << sample.path << "\n";
            return 1;
        }
    }

    for (const auto& patch : FactoryPatches::getAll())
    {
        if (! writer.addPatch (patch.name, FactoryPatches::createPatchXml (patch, packID)))
        {
            std::cerr << "spoolwick_factorypack: cannot add the patch " << patch.name << "\n";
            return 1;
        }
    }

    // Nothing is written to the target before this call, so any earlier failure exits with 1 and
    // leaves the file untouched.
    if (const auto result = writer.writeTo (target); result.failed())
    {
        std::cerr << "spoolwick_factorypack: " << result.getErrorMessage() << "\n";
        return 1;
    }

    return 0;
}
