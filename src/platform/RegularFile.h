#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    Opens files that come from outside (sample locations, packs, cassettes, preferences) only when
    they are regular files.

    A path may name a FIFO, a device or a socket: opening a FIFO blocks until a writer comes,
    /proc/kmsg blocks on every read and /dev/zero never ends. So the file is opened without
    blocking, the open descriptor is checked to be a regular file (nothing can be swapped in
    between), and only then is it read, in the ordinary blocking way, never past the size it had
    when it was opened. The files of the kernel's own file systems (/proc, /sys) look like regular
    files but are not taken for them.

    Every function may be called from any thread.
*/
struct RegularFile
{
    /** True when the path names a regular file (symbolic links followed). Any thread. */
    static bool isRegularFile (const juce::File& file);

    /** A stream over the regular file from its start, or null when the file is missing, cannot be
        read or is not a regular file. Opening never blocks. The stream's length is the file's size
        when it was opened. Any thread. */
    static std::unique_ptr<juce::InputStream> openForReading (const juce::File& file);
};
