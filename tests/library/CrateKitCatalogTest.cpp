/*
 * Unit tests for how CrateKitCatalog reads catalogue JSON. They cover how sizes and format
 * versions are read from loosely typed values, which pack entries survive and with what defaults,
 * what counts as a catalogue at all, and which texts must be refused before the JSON reader
 * overflows or reads past the end. parse gives an empty optional for anything that is not a
 * catalogue, and otherwise a vector of items, possibly empty, in server order.
 */
#include "library/CrateKitCatalog.h"
#include <gtest/gtest.h>

namespace
{
    // Joins the ids with commas so a whole list, order included, is checked in one comparison.
    juce::String ids (const std::vector<CrateKitCatalog::CatalogItem>& items)
    {
        juce::StringArray result;
        for (const auto& item : items)
            result.add (item.id);
        return result.joinIntoString (",");
    }

    // A bare number or string is wrapped in an array and taken back out, so each case can be
    // written as one JSON value.
    juce::var parseValue (const juce::String& json) { return juce::JSON::parse ("[" + json + "]")[0]; }

    struct NumberCase
    {
        const char* json;
        juce::int64 sizeBytes;
        int formatVersion;
    };

    class CatalogNumberTest : public ::testing::TestWithParam<NumberCase> {};
}

TEST_P (CatalogNumberTest, SizesAndFormatVersionsReadLenientlyButNeverUnchecked)
{
    const auto& c = GetParam();
    const auto value = parseValue (c.json);
    EXPECT_EQ (CrateKitCatalog::readSize (value), c.sizeBytes);
    EXPECT_EQ (CrateKitCatalog::readFormatVersion (value), c.formatVersion);
}

// Fractions truncate toward zero (2.9 gives 2, -2.9 gives -2). A string's leading digits are read
// ("12 bytes" gives 12) and a string without digits gives 0. Null gives size 0 but format version
// 1. A size beyond int range is kept while the format version stops at 2147483647. A digit string
// too long for int64 gives int64's maximum. 1e400, beyond double range, reads like null.
INSTANTIATE_TEST_SUITE_P (Values, CatalogNumberTest, ::testing::Values (
    NumberCase { "1048576", 1048576, 1048576 },
    NumberCase { "\"1048576\"", 1048576, 1048576 },
    NumberCase { "1048576.0", 1048576, 1048576 },
    NumberCase { "2.9", 2, 2 },
    NumberCase { "-2.9", -2, -2 },
    NumberCase { "\"12 bytes\"", 12, 12 },
    NumberCase { "\"none\"", 0, 0 },
    NumberCase { "null", 0, 1 },
    NumberCase { "true", 1, 1 },
    NumberCase { "6000000000", 6000000000LL, 2147483647 },
    NumberCase { "\"99999999999999999999999\"", std::numeric_limits<juce::int64>::max(), 2147483647 },
    NumberCase { "1e400", 0, 1 }));

TEST (CrateKitCatalogTest, ItemsWithoutRequiredFieldsOrUsableLinksAreLeftOutInOrder)
{
    // Dropped entries: b has no downloadUrl, c has an empty displayName, d has an empty id, a bare
    // string is not an object, e links over plain http to another host, and f links to a file URL.
    // Kept: the numeric id 7 and the http link to 127.0.0.1.
    const auto items = CrateKitCatalog::parse (R"({ "packs": [
        { "id": "a", "packID": "A", "displayName": "Alpha", "downloadUrl": "https://cdn.example.com/A.cratekit" },
        { "id": "b", "packID": "B", "displayName": "Beta" },
        { "id": "c", "packID": "C", "displayName": "", "downloadUrl": "https://cdn.example.com/C.cratekit" },
        { "id": "", "packID": "D", "displayName": "Delta", "downloadUrl": "https://cdn.example.com/D.cratekit" },
        "not an item",
        { "id": "e", "packID": "E", "displayName": "Echo", "downloadUrl": "http://cdn.example.com/E.cratekit" },
        { "id": "f", "packID": "F", "displayName": "Foxtrot", "downloadUrl": "file:///etc/passwd" },
        { "id": 7, "packID": "G", "displayName": "Golf", "downloadUrl": "http://127.0.0.1:8080/G.cratekit" },
        { "id": "a", "packID": "A2", "displayName": "Alpha again", "downloadUrl": "https://cdn.example.com/A2.cratekit" }
    ] })");

    ASSERT_TRUE (items.has_value());
    EXPECT_EQ (ids (*items), "a,7,a");   // duplicates stay
}

TEST (CrateKitCatalogTest, AnItemReadsEveryMemberAndItsDefaults)
{
    // "somethingNew" is an unknown member, ignored without failing the item. The bare item gives
    // only what an item needs.
    const auto items = CrateKitCatalog::parse (R"({ "packs": [
        { "id": "full", "packID": "Full", "displayName": "Full Pack", "developer": "Tin Heron", "version": "1.2.0",
          "description": "All of it", "fileName": "Full.cratekit", "formatVersion": 2, "sizeBytes": "1048576",
          "sha256": "ABCDEF", "downloadUrl": "https://cdn.example.com/Full.cratekit",
          "websiteUrl": "https://example.com/full", "access": { "requiresLogin": true, "requiresPurchase": false },
          "somethingNew": [1, 2] },
        { "id": "bare", "packID": "Bare", "displayName": "Bare", "downloadUrl": "https://cdn.example.com/Bare.cratekit",
          "formatVersion": null, "websiteUrl": "http://example.com/insecure" }
    ] })");

    ASSERT_TRUE (items.has_value());
    ASSERT_EQ (items->size(), 2u);

    const auto& full = (*items)[0];
    EXPECT_EQ (full.developer, "Tin Heron");
    EXPECT_EQ (full.version, "1.2.0");
    EXPECT_EQ (full.description, "All of it");
    EXPECT_EQ (full.fileName, "Full.cratekit");
    EXPECT_EQ (full.formatVersion, 2);
    // A size given as a digit string reads as the number.
    EXPECT_EQ (full.sizeBytes, 1048576);
    EXPECT_EQ (full.sha256, "ABCDEF");
    EXPECT_EQ (full.downloadUrl.toString (true), "https://cdn.example.com/Full.cratekit");
    EXPECT_EQ (full.websiteUrl.toString (true), "https://example.com/full");
    EXPECT_TRUE (full.requiresLogin);
    EXPECT_FALSE (full.requiresPurchase);

    const auto& bare = (*items)[1];
    // A null formatVersion falls back to 1, as a missing one does.
    EXPECT_EQ (bare.formatVersion, 1);
    EXPECT_EQ (bare.sizeBytes, 0);
    EXPECT_TRUE (bare.sha256.isEmpty());
    // The plain-http page reads as an empty URL rather than dropping the whole item.
    EXPECT_TRUE (bare.websiteUrl.isEmpty());   // only https pages are offered
    EXPECT_FALSE (bare.requiresLogin);
    EXPECT_FALSE (bare.requiresPurchase);
}

TEST (CrateKitCatalogTest, OnlyAnObjectWithAPacksArrayIsACatalogue)
{
    // Empty text, non-JSON, a root array, packs as an object and a root without packs are all
    // refused.
    EXPECT_FALSE (CrateKitCatalog::parse ("").has_value());
    EXPECT_FALSE (CrateKitCatalog::parse ("<html>").has_value());
    EXPECT_FALSE (CrateKitCatalog::parse (R"([{ "packs": [] }])").has_value());
    EXPECT_FALSE (CrateKitCatalog::parse (R"({ "packs": { "id": "a" } })").has_value());
    EXPECT_FALSE (CrateKitCatalog::parse (R"({ "items": [] })").has_value());

    // An empty packs array is a valid catalogue with no items, which is different from the
    // refusals above.
    const auto empty = CrateKitCatalog::parse (R"({ "packs": [] })");
    ASSERT_TRUE (empty.has_value());
    EXPECT_TRUE (empty->empty());
}

TEST (CrateKitCatalogTest, TextTheJsonReaderCannotTakeSafelyIsRefused)
{
    // An integer the reader would overflow (in a single-quoted string's company too), a minus
    // sign without digits (at the end the reader steps past the text) and text that is not UTF-8,
    // as a fuzzer found them.
    for (const auto* json : { R"({ "packs": [], "n": 1234567890123456789 })",
                              R"({ "packs": [], "n": [ '"', 1234567890123456789, '"' ] })",
                              R"({ "packs": [], "n": -x })",
                              R"({ "packs": [ - )",
                              "[-" })
        EXPECT_FALSE (CrateKitCatalog::parse (json).has_value()) << json;

    // The raw bytes after "packs": are not valid UTF-8, and the whole text is refused.
    EXPECT_FALSE (CrateKitCatalog::parse (juce::String::fromUTF8 ("{ \"packs\": \xb9\xb9 [] }")).has_value());

    // The same digits in a string, a long fraction, an 18-digit integer, negative numbers, a
    // signed exponent and an absurdly long one are fine.
    for (const auto* json : { R"({ "packs": [], "n": "1234567890123456789\"9" })",
                              R"({ "packs": [], "n": '12345678901234567890-' })",
                              R"({ "packs": [], "n": 0.1234567890123456789 })",
                              R"({ "packs": [], "n": 123456789012345678 })",
                              R"({ "packs": [], "n": [ -12, - 3, 1.5e-7 ] })",
                              R"({ "packs": [], "n": 1.6666666666666E666666666666 })" })
        EXPECT_TRUE (CrateKitCatalog::parse (json).has_value()) << json;
}
