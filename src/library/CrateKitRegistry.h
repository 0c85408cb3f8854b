#pragma once

#include "CrateKit.h"
#include "base/SharedConstants.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>
#include <vector>

/**
    The registry of installed Cratekit packs, one per process and shared by every plug-in instance.

    A background thread, "CrateKit Scanner", lists the pack files of the pack folders (the factory
    content folder, the user pack folder "Cratekits" and the folders of the "path" preference),
    reads each one as a CrateKit, keeps one pack per packID, merges their patch and sample trees
    and publishes the result as one immutable snapshot. Readers on any thread copy the snapshot
    pointer under the registry lock and read it without any lock. After each publication every
    listener hears of it on the message thread.

    A request during a scan lets that scan finish and throws its result away, so bursts of
    requests end in one publication for the latest folder list. Each scan reads every pack again.

    On Linux no file is a cloud placeholder: every pack file counts as present on the disk, so no
    record is ever "online only".
*/
class CrateKitRegistry : private juce::Thread,
                         private juce::AsyncUpdater
{
public:
    /** Told on the message thread after a snapshot was published; several publications before
        the call give one call. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void crateKitRegistryChanged() = 0;
    };

    /** One scan's result, never changed once published. */
    struct State
    {
        /** One per readable pack after the duplicate rule, in the sort order. */
        std::vector<std::shared_ptr<const CrateKit>> packs;

        /** One per pack file listed but not read, in scan order, no two with the same packID. */
        std::vector<CrateKitInfo> unavailableInfos;

        /** A copy of each pack's "Patches" tree, one child per pack, in pack order. */
        juce::ValueTree patchTree { IDs::Patches };

        /** A copy of each pack's "Samples" tree, one child per pack, in pack order. */
        juce::ValueTree sampleTree { IDs::Samples };
    };

    /** Where a pack file lies, as the pack records it. */
    struct LocationFlags
    {
        bool isInUserFolder = false;   ///< in or below the user pack folder
        bool isFile = false;           ///< exists as a regular file
    };

    /** Names the thread; no folders, no snapshot, nothing scanned. Prefer getInstance(). */
    CrateKitRegistry();

    /** Stops a running scan between two pack entries without publishing it (waiting at most 15 s)
        and cancels a pending notification. Release the last holder on the message thread. */
    ~CrateKitRegistry() override;

    /** The process-wide registry: created on first use, destroyed with the last holder. No scan
        starts here. Any thread. */
    static std::shared_ptr<CrateKitRegistry> getInstance();

    /** Requests a scan unless a snapshot exists or a scan is requested or running. Any thread. */
    void scanIfNeeded();

    /** Builds the folder list, marks a scan as requested and wakes (or starts) the scanner. Any thread. */
    void requestScan();

    /** The same as requestScan: always starts a new scan. Any thread. */
    void rescan();

    /** True once a snapshot has been published. Any thread. */
    bool isReady() const;

    /** True from a request until its result is published. Any thread. */
    bool isScanning() const;

    /** The current snapshot, or null before the first publication. Read only. Any thread. */
    std::shared_ptr<const State> getState() const;

    /** The snapshot's pack whose packID equals the argument exactly, or null. Any thread. */
    std::shared_ptr<const CrateKit> findCrateKit (const juce::String& packID) const;

    /** Every readable pack's info and every unavailable record whose packID no pack has, in the
        sort order ("Spoolwick Presets" first, then by packID, character code by character code).
        Empty before the first snapshot. Any thread. */
    std::vector<CrateKitInfo> getCrateKitInfos() const;

    /** The snapshot's merged "Patches" tree (read only), or a new empty one before the first
        snapshot. Any thread. */
    juce::ValueTree getPatchTree() const;

    /** The snapshot's merged "Samples" tree (read only), or a new empty one. Any thread. */
    juce::ValueTree getSampleTree() const;

    /** The user pack folder: "Cratekits" in the user's application-data folder. Any thread. */
    static juce::File getDefaultCrateKitFolder();

    /** The user pack folder (getDefaultCrateKitFolder). Any thread. */
    juce::File getUserCrateKitFolder() const;

    /** Creates the user pack folder with its parents when missing; true when it exists afterwards.
        False when its path is empty. Any thread. */
    bool ensureUserCrateKitFolderExists() const;

    /** True for the factory content folder and the user pack folder, compared as the platform
        compares file names. Any thread. */
    static bool isDefaultFolder (const juce::File& folder);

    /** A copy without the default folders and without duplicates, the rest in order. Any thread. */
    static juce::FileSearchPath removeDefaultFolders (const juce::FileSearchPath& path);

    /** Whether the file lies in the user pack folder and exists as a regular file. Any thread. */
    static LocationFlags getLocationFlags (const juce::File& file);

    /** Adds a listener; null and duplicates are ignored. Any thread. */
    void addListener (Listener* listener);

    /** Removes a listener; once this returns, the listener is never called again. Any thread. */
    void removeListener (Listener* listener);

    /** Test seam: a function the scanner calls with each pack file just before it reads it. Set it
        before requesting the scan it should see. */
    void setScanHookForTesting (std::function<void (const juce::File&)> hook);

    /** The most folders of the "path" preference that are scanned (after the factory content
        folder and the user pack folder); the ones after them are ignored. */
    static constexpr int maxSearchFolders = 64;

private:
    using ScanHook = std::function<void (const juce::File&)>;

    void run() override;
    void handleAsyncUpdate() override;

    std::shared_ptr<const State> scan (const juce::FileSearchPath& folders, const ScanHook& hook);
    static void addCrateKit (State& state, std::shared_ptr<const CrateKit> kit);
    static juce::FileSearchPath buildFolderList();

    mutable juce::CriticalSection lock;
    juce::FileSearchPath folders;                // guarded by lock
    bool rescanRequested = false;                // guarded by lock
    bool scanning = false;                       // guarded by lock
    std::shared_ptr<const State> state;          // guarded by lock
    ScanHook scanHook;                           // guarded by lock

    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;

    JUCE_DECLARE_NON_COPYABLE (CrateKitRegistry)
};
