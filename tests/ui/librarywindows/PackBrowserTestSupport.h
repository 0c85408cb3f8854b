#pragma once

#include "library/CrateKitWriter.h"
#include "support/AudioFixtures.h"
#include "support/FakeDesktopServices.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestHttpServer.h"
#include "ui/editor/FaceTestSupport.h"
#include "ui/librarywindows/CrateKitDisplay.h"
#include <juce_cryptography/juce_cryptography.h>
#include <atomic>

/** The face over a real processor with the pack browser in it, a catalogue service on this
    machine and a desktop that opens and trashes nothing. The content library has finished its
    first scan before the test begins. */
class PackBrowserTest : public FaceWindowTest
{
protected:
    static constexpr int waitMs = 20000;
    static constexpr double toneRate = 44100.0;

    /** A catalogue entry as the service lists it. */
    struct CatalogEntry
    {
        juce::String id, packID, displayName, version { "1.0.0" }, developer { "Tin Heron" }, website;
        int formatVersion = 2;
        bool requiresPurchase = false;
        juce::MemoryBlock bytes;      // empty: nothing is served, and the size is unknown
    };

    void SetUp() override
    {
        FaceWindowTest::SetUp();

        // The processor passes the registry's snapshots on once it has been prepared.
        processor->prepareToPlay (48000.0, 512);
        ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
        ASSERT_TRUE (processor->getCrateKitDownloadManager().setCatalogServiceUrl (server.getBaseUrl()));
        serveCatalog ({});
        processor->getCrateKitRegistry()->setScanHookForTesting ([this] (const juce::File&) { ++packsScanned; });
    }

    void TearDown() override
    {
        processor->getCrateKitRegistry()->setScanHookForTesting (nullptr);
        FaceWindowTest::TearDown();
    }

    /** True once the registry has read a pack file since the count was last reset (every scan
        reads the built-in pack). */
    bool waitForScan()
    {
        return TestSupport::pumpMessagesUntil ([this] { return packsScanned.load() > 0; }, waitMs);
    }

    CrateKitDisplay& browser() { return face->getPackBrowser(); }

    /** A pack file with one patch, as the service or a folder holds it. */
    static juce::MemoryBlock packBytes (const juce::String& name, const juce::String& version, const juce::String& url = {},
                                        int sampleFrames = 0)
    {
        CrateKitWriter writer;
        writer.setManifest (name, version, "Tin Heron", url);
        if (sampleFrames > 0)
            EXPECT_TRUE (writer.addSample ("Tones/Sine.wav", AudioFixtures::encode (AudioFixtures::Format::wav,
                                                                                   AudioFixtures::sine (2, sampleFrames, 48000.0, 220.0, 0.5f),
                                                                                   48000.0), false));
        EXPECT_TRUE (writer.addPatch ("Keys/" + name + " Keys", "<Reelhouse Name=\"" + name + " Keys\" stateFormatVersion=\"2\"/>"));
        const auto file = TestSupport::getTestRoot().getChildFile ("Written").getNonexistentChildFile ("pack", ".cratekit");
        EXPECT_TRUE (writer.writeTo (file).wasOk());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.deleteFile();
        return bytes;
    }

    /** Writes a pack into a folder as packID.cratekit. */
    static juce::File writePack (const juce::File& folder, const juce::String& packID, const juce::String& version,
                                 const juce::String& url = {})
    {
        const auto file = folder.getChildFile (packID + ".cratekit");
        folder.createDirectory();
        const auto bytes = packBytes (packID, version, url);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** Serves the catalogue with these entries and their pack files. */
    void serveCatalog (const std::vector<CatalogEntry>& entries)
    {
        juce::Array<juce::var> packs;
        for (const auto& entry : entries)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", entry.id);
            object->setProperty ("packID", entry.packID);
            object->setProperty ("displayName", entry.displayName);
            object->setProperty ("developer", entry.developer);
            object->setProperty ("version", entry.version);
            object->setProperty ("formatVersion", entry.formatVersion);
            object->setProperty ("fileName", entry.packID + ".cratekit");
            object->setProperty ("websiteUrl", entry.website);
            if (! entry.bytes.isEmpty())
            {
                const auto path = "/packs/" + entry.id;
                server.serve (path, TestHttpServer::Response::bytes (entry.bytes));
                object->setProperty ("downloadUrl", server.url (path));
                object->setProperty ("sizeBytes", (juce::int64) entry.bytes.getSize());
                object->setProperty ("sha256", juce::SHA256 (entry.bytes).toHexString());
            }
            auto* access = new juce::DynamicObject();
            access->setProperty ("requiresPurchase", entry.requiresPurchase);
            object->setProperty ("access", juce::var (access));
            packs.add (juce::var (object));
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("packs", packs);
        server.serve (CrateKitDownloadManager::catalogPath, TestHttpServer::Response::text (200, juce::JSON::toString (juce::var (root))));
    }

    /** A second of a sine as a WAV file below the test root. */
    static juce::File writeTone (const juce::String& relativePath)
    {
        const auto file = TestSupport::getTestRoot().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        const auto bytes = AudioFixtures::encode (AudioFixtures::Format::wav, AudioFixtures::sine (1, (int) toneRate, toneRate, 220.0, 0.5f),
                                                  toneRate);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** Sets the session as a host state: the tracks' locations (empty for none) and the name. */
    void setSession (const std::vector<juce::String>& locations, const juce::String& name = "Session",
                     const juce::String& firstTrackName = {})
    {
        juce::ValueTree root ("Reelhouse");
        root.setProperty ("stateFormatVersion", 2, nullptr);
        root.setProperty ("Name", name, nullptr);
        juce::ValueTree tracks ("Tracks");
        for (int number = 1; number <= 4; ++number)
        {
            juce::ValueTree sample ("Sample");
            sample.setProperty ("location", (size_t) number <= locations.size() ? locations[(size_t) number - 1] : juce::String(), nullptr);
            sample.setProperty ("end", 1.0, nullptr);
            if (number == 1 && firstTrackName.isNotEmpty())
                sample.setProperty ("displayNameOverride", firstTrackName, nullptr);
            juce::ValueTree track ("Track");
            track.setProperty ("number", number, nullptr);
            track.appendChild (sample, nullptr);
            tracks.appendChild (track, nullptr);
        }
        root.appendChild (tracks, nullptr);
        const auto state = ProcessorTestSupport::hostState (root.toXmlString());
        processor->setStateInformation (state.getData(), (int) state.getSize());
        waitForSamples();
    }

    /** Runs audio until every track has taken its sample. */
    void waitForSamples()
    {
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this]
        {
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            for (int track = 1; track <= 4; ++track)
                if (processor->getTrack (track)->isLoadingSample())
                    return false;
            return true;
        }, waitMs));
    }

    static juce::String fileLocation (const juce::File& file) { return SampleLocation::fromFile (file).toString(); }

    /** Scans the folders of the "path" preference as well, and waits for the scan's snapshot to
        reach the windows. */
    void scanAlso (const juce::File& folder)
    {
        juce::FileSearchPath path (processor->getPreferences().getSearchPath());
        path.addIfNotAlreadyThere (folder);
        processor->getPreferences().setSearchPath (path);
        rescanAndWait();
    }

    void rescanAndWait()
    {
        auto* registry = processor->getCrateKitRegistry();
        processor->rescanCrateKits();
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([registry] { return ! registry->isScanning(); }, waitMs));
        TestSupport::pumpMessages (50);   // the processor passes the snapshot on asynchronously
    }

    /** Opens the face and the browser on a view. */
    void openBrowser (int view)
    {
        openFace();
        processor->showView (view);
        ASSERT_TRUE (browser().isVisible());
    }

    /** Clicks a list box's row through the window. */
    void clickRow (juce::ListBox& list, int row)
    {
        const auto bounds = list.getRowPosition (row, true);
        const auto centre = bounds.getCentre().toFloat();
        mouse (list, centre, false);
        mouse (list, centre, true);
        mouse (list, centre, false);
    }

    /** Writes the face as it shows now. */
    void writeSnapshot (const juce::String& fileName)
    {
        TestSupport::pumpMessages (100);
        ASSERT_TRUE (UiTestSupport::writeSnapshot (wrapper.createComponentSnapshot (wrapper.getLocalBounds(), true, 1.0f), fileName));
    }

    TestHttpServer server;
    FakeDesktopServices desktop;
    std::atomic<int> packsScanned { 0 };
};
