#include "engine/ClipData.h"
#include "engine/TapeTrack.h"
#include "library/CrateKitRegistry.h"
#include "library/CrateKitWriter.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <ostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    using AudioFixtures::Format;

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
        struct Watch
        {
            juce::WaitableEvent reachedGate, openGate;
            std::atomic<juce::int64> bytesRead { 0 };
            std::atomic<bool> destroyed { false };
        };

        enum class AtGate { pass, wait, askThreadToExit };

        WatchedStream (juce::MemoryBlock data, juce::int64 gateAt, AtGate gateAction, Watch& watchToUse)
            : bytes (std::move (data)), inner (bytes, false), gate (gateAt), action (gateAction), watch (watchToUse)
        {
        }

        ~WatchedStream() override   { watch.destroyed = true; }

        juce::int64 getTotalLength() override        { return inner.getTotalLength(); }
        bool isExhausted() override                  { return inner.isExhausted(); }
        juce::int64 getPosition() override           { return inner.getPosition(); }
        bool setPosition (juce::int64 pos) override  { return inner.setPosition (pos); }

        int read (void* destination, int maxBytes) override
        {
            if (inner.getPosition() >= gate && ! gatePassed)
            {
                gatePassed = true;
                watch.reachedGate.signal();

                if (action == AtGate::wait)
                    watch.openGate.wait (5000);
                else if (action == AtGate::askThreadToExit)
                    juce::Thread::getCurrentThread()->signalThreadShouldExit();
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
        TapeTrackLoading() : transport (1234), track (1, transport, 1)
        {
            TestSupport::clearTestRoot();
            transport.prepareToPlay (sampleRate);
            track.prepareToPlay (sampleRate);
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
            const auto before = log.loaded.size() + (size_t) log.failed.size();
            return TestSupport::pumpMessagesUntil ([&]
            {
                step();
                return log.loaded.size() + (size_t) log.failed.size() > before;
            }, 10000);
        }

        void step()
        {
            transport.process();
            io.clear();
            track.process (io, sends, sends, false);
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

    track.setLoadInitiatedByUser (true);
    ASSERT_TRUE (load (file));
    ASSERT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_TRUE (log.failed.isEmpty());
    EXPECT_EQ (log.started, juce::StringArray ("tone"));
    EXPECT_FALSE (track.isLoadingSample());
    EXPECT_EQ (track.getSampleName(), "tone");
    EXPECT_EQ (track.getSourceSampleRate(), sampleRate);

    const auto mono = track.getMonoSampleBuffer();
    if (c.format == Format::mp3)
    {
        // Silent frames of 1152 samples: at least the length written, all silence.
        EXPECT_GE (mono.getNumSamples(), 22050);
        EXPECT_EQ (mono.getMagnitude (0, 0, mono.getNumSamples()), 0.0f);
        return;
    }

    ASSERT_EQ (mono.getNumSamples(), 22050);
    EXPECT_FLOAT_EQ (track.getSampleLength(), 0.5f);
    EXPECT_FLOAT_EQ (track.getEnd(), 0.5f);   // a user load fits the clip

    double worst = 0.0;
    for (int i = 0; i < 22050; ++i)
    {
        const auto expected = 0.5 * (written.getSample (0, i) + written.getSample (1, i));
        worst = std::max (worst, std::abs (expected - mono.getSample (0, i)));
    }
    EXPECT_LT (worst, c.maxError);
}

INSTANTIATE_TEST_SUITE_P (AllFormats, TapeTrackFormats,
                          ::testing::Values (FormatCase { Format::wav, 1.0e-4 }, FormatCase { Format::aiff, 1.0e-4 },
                                             FormatCase { Format::flac, 1.0e-4 }, FormatCase { Format::ogg, 0.05 },
                                             FormatCase { Format::mp3, 0.0 }),
                          [] (const auto& info) { return AudioFixtures::extensionOf (info.param.format).toStdString(); });

TEST_F (TapeTrackLoading, LoaderTriesFormatsOnTheContentInTheirOrder)
{
    // The same WAV data under another extension still loads.
    const auto wav = writeSine (Format::wav, "disguised", 4410);
    const auto renamed = wav.getSiblingFile ("disguised.ogg");
    ASSERT_TRUE (wav.moveFileTo (renamed));

    ASSERT_TRUE (load (renamed));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 4410);
}

TEST_F (TapeTrackLoading, TextFileNamedWavFailsAndTheOldSamplePlaysOn)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "good", 8820)));

    const auto text = AudioFixtures::writeText ("notes.wav", "These are not the samples you are looking for.\n");
    ASSERT_TRUE (load (text));

    EXPECT_EQ (log.failed, juce::StringArray ("notes"));
    EXPECT_TRUE (track.hasSampleLoadingFailed());
    EXPECT_FALSE (track.isLoadingSample());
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
    ASSERT_TRUE (load (writeSine (Format::wav, "before", 4410)));

    ASSERT_TRUE (load (writeSine (Format::wav, "short", c.numSamples)));
    EXPECT_EQ (track.hasSampleLoadingFailed(), ! c.loads);
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), c.loads ? c.numSamples : 4410);
}

INSTANTIATE_TEST_SUITE_P (Lengths, TapeTrackShortest,
                          ::testing::Values (LengthCase { 396, false },    // 0.009 s
                                             LengthCase { 440, false },
                                             LengthCase { 441, true }));   // 0.01 s

TEST_F (TapeTrackLoading, DeliveredSamplesAreCheckedToo)
{
    track.deliverDecodedSample (juce::AudioBuffer<float> (0, 1000), sampleRate);
    track.deliverDecodedSample (juce::AudioBuffer<float> (2, 1000), 0.0);
    track.deliverDecodedSample (juce::AudioBuffer<float> (2, 1000), std::numeric_limits<double>::quiet_NaN());
    track.deliverDecodedSample (juce::AudioBuffer<float> (1, 440), sampleRate);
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
    track.requestLoad (std::make_unique<WatchedStream> (first, 4096, WatchedStream::AtGate::wait, watch), firstLocation);
    ASSERT_TRUE (watch.reachedGate.wait (5000));

    // The loader is held inside the first decode while the second request arrives.
    const auto secondLocation = SampleLocation::fromFile (second);
    track.requestLoad (ClipData::openInput (secondLocation, nullptr), secondLocation);
    watch.openGate.signal();

    ASSERT_TRUE (waitForResult());
    EXPECT_TRUE (watch.destroyed.load());
    for (int i = 0; i < 5; ++i)
        step();
    TestSupport::pumpMessages (60);

    EXPECT_EQ (log.started, juce::StringArray ({ "first", "second" }));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_TRUE (log.failed.isEmpty());
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 8820);
    EXPECT_EQ (track.getSampleName(), "second");
}

TEST_F (TapeTrackLoading, LoaderGivesUpBetweenChunksWhenAskedToStopAndStartsAgainLater)
{
    const auto big = AudioFixtures::encode (Format::wav, AudioFixtures::constant (2, 8 * TapeTrack::LoaderThread::chunkFrames, 0.1f),
                                            sampleRate);
    WatchedStream::Watch watch;
    const SampleLocation location (SampleLocation::file, {}, "/big.wav", 0);
    track.requestLoad (std::make_unique<WatchedStream> (big, 4096, WatchedStream::AtGate::askThreadToExit, watch), location);

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return watch.destroyed.load(); }));
    step();

    // At most the chunk that was being read when the stop came: far from the whole file.
    EXPECT_LT (watch.bytesRead.load(), (juce::int64) big.getSize() / 4);
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
    EXPECT_TRUE (log.loaded.empty());

    ASSERT_TRUE (load (writeSine (Format::wav, "after", 4410)));
    EXPECT_EQ (log.loaded, std::vector<bool> { true });
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 4410);
}

TEST_F (TapeTrackLoading, SameLocationAfterAGoodLoadDecodesNothing)
{
    const auto file = writeSine (Format::wav, "again", 4410);
    ASSERT_TRUE (load (file));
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
    EXPECT_FLOAT_EQ (track.getEnd(), 3.5f);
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
    track.setEnd (1.004f);
    track.setOffset (0.5f);
    track.setFadeIn (0.2f);
    track.setPitch (1.5f);
    track.setSourceLoopStart (5.0f);
    track.setSourceLoopEnd (7.0f);

    track.setLoadInitiatedByUser (false);
    ASSERT_TRUE (load (writeSine (Format::wav, "restored", 22050)));

    EXPECT_FLOAT_EQ (track.getStart(), 1.0f);
    EXPECT_FLOAT_EQ (track.getEnd(), 1.01f);   // lengthened to the shortest clip
    EXPECT_FLOAT_EQ (track.getOffset(), 0.5f);
    EXPECT_FLOAT_EQ (track.getFadeIn(), 0.2f);
    EXPECT_FLOAT_EQ (track.getPitch(), 1.5f);
    EXPECT_FLOAT_EQ (track.getSourceLoopStart(), 0.0f);
    EXPECT_FLOAT_EQ (track.getSourceLoopEnd(), 0.5f);
    EXPECT_FLOAT_EQ (track.getSamplePlayer().getLoopEnd(), 0.5f);
}

TEST_F (TapeTrackLoading, MissingInputInstallsAnEmptySampleAndFailsAtOnce)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "present", 4410)));
    track.setStart (2.0f);

    const auto missing = SampleLocation::fromFile (TestSupport::getTestRoot().getChildFile ("gone/missing.wav"));
    track.requestLoad (ClipData::openInput (missing, nullptr), missing);
    EXPECT_EQ (log.failed, juce::StringArray ("missing"));   // at once, without the loader
    EXPECT_TRUE (log.started.contains ("present"));
    EXPECT_FALSE (log.started.contains ("missing"));

    step();
    EXPECT_EQ (track.getSamplePlayer().getNumSamples(), 0);
    EXPECT_EQ (track.getStart(), 2.0f);   // the clip waits for its sample to be found
    EXPECT_EQ (track.getSampleLocation(), missing);
}

TEST_F (TapeTrackLoading, ClearingEmptiesTheTrackAndResetsTheClip)
{
    ASSERT_TRUE (load (writeSine (Format::wav, "cleared", 4410)));
    track.setStart (2.0f);
    track.setPitch (0.5f);

    track.clearSample();
    EXPECT_EQ (track.getSampleLocation().kind, SampleLocation::none);
    EXPECT_TRUE (track.getSampleName().isEmpty());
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
            struct Published : CrateKitRegistry::Listener
            {
                void crateKitRegistryChanged() override   { done = true; }
                bool done = false;
            } published;

            registry->addListener (&published);
            registry->requestScan();
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return published.done; }));
            registry->removeListener (&published);
            ASSERT_NE (registry->findCrateKit ("TestPack"), nullptr);

            clip.setTargets (&track, nullptr, registry.get());
        }

        bool loadPackSample (const juce::String& path)
        {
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
    EXPECT_FALSE (track.getDisplayNameOverride().has_value());
    EXPECT_EQ (track.getDisplayName(), "plain");

    track.setDisplayNameOverride (juce::String ("Mine again"));
    EXPECT_FALSE (track.getDisplayNameOverride().has_value());
}

TEST_F (TapeTrackPackLoading, MissingPackOrSampleFails)
{
    clip.loadSample (SampleLocation (SampleLocation::pack, "NoSuchPack", "Drum Samples/kick", 0));
    EXPECT_EQ (log.failed, juce::StringArray ("kick"));

    clip.loadSample (SampleLocation (SampleLocation::pack, "TestPack", "Samples/Drum/kick", 0));
    EXPECT_EQ (log.failed.size(), 2);
    EXPECT_TRUE (log.started.isEmpty());
}
