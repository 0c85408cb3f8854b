#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/**
    Builds a ".cassette" archive: samples under "Samples/", the artwork at the top level and the
    patch, "Patch.spool", last; every entry stored uncompressed with the time of writing.

    Entry names are made from names that come from outside (the user's sample names, names read
    from an earlier cassette), so each one is checked before use and never leaves its folder.
    Different sources never share an entry: a second source under a name already taken gets a
    numbered name of its own ("Drum.wav", "Drum 2.wav"); the same source under the same name is
    stored once. The archive is written to a temporary file beside the target and moved into place
    only when complete, so a failure leaves no file behind and an existing target untouched.

    One thread at a time (the message thread, for the processor's cassette save).
*/
class CassetteWriter
{
public:
    /** The folder of the samples inside a cassette. */
    static inline const juce::String sampleFolder { "Samples/" };

    /** The name of the patch entry. */
    static inline const juce::String patchEntryName { "Patch.spool" };

    /** Where a sample's bytes come from: sourceKey names the source (equal keys are the same
        file or the same archive entry) and stream delivers its bytes when the archive is written. */
    struct Source
    {
        juce::String sourceKey;
        std::unique_ptr<juce::InputStream> stream;
    };

    /** Adds a sample and returns its name under "Samples/" (name plus extension). name is used
        when it is a safe single file name, else fallbackName, else "Sample"; extension (with its
        dot, or empty) is dropped when it is not safe. A source already added under the same name
        is not added again. */
    juce::String addSample (Source source, const juce::String& name, const juce::String& fallbackName,
                            const juce::String& extension);

    /** Adds the artwork image at the top level under a safe form of the name and returns the name
        used; a name that is not safe, or would pass for a patch, becomes "Artwork" plus the
        extension. */
    juce::String addArtwork (std::unique_ptr<juce::InputStream> stream, const juce::String& name);

    /** Sets the patch's XML text, written last. */
    void setPatch (const juce::String& patchXml);

    /** Writes the archive beside the target and moves it into place; false, and nothing left
        behind, when anything fails. */
    bool writeTo (const juce::File& target);

    /** True for a name that may stand as one entry below a folder: a legal file name as it
        stands, not empty, not "." or "..", without separators or control characters. */
    static bool isSafeEntryName (const juce::String& name);

    /** The extension of a path's last part, its dot included: the part from its last "." on,
        empty when it has none. */
    static juce::String getExtension (const juce::String& path);

    /** The time stamp of entries written at the given moment: seconds lowered to an even number,
        no milliseconds. */
    static juce::Time cassetteEntryTime (juce::Time moment);

private:
    struct Item
    {
        juce::String entryName;
        juce::String sourceKey;
        std::unique_ptr<juce::InputStream> stream;
    };

    bool isTaken (const juce::String& entryName) const;
    void add (const juce::String& entryName, const juce::String& sourceKey, std::unique_ptr<juce::InputStream> stream);

    std::vector<Item> items;
    juce::String patch;
};
