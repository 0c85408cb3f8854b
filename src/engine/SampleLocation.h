#pragma once

#include <juce_core/juce_core.h>

/**
    Where a clip's sample lives: a file on disk, a sample inside the cassette that holds the patch,
    or a sample of an installed pack. Stored in the state tree as text ("file://", "patch://" or
    "pack://", then base and path); the modification time is not part of the text. A value type;
    any thread.
*/
struct SampleLocation
{
    enum Kind : juce::int32 { none = 0, file = 1, patch = 2, pack = 3 };

    SampleLocation() = default;
    SampleLocation (int kind, const juce::String& base, const juce::String& path, juce::int64 modificationTime);

    /** Parses the text form; see fromString. */
    explicit SampleLocation (const juce::String& text);

    /** Parses the text form. Unknown schemes and texts without "://" give kind none. */
    static SampleLocation fromString (const juce::String& text);

    /** A file location with the file's full path and modification time. */
    static SampleLocation fromFile (const juce::File& file);

    /** The text form: scheme, "://", base and path without leading "/" (joined by "/"). */
    juce::String toString() const;

    bool operator== (const SampleLocation& other) const;
    bool operator!= (const SampleLocation& other) const { return ! operator== (other); }

    /** 0 none, 1 file, 2 patch (a sample in the cassette named by base), 3 pack (packID in base). */
    juce::int32 kind = none;

    /** Kind 2: the cassette's full path; kind 3: the packID; otherwise empty. */
    juce::String base;

    /** Kind 1: the file's full path; kind 2: the name under the cassette's "Samples/"; kind 3: the
        path inside the pack. */
    juce::String path;

    /** The file's modification time in milliseconds since 1970, or 0. */
    juce::int64 modificationTime = 0;
};
