#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <vector>

/**
    The patches of the built-in pack, kept as data: per patch the tape length, the four tracks'
    samples and clip settings, and the parameters that differ from their defaults. Each is written
    out as a complete session state tree, every patch parameter included, because loading a patch
    merges it over the session: a parameter left out would keep the previous patch's value.
*/
class FactoryPatches
{
public:
    /** One track's clip. */
    struct Track
    {
        const char* samplePath;   ///< below the pack's sample folder, without extension
        double sampleSeconds;     ///< the sample's loop length
        double pitch = 1.0;       ///< playback ratio
        bool reversed = false;
    };

    /** One patch. */
    struct Patch
    {
        const char* name;
        double tapeSeconds;
        std::array<Track, 4> tracks;
        std::vector<std::pair<juce::String, double>> parameters;   ///< ID and value in the parameter's own units
    };

    /** Every patch; the default patch, "Humvale", first. */
    static const std::vector<Patch>& getAll();

    /** The patch's state tree: root "Reelhouse" with "Name", "stateFormatVersion" 2 and a looped
        tape, one "PARAM" per patch parameter, "Tracks" and "Artwork". */
    static juce::ValueTree createStateTree (const Patch& patch, const juce::String& packID);

    /** The state tree as the XML text of a patch file. */
    static juce::String createPatchXml (const Patch& patch, const juce::String& packID);

    /** The patch parameters (the host state's parameters less the input and output assignment)
        with their defaults, in the parameters' order. */
    static const std::vector<std::pair<juce::String, double>>& getParameterDefaults();
};
