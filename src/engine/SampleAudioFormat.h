#pragma once

#include "Mpg123AudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Every audio format a sample may come in, as one format: a stream is decoded by the one reader
    that its leading bytes name, and by no other.

    Trying each reader in turn would let a file that one reader refuses reach the next, whatever it
    holds: a damaged WAV would be decoded as MP3. So the content's own signature decides:
    - "RIFF" or "RF64" with "WAVE": WAV;
    - "FORM" with "AIFF" or "AIFC": AIFF;
    - "fLaC": FLAC (also after an ID3v2 tag);
    - "OggS": Ogg Vorbis;
    - an ID3v2 tag, or a valid MPEG audio frame header at the start: MP3 (through libmpg123).
    Content with none of these is refused, and so is content whose reader refuses it. The file's
    name plays no part.

    Every place that decodes a sample the user chose (the track loaders, the tape editor's
    thumbnails) registers this format alone. Any thread; a reader is used by one thread at a time.
*/
class SampleAudioFormat final : public juce::AudioFormat
{
public:
    /** What a stream's signature claims. */
    enum class Kind
    {
        unknown,   ///< no signature that Spoolwick reads
        wav,
        aiff,
        flac,
        oggVorbis,
        mp3
    };

    /** The kind the stream's bytes claim, from its current position, which is restored. Any thread. */
    static Kind identify (juce::InputStream& stream);

    /** A format named "Audio sample" for the extensions of every kind. */
    SampleAudioFormat();
    ~SampleAudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;

    /** The reader of the kind the stream claims, or null when it claims none or that reader
        refuses it (the stream is deleted then only when asked). */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** Always null: samples are only read. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues, int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;

private:
    juce::AudioFormat* formatFor (Kind kind);

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat oggVorbis;
    Mpg123AudioFormat mp3;
};
