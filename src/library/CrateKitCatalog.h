#pragma once

#include "CrateKitDownloadManager.h"
#include <optional>
#include <vector>

/**
    Reads the catalogue service's answer: a JSON object whose "packs" array lists the packs that
    can be downloaded.

    Values are read leniently, as the service has sent them over the years (sizes as numbers or
    as text, a null format version), but never trusted: numbers that are not finite fall back to
    their defaults, and download and website links other than https (plain http only to this
    machine) are dropped, so an item without a usable download link is left out.
*/
struct CrateKitCatalog
{
    using CatalogItem = CrateKitDownloadManager::CatalogItem;

    /** The largest answer that is read; a longer one is not a catalogue. */
    static constexpr int maxBodyBytes = 4 * 1024 * 1024;

    /** The items of a catalogue answer in their order, or nothing when the text is not a JSON
        object with a "packs" array. Items without an id, a packID, a displayName or a permitted
        download link are left out. Any thread. */
    static std::optional<std::vector<CatalogItem>> parse (const juce::String& jsonText);

    /** One item as read from its JSON value; an item that is not an object reads as all defaults. */
    static CatalogItem readItem (const juce::var& item);

    /** "sizeBytes": a whole number as it stands, a fraction cut towards zero (0 when not finite),
        anything else by the leading digits of its text (0 when there are none), saturating at the
        64-bit range. */
    static juce::int64 readSize (const juce::var& value);

    /** "formatVersion": 1 when missing, null or not finite; else the value as an integer (text by
        its leading digits, fractions cut towards zero), held to the 32-bit range. */
    static int readFormatVersion (const juce::var& value);
};
