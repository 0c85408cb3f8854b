#pragma once

#include "ArtworkTable.h"
#include <juce_graphics/juce_graphics.h>
#include <vector>

/**
    Draws every image of artworkTable and packs them into the resource archive.

    The images are painted on all cores at once, each by the painter that knows its name, encoded
    as PNG and stored in the zip in table order, every entry with the same fixed time, so that the
    same sources always give the same bytes.
*/
class ArtworkArchive
{
public:
    /** One drawn image, encoded. */
    struct Drawn
    {
        const ArtworkEntry* entry = nullptr;
        juce::MemoryBlock png;
    };

    /** Paints one entry at its stored size; a null image when no painter knows its name. */
    static juce::Image paintEntry (const ArtworkEntry& entry);

    /** Paints and encodes every entry of the table, in table order. Fails with a message when an
        entry has no painter or does not encode. */
    static juce::Result drawAll (std::vector<Drawn>& drawn);

    /** Writes the drawn images as a zip archive (entries stored, fixed time), replacing the file
        only once the whole archive is written. */
    static juce::Result writeArchive (const std::vector<Drawn>& drawn, const juce::File& archive);

    /** Writes every drawn image as its own PNG file into a folder, and a contact sheet of all of
        them ("ContactSheet.png", each shown at its logical size), for looking at the artwork. */
    static juce::Result writePreview (const std::vector<Drawn>& drawn, const juce::File& folder);

private:
    ArtworkArchive() = delete;
};
