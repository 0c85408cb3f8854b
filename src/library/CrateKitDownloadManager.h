#pragma once

#include "CrateKitDownloadHandler.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CrateKitWebRequest;

/**
    Fetches the Cratekit catalogue, downloads the packs chosen from it, checks them and installs
    them into the folder its handler gives (the user pack folder), and remembers, for an updated
    pack, which older copy the user may want to remove.

    All network and file work runs on the worker thread "CrateKit Download Manager", which runs
    only while there is work. The windows drive the manager from the message thread and read
    copies of its state (getSnapshot); listeners hear of every change on the message thread.

    What is never installed: a file that is larger than the catalogue says (the transfer stops as
    soon as it is), smaller than the server announced or cut off by the network, of another size
    or SHA-256 digest than the catalogue gives, not a readable pack, or named so that it would
    land outside the install folder or under another packID. An empty sha256 or a sizeBytes of 0
    turns that one check off; the others always hold. A download is written to a partial file
    that the registry never scans and is moved over the target in one step, so a failure leaves
    the installed copy as it was and no partial file behind.

    One lock guards all state but the listener list; it is never held during network or file work.
*/
class CrateKitDownloadManager : private juce::Thread,
                                private juce::AsyncUpdater
{
public:
    /** One catalogue entry. */
    struct CatalogItem
    {
        juce::String id;                   ///< the catalogue's identifier; jobs refer to it
        juce::String packID;               ///< the pack's identifier: its file name without extension
        juce::String displayName;          ///< the name shown to the user
        juce::String developer;
        juce::String version;              ///< semantic version of the offered pack
        juce::String fileName;             ///< the file name to install under
        juce::String sha256;               ///< expected digest as hexadecimal; empty turns the check off
        juce::String description;
        juce::URL downloadUrl;             ///< the pack file; https only (http for loopback hosts)
        juce::URL websiteUrl;              ///< the pack's web page; https only, else empty
        juce::int64 sizeBytes = 0;         ///< expected file size; 0 or less turns the size check and progress off
        int formatVersion = 1;             ///< the offered pack's format version
        bool requiresLogin = false;
        bool requiresPurchase = false;
    };

    /** A job's state; active are downloading, verifying and installing. */
    enum class JobState
    {
        queued = 1,
        downloading = 2,
        verifying = 3,
        installing = 4,
        installed = 5,
        failed = 6,
        cancelled = 7
    };

    /** One download, from queued to its end; jobs are never removed, so an index stays valid. */
    struct Job
    {
        juce::String itemID;
        juce::String packID;
        juce::String name;                           ///< the item's display name
        std::optional<juce::File> previousFile;      ///< an installed copy this download replaces
        double progress = 0.0;                       ///< share of the file received, 0 to 1
        JobState state = JobState::queued;
        juce::String message;                        ///< empty, or why the job failed or was cancelled

        bool isActive() const noexcept { return state >= JobState::downloading && state <= JobState::installing; }
    };

    /** An offer to remove the copy that an installed update replaced. */
    struct CleanupRequest
    {
        juce::String packID;
        juce::String name;       ///< the display name
        juce::String newFile;    ///< full path of the installed file
        juce::String oldFile;    ///< full path of the previous copy
    };

    /** The copy of the state that the windows read. */
    struct Snapshot
    {
        std::vector<CatalogItem> items;
        std::vector<Job> jobs;
        bool catalogLoading = false;     ///< a catalogue fetch is under way
        bool catalogLoaded = false;      ///< the last fetch succeeded
        juce::String errorText;          ///< why the last fetch failed; empty otherwise
        bool busy = false;               ///< some job is active
        bool cancelRequested = false;    ///< the user asked to cancel the active job
    };

    /** Hears of every change of the catalogue, a job or the flags, on the message thread; reads a
        snapshot. Override either name: the second is what the first calls by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadManagerChanged() { downloadStateChanged(); }
        virtual void downloadStateChanged() {}
    };

    /** The catalogue service that the manager asks unless told otherwise. */
    static const juce::URL defaultCatalogServiceUrl;

    /** The path of the catalogue on the service. */
    static const juce::String catalogPath;

    /** Names the worker thread; starts nothing. */
    explicit CrateKitDownloadManager (CrateKitDownloadHandler& handler);

    /** Stops a running transfer and waits for the worker (at most 15 s); cancels a pending update. */
    ~CrateKitDownloadManager() override;

    /** Adds a listener unless null or present; removes one. Message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Sets the catalogue service (scheme, host and port); the catalogue is its catalogPath. False,
        and nothing changed, for a link that is not https (or plain http to a loopback host).
        Message thread. */
    bool setCatalogServiceUrl (const juce::URL& serviceUrl);

    /** The full address of the catalogue. Any thread. */
    juce::URL getCatalogUrl() const;

    /** Fetches the catalogue unless it is loaded or loading; listeners hear at once that it is
        loading. Message thread. */
    void requestCatalogIfNeeded();

    /** Unless a fetch is under way, forgets the catalogue and fetches it again. Message thread. */
    void refreshCatalog();

    /** Queues a download of the catalogue item, or queues its ended job again (keeping the job's
        place in the order). Nothing happens for an unknown item, one that requires a login or a
        purchase, or one whose job is queued or active. previousFile is the copy the download
        replaces, offered for removal afterwards. Message thread. */
    void enqueueDownload (const juce::String& itemID, std::optional<juce::File> previousFile = std::nullopt);

    /** The same for an item found by its id, with the previous copy as a full path (a path that
        is not absolute counts as none). Message thread. */
    void enqueueDownload (const CatalogItem& item, std::optional<juce::String> previousFilePath = std::nullopt);

    /** Cancels the item's job: a queued job at once, an active one while it transfers (a job that
        already verifies or installs ends as it would). Message thread. */
    void cancelDownload (const juce::String& itemID);
    void cancelDownload (const CatalogItem& item);

    /** Cancels the first active job, if any. Message thread. */
    void cancelActiveDownload();

    /** A copy of the first catalogue item with this id. Any thread. */
    std::optional<CatalogItem> findItem (const juce::String& itemID) const;

    /** A copy of the whole state. Any thread. */
    Snapshot getSnapshot() const;

    /** Removes and returns the oldest clean-up request. A request is offered only once its
        install has been reported to the handler, so whoever takes it finds the handler's rescan
        for the new file already requested. Any thread. */
    std::optional<CleanupRequest> takePendingCleanupRequest();

    /** Stops a running transfer and waits for the worker (at most 15 s). The owner calls this
        before anything the handler uses goes; the destructor does it too. Message thread. */
    void stopWorker();

    /** Test seam: called with a copy of the job after every change of a job's state, on the thread
        that made it. Set it before the jobs it should see. */
    void setJobStateHookForTesting (std::function<void (const Job&)> hook);

    /** The texts of a failed request: what failed ("the Cratekit catalog", "the Cratekit download")
        and the HTTP status, 0 or less when no answer arrived. */
    static juce::String describeHttpError (const juce::String& what, int status);

    /** The largest pack the reader takes; a download without a size in the catalogue stops here. */
    static constexpr juce::int64 maxDownloadBytes = 0xffffffffLL;

private:
    enum class Command { none, fetchCatalog, processQueue };

    void run() override;
    void handleAsyncUpdate() override;
    void sendCommand (Command command);
    void startCatalogFetch (bool forgetCatalog);
    void runCatalogFetch();
    void runQueue();
    /** How a job ended: failed or cancelled with a message, or installed as a file. */
    struct JobEnd
    {
        JobState state = JobState::failed;
        juce::String message;
        juce::File installedFile;

        static JobEnd failure (const juce::String& message) { return { JobState::failed, message, {} }; }
        static JobEnd cancellation();
    };

    void runJob (size_t jobIndex, const CatalogItem& item);
    std::optional<JobEnd> downloadAndInstall (size_t jobIndex, const CatalogItem& item);
    std::optional<JobEnd> transfer (size_t jobIndex, CrateKitWebRequest& request, const juce::File& partialFile,
                                    juce::int64 sizeBytes);
    bool isTransferAborted() const;
    void setJobState (size_t jobIndex, JobState state, double progress);
    void endJob (size_t jobIndex, const JobEnd& end);
    void publishJob (size_t jobIndex);
    void applyBusyRule();
    void callListeners();
    void setActiveRequest (CrateKitWebRequest* request);

    /** A request of the worker, reachable by a cancel or the destructor for as long as it lives. */
    struct ActiveRequest
    {
        ActiveRequest (CrateKitDownloadManager& owner, int maxRedirects);
        ~ActiveRequest();

        CrateKitDownloadManager& manager;
        const std::unique_ptr<CrateKitWebRequest> request;
    };

    CrateKitDownloadHandler& handler;
    mutable juce::CriticalSection lock;
    std::vector<Listener*> listeners;                 // message thread only, without the lock

    // Guarded by lock.
    std::vector<CatalogItem> items;
    std::vector<Job> jobs;
    std::vector<juce::File> installedFiles;           // installed, not yet reported to the handler
    std::vector<CleanupRequest> unreportedRequests;   // of those installs, oldest first; not offered yet
    std::vector<CleanupRequest> cleanupRequests;      // of reported installs, oldest first; offered
    bool catalogLoading = false;
    bool catalogLoaded = false;
    juce::String errorText;
    bool busy = false;
    bool cancelRequested = false;
    bool abortTransfer = false;
    juce::URL catalogServiceUrl { defaultCatalogServiceUrl };
    std::function<void (const Job&)> jobStateHook;

    // The worker's commands, one flag each so that a fetch and a queue run asked for at once both
    // happen; workerRunning is true from a start until the worker has found no command left.
    bool fetchPending = false;
    bool queuePending = false;
    bool workerRunning = false;

    // The request the worker is waiting on, so that a cancel or the destructor can stop a connect
    // or a read that would otherwise block until the network answers.
    CrateKitWebRequest* activeRequest = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CrateKitDownloadManager)
};
