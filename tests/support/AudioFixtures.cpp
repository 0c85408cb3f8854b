/*
 * Builds the audio inputs the engine tests load: test buffers, whole files encoded by JUCE writers
 * or the LAME encoder, and hand-assembled byte layouts. The byte layouts cover RIFF, AIFF, RF64,
 * ID3 and bare MPEG streams, and some are deliberately malformed. The write helpers place files in
 * an "audio" folder below the test root. decode reads a file back through a format manager whose
 * only registered format is the loader's SampleAudioFormat, so tests can round-trip audio through
 * the same reader the app uses.
 */
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"
#include "engine/SampleAudioFormat.h"

#include <lame/lame.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace
{
    // Bit depth handed to every JUCE writer; the MP3 path does not use it.
    constexpr int bitsPerSample = 16;
    // Passed as the quality option index only for Ogg Vorbis; the other formats get index 0.
    constexpr int oggQualityIndex = 8;

    // One MPEG-1 Layer III frame: 128 kbit/s at 44100 Hz, stereo, no CRC. With all side
    // information and main data zero it decodes to 1152 samples of silence.
    constexpr unsigned char mp3Header[] = { 0xff, 0xfb, 0x90, 0x00 };
    constexpr int mp3FrameBytes = 417;   // 144 x 128000 / 44100, no padding

    // MP3 made by the LAME encoder at a constant rate, with its header frame that names the
    // encoder's delay and padding, so a gapless decoder gives back exactly the samples encoded.
    constexpr int mp3BitRateKbps = 192;
    constexpr int mp3EncoderQuality = 2;   // 0 best .. 9 fastest
    // Samples per channel handed to LAME in each call; this also sets the size of the output
    // buffer below.
    constexpr int mp3BlockFrames = 4096;

    // Returns null for MP3, which is handled by encodeMp3; encode branches on MP3 before it calls
    // this.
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

    // Returns an empty block if LAME cannot start, if the audio has fewer than one or more than
    // two channels, or if any encode or flush step fails.
    juce::MemoryBlock encodeMp3 (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        const auto numChannels = audio.getNumChannels();
        const std::unique_ptr<lame_global_flags, decltype (&lame_close)> lame (lame_init(), &lame_close);

        if (lame == nullptr || numChannels < 1 || numChannels > 2)
            return {};

        lame_set_in_samplerate (lame.get(), (int) sampleRate);
        lame_set_out_samplerate (lame.get(), (int) sampleRate);
        lame_set_num_channels (lame.get(), numChannels);
        lame_set_mode (lame.get(), numChannels == 1 ? MONO : JOINT_STEREO);
        lame_set_brate (lame.get(), mp3BitRateKbps);
        lame_set_quality (lame.get(), mp3EncoderQuality);
        // Turning this on makes LAME leave room for the info frame at the start, which is filled
        // in after encoding.
        lame_set_bWriteVbrTag (lame.get(), 1);

        if (lame_init_params (lame.get()) < 0)
            return {};

        // The worst case the encoder's manual gives: 1.25 x samples + 7200 bytes.
        std::vector<unsigned char> out ((size_t) (mp3BlockFrames * 5 / 4 + 7200));
        juce::MemoryOutputStream file;

        // 10000 samples, for example, are fed as blocks of 4096, 4096 and 1808.
        for (int start = 0; start < audio.getNumSamples(); start += mp3BlockFrames)
        {
            const auto count = std::min (mp3BlockFrames, audio.getNumSamples() - start);
            const auto* left = audio.getReadPointer (0, start);
            // For mono, numChannels - 1 is 0, so the same channel is passed as both left and
            // right.
            const auto* right = audio.getReadPointer (numChannels - 1, start);
            const auto bytes = lame_encode_buffer_ieee_float (lame.get(), left, right, count, out.data(), (int) out.size());

            if (bytes < 0)
                return {};

            file.write (out.data(), (size_t) bytes);
        }

        // Writes the samples LAME still holds internally, together with the final frame's padding.
        const auto flushed = lame_encode_flush (lame.get(), out.data(), (int) out.size());

        if (flushed < 0)
            return {};

        file.write (out.data(), (size_t) flushed);
        auto block = file.getMemoryBlock();

        // The first frame was written empty; it becomes the header frame now that the lengths are known.
        const auto tagBytes = lame_get_lametag_frame (lame.get(), out.data(), out.size());

        // The tag frame overwrites the start of the block only when it fits both the scratch
        // buffer and the encoded data.
        if (tagBytes > 0 && tagBytes <= out.size() && tagBytes <= block.getSize())
            block.copyFrom (out.data(), 0, tagBytes);

        return block;
    }
}

// Each frame is 417 zero bytes with the four header bytes at the front, so 8 frames make 3336
// bytes.
juce::MemoryBlock AudioFixtures::silentMpegFrames (int numFrames)
{
    juce::MemoryBlock block;

    for (int i = 0; i < numFrames; ++i)
    {
        juce::MemoryBlock frame ((size_t) mp3FrameBytes, true);
        frame.copyFrom (mp3Header, 0, sizeof (mp3Header));
        block.append (frame.getData(), frame.getSize());
    }

    return block;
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

// Channel c is shifted by 0.5 x c radians, so channels differ and a swapped or duplicated channel
// can be detected.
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

// Starts at step instead of zero: a step of 0.25 gives 0.25, 0.5, 0.75, so even the first sample
// is non-zero.
juce::AudioBuffer<float> AudioFixtures::ramp (int numChannels, int numSamples, float step)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) (i + 1) * step);

    return buffer;
}

// For the JUCE formats, the memory stream writes into block from its start, and the writer takes
// ownership of the stream once it exists.
juce::MemoryBlock AudioFixtures::encode (Format format, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (format == Format::mp3)
        return encodeMp3 (audio, sampleRate);

    juce::MemoryBlock block;
    auto audioFormat = makeFormat (format);
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream, sampleRate,
                                                                                   (unsigned int) audio.getNumChannels(),
                                                                                   bitsPerSample, {},
                                                                                   format == Format::ogg ? oggQualityIndex : 0));
    if (writer == nullptr)
    {
        // A writer that failed to be created did not take the stream, so it is released here.
        delete stream;
        return {};
    }

    // The block is complete only after the writer is destroyed, so it must not be returned before
    // the reset below.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();   // flushes and closes the stream
    return block;
}

juce::File AudioFixtures::write (Format format, const juce::String& name, const juce::AudioBuffer<float>& audio,
                                 double sampleRate)
{
    // The file goes to audio/name.extension below the test root, for example audio/tone.flac.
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

// If no reader accepts the file, this returns an empty buffer and leaves sampleRate untouched;
// otherwise it reads every sample of every channel.
juce::AudioBuffer<float> AudioFixtures::decode (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new SampleAudioFormat(), true);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return buffer;
}

namespace
{
    // Lays out magic, total size and form type, then one name, length and payload per chunk. The
    // length comes from declaredLength if set, so a chunk can claim more or less than it holds.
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

            // The pad byte follows the real data size, not the declared length: a 3-byte chunk
            // takes 4 + 4 + 3 + 1 = 12 bytes.
            if ((chunk.data.getSize() & 1) != 0)
                body.writeByte (0);
        }

        juce::MemoryOutputStream file;
        file.write (magic, 4);
        // The outer size covers the form type and the chunks, but not the magic or this size
        // field.
        bigEndian ? file.writeIntBigEndian ((int) body.getDataSize()) : file.writeInt ((int) body.getDataSize());
        file << body.getMemoryBlock();
        return file.getMemoryBlock();
    }
}

juce::MemoryBlock AudioFixtures::wavFile (const std::vector<Chunk>& chunks)
{
    return containerFile ("RIFF", "WAVE", chunks, false);
}

// The size field counts "WAVE" plus the frames, 3336 + 4 = 3340, and no fmt or data chunk follows.
juce::MemoryBlock AudioFixtures::wavHeaderOverMpegFrames()
{
    const auto frames = silentMpegFrames (8);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) frames.getSize() + 4);
    out.write ("WAVE", 4);
    out << frames;
    return out.getMemoryBlock();
}

juce::MemoryBlock AudioFixtures::riffHeadedMpegFrames()
{
    constexpr int totalBytes = 3846;
    constexpr unsigned char head[] = { 'R', 'I', 'F', 'F', '<', 0, 0, 0, 'W', 'A', 'V', 0x01 };
    // MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo with intensity and mid/side stereo.
    constexpr unsigned char frameHeader[] = { 0xff, 0xfb, 0x90, 0x70 };

    juce::MemoryBlock block (totalBytes, true);
    block.copyFrom (head, 0, sizeof (head));
    // Seeded with the length, so the random frame bodies are the same on every run.
    juce::Random random (totalBytes);

    for (size_t i = sizeof (head); i < block.getSize(); ++i)
        block[i] = (char) random.nextInt (256);

    // Frame headers go at offsets 12, 429, 846 and so on, 417 bytes apart, while a whole header
    // still fits.
    for (size_t frame = sizeof (head); frame + sizeof (frameHeader) <= block.getSize(); frame += (size_t) mp3FrameBytes)
        block.copyFrom (frameHeader, (int) frame, sizeof (frameHeader));

    return block;
}

// The four size bytes use seven bits each, so a body of 300 bytes is written as 0, 0, 2, 44.
juce::MemoryBlock AudioFixtures::withId3Tag (const juce::MemoryBlock& bytes, int tagBodyBytes)
{
    juce::MemoryOutputStream out;
    out.write ("ID3", 3);
    out.writeByte (4);   // version 2.4.0
    out.writeByte (0);
    out.writeByte (0);   // no flags

    // The size in four bytes of seven bits each.
    for (int shift = 21; shift >= 0; shift -= 7)
        out.writeByte ((char) ((tagBodyBytes >> shift) & 0x7f));

    out.writeRepeatedByte (0, (size_t) tagBodyBytes);
    out << bytes;
    return out.getMemoryBlock();
}

// The RIFF size and data size are written as -1, so the real sizes must come from the ds64 chunk.
// The ds64 chunk holds dataLength + 100 as the RIFF size, dataLength, a sample count of 0 and a
// table count of 0. Because dataBytes is separate, a file can declare more data than it contains.
juce::MemoryBlock AudioFixtures::rf64File (juce::uint64 dataLength, size_t dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 ((juce::int64) (dataLength + 100));
    out.writeInt64 ((juce::int64) dataLength);
    out.writeInt64 (0);
    out.writeInt (0);
    const auto fmt = wavFormatChunk (1, 2, 44100, 16);
    out.write ("fmt ", 4);
    out.writeInt ((int) fmt.data.getSize());
    out << fmt.data;
    out.write ("data", 4);
    out.writeInt (-1);
    out.writeRepeatedByte (0, dataBytes);
    return out.getMemoryBlock();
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
    // For 2 channels of 16 bits, bytesPerFrame is 4 and the byte rate is 176400. With 65535
    // channels of 32 bits, bytesPerFrame is 262140, and its low 16 bits, 65532, go in the field
    // below.
    out.writeInt ((int) (juce::uint32) (bytesPerFrame * sampleRate));
    out.writeShort ((short) (juce::uint16) bytesPerFrame);
    out.writeShort ((short) bitsPerSample);
    return { "fmt ", out.getMemoryBlock(), {} };
}

// JUCE writes each float little-endian, which matches WAV byte order.
AudioFixtures::Chunk AudioFixtures::wavFloatData (const std::vector<float>& interleaved)
{
    juce::MemoryOutputStream out;

    for (auto value : interleaved)
        out.writeFloat (value);

    return { "data", out.getMemoryBlock(), {} };
}

// Writes channels, frame count, 16 bits and the fixed rate, all big-endian as AIFF requires.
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
