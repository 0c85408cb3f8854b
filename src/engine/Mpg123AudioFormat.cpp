#include "Mpg123AudioFormat.h"

#include <mpg123.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace
{
    const char* const mp3FormatName = "MP3 file";
    constexpr int mpegSampleRates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
    constexpr int maxMpegChannels = 2;
    constexpr int decodeFrames = 4096;           // frames per call into the decoder
    constexpr int maxReadsWithoutProgress = 64;  // a decoder that keeps giving nothing has ended

    // Needed once per process by libmpg123 before 1.27, harmless after.
    bool initialiseLibrary()
    {
        static const bool initialised = mpg123_init() == MPG123_OK;
        return initialised;
    }

    class Mpg123Reader final : public juce::AudioFormatReader
    {
    public:
        explicit Mpg123Reader (juce::InputStream* source) : juce::AudioFormatReader (source, mp3FormatName) {}

        ~Mpg123Reader() override
        {
            // The decoder is closed before the base class deletes the stream it reads.
            if (handle != nullptr)
            {
                mpg123_close (handle);
                mpg123_delete (handle);
            }
        }

        // Opens the decoder over the stream and learns the format and the exact length; false when
        // the stream holds no audio the decoder accepts.
        bool open()
        {
            if (! initialiseLibrary())
                return false;

            int error = MPG123_OK;
            handle = mpg123_new (nullptr, &error);

            if (handle == nullptr)
                return false;

            // Quiet: a damaged file must not write to the host's terminal. Tags are skipped, never
            // parsed: nothing here uses them. A second stream glued onto the first ends the file.
            mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2 | MPG123_NO_FRANKENSTEIN, 0.0);

            // Float output at every rate and channel count, so the decoder never converts.
            mpg123_format_none (handle);

            for (const auto rate : mpegSampleRates)
                mpg123_format (handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

            if (mpg123_replace_reader_handle (handle, readCallback, seekCallback, nullptr) != MPG123_OK
                || mpg123_open_handle (handle, this) != MPG123_OK)
                return false;

            long rate = 0;
            int channels = 0, encoding = 0;

            if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                || encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || channels < 1 || channels > maxMpegChannels)
                return false;

            // Every frame is parsed once here, so the length is exact rather than estimated.
            if (mpg123_scan (handle) != MPG123_OK)
                return false;

            const auto length = mpg123_length (handle);

            if (length <= 0 || mpg123_seek (handle, 0, SEEK_SET) != 0)
                return false;

            sampleRate = (double) rate;
            numChannels = (unsigned int) channels;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = (juce::int64) length;
            decoderChannels = channels;
            decoderPosition = 0;
            interleaved.resize ((size_t) (decodeFrames * maxMpegChannels));
            return true;
        }

        // Gives up the stream without deleting it (after a failed open, for the caller to keep).
        void releaseStream() noexcept   { input = nullptr; }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);

            if (numSamples <= 0)
                return true;

            if (startSampleInFile != decoderPosition && ! seekTo (startSampleInFile))
            {
                clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                return false;
            }

            int written = 0;

            for (int idleReads = 0; written < numSamples && idleReads < maxReadsWithoutProgress;)
            {
                const auto wanted = std::min (decodeFrames, numSamples - written);
                const auto frameBytes = (size_t) decoderChannels * sizeof (float);
                size_t done = 0;
                const auto result = mpg123_read (handle, interleaved.data(), (size_t) wanted * frameBytes, &done);
                const auto frames = (int) (done / frameBytes);

                if (frames > 0)
                {
                    deinterleave (destChannels, numDestChannels, startOffsetInDestBuffer + written, frames);
                    written += frames;
                    decoderPosition += frames;
                    idleReads = 0;
                }
                else
                {
                    ++idleReads;
                }

                if (result == MPG123_NEW_FORMAT)
                {
                    if (! takeNewFormat())
                        break;
                }
                else if (result != MPG123_OK)
                {
                    break;   // the end of the data, or a stream the decoder cannot go on with
                }
            }

            // What the decoder could not give (the scan counted it, a later read failed) is silence.
            if (written < numSamples)
                clear (destChannels, numDestChannels, startOffsetInDestBuffer + written, numSamples - written);

            return written == numSamples;
        }

    private:
        static mpg123_ssize_t readCallback (void* self, void* destination, size_t numBytes)
        {
            auto& stream = *static_cast<Mpg123Reader*> (self)->input;
            return (mpg123_ssize_t) stream.read (destination, (int) std::min (numBytes, (size_t) INT_MAX));
        }

        static off_t seekCallback (void* self, off_t offset, int whence)
        {
            auto& stream = *static_cast<Mpg123Reader*> (self)->input;
            juce::int64 base = 0;

            if (whence == SEEK_CUR)
                base = stream.getPosition();
            else if (whence == SEEK_END)
                base = stream.getTotalLength();
            else if (whence != SEEK_SET)
                return -1;

            const auto total = stream.getTotalLength();
            const auto target = base + (juce::int64) offset;

            if (base < 0 || target < 0 || (total >= 0 && target > total) || ! stream.setPosition (target))
                return -1;

            return (off_t) target;
        }

        bool seekTo (juce::int64 sample)
        {
            const auto reached = mpg123_seek (handle, (off_t) sample, SEEK_SET);

            if (reached < 0)
                return false;

            decoderPosition = (juce::int64) reached;
            return decoderPosition == sample;
        }

        // A frame with another channel count: later samples are mapped onto the reader's channels.
        bool takeNewFormat()
        {
            long rate = 0;
            int channels = 0, encoding = 0;

            if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                || encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > maxMpegChannels)
                return false;

            decoderChannels = channels;
            return true;
        }

        void deinterleave (int* const* destChannels, int numDestChannels, int destOffset, int frames) const
        {
            for (int channel = 0; channel < numDestChannels; ++channel)
            {
                if (destChannels[channel] == nullptr)
                    continue;

                auto* destination = reinterpret_cast<float*> (destChannels[channel]) + destOffset;
                const auto sourceChannel = std::min (channel, decoderChannels - 1);

                for (int i = 0; i < frames; ++i)
                    destination[i] = interleaved[(size_t) (i * decoderChannels + sourceChannel)];
            }
        }

        static void clear (int* const* destChannels, int numDestChannels, int destOffset, int numSamples)
        {
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (destChannels[channel] != nullptr)
                    juce::zeromem (destChannels[channel] + destOffset, sizeof (int) * (size_t) numSamples);
        }

        mpg123_handle* handle = nullptr;
        int decoderChannels = 1;           // channels of the frames the decoder gives now
        juce::int64 decoderPosition = 0;   // the sample the decoder's next output starts at
        std::vector<float> interleaved;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mpg123Reader)
    };
}

Mpg123AudioFormat::Mpg123AudioFormat() : juce::AudioFormat (mp3FormatName, ".mp3") {}

Mpg123AudioFormat::~Mpg123AudioFormat() = default;

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    return { std::begin (mpegSampleRates), (int) std::size (mpegSampleRates) };
}

juce::Array<int> Mpg123AudioFormat::getPossibleBitDepths()   { return {}; }
bool Mpg123AudioFormat::canDoStereo()                         { return true; }
bool Mpg123AudioFormat::canDoMono()                           { return true; }
bool Mpg123AudioFormat::isCompressed()                        { return true; }

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<Mpg123Reader> (sourceStream);

    if (reader->open())
        return reader.release();

    // The reader owns the stream now; a failed open hands it back unless it is to be deleted.
    if (! deleteStreamIfOpeningFails)
        reader->releaseStream();

    return nullptr;
}

juce::AudioFormatWriter* Mpg123AudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                             const juce::StringPairArray&, int)
{
    return nullptr;
}
