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

juce::File AudioFixtures::writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = TestSupport::getTestRoot().getChildFile ("audio").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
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

namespace
{
    juce::MemoryBlock containerFile (const char* magic, const char* formType, const std::vector<AudioFixtures::Chunk>& chunks,
                                     bool bigEndian)
    {
        juce::MemoryOutputStream body;
        body.write (formType, 4);

        for (const auto& chunk : chunks)
        {
            const auto length = chunk.declaredLength.value_or ((juce::uint32) chunk.data.getSize());
            body.write (chunk.name.toRawUTF8(), 4);
            bigEndian ? body.writeIntBigEndian ((int) length) : body.writeInt ((int) length);
            body.write (chunk.data.getData(), chunk.data.getSize());

            if ((chunk.data.getSize() & 1) != 0)
                body.writeByte (0);
        }

        juce::MemoryOutputStream file;
        file.write (magic, 4);
        bigEndian ? file.writeIntBigEndian ((int) body.getDataSize()) : file.writeInt ((int) body.getDataSize());
        file << body.getMemoryBlock();
        return file.getMemoryBlock();
    }
}

juce::MemoryBlock AudioFixtures::wavFile (const std::vector<Chunk>& chunks)
{
    return containerFile ("RIFF", "WAVE", chunks, false);
}

juce::MemoryBlock AudioFixtures::aiffFile (const std::vector<Chunk>& chunks)
{
    return containerFile ("FORM", "AIFF", chunks, true);
}

AudioFixtures::Chunk AudioFixtures::wavFormatChunk (int formatTag, int numChannels, int sampleRate, int bitsPerSample)
{
    juce::MemoryOutputStream out;
    out.writeShort ((short) formatTag);
    out.writeShort ((short) numChannels);
    out.writeInt (sampleRate);
    // Hostile formats overflow these fields; they keep their low bits, as in a real file.
    const auto bytesPerFrame = (juce::int64) numChannels * bitsPerSample / 8;
    out.writeInt ((int) (juce::uint32) (bytesPerFrame * sampleRate));
    out.writeShort ((short) (juce::uint16) bytesPerFrame);
    out.writeShort ((short) bitsPerSample);
    return { "fmt ", out.getMemoryBlock(), {} };
}

AudioFixtures::Chunk AudioFixtures::wavFloatData (const std::vector<float>& interleaved)
{
    juce::MemoryOutputStream out;

    for (auto value : interleaved)
        out.writeFloat (value);

    return { "data", out.getMemoryBlock(), {} };
}

AudioFixtures::Chunk AudioFixtures::aiffCommonChunk (int numChannels, juce::uint32 numFrames)
{
    // 44100 as an 80-bit extended float: exponent 0x400e, mantissa 0xac44 << 48.
    constexpr unsigned char rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };

    juce::MemoryOutputStream out;
    out.writeShortBigEndian ((short) numChannels);
    out.writeIntBigEndian ((int) numFrames);
    out.writeShortBigEndian (16);
    out.write (rate44100, sizeof (rate44100));
    return { "COMM", out.getMemoryBlock(), {} };
}
