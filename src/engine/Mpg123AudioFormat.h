#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Reads MPEG audio (MP3, and layers I and II) through the system's libmpg123, which checks its
    own tables as it decodes a damaged stream.

    A reader scans the whole stream when it opens, so its length is exact: the encoder's delay and
    padding that a LAME or Xing header names are left out (gapless). It gives 32-bit float samples
    at the rate and channel count of the first frame; later frames with fewer or more channels are
    mapped onto those. ID3 tags are skipped, never parsed. Reading may start anywhere: the reader
    seeks to the first sample asked for.

    Reader only: no writer. Every function may be called from any thread; one reader is used by one
    thread at a time.
*/
class Mpg123AudioFormat final : public juce::AudioFormat
{
public:
    /** A format named "MP3 file" for ".mp3" files. */
    Mpg123AudioFormat();
    ~Mpg123AudioFormat() override;

    /** The MPEG audio rates in Hz: 8000 to 48000. */
    juce::Array<int> getPossibleSampleRates() override;

    /** None: there is no writer. */
    juce::Array<int> getPossibleBitDepths() override;

    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    /** A reader of the stream, or null when the stream holds no MPEG audio frame libmpg123 accepts
        (the stream is deleted then only when asked). */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** Always null: MP3 is read, never written. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues, int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;
};
