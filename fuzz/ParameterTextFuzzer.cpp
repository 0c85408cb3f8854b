// Parameter text to value: what a host sends when the user types into its parameter field, for
// every parameter. Each must give a normalised value in 0 to 1 that the parameter takes.
#include "FuzzSupport.h"
#include "base/OutsideText.h"

#include <cmath>

namespace
{
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        // Each parameter's own texts at a few positions, as the host shows them.
        std::vector<juce::MemoryBlock> seeds;
        for (auto* parameter : FuzzSupport::getProcessor().getParameters())
            for (const auto position : { 0.0f, 0.37f, 1.0f })
                seeds.push_back (FuzzSupport::bytesOf (parameter->getText (position, 64)));

        for (const auto* text : { "1:15.50", "-inf dB", "1/8T", "nan", "1e39", "+3.5dB", "Input Bus 9", "Mono Right" })
            seeds.push_back (FuzzSupport::bytesOf (text));
        return seeds;
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Hosts hand texts over as UTF-16 and the framework converts them: the plug-in only ever sees
    // well-formed text.
    if (! OutsideText::isWellFormedUtf8 (reinterpret_cast<const char*> (data), size))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    for (auto* parameter : FuzzSupport::getProcessor().getParameters())
    {
        const auto value = parameter->getValueForText (text);
        FuzzSupport::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f,
                              "a text gave a normalised value outside 0 to 1");

        // The text the parameter shows for it must be readable too.
        const auto shown = parameter->getText (value, 64);
        const auto again = parameter->getValueForText (shown);
        FuzzSupport::require (std::isfinite (again) && again >= 0.0f && again <= 1.0f,
                              "a parameter's own text gave a value outside 0 to 1");
    }

    FuzzSupport::checkAfterInput();
    return 0;
}
