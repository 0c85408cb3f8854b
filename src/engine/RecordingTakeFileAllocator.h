#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

/**
    Hands out the files that recorded takes are written to: "Take " + number + ".flac" in a folder
    per local day ("%Y-%m-%d") under the recordings folder (the user's music folder, then
    "Spoolwick", then "Recordings").

    One allocator serves every track of every plug-in instance in the process. Numbers come from
    one atomic counter, so no two takes ever get the same number or file; the counter is seeded once
    from the highest take number already on disk, so numbering runs on across days and sessions. A
    file is reserved by creating it empty, and an existing file is never handed out.
*/
class RecordingTakeFileAllocator
{
public:
    /** A handed-out take: the empty file made for it and its number, or an empty file and -1. */
    struct TakeFile
    {
        juce::File file;
        int number = -1;
    };

    /** Not seeded yet. Prefer getInstance(). */
    RecordingTakeFileAllocator();

    /** The process-wide allocator: created on first use, destroyed with its last holder (a later
        one seeds itself again from the disk). Any thread. */
    static std::shared_ptr<RecordingTakeFileAllocator> getInstance();

    /** Seeds the counter from the disk unless it is seeded; scans at most once however many
        threads arrive together. Message thread (any thread). */
    void prepare();

    /** Reserves the next free take file in today's folder, creating the folders it needs; an empty
        file and -1 when the folder cannot be made or 1000 numbers in a row are taken. Message
        thread (any thread). */
    TakeFile allocate();

    /** Seeds when needed, then returns the next number and uses it up, without a file. Any thread. */
    int nextNumber();

    /** The recordings folder (not created). Any thread. */
    static juce::File getRecordingsFolder();

    /** The folder of today's takes (not created). Any thread. */
    static juce::File getDayFolder();

    /** The highest take number among the files below the recordings folder, 0 when there is none.
        Symbolic links are not followed and unreadable folders are skipped, so the scan always
        ends. Any thread. */
    static int findHighestTakeNumber();

private:
    std::atomic<int> nextTakeNumber { 0 };
    juce::CriticalSection seedLock;

    JUCE_DECLARE_NON_COPYABLE (RecordingTakeFileAllocator)
};
