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

    /** The audio encoded as a whole file of the format (16 bits for the lossless ones; MP3 at 192
        kbit/s by the LAME encoder, one or two channels, with the header frame that makes its length
        exact when decoded gaplessly). */
    juce::MemoryBlock encode (Format format, const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Writes encode (...) to a file below the test root with the format's extension. */
    juce::File write (Format format, const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate);

    /** Writes text into a file below the test root. */
    juce::File writeText (const juce::String& name, const juce::String& text);

    /** Writes bytes into a file below the test root. */
    juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes);

    /** Decodes a file with a fresh format manager holding the loader's format (the reader is
        chosen by the content). */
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

    /** Frames of silence in MPEG-1 Layer III at 128 kbit/s, 44100 Hz, stereo, each 1152 samples,
        with no header frame: what a bare MPEG stream looks like. */
    juce::MemoryBlock silentMpegFrames (int numFrames);

    /** 3846 bytes shaped like a damaged WAV that a fuzzer found: "RIFF", a length, then "WAV\x01"
        instead of "WAVE", then joint-stereo MPEG-1 Layer III frame headers (intensity and mid/side
        stereo on) over seeded random frame bodies. Claims no format; readers tried in turn took it
        for MP3. */
    juce::MemoryBlock riffHeadedMpegFrames();

    /** A RIFF WAVE header with nothing the WAV reader takes after it, then valid MPEG frames. */
    juce::MemoryBlock wavHeaderOverMpegFrames();

    /** An ID3v2.4 tag of the given body size (zeros) followed by the bytes. */
    juce::MemoryBlock withId3Tag (const juce::MemoryBlock& bytes, int tagBodyBytes);

    /** An RF64 file (stereo, 16 bits) whose size chunk gives the data length, followed by that
        many zero bytes of data. */
    juce::MemoryBlock rf64File (juce::uint64 dataLength, size_t dataBytes);

    /** An AIFF file of the chunks in order, each padded to an even length (big-endian). */
    juce::MemoryBlock aiffFile (const std::vector<Chunk>& chunks);

    /** A WAV "fmt " chunk: format tag 1 (integer PCM) or 3 (float), channels, rate in Hz, bits. */
    Chunk wavFormatChunk (int formatTag, int numChannels, int sampleRate, int bitsPerSample);

    /** A WAV "data" chunk of 32-bit floats, channels interleaved. */
    Chunk wavFloatData (const std::vector<float>& interleaved);

    /** An AIFF "COMM" chunk for 16-bit integer samples at 44100 Hz. */
    Chunk aiffCommonChunk (int numChannels, juce::uint32 numFrames);
}
