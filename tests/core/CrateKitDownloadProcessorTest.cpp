/*
 * Runs the download path against a local HTTP server. A pack built by CrateKitWriter is served
 * beside a JSON catalog, and the processor's download manager fetches both. The registry must then
 * list the pack from the user folder. The test then loads the pack's patch, pumps audio blocks
 * until track 1 has its sample, plays a note and checks the output level. Each wait pumps the
 * message loop for at most waitMs.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "library/CrateKitWriter.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include <juce_cryptography/juce_cryptography.h>
#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int waitMs = 20000;
    const juce::String packID { "Sine Tones" };
    const juce::String patchPath { "Keys/Sine" };

    // A pack whose one patch puts a one-second sine from the pack on track 1.
    juce::MemoryBlock makePack()
    {
        CrateKitWriter writer;
        writer.setManifest ("Sine Tones", "1.0.0", "Tin Heron");

        // Two channels of 48000 frames at 48 kHz: one second of a 220 Hz sine at amplitude 0.5.
        const auto tone = AudioFixtures::sine (2, (int) sampleRate, sampleRate, 220.0, 0.5f);
        EXPECT_TRUE (writer.addSample ("Tones/Sine.wav", AudioFixtures::encode (AudioFixtures::Format::wav, tone, sampleRate), true));

        juce::ValueTree patch ("Reelhouse", { { "Name", "Sine" }, { "stateFormatVersion", 2 }, { "tapeLengthMode", 0 } });
        juce::ValueTree tracks ("Tracks");
        juce::ValueTree track ("Track", { { "number", 1 } });
        // The location names the pack by packID and the sample by its path inside the pack,
        // without the ".wav" extension. start, end and sourceLoopEnd span the one second of the
        // file.
        track.appendChild (juce::ValueTree ("Sample", { { "location", "pack://" + packID + "/Tones/Sine" },
                                                        { "start", 0.0 }, { "end", 1.0 }, { "offset", 0.0 },
                                                        { "sourceLoopStart", 0.0 }, { "sourceLoopEnd", 1.0 },
                                                        { "pitch", 1.0 } }), nullptr);
        tracks.appendChild (track, nullptr);
        patch.appendChild (tracks, nullptr);
        EXPECT_TRUE (writer.addPatch (patchPath, patch.toXmlString()));

        // The pack goes to disk and is read back, so the served bytes are exactly those of a
        // written .cratekit file.
        const auto file = TestSupport::getTestRoot().getChildFile ("Served").getChildFile (packID + ".cratekit");
        EXPECT_TRUE (writer.writeTo (file).wasOk());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}

TEST (CrateKitDownloadProcessorTest, ADownloadedPackInstallsAndItsPatchPlays)
{
    TestSupport::clearTestRoot();
    TestHttpServer server;
    const auto pack = makePack();
    server.serve ("/packs/sine", TestHttpServer::Response::bytes (pack));

    auto* item = new juce::DynamicObject();
    item->setProperty ("id", "sine-1");
    item->setProperty ("packID", packID);
    item->setProperty ("displayName", "Sine Tones");
    item->setProperty ("fileName", packID + ".cratekit");
    // Size and SHA-256 come from the same bytes the server returns, so the catalog entry matches
    // the download.
    item->setProperty ("sizeBytes", (juce::int64) pack.getSize());
    item->setProperty ("sha256", juce::SHA256 (pack).toHexString());
    item->setProperty ("downloadUrl", server.url ("/packs/sine"));
    auto* root = new juce::DynamicObject();
    // Each var takes ownership of its raw DynamicObject through the reference count, so nothing
    // here is deleted by hand.
    root->setProperty ("packs", juce::Array<juce::var> { juce::var (item) });
    server.serve (CrateKitDownloadManager::catalogPath, TestHttpServer::Response::text (200, juce::JSON::toString (juce::var (root))));

    auto processor = std::make_unique<ReelhouseAudioProcessor>();
    processor->prepareToPlay (sampleRate, 512);
    ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));

    auto& downloads = processor->getCrateKitDownloadManager();
    ASSERT_TRUE (downloads.setCatalogServiceUrl (server.getBaseUrl()));
    downloads.requestCatalogIfNeeded();
    // requestCatalogIfNeeded only starts the fetch, and catalogLoaded turns true later, so the
    // message loop must be pumped.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return downloads.getSnapshot().catalogLoaded; }, waitMs));

    downloads.enqueueDownload ("sine-1");
    auto* registry = processor->getCrateKitRegistry();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return registry->findCrateKit (packID) != nullptr; }, waitMs));

    const auto kit = registry->findCrateKit (packID);
    EXPECT_EQ (kit->getInfo().file, registry->getUserCrateKitFolder().getChildFile (packID + ".cratekit"));
    EXPECT_TRUE (kit->getInfo().isInUserFolder);
    EXPECT_EQ (downloads.getSnapshot().jobs.at (0).state, CrateKitDownloadManager::JobState::installed);

    auto stream = kit->createPatchStream (patchPath);
    ASSERT_NE (stream, nullptr);
    ASSERT_EQ (processor->loadPatch (*stream, "Sine", packID, 2, true, patchPath).status, StateFormatResult::applicable);

    auto* track = processor->getTrack (1);
    const auto run = [&] (const juce::MidiBuffer& midi)
    {
        // processBlock works in place on one buffer, so it gets the larger of the input and output
        // channel counts.
        juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
        buffer.clear();
        auto events = midi;
        processor->processBlock (buffer, events);
        return buffer.getMagnitude (0, 0, 512);
    };

    // The predicate processes a block on each check, so audio keeps running while the sample
    // loads.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { run ({}); return ! track->isLoadingSample(); }, waitMs));
    ASSERT_FALSE (track->hasSampleLoadingFailed());
    EXPECT_EQ (track->getSampleLocation().toString(), "pack://" + packID + "/Tones/Sine");

    juce::MidiBuffer key;
    key.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    run (key);

    float loudest = 0.0f;
    // 40 blocks of 512 make 20480 samples, about 0.43 s at 48 kHz, which lies well inside the
    // one-second tone.
    for (int block = 0; block < 40; ++block)
        loudest = juce::jmax (loudest, run ({}));
    EXPECT_GT (loudest, 0.1f);   // the tape's noise alone stays near 0.006

    processor.reset();
}
