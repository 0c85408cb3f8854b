/*
 * Keeps one immutable snapshot of the installed packs and rebuilds it on the scanner thread.
 * requestScan stores a fresh folder list under the lock, sets the requested and scanning flags,
 * and wakes the thread. run copies that list and calls scan. It publishes the result only when no
 * newer request arrived meanwhile, then triggers an async update that tells the listeners on the
 * message thread. scan lists each folder's pack files and reads each one. addCrateKit keeps one
 * pack per packID, and files that cannot be read go into separate records. The packs are then
 * sorted and their trees merged. Readers copy the snapshot pointer under the lock and then read it
 * without the lock.
 */
#include "CrateKitRegistry.h"
#include "SemanticVersion.h"
#include "platform/PlatformPaths.h"
#include "base/Preferences.h"
#include "base/SharedConstants.h"
#include "base/SharedInstance.h"
#include <algorithm>
#include <optional>
#include <set>

namespace
{
    const juce::String scannerThreadName { "CrateKit Scanner" };
    const juce::String userPackFolderName { "Cratekits" };
    // The destructor passes this to stopThread as the longest wait for the scanner to return.
    constexpr int stopTimeoutMs = 15000;

    // The built-in pack first, then by packID, code point by code point (so "Zed" before "alpha").
    bool comesBefore (const juce::String& a, const juce::String& b)
    {
        const auto aBuiltIn = a == SharedConstants::builtInPackName;
        const auto bBuiltIn = b == SharedConstants::builtInPackName;

        // When exactly one side is the built-in pack, that side wins. When both or neither are,
        // the ordinary comparison decides, so the built-in pack compared with itself gives false,
        // as a sort comparator must.
        if (aBuiltIn != bBuiltIn)
            return aBuiltIn;

        return a.compare (b) < 0;
    }

    // Builds a list of folders without repeats in linear time: "seen" holds the full paths of the
    // list's folders.
    void addFolderOnce (juce::FileSearchPath& path, std::set<juce::String>& seen, const juce::File& folder)
    {
        // Empty paths are skipped. insert reports false for a path string already in the set, so a
        // folder listed twice keeps only its first position; paths are compared as exact strings.
        if (folder.getFullPathName().isEmpty() || ! seen.insert (folder.getFullPathName()).second)
            return;

        path.add (folder);
    }

    CrateKitInfo unavailableRecord (const juce::File& file, const juce::String& packID,
                                    CrateKitInfo::Availability availability, const juce::String& reason)
    {
        // The manifest was never read, so the name falls back to the packID; the location flags
        // are computed fresh for this file.
        const auto flags = CrateKitRegistry::getLocationFlags (file);

        CrateKitInfo info;
        info.packID = packID;
        info.name = packID;
        info.file = file;
        info.availability = availability;
        info.isInUserFolder = flags.isInUserFolder;
        info.isFile = flags.isFile;
        info.unavailableReason = reason;
        return info;
    }
}

CrateKitRegistry::CrateKitRegistry() : juce::Thread (scannerThreadName) {}

CrateKitRegistry::~CrateKitRegistry()
{
    // Order matters: the exit flag stops the loop and scan at their next check, and notify wakes a
    // thread blocked in wait(-1). Only after stopThread has waited is cancelPendingUpdate called,
    // so an update triggered just before the thread ended cannot reach listeners of a destroyed
    // registry.
    signalThreadShouldExit();
    notify();
    stopThread (stopTimeoutMs);
    cancelPendingUpdate();
}

std::shared_ptr<CrateKitRegistry> CrateKitRegistry::getInstance()
{
    return SharedInstance<CrateKitRegistry>::get();
}

void CrateKitRegistry::scanIfNeeded()
{
    {
        const juce::ScopedLock sl (lock);

        // Checking rescanRequested as well as scanning means repeated calls while a request is
        // pending do not restart it.
        if (state != nullptr || scanning || rescanRequested)
            return;
    }

    requestScan();
}

void CrateKitRegistry::requestScan()
{
    // Read before taking the lock: it touches the preferences file.
    auto folderList = buildFolderList();

    {
        const juce::ScopedLock sl (lock);
        // The list is replaced even while a scan runs. rescanRequested makes run drop that scan's
        // result and start again with this list, and scanning stays true until a result is
        // published.
        folders = std::move (folderList);
        rescanRequested = true;
        scanning = true;
    }

    // The thread starts on the first request; afterwards notify wakes it from its indefinite wait.
    if (! isThreadRunning())
        startThread();

    notify();
}

void CrateKitRegistry::rescan()
{
    requestScan();
}

bool CrateKitRegistry::isReady() const
{
    const juce::ScopedLock sl (lock);
    return state != nullptr;
}

bool CrateKitRegistry::isScanning() const
{
    const juce::ScopedLock sl (lock);
    return scanning;
}

std::shared_ptr<const CrateKitRegistry::State> CrateKitRegistry::getState() const
{
    const juce::ScopedLock sl (lock);
    return state;
}

std::shared_ptr<const CrateKit> CrateKitRegistry::findCrateKit (const juce::String& packID) const
{
    // addCrateKit keeps packIDs unique within packs, so the first match is the only one.
    if (const auto snapshot = getState())
        for (auto& kit : snapshot->packs)
            if (kit->getInfo().packID == packID)
                return kit;

    return nullptr;
}

std::vector<CrateKitInfo> CrateKitRegistry::getCrateKitInfos() const
{
    const auto snapshot = getState();

    if (snapshot == nullptr)
        return {};

    std::vector<CrateKitInfo> infos;
    infos.reserve (snapshot->packs.size() + snapshot->unavailableInfos.size());

    for (auto& kit : snapshot->packs)
        infos.push_back (kit->getInfo());

    for (auto& record : snapshot->unavailableInfos)
    {
        // A pack readable in one folder hides an unreadable file with the same packID in another
        // folder.
        const auto known = std::any_of (infos.begin(), infos.end(),
                                        [&] (const CrateKitInfo& info) { return info.packID == record.packID; });
        if (! known)
            infos.push_back (record);
    }

    // Packs and the added records all have distinct packIDs, so the order is total even though
    // std::sort is not stable.
    std::sort (infos.begin(), infos.end(),
               [] (const CrateKitInfo& a, const CrateKitInfo& b) { return comesBefore (a.packID, b.packID); });
    return infos;
}

juce::ValueTree CrateKitRegistry::getPatchTree() const
{
    const auto snapshot = getState();
    // Before the first snapshot each call builds a new empty tree of the same type, unconnected to
    // any later snapshot.
    return snapshot != nullptr ? snapshot->patchTree : juce::ValueTree (IDs::Patches);
}

juce::ValueTree CrateKitRegistry::getSampleTree() const
{
    const auto snapshot = getState();
    return snapshot != nullptr ? snapshot->sampleTree : juce::ValueTree (IDs::Samples);
}

juce::File CrateKitRegistry::getDefaultCrateKitFolder()
{
    return PlatformPaths::getUserDataFolder().getChildFile (userPackFolderName);
}

juce::File CrateKitRegistry::getUserCrateKitFolder() const
{
    return getDefaultCrateKitFolder();
}

bool CrateKitRegistry::ensureUserCrateKitFolderExists() const
{
    const auto folder = getUserCrateKitFolder();

    // An unresolved user data folder gives false without touching the disk.
    if (folder.getFullPathName().isEmpty())
        return false;

    return folder.isDirectory() || folder.createDirectory().wasOk();
}

bool CrateKitRegistry::isDefaultFolder (const juce::File& folder)
{
    return folder == juce::File (SharedConstants::systemPresetFolderPath()) || folder == getDefaultCrateKitFolder();
}

juce::FileSearchPath CrateKitRegistry::removeDefaultFolders (const juce::FileSearchPath& path)
{
    juce::FileSearchPath result;
    std::set<juce::String> seen;

    // Example: ["/a", user folder, "/a", "/b"] gives ["/a", "/b"].
    for (int i = 0; i < path.getNumPaths(); ++i)
        if (! isDefaultFolder (path[i]))
            addFolderOnce (result, seen, path[i]);

    return result;
}

CrateKitRegistry::LocationFlags CrateKitRegistry::getLocationFlags (const juce::File& file)
{
    const auto userFolder = getDefaultCrateKitFolder();

    LocationFlags flags;
    // isAChildOf covers files at any depth below the folder. The emptiness test keeps an empty
    // folder path from matching anything.
    flags.isInUserFolder = userFolder.getFullPathName().isNotEmpty()
                           && (file.getParentDirectory() == userFolder || file.isAChildOf (userFolder));
    flags.isFile = file.existsAsFile();
    return flags;
}

void CrateKitRegistry::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void CrateKitRegistry::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

void CrateKitRegistry::setScanHookForTesting (std::function<void (const juce::File&)> hook)
{
    const juce::ScopedLock sl (lock);
    // run copies the hook when it takes a request, so a change made during a scan only affects the
    // next one.
    scanHook = std::move (hook);
}

juce::FileSearchPath CrateKitRegistry::buildFolderList()
{
    juce::FileSearchPath list;
    std::set<juce::String> seen;
    // The two default folders go first, so they precede the preference folders and do not count
    // toward the limit.
    addFolderOnce (list, seen, juce::File (SharedConstants::systemPresetFolderPath()));
    addFolderOnce (list, seen, getDefaultCrateKitFolder());

    // The user's folders after the two of ours, up to the limit; the rest are not scanned.
    const auto searchPath = Preferences::getInstance()->getSearchPath();
    // The limit counts list entries, so defaults and duplicates found in the preference cost
    // nothing. Example: two default folders and 70 distinct preference folders give a list of 66
    // entries.
    const auto mostFolders = list.getNumPaths() + maxSearchFolders;

    for (int i = 0; i < searchPath.getNumPaths() && list.getNumPaths() < mostFolders; ++i)
        if (! isDefaultFolder (searchPath[i]))
            addFolderOnce (list, seen, searchPath[i]);

    return list;
}

void CrateKitRegistry::run()
{
    while (! threadShouldExit())
    {
        juce::FileSearchPath folderList;
        ScanHook hook;
        auto requested = false;

        {
            const juce::ScopedLock sl (lock);
            // The list and hook are copied under the lock so that the long scan runs without it.
            requested = rescanRequested;

            if (requested)
            {
                folderList = folders;
                hook = scanHook;
                rescanRequested = false;
            }
        }

        // A wake-up sent between the check above and this wait is not lost: the thread's event
        // stays signalled until the wait takes it.
        if (! requested)
        {
            // Blocks until notify, from requestScan or the destructor.
            wait (-1);
            continue;
        }

        auto snapshot = scan (folderList, hook);

        // A scan cut short by the exit flag is partial, so it is never published.
        if (threadShouldExit())
            return;

        {
            const juce::ScopedLock sl (lock);

            // A newer request came during the scan: its folder list wins, this result is dropped.
            if (rescanRequested)
                continue;

            state = std::move (snapshot);
            scanning = false;
        }

        // Several triggers before the message thread runs give one listener call.
        triggerAsyncUpdate();
    }
}

std::shared_ptr<const CrateKitRegistry::State> CrateKitRegistry::scan (const juce::FileSearchPath& folderList,
                                                                        const ScanHook& hook)
{
    auto snapshot = std::make_shared<State>();

    // Folders are visited in list order: factory folder, user folder, then the preference folders.
    // The exit flag is checked between folders and between files.
    for (int folderIndex = 0; folderIndex < folderList.getNumPaths() && ! threadShouldExit(); ++folderIndex)
    {
        const auto folder = folderList[folderIndex];

        if (! folder.isDirectory())
            continue;

        // Only the folder's own files are listed, not those of subfolders; symbolic links are
        // followed.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes))
        {
            if (threadShouldExit())
                break;

            if (! file.getFileName().endsWithIgnoreCase (SharedConstants::crateKitFileExtension))
                continue;

            const auto packID = file.getFileNameWithoutExtension();

            // A file named only ".cratekit" would make a pack without an identity.
            if (packID.isEmpty())
                continue;

            // The hook runs before the file is examined or read.
            if (hook != nullptr)
                hook (file);

            std::optional<CrateKitInfo> unavailable;

            // A file whose status cannot be read (a dangling link) or that is empty is listed, not
            // read. No Linux file is a cloud placeholder, so none is "online only".
            if (! file.existsAsFile() || file.getSize() == 0)
            {
                unavailable = unavailableRecord (file, packID, CrateKitInfo::Availability::notAvailable, {});
            }
            else
            {
                const auto flags = getLocationFlags (file);
                // CrateKit reads the file and polls the callback so that reading can stop when the
                // thread is told to exit.
                auto kit = std::make_shared<const CrateKit> (file, flags.isInUserFolder, flags.isFile,
                                                             [this] { return threadShouldExit(); });

                // An available pack whose manifest names an invalid version is dropped by
                // addCrateKit and gets no record.
                if (kit->getInfo().availability == CrateKitInfo::Availability::available)
                    addCrateKit (*snapshot, std::move (kit));
                else
                    unavailable = unavailableRecord (file, packID, kit->getInfo().availability,
                                                     kit->getInfo().unavailableReason);
            }

            if (unavailable.has_value())
            {
                // Only the first unavailable record per packID is kept; later ones are dropped.
                const auto known = std::any_of (snapshot->unavailableInfos.begin(), snapshot->unavailableInfos.end(),
                                                [&] (const CrateKitInfo& info) { return info.packID == packID; });
                if (! known)
                    snapshot->unavailableInfos.push_back (std::move (*unavailable));
            }
        }
    }

    std::stable_sort (snapshot->packs.begin(), snapshot->packs.end(),
                      [] (const auto& a, const auto& b) { return comesBefore (a->getInfo().packID, b->getInfo().packID); });

    for (auto& kit : snapshot->packs)
    {
        if (threadShouldExit())
            break;

        // The trees are copied so the published snapshot shares no tree with a CrateKit.
        snapshot->patchTree.appendChild (kit->getPatchTree().createCopy(), nullptr);
        snapshot->sampleTree.appendChild (kit->getSampleTree().createCopy(), nullptr);
    }

    return snapshot;
}

void CrateKitRegistry::addCrateKit (State& snapshot, std::shared_ptr<const CrateKit> kit)
{
    const auto& incoming = kit->getInfo();

    // An invalid pack is skipped entirely and never replaces an existing pack.
    if (! incoming.isValid)
        return;

    for (auto& existing : snapshot.packs)
    {
        const auto& present = existing->getInfo();

        if (present.packID != incoming.packID)
            continue;

        auto replaces = false;

        // Rules, in order: a supported format beats an unsupported one whatever the versions.
        // Otherwise a versioned pack beats an unversioned one, and otherwise the incoming pack
        // wins only when compareSemanticVersions returns 1 for it. Equal versions, or an
        // unversioned newcomer, keep the pack found first, which comes from the earlier folder.
        if (present.isFormatSupported != incoming.isFormatSupported)
            replaces = incoming.isFormatSupported;
        else if (incoming.version.has_value() && ! present.version.has_value())
            replaces = true;
        else if (incoming.version.has_value() && present.version.has_value())
            replaces = compareSemanticVersions (*incoming.version, *present.version) == 1;

        if (replaces)
            existing = std::move (kit);

        return;
    }

    snapshot.packs.push_back (std::move (kit));
}

void CrateKitRegistry::handleAsyncUpdate()
{
    // Runs on the message thread once for however many triggers came before it.
    listeners.call ([] (Listener& listener) { listener.crateKitRegistryChanged(); });
}
