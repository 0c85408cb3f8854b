/*
 * Fetches a JSON catalogue and downloads packs from it on one worker thread, keeping items, jobs
 * and flags under lock so that any thread may call in or take a snapshot. Public calls change that
 * state and post a command through sendCommand, which starts the worker when none is running. run
 * serves a catalogue fetch before the download queue and returns once neither is pending. Each job
 * is written to a partial file beside its target, checked for size, checksum and readability, then
 * renamed into place. The worker reports through triggerAsyncUpdate, and handleAsyncUpdate then
 * informs the handler and the listeners.
 */
#include "CrateKitDownloadManager.h"
#include "CrateKitCatalog.h"
#include "CrateKitWebRequest.h"
#include "PackArchive.h"
#include "base/SharedConstants.h"
#include <juce_cryptography/juce_cryptography.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

namespace
{
    const juce::String workerThreadName { "CrateKit Download Manager" };
    const juce::String catalogWhat { "the Cratekit catalog" };
    const juce::String downloadWhat { "the Cratekit download" };

    // Texts stored in a job's message or in errorText for the windows to show.
    const juce::String invalidCatalogText { "Invalid catalog." };
    const juce::String itemGoneText { "Catalog item is no longer available." };
    const juce::String noInstallFolderText { "Unable to prepare Cratekit install folder." };
    const juce::String invalidFileNameText { "The catalog gives this Cratekit a file name that cannot be used." };
    const juce::String noTemporaryFileText { "Unable to create temporary download file." };
    const juce::String cancelledText { "Download cancelled." };
    const juce::String readFailedText { "Download failed while reading data." };
    const juce::String writeFailedText { "Download failed while writing data." };
    const juce::String sizeMismatchText { "Downloaded file size does not match catalog." };
    const juce::String tooLargeText { "Downloaded file is larger than the largest Cratekit Spoolwick can read." };
    const juce::String checksumMismatchText { "Downloaded file checksum does not match catalog." };
    const juce::String notAPackText { "Downloaded file is not a readable Cratekit." };
    const juce::String installFailedText { "Unable to install downloaded Cratekit." };

    // Passed to every web request, for the catalogue and for downloads alike.
    constexpr int connectionTimeoutMs = 10000;
    constexpr int catalogRedirects = 5;
    constexpr int downloadRedirects = 10;
    // Bounds both the wait in stopWorker and the wait for a finished worker in sendCommand.
    constexpr int stopTimeoutMs = 15000;
    // Each read asks for this many bytes, so progress updates and cancellation checks happen once
    // per block.
    constexpr int transferBlockBytes = 131072;
    constexpr int writeBufferBytes = 16384;
    // Together with the loop in runCatalogFetch, this lets a body grow at most one such block past
    // CrateKitCatalog::maxBodyBytes.
    constexpr int catalogReadBytes = 65536;

    // A partial download ends in ".part", which the registry never scans, and carries a random
    // part so that two instances in one host never write the same file.
    const juce::String partialSuffix { ".part" };
    // The first 12 characters of a fresh Uuid's text go between the target name and the suffix.
    constexpr int partialTagLength = 12;

    /** The partial files that some manager of this process is writing, so that a stale-file sweep
        at the start of one instance's job never removes another instance's download. */
    class PartialFilesInUse
    {
    public:
        // A function-local static, built once on first use in a thread-safe way and shared by
        // every manager in the process.
        static PartialFilesInUse& get()
        {
            static PartialFilesInUse instance;
            return instance;
        }

        // Paths are kept as full path names under the mutex, so membership goes by exact spelling.
        void add (const juce::File& file)          { const std::scoped_lock scope (mutex); paths.insert (file.getFullPathName()); }
        void remove (const juce::File& file)       { const std::scoped_lock scope (mutex); paths.erase (file.getFullPathName()); }
        bool contains (const juce::File& file)     { const std::scoped_lock scope (mutex); return paths.count (file.getFullPathName()) != 0; }

    private:
        std::mutex mutex;
        std::set<juce::String> paths;
    };

    /** A partial download beside its target: removed when the job ends, unless it was moved into place. */
    class PartialFile
    {
    public:
        // Named "<target file name>.<tag>.part" and registered before anything is written, so a
        // sweep that starts in the meantime passes it by.
        explicit PartialFile (const juce::File& target)
            : file (target.getSiblingFile (target.getFileName() + "."
                                           + juce::Uuid().toString().substring (0, partialTagLength) + partialSuffix))
        {
            PartialFilesInUse::get().add (file);
        }

        // Deleted before it is unregistered, so no sweep can find it existing but unclaimed.
        ~PartialFile()
        {
            if (! movedIntoPlace)
                file.deleteFile();

            PartialFilesInUse::get().remove (file);
        }

        const juce::File& getFile() const noexcept { return file; }

        /** Moves the file over the target in one step, replacing an older copy: a failure leaves
            the old copy as it was. */
        bool moveOver (const juce::File& target)
        {
            // movedIntoPlace becomes true only after a successful rename; otherwise the destructor
            // deletes the partial file.
            movedIntoPlace = std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
            return movedIntoPlace;
        }

    private:
        const juce::File file;
        bool movedIntoPlace = false;

        JUCE_DECLARE_NON_COPYABLE (PartialFile)
    };

    bool isPartialDownloadName (const juce::String& name)
    {
        // Both tests ignore case: the name must end in the suffix and contain the pack extension
        // followed by a dot, as PartialFile names do.
        return name.endsWithIgnoreCase (partialSuffix)
            && name.containsIgnoreCase (SharedConstants::crateKitFileExtension + ".");
    }

    // Partial files left by a crash or a killed host; never one that a running download writes.
    void removeStalePartialFiles (const juce::File& folder)
    {
        // Only files directly in the folder whose names end in the suffix are examined.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + partialSuffix, juce::File::findFiles))
        {
            const auto& file = entry.getFile();

            if (isPartialDownloadName (file.getFileName()) && ! PartialFilesInUse::get().contains (file))
                file.deleteFile();
        }
    }

    bool hasControlCharacters (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p < ' ' || *p == 0x7f)
                return true;

        return false;
    }

    // The catalogue names the file; whatever it says, the result is a plain pack file directly in
    // the install folder, named after the item's packID, as the registry will identify it.
    std::optional<juce::File> chooseTargetFile (const juce::File& folder, const CrateKitDownloadManager::CatalogItem& item)
    {
        const auto& extension = SharedConstants::crateKitFileExtension;
        // createLegalFileName removes characters the file system refuses; an empty fileName falls
        // back to the display name plus the extension.
        const auto name = juce::File::createLegalFileName (item.fileName.isNotEmpty() ? item.fileName
                                                                                      : item.displayName + extension);

        // Names that are empty, start with a dot or a tilde, contain control characters or lack
        // the pack extension (in any case) are refused.
        if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('.') || name.startsWithChar ('~')
            || hasControlCharacters (name) || ! name.endsWithIgnoreCase (extension))
            return std::nullopt;

        // The stem must equal packID exactly: with packID "Deep", "Deep" plus the extension is
        // kept, while "deep" plus it is refused.
        if (name.dropLastCharacters (extension.length()) != item.packID)
            return std::nullopt;

        const auto target = folder.getChildFile (name);
        // Confirms that the resolved file is a direct child of the folder and keeps the same name.
        if (target.getParentDirectory() != folder || target.getFileName() != name)
            return std::nullopt;

        return target;
    }

    // The same file by path or by identity (a link, another spelling of the same real path).
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        if (a == b)
            return true;

        std::error_code error;
        const auto same = std::filesystem::equivalent (std::filesystem::path (a.getFullPathName().toStdString()),
                                                       std::filesystem::path (b.getFullPathName().toStdString()), error);
        // Any file system error, such as a missing file, counts as a different file.
        return ! error && same;
    }

    bool isSuccessStatus (int status) { return status >= 200 && status <= 299; }
}

const juce::URL CrateKitDownloadManager::defaultCatalogServiceUrl { "https://cratekit.tinheron.com" };
const juce::String CrateKitDownloadManager::catalogPath { "/api/spoolwick/v1/cratekits/catalog" };

//==================================================================================================
CrateKitDownloadManager::CrateKitDownloadManager (CrateKitDownloadHandler& owner)
    : juce::Thread (workerThreadName), handler (owner)
{
}

CrateKitDownloadManager::~CrateKitDownloadManager()
{
    stopWorker();
    // Pending updates are cancelled only after the worker has stopped, so none it posts can reach
    // a destroyed manager.
    cancelPendingUpdate();
}

void CrateKitDownloadManager::stopWorker()
{
    // Asked to exit first, so that a request cut short below is not taken for a network failure.
    signalThreadShouldExit();

    {
        // Held under the same lock that ActiveRequest's destructor takes, so activeRequest is
        // never cancelled after its request is gone.
        const juce::ScopedLock scope (lock);
        abortTransfer = true;

        if (activeRequest != nullptr)
            activeRequest->cancel();
    }

    // Waits up to stopTimeoutMs for run to return.
    stopThread (stopTimeoutMs);
}

//==================================================================================================
void CrateKitDownloadManager::addListener (Listener* listener)
{
    // Null and duplicate listeners are ignored.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void CrateKitDownloadManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void CrateKitDownloadManager::callListeners()
{
    // A listener may leave from inside its callback: walk a copy and skip the departed.
    const auto toCall = listeners;

    for (auto* listener : toCall)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->downloadManagerChanged();
}

//==================================================================================================
bool CrateKitDownloadManager::setCatalogServiceUrl (const juce::URL& serviceUrl)
{
    // A refused address leaves the current one in place and returns false.
    if (! CrateKitWebRequest::isPermittedLink (serviceUrl))
        return false;

    const juce::ScopedLock scope (lock);
    catalogServiceUrl = serviceUrl;
    return true;
}

juce::URL CrateKitDownloadManager::getCatalogUrl() const
{
    const juce::ScopedLock scope (lock);
    auto base = catalogServiceUrl.toString (false);

    // Trailing slashes are trimmed so that catalogPath, which starts with one, is joined with
    // exactly one slash.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    return juce::URL (base + catalogPath);
}

void CrateKitDownloadManager::requestCatalogIfNeeded()
{
    {
        const juce::ScopedLock scope (lock);
        // Nothing happens while a catalogue is loaded or loading; refreshCatalog below skips only
        // the loading case.
        if (catalogLoaded || catalogLoading)
            return;
    }

    startCatalogFetch (false);
}

void CrateKitDownloadManager::refreshCatalog()
{
    {
        const juce::ScopedLock scope (lock);
        if (catalogLoading)
            return;
    }

    startCatalogFetch (true);
}

void CrateKitDownloadManager::startCatalogFetch (bool forgetCatalog)
{
    {
        const juce::ScopedLock scope (lock);

        // A refresh forgets the old items, so no stale list is shown while the new one loads.
        if (forgetCatalog)
        {
            catalogLoaded = false;
            items.clear();
        }

        catalogLoading = true;
        errorText.clear();
    }

    // Listeners learn of the loading state before the worker receives the command.
    callListeners();
    sendCommand (Command::fetchCatalog);
}

//==================================================================================================
void CrateKitDownloadManager::enqueueDownload (const juce::String& itemID, std::optional<juce::File> previousFile)
{
    size_t jobIndex = 0;

    {
        const juce::ScopedLock scope (lock);

        const auto item = std::find_if (items.begin(), items.end(), [&] (const CatalogItem& i) { return i.id == itemID; });
        // Unknown items, and items that need a login or a purchase, never get a job.
        if (item == items.end() || item->requiresLogin || item->requiresPurchase)
            return;

        const auto job = std::find_if (jobs.begin(), jobs.end(), [&] (const Job& j) { return j.itemID == itemID; });
        // When the item has no job yet, this equals jobs.size(), which is the index the new job
        // gets from push_back below.
        jobIndex = (size_t) std::distance (jobs.begin(), job);

        if (job != jobs.end())
        {
            // A queued or running job is left alone; a finished, failed or cancelled one is reused
            // with fresh data.
            if (job->state == JobState::queued || job->isActive())
                return;

            job->packID = item->packID;
            job->name = item->displayName;
            job->previousFile = std::move (previousFile);
            job->progress = 0.0;
            job->state = JobState::queued;
            job->message.clear();
        }
        else
        {
            // A new job starts queued, with zero progress and no message.
            jobs.push_back ({ itemID, item->packID, item->displayName, std::move (previousFile), 0.0, JobState::queued, {} });
        }

        applyBusyRule();
    }

    // Jobs are never removed in this file, so the index stays valid outside the lock, where
    // publishJob runs its hook.
    publishJob (jobIndex);
    sendCommand (Command::processQueue);
}

void CrateKitDownloadManager::enqueueDownload (const CatalogItem& item, std::optional<juce::String> previousFilePath)
{
    std::optional<juce::File> previousFile;

    // A relative path is dropped, so the job gets no previous file and no clean-up request.
    if (previousFilePath.has_value() && juce::File::isAbsolutePath (*previousFilePath))
        previousFile = juce::File (*previousFilePath);

    enqueueDownload (item.id, std::move (previousFile));
}

void CrateKitDownloadManager::cancelDownload (const juce::String& itemID)
{
    size_t jobIndex = 0;

    {
        const juce::ScopedLock scope (lock);

        const auto job = std::find_if (jobs.begin(), jobs.end(), [&] (const Job& j) { return j.itemID == itemID; });
        if (job == jobs.end())
            return;

        jobIndex = (size_t) std::distance (jobs.begin(), job);

        // A running job is only flagged here; the worker checks abortTransfer while opening and
        // transferring.
        if (job->isActive())
        {
            cancelRequested = true;
            abortTransfer = true;

            // A read waits until its whole block has arrived; a slow server must not hold the cancel up.
            if (job->state == JobState::downloading && activeRequest != nullptr)
                activeRequest->cancel();
        }
        else if (job->state == JobState::queued)
        {
            // A queued job is cancelled at once; runQueue picks only queued jobs, so this one
            // never starts.
            job->state = JobState::cancelled;
            job->progress = 0.0;
            job->message = cancelledText;
        }

        applyBusyRule();
    }

    // Published even when a finished job was left unchanged.
    publishJob (jobIndex);
}

void CrateKitDownloadManager::cancelDownload (const CatalogItem& item)
{
    cancelDownload (item.id);
}

void CrateKitDownloadManager::cancelActiveDownload()
{
    juce::String itemID;

    {
        const juce::ScopedLock scope (lock);
        // The first active job in vector order is the one cancelled.
        const auto job = std::find_if (jobs.begin(), jobs.end(), [] (const Job& j) { return j.isActive(); });
        if (job == jobs.end())
            return;

        itemID = job->itemID;
    }

    cancelDownload (itemID);
}

std::optional<CrateKitDownloadManager::CatalogItem> CrateKitDownloadManager::findItem (const juce::String& itemID) const
{
    const juce::ScopedLock scope (lock);

    for (const auto& item : items)
        if (item.id == itemID)
            return item;

    return std::nullopt;
}

CrateKitDownloadManager::Snapshot CrateKitDownloadManager::getSnapshot() const
{
    const juce::ScopedLock scope (lock);
    // All fields are copied under one lock, so the snapshot is consistent.
    return { items, jobs, catalogLoading, catalogLoaded, errorText, busy, cancelRequested };
}

std::optional<CrateKitDownloadManager::CleanupRequest> CrateKitDownloadManager::takePendingCleanupRequest()
{
    const juce::ScopedLock scope (lock);

    if (cleanupRequests.empty())
        return std::nullopt;

    // Requests come out in the order handleAsyncUpdate queued them.
    auto request = cleanupRequests.front();
    cleanupRequests.erase (cleanupRequests.begin());
    return request;
}

juce::String CrateKitDownloadManager::describeHttpError (const juce::String& what, int status)
{
    // A status of 0 or less means no answer; 404 gives "HTTP status 404"; 503 reads as a server
    // error.
    if (status <= 0)
        return "Unable to reach " + what + ". Check your Internet connection or firewall settings, then try again.";

    if (status < 500)
        return "Unable to load " + what + " (HTTP status " + juce::String (status) + ").";

    return what + " is temporarily unavailable (server error " + juce::String (status) + "). Please try again later.";
}

//==================================================================================================
void CrateKitDownloadManager::sendCommand (Command command)
{
    bool mustStart = false;

    {
        const juce::ScopedLock scope (lock);

        if (command == Command::fetchCatalog)
            fetchPending = true;
        else if (command == Command::processQueue)
            queuePending = true;

        // Only the first caller after the worker went idle starts it; later callers just set their
        // pending flag.
        mustStart = ! workerRunning;
        workerRunning = true;
    }

    if (mustStart)
    {
        // A worker that found no command has already let go of the lock and only has to return.
        waitForThreadToExit (stopTimeoutMs);
        startThread();
    }
}

void CrateKitDownloadManager::run()
{
    for (;;)
    {
        auto command = Command::none;

        {
            const juce::ScopedLock scope (lock);

            // A worker asked to exit takes no command and goes idle, leaving any pending flag set.
            if (! threadShouldExit())
            {
                // A catalogue fetch is served before the download queue.
                if (fetchPending)
                    command = Command::fetchCatalog;
                else if (queuePending)
                    command = Command::processQueue;
            }

            if (command == Command::none)
            {
                workerRunning = false;
                return;
            }

            (command == Command::fetchCatalog ? fetchPending : queuePending) = false;
        }

        // The pending flag was cleared before this work began, so a command sent during it sets
        // the flag again and gets another pass.
        if (command == Command::fetchCatalog)
            runCatalogFetch();
        else
            runQueue();
    }
}

void CrateKitDownloadManager::setActiveRequest (CrateKitWebRequest* request)
{
    const juce::ScopedLock scope (lock);
    activeRequest = request;

    // A cancel that came before the request existed still stops it.
    if (request != nullptr && (abortTransfer || threadShouldExit()))
        request->cancel();
}

// Registers the request on construction and clears it on destruction, so stopWorker and
// cancelDownload can cancel whatever request is open.
CrateKitDownloadManager::ActiveRequest::ActiveRequest (CrateKitDownloadManager& owner, int maxRedirects)
    : manager (owner), request (std::make_unique<CrateKitWebRequest> (connectionTimeoutMs, maxRedirects))
{
    manager.setActiveRequest (request.get());
}

CrateKitDownloadManager::ActiveRequest::~ActiveRequest()
{
    manager.setActiveRequest (nullptr);
}

//==================================================================================================
void CrateKitDownloadManager::runCatalogFetch()
{
    const ActiveRequest active (*this, catalogRedirects);
    auto& request = *active.request;

    const auto status = request.open (getCatalogUrl());
    auto* stream = request.getStream();

    juce::String error;
    std::optional<std::vector<CatalogItem>> parsed;

    // A missing stream or a status outside 2xx is described from the status, for example 0 as
    // unreachable.
    if (stream == nullptr || ! isSuccessStatus (status))
    {
        error = describeHttpError (catalogWhat, status);
    }
    else
    {
        juce::MemoryBlock body;
        juce::HeapBlock<char> buffer (catalogReadBytes);

        // Reads until the stream ends, the body passes maxBodyBytes or the thread is asked to
        // exit.
        while ((int) body.getSize() <= CrateKitCatalog::maxBodyBytes && ! threadShouldExit())
        {
            const auto count = stream->read (buffer.get(), catalogReadBytes);
            if (count <= 0)
                break;

            body.append (buffer.get(), (size_t) count);
        }

        // The announced length is -1 when the server gave none, and only a known length is
        // compared.
        const auto announced = stream->getTotalLength();

        // A body that is too long is an invalid catalogue; a stream error, or a length other than
        // the announced one, is reported as unreachable (status 0).
        if ((int) body.getSize() > CrateKitCatalog::maxBodyBytes)
            error = invalidCatalogText;
        else if (stream->isError() || (announced >= 0 && announced != (juce::int64) body.getSize()))
            error = describeHttpError (catalogWhat, 0);
        else if (! (parsed = CrateKitCatalog::parse (juce::String::createStringFromData (body.getData(), (int) body.getSize()))))
            error = invalidCatalogText;
    }

    // A manager being destroyed keeps nothing.
    if (threadShouldExit())
        return;

    {
        const juce::ScopedLock scope (lock);
        catalogLoading = false;
        // A failed fetch leaves no items and catalogLoaded false, with the reason in errorText.
        catalogLoaded = parsed.has_value();
        errorText = error;
        items = parsed.value_or (std::vector<CatalogItem>());
    }

    triggerAsyncUpdate();
}

//==================================================================================================
void CrateKitDownloadManager::applyBusyRule()
{
    // Callers hold lock. cancelRequested is cleared once no job is active, so a cancel never
    // carries over to a later job.
    busy = std::any_of (jobs.begin(), jobs.end(), [] (const Job& job) { return job.isActive(); });

    if (! busy)
        cancelRequested = false;
}

void CrateKitDownloadManager::runQueue()
{
    for (;;)
    {
        std::optional<size_t> started;
        size_t index = 0;
        CatalogItem item;

        {
            const juce::ScopedLock scope (lock);

            // Jobs run one at a time, in their order in the vector.
            const auto job = std::find_if (jobs.begin(), jobs.end(), [] (const Job& j) { return j.state == JobState::queued; });
            if (job == jobs.end())
            {
                applyBusyRule();
                break;
            }

            index = (size_t) std::distance (jobs.begin(), job);
            const auto found = std::find_if (items.begin(), items.end(), [&] (const CatalogItem& i) { return i.id == job->itemID; });

            // Picked and started under one lock, so that a cancel in between is never lost: the
            // job starts only while it is still queued.
            if (found == items.end())
            {
                // The item has left the catalogue since the job was queued, for example through a
                // refresh.
                job->state = JobState::failed;
                job->progress = 0.0;
                job->message = itemGoneText;
            }
            else
            {
                item = *found;
                job->state = JobState::downloading;
                job->progress = 0.0;
                job->message.clear();
                // Reset for the new job, so a cancel aimed at the previous job cannot stop this
                // one.
                abortTransfer = false;
                started = index;
            }

            applyBusyRule();
        }

        publishJob (index);

        if (started.has_value())
            runJob (*started, item);

        // An exiting worker leaves any remaining queued jobs as they are.
        if (threadShouldExit())
            break;
    }

    triggerAsyncUpdate();
}

void CrateKitDownloadManager::setJobStateHookForTesting (std::function<void (const Job&)> hook)
{
    const juce::ScopedLock scope (lock);
    jobStateHook = std::move (hook);
}

void CrateKitDownloadManager::publishJob (size_t jobIndex)
{
    std::function<void (const Job&)> hook;
    Job job;

    {
        const juce::ScopedLock scope (lock);
        hook = jobStateHook;
        // The hook and the job are copied under the lock, and the hook then runs without holding
        // it.
        job = jobs[jobIndex];
    }

    if (hook)
        hook (job);

    triggerAsyncUpdate();
}

void CrateKitDownloadManager::setJobState (size_t jobIndex, JobState state, double progress)
{
    {
        const juce::ScopedLock scope (lock);
        jobs[jobIndex].state = state;
        jobs[jobIndex].progress = progress;
        applyBusyRule();
    }

    publishJob (jobIndex);
}

bool CrateKitDownloadManager::isTransferAborted() const
{
    const juce::ScopedLock scope (lock);
    return abortTransfer;
}

void CrateKitDownloadManager::endJob (size_t jobIndex, const JobEnd& end)
{
    {
        const juce::ScopedLock scope (lock);
        auto& job = jobs[jobIndex];
        job.state = end.state;
        // An installed job shows full progress; every other ending shows none.
        job.progress = end.state == JobState::installed ? 1.0 : 0.0;
        job.message = end.message;
        abortTransfer = false;

        if (end.state == JobState::installed)
        {
            // A clean-up request is made only when the job had a previous file that is not the
            // file just installed, compared by identity as well as by path.
            if (job.previousFile.has_value() && ! isSameFile (*job.previousFile, end.installedFile))
                unreportedRequests.push_back ({ job.packID, job.name, end.installedFile.getFullPathName(),
                                                job.previousFile->getFullPathName() });

            // handleAsyncUpdate collects these and passes them to the handler on the message
            // thread.
            installedFiles.push_back (end.installedFile);
        }

        applyBusyRule();
    }

    publishJob (jobIndex);
}

CrateKitDownloadManager::JobEnd CrateKitDownloadManager::JobEnd::cancellation()
{
    return { JobState::cancelled, cancelledText, {} };
}

void CrateKitDownloadManager::runJob (size_t jobIndex, const CatalogItem& item)
{
    // The job's end is told only once its partial file is gone, so that whoever sees a job end
    // never finds a file of it left behind.
    if (const auto end = downloadAndInstall (jobIndex, item))
        endJob (jobIndex, *end);
}

std::optional<CrateKitDownloadManager::JobEnd> CrateKitDownloadManager::downloadAndInstall (size_t jobIndex,
                                                                                         const CatalogItem& item)
{
    const auto failed = &JobEnd::failure;
    const auto cancelled = JobEnd::cancellation();

    const auto folder = handler.getCrateKitInstallFolder();
    if (! folder.has_value() || ! folder->isDirectory())
        return failed (noInstallFolderText);

    const auto target = chooseTargetFile (*folder, item);
    if (! target.has_value())
        return failed (invalidFileNameText);

    // The sweep runs before this job's own partial file exists and is registered.
    removeStalePartialFiles (*folder);
    PartialFile partial (*target);

    {
        const ActiveRequest active (*this, downloadRedirects);
        auto& request = *active.request;
        const auto status = request.open (item.downloadUrl);

        // Returning nullopt leaves the job in its current state, because runJob then does not call
        // endJob.
        if (threadShouldExit())
            return std::nullopt;

        // A cancel that arrived while open was connecting ends the job here, before any data is
        // read.
        if (isTransferAborted())
            return cancelled;

        if (request.getStream() == nullptr || ! isSuccessStatus (status))
            return failed (describeHttpError (downloadWhat, status));

        const auto end = transfer (jobIndex, request, partial.getFile(), item.sizeBytes);

        // A manager being destroyed leaves the job as it is.
        if (threadShouldExit())
            return std::nullopt;

        // transfer returns a JobEnd only for failure or cancellation; nullopt means the file is
        // complete.
        if (end.has_value())
            return end;
    }

    // The size and checksum checks run only when the catalogue provides them; the hex digest is
    // compared ignoring case.
    setJobState (jobIndex, JobState::verifying, 1.0);

    if (item.sizeBytes > 0 && partial.getFile().getSize() != item.sizeBytes)
        return failed (sizeMismatchText);

    if (item.sha256.isNotEmpty() && ! juce::SHA256 (partial.getFile()).toHexString().equalsIgnoreCase (item.sha256))
        return failed (checksumMismatchText);

    // Whatever the catalogue checks, a file that the registry could not read never replaces a copy
    // that works.
    if (PackArchive::open (partial.getFile())->getStatus() != PackArchive::Status::readable)
        return failed (notAPackText);

    setJobState (jobIndex, JobState::installing, 1.0);

    // A failed rename leaves the partial file to the destructor and any old copy where it was.
    if (! partial.moveOver (*target))
        return failed (installFailedText);

    return JobEnd { JobState::installed, {}, *target };
}

std::optional<CrateKitDownloadManager::JobEnd> CrateKitDownloadManager::transfer (size_t jobIndex, CrateKitWebRequest& request,
                                                                               const juce::File& partialFile, juce::int64 sizeBytes)
{
    const auto failed = &JobEnd::failure;
    const auto cancelled = JobEnd::cancellation();

    auto& stream = *request.getStream();
    const auto announced = stream.getTotalLength();
    // The catalogue's size bounds the file when given, and maxDownloadBytes otherwise; going past
    // the first reads as a size mismatch, past the second as too large.
    const auto limit = sizeBytes > 0 ? sizeBytes : maxDownloadBytes;
    const auto& overLimitText = sizeBytes > 0 ? sizeMismatchText : tooLargeText;

    // Example: a catalogue size of 1000 and an announced length of 1200 fail before any byte is
    // written.
    if (announced > limit)
        return failed (overLimitText);

    juce::FileOutputStream output (partialFile, writeBufferBytes);
    if (output.failedToOpen())
        return failed (noTemporaryFileText);

    juce::HeapBlock<char> buffer (transferBlockBytes);
    juce::int64 total = 0;

    while (! threadShouldExit())
    {
        if (isTransferAborted())
            return cancelled;

        const auto count = stream.read (buffer.get(), transferBlockBytes);

        if (count < 0)
            return failed (readFailedText);

        if (count == 0)
            break;

        // Stopped as soon as the file outgrows what it may be, so a lying server cannot fill the disk.
        total += count;
        if (total > limit)
            return failed (overLimitText);

        if (! output.write (buffer.get(), (size_t) count))
            return failed (writeFailedText);

        if (sizeBytes > 0)
        {
            const juce::ScopedLock scope (lock);
            // Example: 65536 of 131072 bytes gives 0.5; the value is capped at 1.
            jobs[jobIndex].progress = juce::jmin ((double) total / (double) sizeBytes, 1.0);
        }

        // Triggers that arrive before the message thread runs the update merge into one.
        triggerAsyncUpdate();
    }

    // Flushed before the output status is checked below.
    output.flush();

    // A thread exit also returns a cancellation here, but downloadAndInstall checks
    // threadShouldExit first and discards it.
    if (threadShouldExit() || isTransferAborted())
        return cancelled;

    // The network layer reports a dropped connection as the end of the data: only the stream's
    // error and the length the server announced tell a cut-off file from a whole one.
    if (stream.isError() || (announced >= 0 && total != announced))
        return failed (readFailedText);

    if (output.getStatus().failed())
        return failed (writeFailedText);

    return std::nullopt;
}

//==================================================================================================
void CrateKitDownloadManager::handleAsyncUpdate()
{
    std::vector<juce::File> newlyInstalled;
    std::vector<CleanupRequest> newRequests;

    // An install and its clean-up request are taken together: a job that ends while this call
    // runs leaves both for the next call.
    {
        const juce::ScopedLock scope (lock);
        // Swapped out under the lock, so the handler and the listeners are called without holding
        // it.
        newlyInstalled.swap (installedFiles);
        newRequests.swap (unreportedRequests);
    }

    // Files reach the handler in the order their jobs ended.
    for (const auto& file : newlyInstalled)
        handler.crateKitDownloadInstalled (file);

    // Offered only now that the handler has asked for a rescan of the new file: a window that
    // took the request earlier (from a listener call of an earlier change that was still running
    // when the job ended) would find the registry idle and still listing the old copy, and would
    // drop the question as stale.
    if (! newRequests.empty())
    {
        const juce::ScopedLock scope (lock);
        cleanupRequests.insert (cleanupRequests.end(), newRequests.begin(), newRequests.end());
    }

    // Listeners run last, after the handler and the clean-up queue are up to date.
    callListeners();
}
