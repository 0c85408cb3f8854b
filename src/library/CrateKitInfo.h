#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/**
    The plain record that describes one pack in lists: what its manifest says, where its file is,
    and whether it could be read. Copied and moved by value; no member function touches the disk.
*/
struct CrateKitInfo
{
    /** Whether the pack file could be read. The values are stored, so they never change. */
    enum class Availability : juce::int32
    {
        available = 0,      ///< the pack was read
        onlineOnly = 1,     ///< the file's data is not on the disk (shown "Online only")
        notAvailable = 2    ///< the file could not be examined, is empty or was refused (shown "Not available")
    };

    juce::String packID;                          ///< the pack file's name without its extension
    juce::String name;                            ///< display name: the manifest's, else the packID
    std::optional<juce::String> developer;        ///< the manifest's "developer", when not empty
    std::optional<juce::String> version;          ///< the manifest's "version", trimmed; always a valid semantic version
    std::optional<juce::URL> url;                 ///< the manifest's "url"; only http and https links are kept
    juce::File file;                              ///< the pack file
    std::optional<juce::int64> size;              ///< the pack file's size in bytes
    juce::int32 formatVersion = 1;                ///< the manifest's layout version
    bool isFormatSupported = true;                ///< formatVersion is below 3
    bool isValid = true;                          ///< false when the manifest names an invalid version
    Availability availability = Availability::available;
    bool isInUserFolder = false;                  ///< the file lies in or below the user pack folder
    bool isFile = false;                          ///< the file existed as a regular file when scanned

    /** Why the pack could not be read, for the pack browser: empty unless the archive was refused
        (over 4 GB, more than 65535 entries, or the 64-bit zip format). */
    juce::String unavailableReason;
};
