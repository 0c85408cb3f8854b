// Sample decoding: a file's bytes handed to a track's loader, which decodes them on its own thread
// exactly as for a sample the user picks. Built once per format (SPOOLWICK_FUZZ_FORMAT), each with
// seeds of its own format; the loader hands the content to the one reader its signature names,
// whatever the file is called.
// What a load installs must be finite, within the loader's bound, and play without harm.
#include "FuzzSupport.h"
#include "engine/TapeTrack.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"

#include <cmath>

// Two levels are needed so the macro's value, not its name, becomes the string: with
// SPOOLWICK_FUZZ_FORMAT defined as wav, this gives "wav".
#define SPOOLWICK_STRINGIFY2(x) #x
#define SPOOLWICK_STRINGIFY(x) SPOOLWICK_STRINGIFY2(x)

namespace
{
    using AudioFixtures::Format;

    // Matches the build's format name against each format's extension; an unmatched name fails the
    // require, and the wav return is reached only if require comes back.
    Format fuzzedFormat()
    {
        const juce::String name (SPOOLWICK_STRINGIFY (SPOOLWICK_FUZZ_FORMAT));
        for (const auto format : { Format::wav, Format::aiff, Format::flac, Format::ogg, Format::mp3 })
            if (AudioFixtures::extensionOf (format) == name)
                return format;
        FuzzSupport::require (false, "unknown format");
        return Format::wav;
    }

    // Four sine seeds in the fuzzed format, at two rates in mono and stereo with 2000 frames each,
    // followed by hand-built files that only some formats get.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        const auto format = fuzzedFormat();
        std::vector<juce::MemoryBlock> seeds;
        for (const auto rate : { 22050.0, 44100.0 })
            for (const auto channels : { 1, 2 })
                seeds.push_back (AudioFixtures::encode (format, AudioFixtures::sine (channels, 2000, rate, 440.0, 0.5f), rate));

        if (format == Format::wav)
        {
            // Format tag 3 is IEEE float in 32 bits; the value 1e30 lies far outside full scale,
            // so it starts the fuzzer at the loader's magnitude bound.
            seeds.push_back (AudioFixtures::wavFile ({ AudioFixtures::wavFormatChunk (3, 2, 44100, 32),
                                                       AudioFixtures::wavFloatData ({ 0.5f, -0.5f, 1e30f, 0.0f, 0.25f, 0.25f }) }));
            seeds.push_back (AudioFixtures::rf64File (400, 400));
            // MPEG frames behind a RIFF header, given to both the wav and the mp3 builds, because
            // the reader is chosen by signature rather than by name.
            seeds.push_back (AudioFixtures::riffHeadedMpegFrames());
        }
        else if (format == Format::mp3)
        {
            seeds.push_back (AudioFixtures::silentMpegFrames (4));
            // The front seed is the first sine encoding, 22050 Hz mono, here preceded by a tag of
            // 64 bytes.
            seeds.push_back (AudioFixtures::withId3Tag (seeds.front(), 64));
            seeds.push_back (AudioFixtures::riffHeadedMpegFrames());
        }
        else if (format == Format::aiff)
        {
            // Zero-filled, so the sound data chunk holds silence.
            juce::MemoryBlock frames (4 * 600, true);
            seeds.push_back (AudioFixtures::aiffFile ({ AudioFixtures::aiffCommonChunk (2, 600), { "SSND", frames, {} } }));
        }

        return seeds;
    }

    // Counts the two ways a load can end; the fuzz function waits for this count to rise above the
    // value it read before its request.
    struct Outcome : TapeTrack::Listener
    {
        void clipLoaded (TapeTrack&, bool, bool) override                 { ++ended; }
        void sampleLoadingFailed (TapeTrack&, const juce::String&) override { ++ended; }
        int ended = 0;
    };

    struct Rig
    {
        Rig()
        {
            transport.prepareToPlay (44100.0);
            track.prepareToPlay (44100.0);
            track.addListener (&outcome);
            transport.play (true);
            transport.play (false);
        }

        // One block: the transport advances, and io is cleared so that what is checked afterwards
        // is only the track's output.
        void step()
        {
            transport.process();
            io.clear();
            track.process (io, sends, sends, false);
        }

        TapeTransport transport { 1234 };
        TapeTrack track { 1, transport, 1 };
        Outcome outcome;
        juce::AudioBuffer<float> io { 4, 32 }, sends { 2, 32 };
    };

    Rig& rig()
    {
        // Made once and never destroyed, so the track and its loader persist across every input.
        static auto* made = new Rig();
        return *made;
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& r = rig();
    static int number = 0;
    const auto before = r.outcome.ended;

    // A new path each time, so no load is taken for the one before.
    const SampleLocation location (SampleLocation::file, {}, "/fuzz/" + juce::String (++number) + "."
                                                                  + AudioFixtures::extensionOf (fuzzedFormat()), 0);
    // The stream keeps its own copy of the bytes, which is needed because the loader reads them on
    // its own thread after this call has handed them over.
    r.track.requestLoad (std::make_unique<juce::MemoryInputStream> (juce::MemoryBlock (data, size), true), location);

    // Steps the rig on each pump until a load has ended, for at most 120000 ms, which is two
    // minutes.
    const auto ended = TestSupport::pumpMessagesUntil ([&r, before]
    {
        r.step();
        return r.outcome.ended > before;
    }, 120000);
    FuzzSupport::require (ended, "the loader did not finish within two minutes");

    // Checks whatever sample the track holds now that the load has ended.
    if (const auto sample = r.track.getSamplePlayer().getSample())
    {
        const auto& buffer = sample->buffer;
        FuzzSupport::require (std::isfinite (sample->sampleRate) && sample->sampleRate > 0.0, "a sample rate that is not positive");
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto value = buffer.getSample (channel, i);
                FuzzSupport::require (std::isfinite (value) && std::abs (value) <= TapeTrack::LoaderThread::maxSampleMagnitude,
                                      "a decoded value is not finite or over the loader's bound");
            }
    }

    // Sixteen blocks of 32 samples, 512 frames in all, played from the loaded sample; every output
    // sample must be finite.
    for (int i = 0; i < 16; ++i)
    {
        r.step();
        for (int channel = 0; channel < r.io.getNumChannels(); ++channel)
            for (int s = 0; s < r.io.getNumSamples(); ++s)
                FuzzSupport::require (std::isfinite (r.io.getSample (channel, s)), "a track output sample is not finite");
    }

    FuzzSupport::checkAfterInput();
    return 0;
}
