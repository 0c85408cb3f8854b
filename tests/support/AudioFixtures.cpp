#include "support/AudioFixtures.h"
#include "support/TestSupport.h"

namespace
{
    constexpr int bitsPerSample = 16;
    constexpr int oggQualityIndex = 8;

    // One MPEG-1 Layer III frame: 128 kbit/s at 44100 Hz, stereo, no CRC. With all side
    // information and main data zero it decodes to 1152 samples of silence.
    constexpr unsigned char mp3Header[] = { 0xff, 0xfb, 0x90, 0x00 };
    constexpr int mp3FrameBytes = 417;   // 144 x 128000 / 44100, no padding
    constexpr int mp3FrameSamples = 1152;

    std::unique_ptr<juce::AudioFormat> makeFormat (AudioFixtures::Format format)
    {
        switch (format)
        {
            case AudioFixtures::Format::wav:  return std::make_unique<juce::WavAudioFormat>();
            case AudioFixtures::Format::aiff: return std::make_unique<juce::AiffAudioFormat>();
            case AudioFixtures::Format::flac: return std::make_unique<juce::FlacAudioFormat>();
            case AudioFixtures::Format::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
            case AudioFixtures::Format::mp3:  break;
        }

        return nullptr;
    }

    juce::MemoryBlock silentMp3 (int numSamples)
    {
        juce::MemoryBlock block;
        const auto frames = (numSamples + mp3FrameSamples - 1) / mp3FrameSamples;

        for (int i = 0; i < frames; ++i)
        {
            juce::MemoryBlock frame ((size_t) mp3FrameBytes, true);
            frame.copyFrom (mp3Header, 0, sizeof (mp3Header));
            block.append (frame.getData(), frame.getSize());
        }

        return block;
    }
}

juce::String AudioFixtures::extensionOf (Format format)
{
    switch (format)
    {
        case Format::wav:  return "wav";
        case Format::aiff: return "aiff";
        case Format::flac: return "flac";
        case Format::ogg:  return "ogg";
        case Format::mp3:  return "mp3";
    }

    return {};
}

juce::AudioBuffer<float> AudioFixtures::sine (int numChannels, int numSamples, double sampleRate, double frequency,
                                              float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + 0.5 * c));

    return buffer;
}

juce::AudioBuffer<float> AudioFixtures::constant (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

    return buffer;
}

juce::AudioBuffer<float> AudioFixtures::ramp (int numChannels, int numSamples, float step)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) (i + 1) * step);

    return buffer;
}

juce::MemoryBlock AudioFixtures::encode (Format format, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (format == Format::mp3)
        return silentMp3 (audio.getNumSamples());

    juce::MemoryBlock block;
    auto audioFormat = makeFormat (format);
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream, sampleRate,
                                                                                   (unsigned int) audio.getNumChannels(),
                                                                                   bitsPerSample, {},
                                                                                   format == Format::ogg ? oggQualityIndex : 0));
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }

    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();   // flushes and closes the stream
    return block;
}

juce::File AudioFixtures::write (Format format, const juce::String& name, const juce::AudioBuffer<float>& audio,
                                 double sampleRate)
{
    const auto file = TestSupport::getTestRoot().getChildFile ("audio").getChildFile (name + "." + extensionOf (format));
    file.getParentDirectory().createDirectory();
    const auto bytes = encode (format, audio, sampleRate);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::File AudioFixtures::writeText (const juce::String& name, const juce::String& text)
{
    const auto file = TestSupport::getTestRoot().getChildFile ("audio").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

juce::AudioBuffer<float> AudioFixtures::decode (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return buffer;
}
