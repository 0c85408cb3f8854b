/*
 * Tests how a TapeTrack loads samples on its loader thread. A request passes an input stream and a
 * SampleLocation to requestLoad; the result comes back to a listener as a start, an installed clip
 * or a failure once audio steps and the message loop have run. WatchedStream can hold the loader
 * at a chosen byte, ask its thread to exit and report bytes read and where it was destroyed, so
 * requests and stops can land in the middle of a decode. The cases cover formats, content
 * detection, short, hostile and non-finite data, non-regular files, how the clip is fitted,
 * display names, and samples taken from packs through the registry, including streamed reading of
 * a large compressed entry.
 */
#include "engine/ClipData.h"
#include "engine/TapeTrack.h"
#include "library/CrateKitRegistry.h"
#include "library/CrateKitWriter.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    using AudioFixtures::Format;

    // Records each listener callback; loaded keeps the installed flag, which is false when a
    // request installs nothing new.
    struct LoadLog : TapeTrack::Listener
    {
        void sampleLoadingStarted (TapeTrack&, const juce::String& name) override   { started.add (name); }
        void clipLoaded (TapeTrack&, bool, bool installed) override               { loaded.push_back (installed); }
        void sampleLoadingFailed (TapeTrack&, const juce::String& name) override    { failed.add (name); }
        void displayNameChanged (TapeTrack&) override                             { ++nameChanges; }

        juce::StringArray started, failed;
        std::vector<bool> loaded;
        int nameChanges = 0;
    };

    // A stream over bytes that can hold the loader at its first read of sample data, and that
    // reports how much was read and when it is destroyed.
    class WatchedStream : public juce::InputStream
    {
    public:
        // Shared between the test thread and the loader's thread: events carry the handshake at
        // the gate, atomics the values the loader writes.
        struct Watch
        {
            juce::WaitableEvent reachedGate, openGate;
            std::atomic<juce::int64> bytesRead { 0 };
            std::atomic<bool> destroyed { false };
            std::atomic<bool> destroyedOnMessageThread { false };
        };

        // wait holds the reading thread until the test opens the gate (a minute at most);
        // askThreadToExitAndWait first asks the reading thread to exit through the framework.
        enum class AtGate { pass, wait, askThreadToExit, askThreadToExitAndWait };

        // The MemoryInputStream reads the block held in bytes without copying it, so bytes must be
        // declared, and therefore built, before inner.
        WatchedStream (juce::MemoryBlock data, juce::int64 gateAt, AtGate gateAction, Watch& watchToUse)
            : bytes (std::move (data)), inner (bytes, false), gate (gateAt), action (gateAction), watch (watchToUse)
        {
        }

        ~WatchedStream() override
        {
            // Records which thread destroyed the stream, for the check that the loader frees its
            // input on its own thread.
            watch.destroyedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            watch.destroyed = true;
        }

        juce::int64 getTotalLength() override        { return inner.getTotalLength(); }
        bool isExhausted() override                  { return inner.isExhausted(); }
        juce::int64 getPosition() override           { return inner.getPosition(); }
        bool setPosition (juce::int64 pos) override  { return inner.setPosition (pos); }

        // The gate fires on the first read that starts at or past its byte, and only once; the
        // read then goes on as usual.
        int read (void* destination, int maxBytes) override
        {
            if (inner.getPosition() >= gate && ! gatePassed)
            {
                gatePassed = true;
                watch.reachedGate.signal();

                if (action == AtGate::askThreadToExit || action == AtGate::askThreadToExitAndWait)
                    juce::Thread::getCurrentThread()->signalThreadShouldExit();

                if (action == AtGate::wait || action == AtGate::askThreadToExitAndWait)
                    watch.openGate.wait (60000);
            }

            const auto count = inner.read (destination, maxBytes);
            watch.bytesRead += count;
            return count;
        }

    private:
        juce::MemoryBlock bytes;
        juce::MemoryInputStream inner;
        juce::int64 gate;
        AtGate action;
        Watch& watch;
        bool gatePassed = false;
    };

    class TapeTrackLoading : public ::testing::Test
    {
    protected:
        // Each test starts with an empty test root and a transport and track prepared at 44.1 kHz.
        TapeTrackLoading() : transport (1234), track (1, transport, 1)
        {
            TestSupport::clearTestRoot();
            transport.prepareToPlay (sampleRate);
            track.prepareToPlay (sampleRate);
            // The log listens from construction and is removed in the destructor before the track
            // goes.
            track.addListener (&log);
        }

        ~TapeTrackLoading() override   { track.removeListener (&log); }

        // Asks for the file and runs audio steps and the message loop until the load has ended.
        bool load (const juce::File& file)
        {
            const auto location = SampleLocation::fromFile (file);
            track.requestLoad (ClipData::openInput (location, nullptr), location);
            return waitForResult();
        }

        bool waitForResult()
        {
            // Counting results before the wait makes it end on the next new result rather than on
            // one already logged.
            const auto before = log.loaded.size() + (size_t) log.failed.size();
            // Returns false if no new result arrives within 60 s.
            return TestSupport::pumpMessagesUntil ([&]
            {
                step();
                return log.loaded.size() + (size_t) log.failed.size() > before;
            }, 60000);
        }

        // One transport step and one block of the track on cleared audio; results from the loader
        // reach the track and its listeners through these steps.
        void step()
        {
            transport.process();
            io.clear();
            track.process (io, sends, sends, false);
        }

        // Asks for the first bytes, whose stream holds the loader at the gate; while it is held,
        // asks for the second file; then opens the gate and waits until the load has ended.
        bool requestWhileHeld (juce::MemoryBlock first, juce::int64 gateAt, WatchedStream::AtGate action,
                               WatchedStream::Watch& watch, const juce::File& second)
        {
            // The stream supplies the bytes; the path in this location names no real file.
            track.requestLoad (std::make_unique<WatchedStream> (std::move (first), gateAt, action, watch),
                               SampleLocation (SampleLocation::file, {}, "/first.wav", 0));

            // Gives up with false if the loader has not reached the gate within 10 s.
            if (! watch.reachedGate.wait (10000))
                return false;

            const auto secondLocation = SampleLocation::fromFile (second);
            track.requestLoad (ClipData::openInput (secondLocation, nullptr), secondLocation);
            // The gate opens only after the second request is placed, so that request arrives
            // while the first is held inside a read.
            watch.openGate.signal();
            return waitForResult();
        }

        juce::File writeSine (Format format, const juce::String& name, int numSamples, int numChannels = 2)
        {
            return AudioFixtures::write (format, name, AudioFixtures::sine (numChannels, numSamples, sampleRate, 441.0, 0.5f),
                                         sampleRate);
        }

        TapeTransport transport;
        TapeTrack track;
        LoadLog log;
        juce::AudioBuffer<float> io { 4, 32 }, sends { 2, 32 };
    };

    struct FormatCase
    {
        Format format;
        double maxError;   // per sample, against what was written
    };

    void PrintTo (const FormatCase& c, std::ostream* os)   { *os << AudioFixtures::extensionOf (c.format); }

    class TapeTrackFormats : public TapeTrackLoading, public ::testing::WithParamInterface<FormatCase> {};
}

TEST_P (TapeTrackFormats, DecodesTheFileOnItsLoaderThread)
{
    const auto c = GetParam();
    const auto written = AudioFixtures::sine (2, 22050, sampleRate, 441.0, 0.5f);
    const auto file = AudioFixtures::write (c.format, "tone", written, sampleRate);

    // A user load fits the clip to the sample, which the clip end checked below relies on.
    track.setLoadInitiatedByUser (true);
    ASSERT_TRUE (load (file));
    ASSERT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_TRUE (log.failed.isEmpty());
    EXPECT_EQ (log.started, juce::StringArray ("tone"));
    EXPECT_FALSE (track.isLoadingSample());
    EXPECT_EQ (track.getSampleName(), "tone");
    EXPECT_EQ (track.getSourceSampleRate(), sampleRate);

    // The lossy formats too give exactly the samples written, at their pitch.
    const auto mono = track.getMonoSampleBuffer();
    ASSERT_EQ (mono.getNumSamples(), 22050);
    // 22050 samples at 44.1 kHz last 0.5 s.
    EXPECT_FLOAT_EQ (track.getSampleLength(), 0.5f);
    EXPECT_FLOAT_EQ (track.getEnd(), 0.5f);   // a user load fits the clip

    double worst = 0.0;
    for (int i = 0; i < 22050; ++i)
    {
        // The mono buffer holds the mean of the two written channels.
        const auto expected = 0.5 * (written.getSample (0, i) + written.getSample (1, i));
        worst = std::max (worst, std::abs (expected - mono.getSample (0, i)));
    }
    // Lossless formats must match to 1.0e-4 and the lossy ones to 0.05 per sample.
    EXPECT_LT (worst, c.maxError);
}

INSTANTIATE_TEST_SUITE_P (AllFormats, TapeTrackFormats,
                          ::testing::Values (FormatCase { Format::wav, 1.0e-4 }, FormatCase { Format::aiff, 1.0e-4 },
                                             FormatCase { Format::flac, 1.0e-4 }, FormatCase { Format::ogg, 0.05 },
                                             FormatCase { Format::mp3, 0.05 }),
                          [] (const auto& info) { return AudioFixtures::extensionOf (info.param.format).toStdString(); });

TEST_F (TapeTrackLoading, LoaderChoosesTheReaderByTheContentNotTheName)
{
    // The same WAV data under another extension still loads.
    const auto wav = writeSine (Format::wav, "disguised", 4410);
    // WAV data under an .ogg name must still load, so the reader is chosen from the bytes.
    const auto renamed = wav.getSiblingFile ("disguised.ogg");
    ASSERT_TRUE (wav.moveFileTo (renamed));

    ASSERT_TRUE (load (renamed));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 4410);
}

namespace
{
    struct SignatureCase
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
        const char* fileName;
        int numSamples;   // what the loader installs; 0: it refuses the file as not audio
    };

    void PrintTo (const SignatureCase& c, std::ostream* os)   { *os << c.name; }

    class TapeTrackSignatures : public TapeTrackLoading, public ::testing::WithParamInterface<SignatureCase> {};

    juce::MemoryBlock sineFile (Format format, int numSamples)
    {
        return AudioFixtures::encode (format, AudioFixtures::sine (2, numSamples, sampleRate, 441.0, 0.5f), sampleRate);
    }

}

// A file is decoded only as the format its own bytes claim: one that claims none, or that its
// reader refuses, fails with the loader's words and no other reader sees it.
TEST_P (TapeTrackSignatures, FileIsDecodedOnlyAsTheFormatItClaims)
{
    const auto& c = GetParam();
    // The bytes are written under the case's file name, whose extension in several cases disagrees
    // with the content.
    ASSERT_TRUE (load (AudioFixtures::writeBytes (c.fileName, c.make())));

    if (c.numSamples > 0)
    {
        EXPECT_EQ (log.loaded, std::vector<bool> { true });
        EXPECT_EQ (track.getSamplePlayer().getNumSamples(), c.numSamples);
        return;
    }

    EXPECT_EQ (log.failed.size(), 1);
    EXPECT_TRUE (track.hasSampleLoadingFailed());
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
    EXPECT_TRUE (track.getLoadFailureMessage().contains ("not audio")) << track.getLoadFailureMessage();
}

// MP3 data named .wav loads, an ID3 tag before the frames is passed over, and four bare MPEG
// frames give 4 x 1152 samples; text, and RIFF or WAV headers over MPEG frames, are refused as not
// audio.
INSTANTIATE_TEST_SUITE_P (Contents, TapeTrackSignatures, ::testing::Values (
    SignatureCase { "Wav", [] { return sineFile (Format::wav, 4410); }, "a.wav", 4410 },
    SignatureCase { "Rf64", [] { return AudioFixtures::rf64File (4 * 4410, 4 * 4410); }, "a.wav", 4410 },
    SignatureCase { "Aiff", [] { return sineFile (Format::aiff, 4410); }, "a.aiff", 4410 },
    SignatureCase { "Flac", [] { return sineFile (Format::flac, 4410); }, "a.flac", 4410 },
    SignatureCase { "Ogg", [] { return sineFile (Format::ogg, 4410); }, "a.ogg", 4410 },
    SignatureCase { "Mp3NamedWav", [] { return sineFile (Format::mp3, 4410); }, "a.wav", 4410 },
    SignatureCase { "Id3ThenMp3", [] { return AudioFixtures::withId3Tag (sineFile (Format::mp3, 4410), 300); }, "a.mp3", 4410 },
    SignatureCase { "BareMpegFrames", [] { return AudioFixtures::silentMpegFrames (4); }, "a.mp3", 4 * 1152 },
    SignatureCase { "TextNamedWav", [] { const juce::String text ("Not a sample.\n"); return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); }, "a.wav", 0 },
    SignatureCase { "WavHeaderOverMpegFrames", [] { return AudioFixtures::wavHeaderOverMpegFrames(); }, "a.wav", 0 },
    SignatureCase { "RiffThatIsNotWaveOverMpegFrames", [] { return AudioFixtures::riffHeadedMpegFrames(); }, "found.wav", 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TapeTrackLoading, Mp3KeepsItsPitchThroughTheLoader)
{
    // 441 Hz for a second at 48 kHz: 882 zero crossings, whatever rate the track plays at.
    constexpr double mp3Rate = 48000.0;
    // One second of a 441 Hz sine written at 48 kHz.
    const auto file = AudioFixtures::write (Format::mp3, "tone48k", AudioFixtures::sine (1, 48000, mp3Rate, 441.0, 0.5f), mp3Rate);
    ASSERT_TRUE (load (file));
    ASSERT_EQ (log.loaded, std::vector<bool> { true });
    // The source keeps its 48 kHz rate, while the track runs at 44.1 kHz.
    EXPECT_EQ (track.getSourceSampleRate(), mp3Rate);

    const auto mono = track.getMonoSampleBuffer();
    ASSERT_EQ (mono.getNumSamples(), 48000);

    int crossings = 0;
    for (int i = 1; i < mono.getNumSamples(); ++i)
        crossings += (mono.getSample (0, i - 1) < 0.0f) != (mono.getSample (0, i) < 0.0f) ? 1 : 0;
    // 441 cycles with two crossings each give 882 in one second; two either way allows for the
    // edges and the codec.
    EXPECT_NEAR (crossings, 882, 2);
}

TEST_F (TapeTrackLoading, TextFileNamedWavFailsAndTheOldSamplePlaysOn)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "good", 8820)));

    const auto text = AudioFixtures::writeText ("notes.wav", "These are not the samples you are looking for.\n");
    ASSERT_TRUE (load (text));

    // The failure is named by the file's stem, without its extension.
    EXPECT_EQ (log.failed, juce::StringArray ("notes"));
    EXPECT_TRUE (track.hasSampleLoadingFailed());
    EXPECT_FALSE (track.isLoadingSample());
    // The earlier 8820-sample sample stays installed after the failure.
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 8820);
}

namespace
{
    struct LengthCase
    {
        int numSamples;
        bool loads;
    };

    class TapeTrackShortest : public TapeTrackLoading, public ::testing::WithParamInterface<LengthCase> {};
}

TEST_P (TapeTrackShortest, SamplesUnderTenMillisecondsAreRefused)
{
    const auto c = GetParam();
    // A good sample goes in first, so a refused one can be seen to leave it in place.
    ASSERT_TRUE (load (writeSine (Format::wav, "before", 4410)));

    ASSERT_TRUE (load (writeSine (Format::wav, "short", c.numSamples)));
    EXPECT_EQ (track.hasSampleLoadingFailed(), ! c.loads);
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), c.loads ? c.numSamples : 4410);
}

// At 44.1 kHz 10 ms is 441 samples: 441 loads, 440 and 396 are refused.
INSTANTIATE_TEST_SUITE_P (Lengths, TapeTrackShortest,
                          ::testing::Values (LengthCase { 396, false },    // 0.009 s
                                             LengthCase { 440, false },
                                             LengthCase { 441, true }));   // 0.01 s

TEST_F (TapeTrackLoading, DeliveredSamplesAreCheckedToo)
{
    // Four deliveries, each with one fault: no channels, a zero rate, a NaN rate and 440 frames,
    // one short of 10 ms.
    track.deliverDecodedSample (juce::AudioBuffer<float> (0, 1000), sampleRate);
    track.deliverDecodedSample (juce::AudioBuffer<float> (2, 1000), 0.0);
    track.deliverDecodedSample (juce::AudioBuffer<float> (2, 1000), std::numeric_limits<double>::quiet_NaN());
    track.deliverDecodedSample (juce::AudioBuffer<float> (1, 440), sampleRate);
    // One step handles all four, and each is refused on its own.
    step();

    EXPECT_EQ (log.failed.size(), 4);
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
}

TEST_F (TapeTrackLoading, OnlyTheLatestOfTwoRequestsIsDelivered)
{
    const auto first = AudioFixtures::encode (Format::wav, AudioFixtures::constant (2, 44100, 0.25f), sampleRate);
    const auto second = writeSine (Format::wav, "second", 8820);

    WatchedStream::Watch watch;
    const SampleLocation firstLocation (SampleLocation::file, {}, "/first.wav", 0);
    // The first stream holds the loader at byte 4096 until the gate opens.
    track.requestLoad (std::make_unique<WatchedStream> (first, 4096, WatchedStream::AtGate::wait, watch), firstLocation);
    ASSERT_TRUE (watch.reachedGate.wait (5000));

    // The loader is held inside the first decode while the second request arrives.
    const auto secondLocation = SampleLocation::fromFile (second);
    track.requestLoad (ClipData::openInput (secondLocation, nullptr), secondLocation);
    watch.openGate.signal();

    ASSERT_TRUE (waitForResult());
    // The first request's stream has been destroyed, so its input was freed rather than kept.
    EXPECT_TRUE (watch.destroyed.load());
    // Further steps and message pumping let any late delivery of the first request show up before
    // the checks.
    for (int i = 0; i < 5; ++i)
        step();
    TestSupport::pumpMessages (60);

    // Both requests reported their start, but only the second installed a sample.
    EXPECT_EQ (log.started, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_TRUE (log.failed.isEmpty());
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 8820);
    EXPECT_EQ (track.getSampleName(), "second");
}

TEST_F (TapeTrackLoading, LoaderGivesUpBetweenChunksWhenAskedToStopAndStartsAgainLater)
{
    // Eight chunks' worth of frames, with the stop asked at byte 4096, early in the file.
    const auto big = AudioFixtures::encode (Format::wav, AudioFixtures::constant (2, 8 * TapeTrack::LoaderThread::chunkFrames, 0.1f),
                                            sampleRate);
    WatchedStream::Watch watch;
    const SampleLocation location (SampleLocation::file, {}, "/big.wav", 0);
    track.requestLoad (std::make_unique<WatchedStream> (big, 4096, WatchedStream::AtGate::askThreadToExit, watch), location);

    // The stream's destruction shows the stopped run has ended.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return watch.destroyed.load(); }));
    step();

    // At most the chunk that was being read when the stop came: far from the whole file.
    EXPECT_LT (watch.bytesRead.load(), (juce::int64) big.getSize() / 4);
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
    EXPECT_TRUE (log.loaded.empty());

    // A new request after the stop must start the loader again and be served.
    ASSERT_TRUE (load (writeSine (Format::wav, "after", 4410)));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 4410);
}

//==================================================================================================
// The give-up window: a stop or a newer request lands while the loader is held inside a read.

TEST_F (TapeTrackLoading, RequestPlacedWhileTheLoaderIsAskedToExitStartsANewRun)
{
    // The running loader is told to exit and will end without decoding again: the newer request
    // must start a run of its own.
    WatchedStream::Watch watch;
    // The loader is told to exit and then held, and the second request arrives during that window.
    ASSERT_TRUE (requestWhileHeld (AudioFixtures::encode (Format::wav, AudioFixtures::constant (2, 44100, 0.25f), sampleRate),
                                   4096, WatchedStream::AtGate::askThreadToExitAndWait, watch,
                                   writeSine (Format::wav, "second", 8820)));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 8820);
    // The held first run must still end and free its stream once the gate opens.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return watch.destroyed.load(); }, 20000));
}

TEST_F (TapeTrackLoading, NewerRequestWhileAnOggFileOpensEndsTheOpeningAndIsServed)
{
    // Noise, so that the file is long enough for opening it to seek towards its end, past the
    // gate in its middle.
    juce::AudioBuffer<float> noise (2, 5 * 44100);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    const auto ogg = AudioFixtures::encode (Format::ogg, noise, sampleRate);
    // Noise keeps the Ogg file above 200000 bytes, large enough for the seek described here.
    ASSERT_GT (ogg.getSize(), 200000u);

    // Once the newer request is placed, every read and seek of the Ogg stream fails; the decoder
    // must give up, not seek back and read again for ever.
    WatchedStream::Watch watch;
    // The gate sits halfway through the Ogg bytes, so it is reached while the file is being
    // opened.
    ASSERT_TRUE (requestWhileHeld (ogg, (juce::int64) ogg.getSize() / 2, WatchedStream::AtGate::wait, watch,
                                   writeSine (Format::wav, "second", 8820)));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 8820);
    EXPECT_TRUE (watch.destroyed.load());
    // The loader's thread must end within 20 s rather than keep reading.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([] { return TestSupport::countThreadsNamed ("Loader 1") == 0; }, 20000));
}

TEST (TapeTrackLoaderLifetime, StopThatTimesOutLeavesTheRunToEndOnItsOwnWithoutTheTrack)
{
    // Watches for threads killed by force; the last check requires that none was.
    const TestSupport::ForcedKillWatch kills;
    TapeTransport transport (1234);
    auto track = std::make_unique<TapeTrack> (1, transport, 1);
    transport.prepareToPlay (sampleRate);
    track->prepareToPlay (sampleRate);

    const auto bytes = AudioFixtures::encode (Format::wav, AudioFixtures::constant (2, 4 * TapeTrack::LoaderThread::chunkFrames, 0.25f),
                                              sampleRate);
    WatchedStream::Watch watch;
    track->requestLoad (std::make_unique<WatchedStream> (bytes, 4096, WatchedStream::AtGate::wait, watch),
                        SampleLocation (SampleLocation::file, {}, "/held.wav", 0));
    ASSERT_TRUE (watch.reachedGate.wait (10000));
    // One loader thread is running, held at the gate.
    ASSERT_EQ (TestSupport::countThreadsNamed ("Loader 1"), 1);

    // The track's stop waits its second and gives up; the track is gone, the run is not, and it
    // still owns its input.
    track.reset();
    // Destroying the track leaves the held run alive and still owning its input.
    EXPECT_FALSE (watch.destroyed.load());
    EXPECT_EQ (TestSupport::countThreadsNamed ("Loader 1"), 1);

    // Released, the run gives up at once (it never calls the destroyed track), frees its input on
    // its own thread and ends.
    watch.openGate.signal();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return watch.destroyed.load(); }, 20000));
    // The input is freed on the loader's own thread, not the message thread.
    EXPECT_FALSE (watch.destroyedOnMessageThread.load());
    // Less than half the file was read, so the run gave up instead of decoding the rest.
    EXPECT_LT (watch.bytesRead.load(), (juce::int64) bytes.getSize() / 2);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([] { return TestSupport::countThreadsNamed ("Loader 1") == 0; }, 20000));
    EXPECT_FALSE (kills.sawForcedKill());
}

//==================================================================================================
// Hostile files: each fails at once with a reason, and the old sample plays on.

namespace
{
    // A FLAC file whose header claims that many frames; it holds a tenth of a second.
    juce::MemoryBlock flacClaiming (juce::uint64 frames)
    {
        // 4410 frames at 44.1 kHz, a tenth of a second.
        auto bytes = AudioFixtures::encode (Format::flac, AudioFixtures::sine (2, 4410, sampleRate, 441.0, 0.5f), sampleRate);

        // The stream info block follows "fLaC" and its 4-byte header; after 10 bytes of block and
        // frame sizes come 20 bits of rate, 3 of channels, 5 of sample size and 36 of frames.
        constexpr size_t packedFieldsOffset = 18;
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        auto packed = juce::ByteOrder::bigEndianInt64 (data + packedFieldsOffset);
        // The mask keeps the low 36 bits, exactly the frame count, and replaces them, leaving the
        // rate, channel and sample-size bits above them untouched; frames must fit in 36 bits.
        packed = (packed & ~(juce::uint64) 0xfffffffff) | frames;

        // Writes the eight bytes back big-endian: byte i takes bits 56 - 8i and down.
        for (int i = 0; i < 8; ++i)
            data[packedFieldsOffset + (size_t) i] = (juce::uint8) (packed >> (56 - 8 * i));

        return bytes;
    }

    // A block of that many zero bytes.
    juce::MemoryBlock zeros (size_t size)   { return juce::MemoryBlock (size, true); }

    // Copies the characters up to the first zero byte.
    juce::MemoryBlock text (const char* ascii)   { return juce::MemoryBlock (ascii, std::strlen (ascii)); }

    struct HostileCase
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
        const char* reason;   // a part of the failure message
    };

    void PrintTo (const HostileCase& c, std::ostream* os)   { *os << c.name; }

    // Format code 1 is integer PCM in the WAV format; the float cases below use code 3.
    const auto pcmFormat = [] (int channels) { return AudioFixtures::wavFormatChunk (1, channels, 44100, 16); };

    class TapeTrackHostileFiles : public TapeTrackLoading, public ::testing::WithParamInterface<HostileCase> {};
}

TEST_P (TapeTrackHostileFiles, FailWithAReasonAndTheOldSamplePlaysOn)
{
    const auto& c = GetParam();
    // A good sample goes in first, so each hostile file can be seen to leave it playing.
    ASSERT_TRUE (load (writeSine (Format::wav, "good", 8820)));

    // Every hostile file is named .wav after its case.
    ASSERT_TRUE (load (AudioFixtures::writeBytes (juce::String (c.name) + ".wav", c.make())));
    EXPECT_TRUE (track.hasSampleLoadingFailed());
    EXPECT_TRUE (track.getLoadFailureMessage().contains (c.reason)) << track.getLoadFailureMessage();
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 8820);
}

// A chunk's third field, where given, is the size its header claims in place of its real length.
// FLAC with 500 million frames breaks the length limit, and 170 million is more than its bytes can
// hold; each reason is checked as a part of the failure message.
INSTANTIATE_TEST_SUITE_P (
    Files, TapeTrackHostileFiles,
    ::testing::Values (
        HostileCase { "WavClaimingAFourGigabyteDataChunk",
                      [] { return AudioFixtures::wavFile ({ pcmFormat (2), { "data", zeros (4000), 0xfffffff0u } }); },
                      "damaged" },
        HostileCase { "WavWithThousandsOfChannels",
                      [] { return AudioFixtures::wavFile ({ pcmFormat (4000), { "data", zeros (64000), {} } }); },
                      "more than 32 channels" },
        HostileCase { "WavWithACueListLongerThanTheFile",
                      [] { return AudioFixtures::wavFile ({ pcmFormat (2),
                                                            { "LIST", text ("adtlnote\x10\0\0\0"), 0x7ffffff0u },
                                                            { "data", zeros (4000), {} } }); },
                      "damaged" },
        HostileCase { "WavWithTwoHundredBitSamples",
                      [] { return AudioFixtures::wavFile ({ AudioFixtures::wavFormatChunk (3, 2, 44100, 200), { "data", zeros (4000), {} } }); },
                      "damaged" },
        HostileCase { "AiffWithAChunkLongerThanTheFile",
                      [] { return AudioFixtures::aiffFile ({ AudioFixtures::aiffCommonChunk (2, 1000), { "MARK", zeros (10), 0x7ffffff0u },
                                                             { "SSND", zeros (4008), {} } }); },
                      "damaged" },
        HostileCase { "FlacClaimingHalfABillionFrames", [] { return flacClaiming (500000000); }, "longer than" },
        HostileCase { "FlacClaimingFarMoreThanItsSizeHolds", [] { return flacClaiming (170000000); }, "damaged" },
        HostileCase { "TextNamedWav", [] { return text ("RIFF and more, but no audio"); }, "not audio" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TapeTrackLoading, MetadataChunksNeverReachAParser)
{
    // An iXML chunk nested 30000 deep would overflow the stack of the framework's XML parser.
    const auto deep = juce::String::repeatedString ("<a>", 30000);

    const juce::MemoryBlock xml (deep.toRawUTF8(), deep.getNumBytesAsUTF8());

    // The iXML chunk comes before the format chunk and axml after it, so loading succeeds only if
    // neither is parsed, wherever it sits.
    ASSERT_TRUE (load (AudioFixtures::writeBytes ("metadata.wav", AudioFixtures::wavFile ({
        { "iXML", xml, {} },
        AudioFixtures::wavFormatChunk (3, 2, 44100, 32),
        { "axml", xml, {} },
        AudioFixtures::wavFloatData (std::vector<float> (2 * 4410, 0.5f)) }))));

    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 4410);
}

TEST_F (TapeTrackLoading, DecodedValuesThatAreNotFiniteBecomeSilenceAndTheRestIsClamped)
{
    constexpr auto limit = TapeTrack::LoaderThread::maxSampleMagnitude;
    std::vector<float> values (2000, 0.25f);
    // Each pair is a written value and what must come out: NaN and infinities become 0, values
    // past the limit clamp to it, and -0.75 passes unchanged.
    const std::vector<std::pair<float, float>> poison {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f }, { 3.4e38f, limit }, { -3.4e38f, -limit }, { 20.0f, limit },
        { -0.75f, -0.75f }
    };

    // Poison values sit every 100th sample; the rest stay 0.25.
    for (size_t i = 0; i < poison.size(); ++i)
        values[i * 100] = poison[i].first;

    // A mono 32-bit float WAV, so the mono buffer holds the file's values one to one.
    ASSERT_TRUE (load (AudioFixtures::writeBytes ("poison.wav", AudioFixtures::wavFile ({
        AudioFixtures::wavFormatChunk (3, 1, 44100, 32), AudioFixtures::wavFloatData (values) }))));
    ASSERT_EQ (log.loaded, std::vector<bool> { true });

    const auto mono = track.getMonoSampleBuffer();
    ASSERT_EQ (mono.getNumSamples(), 2000);

    for (size_t i = 0; i < poison.size(); ++i)
        EXPECT_EQ (mono.getSample (0, (int) i * 100), poison[i].second) << i;

    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (mono.getSample (0, i)) && std::abs (mono.getSample (0, i)) <= limit) << i;
}

TEST_F (TapeTrackLoading, LocationsThatAreNotRegularFilesFailAtOnce)
{
    const auto fifo = TestSupport::getTestRoot().getChildFile ("audio/pipe.wav");
    ASSERT_TRUE (fifo.getParentDirectory().createDirectory().wasOk());
    // Creates a FIFO that only its owner may read and write.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening the FIFO would wait for a writer, /dev/zero would never end and /proc/kmsg blocks
    // every read: none of them may be opened, so the failure comes at once, on this thread.
    for (const auto& file : { fifo, juce::File ("/dev/zero"), fifo.getParentDirectory() })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        const auto failuresBefore = log.failed.size();
        const auto location = SampleLocation::fromFile (file);
        track.requestLoad (ClipData::openInput (location, nullptr), location);

        // The failure is already logged when requestLoad returns, without any step or message
        // pumping.
        EXPECT_EQ (log.failed.size(), failuresBefore + 1);
        EXPECT_TRUE (track.getLoadFailureMessage().contains ("not a regular file"));
    }
}

TEST_F (TapeTrackLoading, SameLocationAfterAGoodLoadDecodesNothing)
{
    const auto file = writeSine (Format::wav, "again", 4410);
    ASSERT_TRUE (load (file));
    // The logs are cleared so only the repeated request is judged.
    log.started.clear();
    log.loaded.clear();

    const auto location = SampleLocation::fromFile (file);
    track.requestLoad (ClipData::openInput (location, nullptr), location);

    EXPECT_EQ (log.loaded, std::vector<bool> { false });   // at once, on this thread
    EXPECT_TRUE (log.started.isEmpty());
    EXPECT_FALSE (track.isLoadingSample());
}

TEST_F (TapeTrackLoading, UserLoadOntoARepitchedClipFitsTheClipToTheSample)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "old", 44100)));
    // Every clip setting is moved away from its default so the user load can be seen to reset or
    // keep each one.
    track.setPitch (2.0f);
    track.setStart (3.0f);
    track.setEnd (9.0f);
    track.setOffset (1.0f);
    track.setFadeIn (0.5f);
    track.setFadeOut (0.25f);
    track.setFadeInCurve (0.9f);
    track.setFadeOutCurve (0.1f);
    track.setSourceLoopStart (0.2f);
    track.setSourceLoopEnd (0.7f);

    track.setLoadInitiatedByUser (true);
    ASSERT_TRUE (load (writeSine (Format::wav, "new", 22050)));

    EXPECT_FLOAT_EQ (track.getStart(), 3.0f);
    EXPECT_FLOAT_EQ (track.getOffset(), 3.0f);
    EXPECT_FLOAT_EQ (track.getPitch(), 1.0f);
    // The new sample lasts 22050 / 44100 = 0.5 s at pitch 1, so the end is the kept start of 3
    // plus 0.5.
    EXPECT_FLOAT_EQ (track.getEnd(), 3.5f);
    // The loop spans the whole new sample, and fades and curves go back to 0 and 0.5.
    EXPECT_FLOAT_EQ (track.getSourceLoopStart(), 0.0f);
    EXPECT_FLOAT_EQ (track.getSourceLoopEnd(), 0.5f);
    EXPECT_FLOAT_EQ (track.getPitchedSampleLength(), 0.5f);
    EXPECT_EQ (track.getFadeIn(), 0.0f);
    EXPECT_EQ (track.getFadeOut(), 0.0f);
    EXPECT_EQ (track.getFadeInCurve(), 0.5f);
    EXPECT_EQ (track.getFadeOutCurve(), 0.5f);
}

TEST_F (TapeTrackLoading, RestoredClipKeepsItsSettingsAndOnlyLosesAnUnfittingLoop)
{
    track.setStart (1.0f);
    // An end 4 ms after the start, shorter than the 10 ms shortest clip.
    track.setEnd (1.004f);
    track.setOffset (0.5f);
    track.setFadeIn (0.2f);
    track.setPitch (1.5f);
    // A loop from 5 s to 7 s cannot fit a 0.5 s sample.
    track.setSourceLoopStart (5.0f);
    track.setSourceLoopEnd (7.0f);

    track.setLoadInitiatedByUser (false);
    ASSERT_TRUE (load (writeSine (Format::wav, "restored", 22050)));

    EXPECT_FLOAT_EQ (track.getStart(), 1.0f);
    EXPECT_FLOAT_EQ (track.getEnd(), 1.01f);   // lengthened to the shortest clip
    EXPECT_FLOAT_EQ (track.getOffset(), 0.5f);
    EXPECT_FLOAT_EQ (track.getFadeIn(), 0.2f);
    EXPECT_FLOAT_EQ (track.getPitch(), 1.5f);
    // Only the loop that did not fit is reset, to the whole 0.5 s sample.
    EXPECT_FLOAT_EQ (track.getSourceLoopStart(), 0.0f);
    EXPECT_FLOAT_EQ (track.getSourceLoopEnd(), 0.5f);
    EXPECT_FLOAT_EQ (track.getSamplePlayer().getLoopEnd(), 0.5f);
}

TEST_F (TapeTrackLoading, MissingInputInstallsAnEmptySampleAndFailsAtOnce)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "present", 4410)));
    // The start is moved so the check below can see it kept.
    track.setStart (2.0f);

    const auto missing = SampleLocation::fromFile (TestSupport::getTestRoot().getChildFile ("gone/missing.wav"));
    // A missing file fails when requestLoad is called, and the loader is never started for it.
    track.requestLoad (ClipData::openInput (missing, nullptr), missing);
    EXPECT_EQ (log.failed, juce::StringArray ("missing"));   // at once, without the loader
    EXPECT_TRUE (log.started.contains ("present"));
    EXPECT_FALSE (log.started.contains ("missing"));

    // The step installs the empty sample.
    step();
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
    EXPECT_EQ (track.getStart(), 2.0f);   // the clip waits for its sample to be found
    // The track still holds the missing location.
    EXPECT_EQ (track.getSampleLocation(), missing);
}

TEST_F (TapeTrackLoading, ClearingEmptiesTheTrackAndResetsTheClip)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "cleared", 4410)));
    track.setStart (2.0f);
    track.setPitch (0.5f);

    track.clearSample();
    // The location and name are emptied as soon as clearSample returns.
    EXPECT_EQ (track.getSampleLocation().kind, SampleLocation::none);
    EXPECT_TRUE (track.getSampleName().isEmpty());
    // The empty sample arrives later as a load result, reported as installed.
    ASSERT_TRUE (waitForResult());

    EXPECT_EQ (log.loaded.back(), true);
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
    EXPECT_EQ (track.getStart(), 0.0f);
    EXPECT_EQ (track.getEnd(), 0.0f);
    EXPECT_EQ (track.getPitch(), 1.0f);
}

TEST_F (TapeTrackLoading, DisplayNamesFollowTheLocation)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "Kick 01", 4410)));
    // Each change of the override sends one name-change notice.
    track.setDisplayNameOverride (juce::String ("Thump"));
    EXPECT_EQ (track.getDisplayName(), "Thump");
    EXPECT_EQ (log.nameChanges, 1);

    track.setDisplayNameOverride (std::nullopt);
    EXPECT_EQ (track.getDisplayName(), "Kick 01");
    EXPECT_EQ (log.nameChanges, 2);
}

//==================================================================================================
namespace
{
    class TapeTrackPackLoading : public TapeTrackLoading
    {
    protected:
        // Builds a pack holding one WAV twice, added with the flag set and clear, writes it into
        // the default pack folder and scans the registry so the pack can be found.
        void SetUp() override
        {
            written = AudioFixtures::sine (2, 8820, sampleRate, 441.0, 0.5f);
            const auto wav = AudioFixtures::encode (Format::wav, written, sampleRate);

            CrateKitWriter writer (2);
            writer.setManifest ("Test Pack", "1.0.0", "Tin Heron");
            ASSERT_TRUE (writer.addSample ("Drum Samples/kick.wav", wav, true));
            ASSERT_TRUE (writer.addSample ("Loose/plain.wav", wav, false));

            const auto folder = CrateKitRegistry::getDefaultCrateKitFolder();
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_TRUE (writer.writeTo (folder.getChildFile ("TestPack.cratekit")).wasOk());

            registry = CrateKitRegistry::getInstance();
            scan();
            ASSERT_NE (registry->findCrateKit ("TestPack"), nullptr);

            // Requests through clip.loadSample reach this track and look pack locations up in this
            // registry.
            clip.setTargets (&track, nullptr, registry.get());
        }

        void scan()
        {
            // Marks done when the registry announces a change, which ends the wait for the scan.
            struct Published : CrateKitRegistry::Listener
            {
                void crateKitRegistryChanged() override   { done = true; }
                bool done = false;
            } published;

            registry->addListener (&published);
            registry->requestScan();
            // The listener is removed before it goes out of scope.
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return published.done; }));
            registry->removeListener (&published);
        }

        bool loadPackSample (const juce::String& path)
        {
            // Pack locations name the pack and the sample's path without its extension.
            clip.loadSample (SampleLocation (SampleLocation::pack, "TestPack", path, 0));
            return waitForResult();
        }

        juce::AudioBuffer<float> written;
        std::shared_ptr<CrateKitRegistry> registry;
        ClipData clip;
    };

    class TapeTrackPackPaths : public TapeTrackPackLoading, public ::testing::WithParamInterface<const char*> {};
}

TEST_P (TapeTrackPackPaths, ScrambledPackSampleLoadsThroughTheRegistry)
{
    ASSERT_TRUE (loadPackSample (GetParam()));
    ASSERT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSampleName(), "kick");

    const auto mono = track.getMonoSampleBuffer();
    ASSERT_EQ (mono.getNumSamples(), 8820);
    for (int i = 0; i < 8820; i += 97)
        EXPECT_NEAR (mono.getSample (0, i), 0.5f * (written.getSample (0, i) + written.getSample (1, i)), 1.0e-4f) << i;
}

// Only a leading "Samples/" names the pack's samples folder; a folder of the pack may hold the
// word too.
INSTANTIATE_TEST_SUITE_P (Paths, TapeTrackPackPaths,
                          ::testing::Values ("Drum Samples/kick", "Samples/Drum Samples/kick"));

TEST_F (TapeTrackPackLoading, PlainPackSampleLoadsAndKeepsItsOwnName)
{
    track.setDisplayNameOverride (juce::String ("Mine"));
    ASSERT_TRUE (loadPackSample ("Samples/Loose/plain"));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    // Loading the pack sample drops the override set before it.
    EXPECT_FALSE (track.getDisplayNameOverride().has_value());
    EXPECT_EQ (track.getDisplayName(), "plain");

    track.setDisplayNameOverride (juce::String ("Mine again"));
    // An override set after that load is not kept.
    EXPECT_FALSE (track.getDisplayNameOverride().has_value());
}

namespace
{
    // Zeros with a marker byte every kilobyte (so that deflating them stays within the ratio a
    // pack archive is allowed), made as they are read.
    class MostlyZeros final : public juce::InputStream
    {
    public:
        // The bytes are produced as they are read, so the whole entry never exists in memory.
        explicit MostlyZeros (juce::int64 lengthInBytes) : length (lengthInBytes) {}

        juce::int64 getTotalLength() override            { return length; }
        juce::int64 getPosition() override               { return position; }
        bool isExhausted() override                      { return position >= length; }
        // Positions are clamped to 0 through the length, and the move always succeeds.
        bool setPosition (juce::int64 newPosition) override { position = juce::jlimit ((juce::int64) 0, length, newPosition); return true; }

        int read (void* destination, int maxBytes) override
        {
            const auto count = (int) juce::jmin ((juce::int64) maxBytes, length - position);
            auto* bytes = static_cast<juce::uint8*> (destination);
            std::fill (bytes, bytes + count, juce::uint8 (0));

            // The first marker is the first multiple of 1024 at or after the position: a read from
            // 1000 places one at 1024 with value 1 + 1 % 200 = 2.
            for (auto marker = (position + 1023) / 1024 * 1024; marker < position + count; marker += 1024)
                bytes[marker - position] = (juce::uint8) (1 + (marker / 1024) % 200);

            position += count;
            return count;
        }

    private:
        const juce::int64 length;
        juce::int64 position = 0;
    };

    // ru_maxrss, the process's peak resident size, which Linux reports in kilobytes.
    long peakResidentKilobytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
}

TEST_F (TapeTrackPackLoading, PackSamplesAreStreamedNotReadWhole)
{
    // A quarter of a gigabyte that deflates to a megabyte or two: read whole, it would take as much
    // memory.
    constexpr juce::int64 entryBytes = (juce::int64) 256 * 1024 * 1024;
    const auto pack = CrateKitRegistry::getDefaultCrateKitFolder().getChildFile ("ZeroPack.cratekit");
    {
        juce::ZipFile::Builder builder;
        // The builder takes the stream and compresses it at level 6 under the pack's samples
        // folder.
        builder.addEntry (new MostlyZeros (entryBytes), 6, "Samples/Zeros.wav", juce::Time());
        juce::FileOutputStream out (pack);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    // The pack must be under 1% of the entry, about 2.7 MB.
    ASSERT_LT (pack.getSize(), entryBytes / 100);
    scan();
    ASSERT_NE (registry->findCrateKit ("ZeroPack"), nullptr);

    const auto peakBefore = peakResidentKilobytes();
    clip.loadSample (SampleLocation (SampleLocation::pack, "ZeroPack", "Zeros", 0));
    ASSERT_TRUE (waitForResult());

    // Zeros carry no audio signature, so the entry fails as not audio.
    EXPECT_EQ (log.failed, juce::StringArray ("Zeros"));
    EXPECT_TRUE (track.getLoadFailureMessage().contains ("not audio")) << track.getLoadFailureMessage();

    // The address sanitizer keeps freed memory in quarantine, which the peak would count.
   #if ! defined (__SANITIZE_ADDRESS__)
    EXPECT_LT (peakResidentKilobytes() - peakBefore, 128 * 1024);
   #else
    juce::ignoreUnused (peakBefore);
   #endif
}

TEST_F (TapeTrackPackLoading, MissingPackOrSampleFails)
{
    clip.loadSample (SampleLocation (SampleLocation::pack, "NoSuchPack", "Drum Samples/kick", 0));
    // A missing pack fails when loadSample is called, named by the sample's last path part.
    EXPECT_EQ (log.failed, juce::StringArray ("kick"));

    // The pack exists, but it holds no sample at that path.
    clip.loadSample (SampleLocation (SampleLocation::pack, "TestPack", "Samples/Drum/kick", 0));
    EXPECT_EQ (log.failed.size(), 2);
    // Neither failure ever started the loader.
    EXPECT_TRUE (log.started.isEmpty());
}
