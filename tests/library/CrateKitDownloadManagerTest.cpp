/*
 * Integration tests for CrateKitDownloadManager against a local TestHttpServer. They cover
 * catalogue loading and its error texts, the job lifecycle from queued through downloading,
 * verifying and installing, cancelling, file names that could escape the install folder, partial
 * files, queue order, and the clean-up requests offered when a pack replaces a copy elsewhere. The
 * fixture clears the test root, gives the manager a Handler that supplies the install folder and
 * records installs, and points it at the server. Tests serve packs and a catalogue, call
 * loadCatalog, enqueue jobs and pump the message loop until a job ends, reading everything back
 * from getSnapshot.
 */
#include "library/CrateKitDownloadManager.h"
#include "library/CrateKitRegistry.h"
#include "library/PackFixtures.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include <juce_cryptography/juce_cryptography.h>
#include <gtest/gtest.h>
#include <filesystem>

namespace
{
    using Manager = CrateKitDownloadManager;
    using JobState = Manager::JobState;
    using Response = TestHttpServer::Response;

    // The timeout for each wait. A wait that runs out returns false and its ASSERT stops the test
    // instead of letting it hang.
    constexpr int waitMs = 20000;

    // The expected texts that more than one test compares against.
    const juce::String unreachableDownload { "Unable to reach the Cratekit download. Check your Internet connection or firewall settings, then try again." };
    const juce::String invalidName { "The catalog gives this Cratekit a file name that cannot be used." };

    /** The manager's owner in these tests: a folder to install into, and a record of installations. */
    struct Handler : CrateKitDownloadHandler
    {
        std::optional<juce::File> getCrateKitInstallFolder() override
        {
            // Reads and writes of the folder share one lock, so a setFolder from the test never
            // interleaves with a read by the manager.
            const juce::ScopedLock scope (lock);
            return folder;
        }

        void crateKitDownloadInstalled (const juce::File& file) override
        {
            // Each reported install is recorded in order. Tests compare this list's size with how
            // many installs they expect.
            installed.push_back (file);
            // Only the full-install test sets a registry. Its rescan is how the new pack becomes
            // findable there.
            if (registry != nullptr)
                registry->rescan();
        }

        void setFolder (std::optional<juce::File> newFolder)
        {
            const juce::ScopedLock scope (lock);
            folder = std::move (newFolder);
        }

        juce::CriticalSection lock;
        std::optional<juce::File> folder;
        std::vector<juce::File> installed;
        CrateKitRegistry* registry = nullptr;
    };

    struct Listener : Manager::Listener
    {
        // The Listener registers itself on construction and removes itself on destruction, so the
        // manager must outlive it. In these tests it is a local of the test body, which ends
        // before TearDown.
        explicit Listener (Manager& m) : manager (m) { manager.addListener (this); }
        ~Listener() override { manager.removeListener (this); }

        void downloadStateChanged() override
        {
            ++calls;
            // A snapshot is taken on every call, so a test can inspect every state the listener
            // saw, including transient ones.
            snapshots.push_back (manager.getSnapshot());
            if (onChange)
                onChange();
        }

        Manager& manager;
        int calls = 0;
        std::vector<Manager::Snapshot> snapshots;
        // Lets a test act from inside a listener call, such as taking a clean-up request or asking
        // for another fetch.
        std::function<void()> onChange;
    };

    /** One catalogue entry as JSON. */
    struct ItemSpec
    {
        juce::String id, packID, path;
        // Held as a var so a size can also be given as a string. A size of 0 together with an
        // empty sha256 makes the item unverified: only completeness is checked.
        juce::var sizeBytes = 0;
        juce::String sha256;
        juce::var fileName;      // void: "<packID>.cratekit"
        juce::String displayName;
        bool requiresLogin = false, requiresPurchase = false;
    };

    class CrateKitDownloadManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            installFolder = PackFixtures::folder ("Nest/Installed");
            handler.setFolder (installFolder);
            manager = std::make_unique<Manager> (handler);
            // The fixture points the manager at the server before any test runs; the ASSERT stops
            // the test if the URL is refused.
            ASSERT_TRUE (manager->setCatalogServiceUrl (server.getBaseUrl()));
        }

        // The manager is destroyed first, ending any transfer while the server and handler it uses
        // still exist.
        void TearDown() override { manager.reset(); }

        /** A real pack file's bytes, named after the packID. */
        static juce::MemoryBlock packBytes (const juce::String& packID)
        {
            juce::MemoryBlock bytes;
            // Writes a real pack through the fixtures and reads its bytes, so the download is a
            // file the install step can open.
            PackFixtures::writePack (PackFixtures::folder ("Sources"), packID, "1.0.0").loadFileAsData (bytes);
            return bytes;
        }

        static juce::String digestOf (const juce::MemoryBlock& bytes) { return juce::SHA256 (bytes).toHexString(); }

        /** Serves a pack at /packs/<packID> and returns a catalogue entry that verifies it. */
        ItemSpec servePack (const juce::String& id, const juce::String& packID)
        {
            const auto bytes = packBytes (packID);
            // The packID is escaped, so IDs with spaces such as "My Pack" still make a valid path.
            const auto path = "/packs/" + juce::URL::addEscapeChars (packID, false);
            server.serve (path, Response::bytes (bytes));
            // The size and digest come from the very bytes being served, so the item passes
            // verification.
            return { id, packID, path, (juce::int64) bytes.getSize(), digestOf (bytes) };
        }

        juce::var itemJson (const ItemSpec& spec) const
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", spec.id);
            object->setProperty ("packID", spec.packID);
            // Defaults to "<packID> Pack", the job name the tests expect (for example "Alpha
            // Pack").
            object->setProperty ("displayName", spec.displayName.isNotEmpty() ? spec.displayName : spec.packID + " Pack");
            object->setProperty ("version", "1.0.0");
            object->setProperty ("fileName", spec.fileName.isVoid() ? juce::var (spec.packID + ".cratekit") : spec.fileName);
            object->setProperty ("sizeBytes", spec.sizeBytes);
            object->setProperty ("sha256", spec.sha256);
            // The download link points back at the test server at the item's path.
            object->setProperty ("downloadUrl", server.url (spec.path));

            auto* access = new juce::DynamicObject();
            access->setProperty ("requiresLogin", spec.requiresLogin);
            access->setProperty ("requiresPurchase", spec.requiresPurchase);
            object->setProperty ("access", juce::var (access));
            return juce::var (object);
        }

        void serveCatalog (const std::vector<ItemSpec>& specs)
        {
            juce::Array<juce::var> packs;
            for (const auto& spec : specs)
                packs.add (itemJson (spec));

            auto* root = new juce::DynamicObject();
            root->setProperty ("packs", packs);
            // Serving again at the same path replaces the earlier response, which is how tests
            // change the catalogue between fetches.
            server.serve (Manager::catalogPath, Response::text (200, juce::JSON::toString (juce::var (root))));
        }

        bool loadCatalog()
        {
            manager->refreshCatalog();
            // True when the fetch ended within the timeout, whether it succeeded or failed; tests
            // read the outcome from the snapshot.
            return TestSupport::pumpMessagesUntil ([this] { return ! manager->getSnapshot().catalogLoading; }, waitMs);
        }

        std::optional<Manager::Job> job (const juce::String& id) const
        {
            // The snapshot is fresh each time, so the returned job is a copy of its state at this
            // moment.
            for (const auto& j : manager->getSnapshot().jobs)
                if (j.itemID == id)
                    return j;
            return std::nullopt;
        }

        bool waitForState (const juce::String& id, JobState state)
        {
            return TestSupport::pumpMessagesUntil ([&] { const auto j = job (id); return j.has_value() && j->state == state; }, waitMs);
        }

        bool waitForEnd (const juce::String& id)
        {
            return TestSupport::pumpMessagesUntil ([&]
            {
                const auto j = job (id);
                return j.has_value() && (j->state == JobState::installed || j->state == JobState::failed || j->state == JobState::cancelled);
            }, waitMs) && (TestSupport::pumpMessages (10), true);
        }

        /** The names in the install folder, sorted, one comma between. */
        juce::String installedNames() const
        {
            juce::StringArray names;
            // The listing is not recursive, but it includes folders, so a leftover partial file or
            // folder would show up in the comparison.
            for (const auto& entry : juce::RangedDirectoryIterator (installFolder, false, "*", juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getFileName());
            // The sort is case-sensitive. A space sorts before letters, so "My Pack" comes before
            // "MyOther".
            names.sort (false);
            return names.joinIntoString (",");
        }

        TestHttpServer server;
        Handler handler;
        juce::File installFolder;
        std::unique_ptr<Manager> manager;
    };
}

//==================================================================================================
// The catalogue

TEST_F (CrateKitDownloadManagerTest, CatalogueFailuresLeaveAnEmptyCatalogueAndTheirText)
{
    struct Case
    {
        const char* name;
        std::function<void (TestHttpServer&)> serve;
        juce::String errorText;
    };

    const auto invalid = juce::String ("Invalid catalog.");
    const std::vector<Case> cases {
        { "404", [] (TestHttpServer& s) { s.serve (Manager::catalogPath, Response::text (404, "missing")); },
          "Unable to load the Cratekit catalog (HTTP status 404)." },
        { "503", [] (TestHttpServer& s) { s.serve (Manager::catalogPath, Response::text (503, "busy")); },
          "the Cratekit catalog is temporarily unavailable (server error 503). Please try again later." },
        { "204", [] (TestHttpServer& s) { s.serve (Manager::catalogPath, Response::text (204, "")); }, invalid },
        { "root array", [] (TestHttpServer& s) { s.serve (Manager::catalogPath, Response::text (200, R"([{"packs": []}])")); }, invalid },
        { "packs object", [] (TestHttpServer& s) { s.serve (Manager::catalogPath, Response::text (200, R"({"packs": {}})")); }, invalid },
        { "not JSON", [] (TestHttpServer& s) { s.serve (Manager::catalogPath, Response::text (200, "<html>maintenance</html>")); }, invalid },
        { "too long", [] (TestHttpServer& s)
          {
              // Over 5 MiB of padding: well-formed JSON that must still be reported as an invalid
              // catalogue.
              s.serve (Manager::catalogPath, Response::text (200, R"({"packs": [], "padding": ")" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "\"}"));
          }, invalid },
        { "cut off", [] (TestHttpServer& s)
          {
              auto response = Response::text (200, R"({"packs": []}                    )");
              // The first 13 bytes are exactly `{"packs": []}`. The connection drops before the
              // trailing spaces, and the result is reported as unreachable even though the bytes
              // received already parse.
              response.dropAfterBytes = 13;
              s.serve (Manager::catalogPath, response);
          }, "Unable to reach the Cratekit catalog. Check your Internet connection or firewall settings, then try again." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case first loads a good catalogue, so the checks below show that a failure also
        // clears items loaded earlier.
        serveCatalog ({ servePack ("a", "Alpha") });
        ASSERT_TRUE (loadCatalog());
        ASSERT_EQ (manager->getSnapshot().items.size(), 1u);

        c.serve (server);
        ASSERT_TRUE (loadCatalog());
        const auto snapshot = manager->getSnapshot();
        EXPECT_EQ (snapshot.errorText, c.errorText);
        EXPECT_FALSE (snapshot.catalogLoaded);
        EXPECT_TRUE (snapshot.items.empty());
    }
}

TEST_F (CrateKitDownloadManagerTest, AClosedPortCannotBeReached)
{
    juce::URL closed;
    {
        TestHttpServer gone;
        // The server is destroyed at the end of this scope, leaving a URL whose port no longer
        // listens.
        closed = gone.getBaseUrl();
    }

    ASSERT_TRUE (manager->setCatalogServiceUrl (closed));
    ASSERT_TRUE (loadCatalog());
    EXPECT_EQ (manager->getSnapshot().errorText,
               "Unable to reach the Cratekit catalog. Check your Internet connection or firewall settings, then try again.");
}

TEST_F (CrateKitDownloadManagerTest, AnEmptyListIsAValidCatalogue)
{
    server.serve (Manager::catalogPath, Response::text (200, R"({"packs": []})"));
    ASSERT_TRUE (loadCatalog());

    const auto snapshot = manager->getSnapshot();
    EXPECT_TRUE (snapshot.catalogLoaded);
    EXPECT_TRUE (snapshot.errorText.isEmpty());
    EXPECT_TRUE (snapshot.items.empty());
}

TEST_F (CrateKitDownloadManagerTest, CatalogueItemsArriveAsTheServerListsThem)
{
    server.serve (Manager::catalogPath, Response::text (200, R"({ "packs": [
        { "id": "a", "packID": "A", "displayName": "Alpha", "downloadUrl": ")" + server.url ("/A") + R"(", "sizeBytes": "1048576" },
        { "id": "b", "packID": "B", "displayName": "Beta" },
        { "id": "c", "packID": "C", "displayName": "Charlie", "downloadUrl": ")" + server.url ("/C") + R"(", "sizeBytes": 1048576.0,
          "formatVersion": null },
        { "id": "d", "packID": "D", "displayName": "", "downloadUrl": ")" + server.url ("/D") + R"(" },
        { "id": "e", "packID": "E", "displayName": "Echo", "downloadUrl": "http://example.com/E.cratekit" },
        { "id": "f", "packID": "F", "displayName": "Foxtrot", "downloadUrl": ")" + server.url ("/F") + R"(",
          "formatVersion": 2, "access": { "requiresPurchase": true } }
    ] })"));
    ASSERT_TRUE (loadCatalog());

    const auto items = manager->getSnapshot().items;
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].id, "a");
    EXPECT_EQ (items[0].sizeBytes, 1048576);
    EXPECT_EQ (items[0].formatVersion, 1);
    EXPECT_FALSE (items[0].requiresLogin);
    EXPECT_FALSE (items[0].requiresPurchase);
    EXPECT_EQ (items[1].id, "c");
    EXPECT_EQ (items[1].sizeBytes, 1048576);
    EXPECT_EQ (items[1].formatVersion, 1);
    EXPECT_EQ (items[2].id, "f");
    EXPECT_EQ (items[2].formatVersion, 2);
    EXPECT_TRUE (items[2].requiresPurchase);

    ASSERT_TRUE (manager->findItem ("c").has_value());
    EXPECT_EQ (manager->findItem ("c")->displayName, "Charlie");
    EXPECT_FALSE (manager->findItem ("b").has_value());
}

TEST_F (CrateKitDownloadManagerTest, TheCatalogueFollowsARedirect)
{
    serveCatalog ({ servePack ("a", "Alpha") });
    server.serve ("/moved/catalog", Response::text (200, R"({"packs": [{"id": "moved", "packID": "M", "displayName": "Moved",
                                                                         "downloadUrl": "https://example.com/M.cratekit"}]})"));
    server.serve (Manager::catalogPath, Response::redirect (302, "/moved/catalog"));
    ASSERT_TRUE (loadCatalog());

    const auto snapshot = manager->getSnapshot();
    EXPECT_TRUE (snapshot.catalogLoaded);
    ASSERT_EQ (snapshot.items.size(), 1u);
    EXPECT_EQ (snapshot.items[0].id, "moved");
    EXPECT_EQ (server.getRequestCount ("/moved/catalog"), 1);
}

TEST_F (CrateKitDownloadManagerTest, TheCatalogueServiceIsHttpsUnlessItRunsOnThisMachine)
{
    Handler otherHandler;
    const Manager fresh (otherHandler);
    // A manager left alone uses its built-in https address.
    EXPECT_EQ (fresh.getCatalogUrl().toString (true), "https://cratekit.tinheron.com/api/spoolwick/v1/cratekits/catalog");

    // A remote plain-http address and a file URL are both refused, and the address set in SetUp
    // stays in place.
    EXPECT_FALSE (manager->setCatalogServiceUrl (juce::URL ("http://cratekit.tinheron.com")));
    EXPECT_FALSE (manager->setCatalogServiceUrl (juce::URL ("file:///tmp")));
    EXPECT_EQ (manager->getCatalogUrl().toString (true), server.url (Manager::catalogPath));
}

TEST_F (CrateKitDownloadManagerTest, TheCatalogueIsFetchedOnceUnlessTheLastFetchFailed)
{
    Listener listener (*manager);
    server.serve (Manager::catalogPath, Response::text (503, "busy"));

    manager->requestCatalogIfNeeded();
    // The listener is told before any network work, with catalogLoading already set.
    ASSERT_EQ (listener.calls, 1);   // at once, before the fetch
    EXPECT_TRUE (listener.snapshots.back().catalogLoading);
    // A second request while a fetch is running starts no second fetch, which is why the count is
    // 1.
    manager->requestCatalogIfNeeded();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! manager->getSnapshot().catalogLoading; }, waitMs));
    EXPECT_EQ (server.getRequestCount (Manager::catalogPath), 1);
    // Waits until the listener has also seen the end of the fetch, so later snapshots are not
    // confused with this one.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! listener.snapshots.back().catalogLoading; }, waitMs));

    serveCatalog ({ servePack ("a", "Alpha") });
    manager->requestCatalogIfNeeded();   // after a failure: again
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return manager->getSnapshot().catalogLoaded; }, waitMs));
    EXPECT_EQ (server.getRequestCount (Manager::catalogPath), 2);

    manager->requestCatalogIfNeeded();   // after a success: nothing
    TestSupport::pumpMessages (50);
    EXPECT_EQ (server.getRequestCount (Manager::catalogPath), 2);
}

//==================================================================================================
// Jobs

TEST_F (CrateKitDownloadManagerTest, APackIsDownloadedVerifiedAndInstalled)
{
    // This test installs into the real registry's user folder, so the handler's rescan can find
    // the new pack.
    auto registry = CrateKitRegistry::getInstance();
    handler.registry = registry.get();
    installFolder = registry->getUserCrateKitFolder();
    ASSERT_TRUE (registry->ensureUserCrateKitFolderExists());
    handler.setFolder (installFolder);

    std::vector<Manager::Job> seen;
    juce::CriticalSection seenLock;
    // The clean-up test below blocks the message thread while this hook still fires, so the hook
    // runs on the job's thread; hence the lock around seen.
    manager->setJobStateHookForTesting ([&] (const Manager::Job& j)
    {
        const juce::ScopedLock scope (seenLock);
        // Only changes of state are recorded; repeated calls within the same state, such as
        // progress updates, are dropped.
        if (seen.empty() || seen.back().state != j.state)
            seen.push_back (j);
    });

    auto spec = servePack ("alpha-1", "Alpha");
    spec.sha256 = spec.sha256.toUpperCase();   // letter case does not matter
    serveCatalog ({ spec });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("alpha-1");
    ASSERT_TRUE (waitForEnd ("alpha-1"));

    const auto done = *job ("alpha-1");
    EXPECT_EQ (done.state, JobState::installed);
    EXPECT_EQ (done.progress, 1.0);
    EXPECT_TRUE (done.message.isEmpty());
    EXPECT_EQ (done.packID, "Alpha");
    EXPECT_EQ (done.name, "Alpha Pack");

    {
        const juce::ScopedLock scope (seenLock);
        std::vector<JobState> states;
        for (const auto& j : seen)
            states.push_back (j.state);
        EXPECT_EQ (states, (std::vector<JobState> { JobState::queued, JobState::downloading, JobState::verifying,
                                                    JobState::installing, JobState::installed }));
    }

    const auto target = installFolder.getChildFile ("Alpha.cratekit");
    ASSERT_EQ (handler.installed.size(), 1u);
    EXPECT_EQ (handler.installed[0], target);
    EXPECT_EQ (installedNames(), "Alpha.cratekit");   // no partial file left
    juce::MemoryBlock installedBytes;
    target.loadFileAsData (installedBytes);
    EXPECT_EQ (installedBytes, packBytes ("Alpha"));

    const auto snapshot = manager->getSnapshot();
    EXPECT_FALSE (snapshot.busy);
    EXPECT_FALSE (snapshot.cancelRequested);
    // No previous file was given with the job, so no clean-up request is created.
    EXPECT_FALSE (manager->takePendingCleanupRequest().has_value());

    // The rescan runs asynchronously, so this polls until the pack appears.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return registry->findCrateKit ("Alpha") != nullptr; }, waitMs));
    EXPECT_EQ (registry->findCrateKit ("Alpha")->getInfo().file, target);

    // The manager goes first so no late handler call can reach the registry after the pointer is
    // cleared. The registry itself lives until the test body ends.
    manager.reset();
    handler.registry = nullptr;
}

TEST_F (CrateKitDownloadManagerTest, ADownloadFollowsARedirect)
{
    auto spec = servePack ("alpha", "Alpha");
    server.serve ("/short/alpha", Response::redirect (302, spec.path));
    spec.path = "/short/alpha";
    serveCatalog ({ spec });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("alpha");
    ASSERT_TRUE (waitForEnd ("alpha"));
    EXPECT_EQ (job ("alpha")->state, JobState::installed);
    EXPECT_EQ (server.getRequestCount ("/packs/Alpha"), 1);
    EXPECT_EQ (installedNames(), "Alpha.cratekit");
}

TEST_F (CrateKitDownloadManagerTest, AnUnverifiedItemShowsNoProgressAndIsCheckedOnlyForCompleteness)
{
    Listener listener (*manager);
    auto spec = servePack ("alpha", "Alpha");
    // With a size of 0 and no digest, the item is unverified.
    spec.sizeBytes = 0;
    spec.sha256 = {};
    serveCatalog ({ spec });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("alpha");
    ASSERT_TRUE (waitForEnd ("alpha"));
    EXPECT_EQ (job ("alpha")->state, JobState::installed);

    // Progress is never reported for an unverified item: every snapshot taken during downloading
    // shows 0.
    for (const auto& snapshot : listener.snapshots)
        for (const auto& j : snapshot.jobs)
            if (j.state == JobState::downloading)
                EXPECT_EQ (j.progress, 0.0);

    EXPECT_EQ (installedNames(), "Alpha.cratekit");
}

TEST_F (CrateKitDownloadManagerTest, FailuresEndWithTheirMessageAndLeaveNoFile)
{
    struct Case
    {
        const char* name;
        std::function<void (TestHttpServer&, ItemSpec&)> arrange;
        juce::String message;
    };

    const auto grow = [] (TestHttpServer& s, ItemSpec& spec, bool announce)
    {
        auto bytes = packBytes (spec.packID);
        // Ten bytes more than the catalogue's size. With announce false, the mismatch shows only
        // after the body ends rather than from Content-Length.
        bytes.append ("0123456789", 10);
        auto response = Response::bytes (bytes);
        response.sendContentLength = announce;
        s.serve (spec.path, response);
    };

    const std::vector<Case> cases {
        { "10 bytes too many", [&] (TestHttpServer& s, ItemSpec& spec) { grow (s, spec, true); },
          "Downloaded file size does not match catalog." },
        { "10 bytes too many, no length announced", [&] (TestHttpServer& s, ItemSpec& spec) { grow (s, spec, false); },
          "Downloaded file size does not match catalog." },
        { "wrong digest", [] (TestHttpServer&, ItemSpec& spec) { spec.sha256 = juce::String::repeatedString ("ab", 32); },
          "Downloaded file checksum does not match catalog." },
        { "404", [] (TestHttpServer& s, ItemSpec& spec) { s.serve (spec.path, Response::text (404, "gone")); },
          "Unable to load the Cratekit download (HTTP status 404)." },
        { "503", [] (TestHttpServer& s, ItemSpec& spec) { s.serve (spec.path, Response::text (503, "busy")); },
          "the Cratekit download is temporarily unavailable (server error 503). Please try again later." },
        { "connection dropped mid-body, unverified", [] (TestHttpServer& s, ItemSpec& spec)
          {
              auto response = Response::bytes (packBytes (spec.packID));
              response.dropAfterBytes = (juce::int64) response.body.getSize() / 2;
              s.serve (spec.path, response);
              spec.sizeBytes = 0;
              spec.sha256 = {};
          }, "Download failed while reading data." },
        { "not a pack, unverified", [] (TestHttpServer& s, ItemSpec& spec)
          {
              s.serve (spec.path, Response::text (200, "<html>Welcome to the hotel network</html>"));
              spec.sizeBytes = 0;
              spec.sha256 = {};
          }, "Downloaded file is not a readable Cratekit." },
        { "announced over 4 GB, unverified", [] (TestHttpServer& s, ItemSpec& spec)
          {
              auto response = Response::bytes (packBytes (spec.packID));
              // 5,000,000,000 bytes is above 2^32 (4,294,967,296). The job must refuse on the
              // announced length alone, since no body bytes are sent.
              response.announcedLength = 5000000000LL;
              response.dropAfterBytes = 0;
              s.serve (spec.path, response);
              spec.sizeBytes = 0;
              spec.sha256 = {};
          }, "Downloaded file is larger than the largest Cratekit Spoolwick can read." },
        { "redirect to a local file", [] (TestHttpServer& s, ItemSpec& spec)
          {
              // The redirect to a file URL is not followed, and the job reports the 302 as an HTTP
              // status.
              s.serve (spec.path, Response::redirect (302, "file:///etc/passwd"));
              spec.sizeBytes = 0;
              spec.sha256 = {};
          }, "Unable to load the Cratekit download (HTTP status 302)." },
        { "no install folder", [this] (TestHttpServer&, ItemSpec&) { handler.setFolder (std::nullopt); },
          "Unable to prepare Cratekit install folder." },
        { "install folder is a file", [this] (TestHttpServer&, ItemSpec&)
          {
              const auto file = TestSupport::getTestRoot().getChildFile ("NotAFolder");
              file.replaceWithText ("x");
              handler.setFolder (file);
          }, "Unable to prepare Cratekit install folder." },
    };

    // A copy installed earlier must survive every failed update.
    const auto oldCopy = installFolder.getChildFile ("Alpha.cratekit");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        handler.setFolder (installFolder);
        oldCopy.replaceWithText ("the copy that works");

        auto spec = servePack ("alpha", "Alpha");
        // Beta is a second good item, used after each failure to show the queue keeps working.
        const auto other = servePack ("beta", "Beta");
        c.arrange (server, spec);
        serveCatalog ({ spec, other });
        ASSERT_TRUE (loadCatalog());

        manager->enqueueDownload ("alpha");
        ASSERT_TRUE (waitForEnd ("alpha"));
        const auto failed = *job ("alpha");
        EXPECT_EQ (failed.state, JobState::failed);
        EXPECT_EQ (failed.message, c.message);
        // Progress goes back to 0 when a job fails.
        EXPECT_EQ (failed.progress, 0.0);
        // Only the old copy is left in the folder: the failed job removed its partial file.
        EXPECT_EQ (installedNames(), "Alpha.cratekit");
        EXPECT_EQ (oldCopy.loadFileAsString(), "the copy that works");
        EXPECT_FALSE (manager->getSnapshot().busy);

        // The next job is untouched by the failure.
        handler.setFolder (installFolder);
        manager->enqueueDownload ("beta");
        ASSERT_TRUE (waitForEnd ("beta"));
        EXPECT_EQ (job ("beta")->state, JobState::installed);
        // Beta is removed so the next case's listing again shows Alpha alone.
        installFolder.getChildFile ("Beta.cratekit").deleteFile();
    }

    // Only Beta's downloads install, one per case, so the install count equals the number of
    // cases.
    EXPECT_TRUE (handler.installed.size() == cases.size());
}

TEST_F (CrateKitDownloadManagerTest, AJobWhoseItemLeftTheCatalogueFails)
{
    auto held = servePack ("held", "Held");
    auto gone = servePack ("gone", "Gone");
    auto response = Response::bytes (packBytes ("Held"));
    // The server holds back the body until release, keeping the first job downloading while the
    // catalogue changes.
    response.holdBody = true;
    server.serve (held.path, response);
    serveCatalog ({ held, gone });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("held");
    manager->enqueueDownload ("gone");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return server.isHolding (held.path); }, waitMs));

    serveCatalog ({ held });
    // Because the items are forgotten at once, "gone", still queued, finds no item and fails
    // before making any request.
    manager->refreshCatalog();   // forgets the items at once
    server.release (held.path);

    ASSERT_TRUE (waitForEnd ("gone"));
    EXPECT_EQ (job ("gone")->state, JobState::failed);
    EXPECT_EQ (job ("gone")->message, "Catalog item is no longer available.");
    EXPECT_EQ (job ("held")->state, JobState::installed);
    // "gone" never reached the server.
    EXPECT_EQ (server.getRequestCount (gone.path), 0);

    // The refresh asked for while a job ran is not lost either.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return manager->getSnapshot().catalogLoaded; }, waitMs));
    EXPECT_EQ (manager->getSnapshot().items.size(), 1u);
}

//==================================================================================================
// Cancelling

TEST_F (CrateKitDownloadManagerTest, AQueuedJobIsCancelledAtOnceAndSkipped)
{
    auto held = servePack ("held", "Held");
    const auto waiting = servePack ("waiting", "Waiting");
    auto response = Response::bytes (packBytes ("Held"));
    response.holdBody = true;
    server.serve (held.path, response);
    serveCatalog ({ held, waiting });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("held");
    manager->enqueueDownload ("waiting");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return server.isHolding (held.path); }, waitMs));

    // A queued job is cancelled at once, without waiting for the running job.
    manager->cancelDownload (*manager->findItem ("waiting"));
    EXPECT_EQ (job ("waiting")->state, JobState::cancelled);
    EXPECT_EQ (job ("waiting")->message, "Download cancelled.");
    EXPECT_EQ (job ("held")->state, JobState::downloading);

    server.release (held.path);
    ASSERT_TRUE (waitForEnd ("held"));
    EXPECT_EQ (job ("held")->state, JobState::installed);
    EXPECT_EQ (job ("waiting")->state, JobState::cancelled);
    // The cancelled job never reached the server.
    EXPECT_EQ (server.getRequestCount (waiting.path), 0);
    EXPECT_EQ (installedNames(), "Held.cratekit");
}

TEST_F (CrateKitDownloadManagerTest, ATricklingDownloadStopsWhenCancelledAndLeavesNoFile)
{
    juce::MemoryBlock big (4 * 1024 * 1024, true);
    auto response = Response::bytes (big);
    // 4096 bytes at a time, so a 4 MiB body is still arriving when the cancel comes.
    response.trickleBytes = 4096;
    server.serve ("/slow", response);
    // A size is given but no digest.
    serveCatalog ({ { "slow", "Slow", "/slow", (juce::int64) big.getSize() } });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("slow");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return server.getBodyBytesSent ("/slow") > 0; }, waitMs));
    ASSERT_EQ (job ("slow")->state, JobState::downloading);

    manager->cancelActiveDownload();
    // The request is visible at once, while the job itself ends only once the transfer notices it.
    EXPECT_TRUE (manager->getSnapshot().cancelRequested);
    ASSERT_TRUE (waitForEnd ("slow"));

    const auto snapshot = manager->getSnapshot();
    EXPECT_EQ (job ("slow")->state, JobState::cancelled);
    EXPECT_EQ (job ("slow")->message, "Download cancelled.");
    EXPECT_EQ (job ("slow")->progress, 0.0);
    EXPECT_FALSE (snapshot.busy);
    EXPECT_FALSE (snapshot.cancelRequested);
    EXPECT_TRUE (installedNames().isEmpty());
    // Fewer bytes than the whole body were sent, so the transfer really stopped rather than
    // finishing.
    EXPECT_LT (server.getBodyBytesSent ("/slow"), (juce::int64) big.getSize());
}

TEST_F (CrateKitDownloadManagerTest, DestroyingTheManagerStopsATransferAndLeavesNoFile)
{
    juce::MemoryBlock big (4 * 1024 * 1024, true);
    auto response = Response::bytes (big);
    response.trickleBytes = 4096;
    server.serve ("/slow", response);
    serveCatalog ({ { "slow", "Slow", "/slow" } });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("slow");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return server.getBodyBytesSent ("/slow") > 0; }, waitMs));
    // The manager is destroyed mid-transfer; no file may remain and no install may be reported.
    manager.reset();

    EXPECT_TRUE (installedNames().isEmpty());
    EXPECT_TRUE (handler.installed.empty());
}

//==================================================================================================
// File names

TEST_F (CrateKitDownloadManagerTest, HostileFileNamesNeverLeaveTheInstallFolder)
{
    struct Case
    {
        juce::String packID;
        juce::var fileName;
        juce::String displayName;
    };

    const std::vector<Case> cases {
        { "evil", "../evil.cratekit", {} },
        { "..", "..", {} },
        { ".", ".", {} },
        { "~", "~", {} },
        { "~x", "~x.cratekit", {} },
        { ".hidden", ".hidden.cratekit", {} },
        { "x", "///", {} },
        { "evil", "evil.zip", {} },
        { "evil", "evil", {} },
        { "mine", "other.cratekit", {} },
        { "passwd", "/etc/passwd", {} },
        { "mine", "mine.cratekit\n", {} },
        { "mine", "C:\\Packs\\mine.cratekit", {} },
        { "..", "", ".." },
        { "AC/DC", "", "AC/DC" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName.toString().toStdString() + " / " + c.displayName.toStdString());
        // A path derived from the packID's hash, so a request count of 0 below shows nothing was
        // fetched under that name.
        const auto path = "/packs/" + juce::String::toHexString (c.packID.hashCode());
        server.serve (path, Response::bytes (packBytes ("Any")));
        ItemSpec spec { "item", c.packID, path, 0, {}, c.fileName, c.displayName };
        serveCatalog ({ spec });
        ASSERT_TRUE (loadCatalog());

        manager->enqueueDownload ("item");
        ASSERT_TRUE (waitForEnd ("item"));
        EXPECT_EQ (job ("item")->state, JobState::failed);
        EXPECT_EQ (job ("item")->message, invalidName);
        // The name is checked before any request is made.
        EXPECT_EQ (server.getRequestCount (path), 0);
    }

    EXPECT_TRUE (installedNames().isEmpty());
    const auto nest = installFolder.getParentDirectory();
    // Nothing may be created beside the install folder either: its parent holds only the folder
    // itself.
    EXPECT_EQ (nest.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (TestSupport::getTestRoot().getChildFile ("evil.cratekit").exists());
}

TEST_F (CrateKitDownloadManagerTest, WithoutAFileNameThePackIsNamedAfterItsDisplayName)
{
    const auto plain = servePack ("plain", "My Pack");
    auto slashed = servePack ("slashed", "MyOther");
    ItemSpec first { "plain", "My Pack", plain.path, plain.sizeBytes, plain.sha256, "", "My Pack" };
    ItemSpec second { "slashed", "MyOther", slashed.path, slashed.sizeBytes, slashed.sha256, "", "My/Other" };
    serveCatalog ({ first, second });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("plain");
    manager->enqueueDownload ("slashed");
    // Jobs run in order, so once the second has ended the first has too.
    ASSERT_TRUE (waitForEnd ("slashed"));
    EXPECT_EQ (installedNames(), "My Pack.cratekit,MyOther.cratekit");
}

TEST_F (CrateKitDownloadManagerTest, StalePartialFilesGoButAnotherInstancesDownloadStays)
{
    // A file named like a partial download, but with no download running behind it.
    const auto stale = installFolder.getChildFile ("Old.cratekit.0123456789ab.part");
    stale.replaceWithText ("left by a crash");
    // A .part file that does not have the form of a partial download, which must be left alone.
    const auto unrelated = installFolder.getChildFile ("notes.part");
    unrelated.replaceWithText ("not ours");

    juce::MemoryBlock big (4 * 1024 * 1024, true);
    auto slowResponse = Response::bytes (big);
    slowResponse.trickleBytes = 4096;
    server.serve ("/slow", slowResponse);
    const auto quick = servePack ("quick", "Quick");
    serveCatalog ({ { "slow", "Slow", "/slow" }, quick });

    // A second manager installing into the same folder, standing in for another instance of the
    // plug-in.
    Handler otherHandler;
    otherHandler.setFolder (installFolder);
    Manager other (otherHandler);
    ASSERT_TRUE (other.setCatalogServiceUrl (server.getBaseUrl()));
    other.refreshCatalog();
    ASSERT_TRUE (loadCatalog());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return other.getSnapshot().catalogLoaded; }, waitMs));

    other.enqueueDownload ("slow");
    const auto partialOfOther = [&]
    {
        for (const auto& entry : juce::RangedDirectoryIterator (installFolder, false, "Slow.cratekit.*.part"))
            return entry.getFile();
        return juce::File();
    };
    // Waits until the other manager's partial file exists on disk, so its download is under way.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return partialOfOther().existsAsFile(); }, waitMs));
    const auto otherPartial = partialOfOther();

    manager->enqueueDownload ("quick");
    ASSERT_TRUE (waitForEnd ("quick"));
    EXPECT_EQ (job ("quick")->state, JobState::installed);
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (unrelated.exists());
    // The quick job's tidy-up removed only the stale partial; the unrelated file and the other
    // manager's partial, still being written, remain.
    EXPECT_TRUE (otherPartial.existsAsFile());

    other.cancelDownload ("slow");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! other.getSnapshot().busy; }, waitMs));
    // Cancelling the other manager's job removes its own partial file.
    EXPECT_FALSE (otherPartial.exists());
}

//==================================================================================================
// The queue

TEST_F (CrateKitDownloadManagerTest, JobsRunInListOrderAndAQueuedAgainJobKeepsItsPlace)
{
    const auto a = servePack ("a", "A");
    const auto b = servePack ("b", "B");
    const auto c = servePack ("c", "C");
    auto held = servePack ("held", "Held");
    // b fails on its first run, so it can be queued again later.
    server.serve (b.path, Response::text (404, "not yet"));
    serveCatalog ({ a, b, c, held });
    ASSERT_TRUE (loadCatalog());

    for (const auto* id : { "a", "b", "c" })
        manager->enqueueDownload (id);
    // c is last in the list, so waiting for it also covers a and b.
    ASSERT_TRUE (waitForEnd ("c"));
    EXPECT_EQ (job ("a")->state, JobState::installed);
    EXPECT_EQ (job ("b")->state, JobState::failed);
    EXPECT_EQ (job ("c")->state, JobState::installed);

    // While a fourth job holds the worker, c and then b are queued again.
    auto response = Response::bytes (packBytes ("Held"));
    response.holdBody = true;
    server.serve (held.path, response);
    server.serve (b.path, Response::bytes (packBytes ("B")));
    manager->enqueueDownload ("held");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return server.isHolding (held.path); }, waitMs));

    // Enqueuing the job that is running changes nothing.
    manager->enqueueDownload ("held");   // active: ignored
    manager->enqueueDownload ("c");
    manager->enqueueDownload ("b");
    // A re-queued job returns to queued with its old failure message cleared.
    EXPECT_EQ (job ("b")->state, JobState::queued);
    EXPECT_TRUE (job ("b")->message.isEmpty());
    // Still four jobs: queuing again reuses the existing entry instead of adding one.
    EXPECT_EQ (manager->getSnapshot().jobs.size(), 4u);

    server.release (held.path);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return job ("b")->state == JobState::installed
                                                             && job ("c")->state == JobState::installed; }, waitMs));

    const auto paths = server.getRequestedPaths();
    juce::StringArray downloads;
    for (const auto& path : paths)
        if (path.startsWith ("/packs/"))
            downloads.add (path.fromLastOccurrenceOf ("/", false, false));
    // c was queued again before b, yet b ran first, because both kept their places in the job
    // list.
    EXPECT_EQ (downloads.joinIntoString (","), "A,B,C,Held,B,C");
}

TEST_F (CrateKitDownloadManagerTest, ItemsThatNeedALoginOrAPurchaseAreNotQueued)
{
    auto login = servePack ("login", "Login");
    login.requiresLogin = true;
    auto paid = servePack ("paid", "Paid");
    paid.requiresPurchase = true;
    serveCatalog ({ login, paid });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload ("login");
    manager->enqueueDownload (*manager->findItem ("paid"));
    manager->enqueueDownload ("unknown");
    TestSupport::pumpMessages (50);
    // Neither item is queued, whether given by id or by item, and an unknown id adds no job.
    EXPECT_TRUE (manager->getSnapshot().jobs.empty());
}

TEST_F (CrateKitDownloadManagerTest, CommandsGivenWhileTheWorkerEndsAreCarriedOut)
{
    serveCatalog ({ servePack ("a", "A") });
    Listener listener (*manager);
    int fetches = 0;

    // Each finished fetch asks for the next from the listener, as the worker is about to end.
    listener.onChange = [&]
    {
        const auto snapshot = manager->getSnapshot();
        // Each time a fetch has finished, the listener asks for another, up to 20. With the first
        // fetch that makes 21 requests, and none may be lost while the worker is ending.
        if (snapshot.catalogLoaded && ! snapshot.catalogLoading && fetches < 20)
        {
            ++fetches;
            manager->refreshCatalog();
        }
    };

    manager->refreshCatalog();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return fetches == 20 && manager->getSnapshot().catalogLoaded; }, waitMs * 3));
    EXPECT_EQ (server.getRequestCount (Manager::catalogPath), 21);
    // Cleared before the listener is destroyed, so no late call runs a callback that refers to
    // this test's locals.
    listener.onChange = nullptr;
}

//==================================================================================================
// Clean-up requests

TEST_F (CrateKitDownloadManagerTest, AReplacedCopyElsewhereIsOfferedForRemovalOnce)
{
    const auto elsewhere = PackFixtures::folder ("Elsewhere");
    const auto oldCopy = elsewhere.getChildFile ("Alpha.cratekit");
    oldCopy.replaceWithText ("old");
    serveCatalog ({ servePack ("alpha", "Alpha") });
    ASSERT_TRUE (loadCatalog());

    manager->enqueueDownload (*manager->findItem ("alpha"), oldCopy.getFullPathName());
    ASSERT_TRUE (waitForEnd ("alpha"));

    std::optional<Manager::CleanupRequest> request;
    // The request appears only after the install is reported, so this polls.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return (request = manager->takePendingCleanupRequest()).has_value(); }, waitMs));
    EXPECT_EQ (request->packID, "Alpha");
    EXPECT_EQ (request->name, "Alpha Pack");
    EXPECT_EQ (request->newFile, installFolder.getChildFile ("Alpha.cratekit").getFullPathName());
    EXPECT_EQ (request->oldFile, oldCopy.getFullPathName());
    // A request is handed out once; a second take finds nothing.
    EXPECT_FALSE (manager->takePendingCleanupRequest().has_value());
    EXPECT_TRUE (oldCopy.exists());   // only offered, never removed here
}

TEST_F (CrateKitDownloadManagerTest, ACleanUpRequestIsOfferedOnlyOnceTheHandlerHasHeardOfTheInstall)
{
    const auto oldCopy = PackFixtures::folder ("Elsewhere").getChildFile ("Alpha.cratekit");
    oldCopy.replaceWithText ("old");
    serveCatalog ({ servePack ("alpha", "Alpha") });
    ASSERT_TRUE (loadCatalog());

    // A window takes requests from its listener calls. Each one it takes must find the handler
    // told of the install, or the registry's rescan for the new file has not been asked for yet.
    Listener listener (*manager);
    std::vector<Manager::CleanupRequest> taken;
    std::vector<size_t> installsReportedWhenTaken;
    listener.onChange = [&]
    {
        if (auto request = manager->takePendingCleanupRequest())
        {
            taken.push_back (*request);
            installsReportedWhenTaken.push_back (handler.installed.size());
        }
    };

    // The job ends while the message thread is busy (here: waiting, as a listener call of an
    // earlier change may still run), so the install has not been reported yet.
    juce::WaitableEvent ended;
    // Signals from the job's thread when the job installs, while the message thread is blocked in
    // the wait below.
    manager->setJobStateHookForTesting ([&ended] (const Manager::Job& j)
    {
        if (j.state == JobState::installed)
            ended.signal();
    });
    manager->enqueueDownload (*manager->findItem ("alpha"), oldCopy.getFullPathName());
    ASSERT_TRUE (ended.wait (waitMs));
    // The install report goes through the message thread, which is still blocked, so no install
    // has been heard of yet.
    EXPECT_TRUE (handler.installed.empty());
    EXPECT_FALSE (manager->takePendingCleanupRequest().has_value()) << "offered before the install was reported";

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! taken.empty(); }, waitMs));
    EXPECT_EQ (taken[0].newFile, installFolder.getChildFile ("Alpha.cratekit").getFullPathName());
    EXPECT_EQ (taken[0].oldFile, oldCopy.getFullPathName());
    // The single request was taken when exactly one install had been reported.
    EXPECT_EQ (installsReportedWhenTaken, std::vector<size_t> { 1 });
    manager->setJobStateHookForTesting (nullptr);
    listener.onChange = nullptr;
}

TEST_F (CrateKitDownloadManagerTest, NoCleanUpIsOfferedForTheTargetItselfUnderAnyName)
{
    const auto target = installFolder.getChildFile ("Alpha.cratekit");
    const auto linkFolder = TestSupport::getTestRoot().getChildFile ("LinkToInstalled");
    // A folder link to the install folder gives a second path to the target file.
    std::filesystem::create_directory_symlink (installFolder.getFullPathName().toStdString(), linkFolder.getFullPathName().toStdString());
    const auto fileLink = TestSupport::getTestRoot().getChildFile ("Alpha-link.cratekit");
    // A file link to the target, dangling until the first install creates the target.
    std::filesystem::create_symlink (target.getFullPathName().toStdString(), fileLink.getFullPathName().toStdString());

    serveCatalog ({ servePack ("alpha", "Alpha") });
    ASSERT_TRUE (loadCatalog());

    size_t reported = 0;
    // The same file three ways: its own path, a path through the folder link, and the file link.
    for (const auto& previous : { target, linkFolder.getChildFile ("Alpha.cratekit"), fileLink })
    {
        SCOPED_TRACE (previous.getFullPathName());
        manager->enqueueDownload ("alpha", previous);
        ASSERT_TRUE (waitForEnd ("alpha"));
        ASSERT_EQ (job ("alpha")->state, JobState::installed);
        // Asked once the install has been reported, when a request would be offered.
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return handler.installed.size() == reported + 1; }, waitMs));
        ++reported;
        EXPECT_FALSE (manager->takePendingCleanupRequest().has_value());
    }

    // A relative path is no file at all.
    manager->enqueueDownload (*manager->findItem ("alpha"), juce::String ("Alpha.cratekit"));
    ASSERT_TRUE (waitForEnd ("alpha"));
    EXPECT_FALSE (job ("alpha")->previousFile.has_value());
}
