/*
 * Holds the built-in patches as tables and turns each one into a complete session state tree.
 * makeDefaults lists every patch parameter with its default in a fixed order, and makePatches
 * lists each patch's four tracks and the parameters it changes; getParameterDefaults and getAll
 * each build their list once on first use. createStateTree walks the default list, puts in the
 * patch's tape length and any overrides, then appends one Track node per track pointing into the
 * pack and a fixed Artwork node. createPatchXml turns that tree into XML text.
 */
#include "FactoryPatches.h"
#include "core/ParamIDs.h"

namespace
{
    // Written as the root's stateFormatVersion attribute in every tree createStateTree builds.
    constexpr int stateFormatVersion = 2;
    // Written as the root's tapeLengthMode attribute; every factory patch uses this one mode.
    constexpr int loopedTapeMode = 0;
    // The per-track parameter loop and the Tracks loop in createStateTree both use this count, and
    // it must match the four entries of Patch::tracks, which createStateTree indexes as number -
    // 1.
    constexpr int numTracks = 4;
    constexpr int numLocators = 3;
    const juce::String defaultArtwork { "preset://1" };

    // Default for each track's level and for the master level; the delay and reverb return levels
    // use unitySendLevel instead.
    constexpr double unityLevel = 0.707945;
    constexpr double unitySendLevel = 0.7943282;

    using ParameterList = std::vector<std::pair<juce::String, double>>;

    // The order of this list is the order of the PARAM children in every state tree; each
    // per-track parameter expands into four IDs, numbered 1 to 4.
    ParameterList makeDefaults()
    {
        using namespace ParamIDs;
        ParameterList list;
        // Appends the prefix numbered 1 to 4 with the same value, so perTrack (mute, 0.0) adds
        // four entries in track order.
        const auto perTrack = [&list] (const juce::String& prefix, double value)
        {
            for (int track = 1; track <= numTracks; ++track)
                list.emplace_back (numbered (prefix, track), value);
        };

        list.emplace_back (tapeSpeed, 0.5);
        list.emplace_back (tapeLag, 0.5);
        list.emplace_back (synchroStart, 0.0);

        // One position per locator, numbered 1 to 3, each starting at zero.
        for (int locator = 1; locator <= numLocators; ++locator)
            list.emplace_back (numbered (locatorPos, locator), 0.0);

        list.emplace_back (reverse, 0.0);
        list.emplace_back (wobble, 0.5);
        list.emplace_back (wow, 0.5);
        list.emplace_back (flutter, 0.4);
        list.emplace_back (drift, 0.5);
        list.emplace_back (wowFrequency, 3.0);
        list.emplace_back (flutterFrequency, 30.0);
        list.emplace_back (noiseLevel, 0.2);
        // createStateTree writes the patch's tapeSeconds here instead of this 10.0, unless the
        // patch's own parameter list also sets tapeLength.
        list.emplace_back (tapeLength, 10.0);
        perTrack (level, unityLevel);
        perTrack (pan, 0.0);
        perTrack (drive, 0.25);
        perTrack (highEq, 0.0);
        perTrack (lowEq, 0.0);
        perTrack (delayAmount, 0.0);
        perTrack (reverbAmount, 0.0);
        perTrack (mute, 0.0);
        perTrack (solo, 0.0);
        list.emplace_back (delayTime, 0.5);
        list.emplace_back (delaySync, 1.0);
        list.emplace_back (delayTimeSynced, 4.0);
        list.emplace_back (delayTilt, 0.0);
        list.emplace_back (delayFeedback, 0.15);
        list.emplace_back (delayLevel, unitySendLevel);
        list.emplace_back (reverbPredelay, 0.283);
        list.emplace_back (reverbDecay, 0.5);
        list.emplace_back (reverbCutoff, 1.0);
        list.emplace_back (reverbTilt, 0.0);
        list.emplace_back (reverbLevel, unitySendLevel);
        list.emplace_back (retrig, 0.0);
        list.emplace_back (trimmers, 0.0);
        list.emplace_back (delayOn, 1.0);
        list.emplace_back (reverbOn, 1.0);
        list.emplace_back (masterLevel, unityLevel);
        list.emplace_back (onBar, 0.0);
        list.emplace_back (bars, 2.0);
        list.emplace_back (tapeType, 1.0);
        list.emplace_back (dropouts, 0.2);
        perTrack (autoFader, 0.0);
        return list;
    }

    // Shorthand for ParamIDs::numbered so that the patch tables read as id (level, 2).
    juce::String id (const juce::String& prefix, int number) { return ParamIDs::numbered (prefix, number); }

    // Each entry reads name, tapeSeconds, the four tracks (sample path, loop length, then an
    // optional pitch ratio and reversed flag) and the parameters that differ from makeDefaults. A
    // track's sampleSeconds is its sample's loop length: 12 for the four-bar samples and 6 for the
    // two-bar ones at 80 beats per minute.
    std::vector<FactoryPatches::Patch> makePatches()
    {
        using namespace ParamIDs;

        // Any parameter ID listed here that makeDefaults lacks is never written by
        // createStateTree, so each one must be one of the default IDs to take effect.
        return {
            // A slow, lush loop in C: pad, a gentle key figure, a shimmer of air and a soft bass.
            { "Humvale", 12.0,
              { { { "Pads/Humvale Pad", 12.0 }, { "Keys/Humvale Keys", 12.0 }, { "Textures/Shimmer", 12.0 }, { "Bass/Humvale Bass", 12.0 } } },
              { { wobble, 0.35 }, { wow, 0.35 }, { flutter, 0.25 }, { drift, 0.4 }, { noiseLevel, 0.12 }, { dropouts, 0.05 },
                { id (level, 1), 0.66 }, { id (level, 2), 0.6 }, { id (level, 3), 0.5 }, { id (level, 4), 0.6 },
                { id (pan, 2), -0.15 }, { id (drive, 1), 0.3 }, { id (lowEq, 3), -6.0 }, { id (highEq, 4), -4.0 },
                { id (reverbAmount, 1), 0.35 }, { id (reverbAmount, 2), 0.45 }, { id (reverbAmount, 3), 0.5 },
                { id (delayAmount, 2), 0.3 }, { delayFeedback, 0.3 }, { delayTilt, -0.3 }, { reverbDecay, 0.7 },
                { reverbTilt, -0.2 } } },

            // A swung, dusty beat under soft electric piano chords.
            { "Dustline", 6.0,
              { { { "Drums/Dust Beat", 6.0 }, { "Keys/Dust Chords", 6.0 }, { "Bass/Dust Bass", 6.0 }, { "Textures/Tape Crackle", 6.0 } } },
              { { wobble, 0.45 }, { wow, 0.4 }, { flutter, 0.35 }, { noiseLevel, 0.25 }, { dropouts, 0.15 },
                { id (level, 1), 0.7 }, { id (level, 2), 0.6 }, { id (level, 3), 0.62 }, { id (level, 4), 0.45 },
                { id (drive, 1), 0.45 }, { id (drive, 2), 0.35 }, { id (highEq, 1), -3.0 }, { id (highEq, 2), -5.0 },
                { id (pan, 2), 0.1 }, { id (reverbAmount, 2), 0.3 }, { id (delayAmount, 2), 0.2 }, { delayTimeSynced, 3.0 },
                { delayFeedback, 0.25 }, { reverbDecay, 0.45 } } },

            // A choir and glass bells in a wide, cold room.
            { "Glasshouse", 12.0,
              { { { "Pads/Choir", 12.0 }, { "Keys/Glass Bells", 12.0 }, { "Textures/Air", 12.0 }, { "Bass/Humvale Bass", 12.0 } } },
              { { wobble, 0.3 }, { wow, 0.3 }, { flutter, 0.2 }, { noiseLevel, 0.1 }, { dropouts, 0.05 }, { tapeType, 0.0 },
                { id (level, 1), 0.62 }, { id (level, 2), 0.58 }, { id (level, 3), 0.45 }, { id (level, 4), 0.55 },
                { id (pan, 2), 0.2 }, { id (reverbAmount, 1), 0.45 }, { id (reverbAmount, 2), 0.55 }, { id (reverbAmount, 3), 0.4 },
                { id (delayAmount, 2), 0.35 }, { delayFeedback, 0.4 }, { delayTimeSynced, 5.0 }, { reverbDecay, 0.85 },
                { reverbPredelay, 0.4 } } },

            // Late and quiet: the beat, the Humvale keys and bass, and the hiss of an old tape.
            { "Night Bus", 12.0,
              { { { "Drums/Dust Beat", 6.0 }, { "Keys/Humvale Keys", 12.0 }, { "Bass/Humvale Bass", 12.0 }, { "Textures/Tape Crackle", 6.0 } } },
              { { wobble, 0.4 }, { wow, 0.45 }, { flutter, 0.3 }, { noiseLevel, 0.22 }, { dropouts, 0.12 },
                { id (level, 1), 0.62 }, { id (level, 2), 0.64 }, { id (level, 3), 0.6 }, { id (level, 4), 0.42 },
                { id (drive, 1), 0.4 }, { id (highEq, 1), -6.0 }, { id (highEq, 2), -3.0 }, { id (pan, 2), -0.1 },
                { id (reverbAmount, 2), 0.4 }, { id (delayAmount, 2), 0.35 }, { delayFeedback, 0.35 }, { reverbDecay, 0.6 } } },

            // An octave-low choir and a backwards pad that blooms over a long tape.
            { "Slow Bloom", 24.0,
              { { { "Pads/Choir", 12.0, 0.5 }, { "Pads/Humvale Pad", 12.0, 1.0, true }, { "Textures/Air", 12.0 }, { "Keys/Glass Bells", 12.0 } } },
              { { tapeLag, 0.7 }, { wobble, 0.5 }, { wow, 0.45 }, { drift, 0.6 }, { noiseLevel, 0.15 }, { dropouts, 0.1 },
                { id (level, 1), 0.6 }, { id (level, 2), 0.62 }, { id (level, 3), 0.4 }, { id (level, 4), 0.45 },
                { id (pan, 4), 0.25 }, { id (reverbAmount, 1), 0.5 }, { id (reverbAmount, 2), 0.4 }, { id (reverbAmount, 4), 0.6 },
                { id (delayAmount, 4), 0.45 }, { delayFeedback, 0.45 }, { delayTimeSynced, 6.0 }, { reverbDecay, 0.9 },
                { reverbCutoff, 0.7 } } },

            // Seasick keys: the dusty chords and a music box at double speed on a well-worn tape.
            { "Warble", 6.0,
              { { { "Keys/Dust Chords", 6.0 }, { "Keys/Glass Bells", 12.0, 2.0 }, { "Bass/Dust Bass", 6.0 }, { "Textures/Tape Crackle", 6.0 } } },
              { { wobble, 0.8 }, { wow, 0.75 }, { flutter, 0.55 }, { wowFrequency, 1.5 }, { drift, 0.7 }, { noiseLevel, 0.3 },
                { dropouts, 0.35 }, { tapeType, 0.0 },
                { id (level, 1), 0.66 }, { id (level, 2), 0.5 }, { id (level, 3), 0.6 }, { id (level, 4), 0.5 },
                { id (pan, 2), 0.3 }, { id (drive, 1), 0.4 }, { id (highEq, 2), -4.0 }, { id (reverbAmount, 1), 0.3 },
                { id (reverbAmount, 2), 0.45 }, { id (delayAmount, 2), 0.3 }, { delayFeedback, 0.3 } } },
        };
    }
}

// Built on the first call; later calls return the same list, and the reference stays valid for the
// rest of the program.
const std::vector<std::pair<juce::String, double>>& FactoryPatches::getParameterDefaults()
{
    static const auto defaults = makeDefaults();
    return defaults;
}

// Built on the first call, like the defaults, and returned by reference from then on.
const std::vector<FactoryPatches::Patch>& FactoryPatches::getAll()
{
    static const auto patches = makePatches();
    return patches;
}

// All four tracks of the patch are read, and packID goes unchanged into every sample location.
juce::ValueTree FactoryPatches::createStateTree (const Patch& patch, const juce::String& packID)
{
    juce::ValueTree root ("Reelhouse", { { "Name", patch.name },
                                         { "stateFormatVersion", stateFormatVersion },
                                         { "tapeLengthMode", loopedTapeMode } });

    // Walks the defaults rather than the patch's list, so the tree holds exactly one PARAM per
    // default ID, in default order, whatever the patch lists.
    for (auto& [parameterID, defaultValue] : getParameterDefaults())
    {
        // tapeLength takes the patch's tapeSeconds, e.g. 24 for Slow Bloom instead of the 10.0
        // default.
        auto value = parameterID == ParamIDs::tapeLength ? patch.tapeSeconds : defaultValue;

        // A linear scan of the overrides for each default; if a patch lists an ID twice, the later
        // value wins.
        for (auto& [changedID, changedValue] : patch.parameters)
            if (changedID == parameterID)
                value = changedValue;

        root.appendChild (juce::ValueTree ("PARAM", { { "id", parameterID }, { "value", value } }), nullptr);
    }

    juce::ValueTree tracks ("Tracks");

    for (int number = 1; number <= numTracks; ++number)
    {
        // Track numbers run 1 to 4 in the tree and 0 to 3 in the array.
        const auto& track = patch.tracks[(size_t) number - 1];
        const auto location = "pack://" + packID + "/" + track.samplePath;

        // end spans the whole tape while sourceLoopEnd is the sample's own length, so Night Bus's
        // 6-second beat gets end 12 and sourceLoopEnd 6; there are no fades, and both fade curves
        // sit at 0.5.
        juce::ValueTree sample ("Sample", { { "location", location },
                                            { "start", 0.0 },
                                            { "end", patch.tapeSeconds },
                                            { "offset", 0.0 },
                                            { "sourceLoopStart", 0.0 },
                                            { "sourceLoopEnd", track.sampleSeconds },
                                            { "fadeIn", 0.0 },
                                            { "fadeOut", 0.0 },
                                            { "fadeInCurve", 0.5 },
                                            { "fadeOutCurve", 0.5 },
                                            { "reversed", track.reversed },
                                            { "pitch", track.pitch } });

        juce::ValueTree trackNode ("Track", { { "number", number } });
        trackNode.appendChild (sample, nullptr);
        tracks.appendChild (trackNode, nullptr);
    }

    root.appendChild (tracks, nullptr);
    // Every patch gets the same artwork location.
    root.appendChild (juce::ValueTree ("Artwork", { { "location", defaultArtwork } }), nullptr);
    return root;
}

// Builds a fresh tree on each call and returns its XML text.
juce::String FactoryPatches::createPatchXml (const Patch& patch, const juce::String& packID)
{
    return createStateTree (patch, packID).toXmlString();
}
