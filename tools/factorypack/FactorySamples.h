#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

/** One sample of the built-in pack: where it lives in the pack and its audio. */
struct FactorySample
{
    juce::String path;                 ///< below the pack's sample folder, without extension ("Pads/Humvale Pad")
    juce::AudioBuffer<float> audio;    ///< one or two channels at FactorySamples::sampleRate
    double seconds = 0.0;              ///< the loop's length
};

/**
    The samples of the built-in pack, synthesised here: pads, keys, bells, a choir, basses, a drum
    loop and textures, all in C major at 80 beats per minute, so that any of them play together and
    MIDI note 60 plays them at their own pitch. Each is a whole number of bars that loops without a
    seam. Offline use only.
*/
class FactorySamples
{
public:
    /** Every sample, in a fixed order; the same every time. */
    static std::vector<FactorySample> renderAll();

    /** The sample as an Ogg Vorbis file; the same bytes every time. */
    static juce::MemoryBlock encode (const FactorySample& sample);

    /** The extension of the encoded files. */
    static const juce::String fileExtension;

    /** The samples' rate. */
    static constexpr double sampleRate = 44100.0;
};
