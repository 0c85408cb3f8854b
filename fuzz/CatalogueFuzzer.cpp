// Catalogue JSON: the catalogue service's answer as the download manager reads it. Every item kept
// must have what the manager relies on: an id, a packID, a name and a permitted download link.
#include "FuzzSupport.h"
#include "library/CrateKitCatalog.h"
#include "library/CrateKitWebRequest.h"

namespace
{
    // Three seeds start the corpus from both good and bad shapes: a complete item beside one whose
    // fields have the wrong JSON types (a numeric id, a fractional size, a null format version), a
    // packs array holding a bare string and an item with a file link, and an empty packs array.
    std::vector<juce::MemoryBlock> makeSeeds()
    {
        return {
            FuzzSupport::bytesOf (R"({ "packs": [
                { "id": "full", "packID": "Full", "displayName": "Full Pack", "developer": "Tin Heron", "version": "1.2.0",
                  "description": "All of it", "fileName": "Full.cratekit", "formatVersion": 2, "sizeBytes": "1048576",
                  "sha256": "00ff", "downloadUrl": "https://cdn.example.com/Full.cratekit", "websiteUrl": "https://example.com/full",
                  "requiresLogin": false, "requiresPurchase": true },
                { "id": 7, "packID": "G", "displayName": "Golf", "downloadUrl": "http://127.0.0.1:8080/G.cratekit", "sizeBytes": 12.5,
                  "formatVersion": null } ] })"),
            FuzzSupport::bytesOf (R"({ "packs": [ "not an item", { "id": "f", "packID": "F", "displayName": "F", "downloadUrl": "file:///etc/passwd" } ] })"),
            FuzzSupport::bytesOf (R"({ "packs": [] })"),
        };
    }
}

SPOOLWICK_FUZZ_SEEDS (makeSeeds)

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The fuzzer's size is passed as the byte count, so the input needs no terminating zero.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    // When parse gives nothing back, the input counts as refused and only the sandbox check below
    // runs.
    if (const auto items = CrateKitCatalog::parse (text))
    {
        for (const auto& item : *items)
        {
            FuzzSupport::require (item.id.isNotEmpty() && item.packID.isNotEmpty() && item.displayName.isNotEmpty(),
                                  "an item without an id, a packID or a name was kept");
            FuzzSupport::require (CrateKitWebRequest::isPermittedLink (item.downloadUrl), "a download link that is not permitted was kept");
            // A missing website link is allowed, but one that is present must pass the same link
            // rule as the download link.
            FuzzSupport::require (item.websiteUrl.isEmpty() || CrateKitWebRequest::isPermittedLink (item.websiteUrl),
                                  "a website link that is not permitted was kept");
        }
    }

    // Parsing must not write files either; this aborts if anything appeared outside the sandbox
    // root.
    FuzzSupport::checkAfterInput();
    return 0;
}
