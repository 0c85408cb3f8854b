#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <optional>
#include <vector>

/** Helpers that make the audio the engine tests load: buffers, and files in the five formats the
    loader reads, written below the test root by JUCE's own writers. */
namespace AudioFixtures
{
    /** The formats a fixture file can be written in. */
    enum class Format { wav, aiff, flac, ogg, mp3 };

    /** The file extension of a format, without the dot. */
    juce::String extensionOf (Format format);

    /** A sine of the frequency and amplitude in every channel (channel c starts at phase c x 0.5). */
    juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude);

    /** A buffer holding the same value everywhere. */
    juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value);

    /** A buffer whose sample i holds (i + 1) x step in every channel. */
    juce::AudioBuffer<float> ramp (int numChannels, int numSamples, float step);

    /** The audio encoded as a whole file of the format (16 bits for the lossless ones). MP3 cannot
        be encoded here: for it the result is silence of about the same length, in valid MPEG-1
        Layer III frames at 44100 Hz, stereo. */
    juce::MemoryBlock encode (Format format, const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Writes encode (...) to a file below the test root with the format's extension. */
    juce::File write (Format format, const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Writes text into a file below the test root. */
    juce::File writeText (const juce::String& name, const juce::String& text);

    /** Writes bytes into a file below the test root. */
    juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes);

    /** Decodes a file with a fresh format manager (every format the loader knows). */
    juce::AudioBuffer<float> decode (const juce::File& file, double& sampleRate);

    /** One chunk of a hand-made RIFF or AIFF file: its four-letter name and its bytes. Its length
        field claims declaredLength when that is given, else the size of the bytes. */
    struct Chunk
    {
        juce::String name;
        juce::MemoryBlock data;
        std::optional<juce::uint32> declaredLength;
    };

    /** A RIFF WAVE file of the chunks in order, each padded to an even length (little-endian). */
    juce::MemoryBlock wavFile (const std::vector<Chunk>& chunks);

    /** An AIFF file of the chunks in order, each padded to an even length (big-endian). */
    juce::MemoryBlock aiffFile (const std::vector<Chunk>& chunks);

    /** A WAV "fmt " chunk: format tag 1 (integer PCM) or 3 (float), channels, rate in Hz, bits. */
    Chunk wavFormatChunk (int formatTag, int numChannels, int sampleRate, int bitsPerSample);

    /** A WAV "data" chunk of 32-bit floats, channels interleaved. */
    Chunk wavFloatData (const std::vector<float>& interleaved);

    /** An AIFF "COMM" chunk for 16-bit integer samples at 44100 Hz. */
    Chunk aiffCommonChunk (int numChannels, juce::uint32 numFrames);
}
