/*
 * Checks parseSemanticVersion, isValidSemanticVersion and compareSemanticVersions against tables
 * of strings. The parse table covers accepted forms with prerelease and build parts. It also
 * covers refused forms: leading zeros, empty identifiers, stray characters and whitespace. The
 * order table holds pairs that must compare -1 one way and 1 the other. Version parts are compared
 * as strings of digits, so numbers longer than 64 bits still parse and order correctly.
 */
#include "library/SemanticVersion.h"
#include <gtest/gtest.h>

namespace
{
    struct ParseCase
    {
        const char* text;
        bool valid;
        // Left empty for refused cases, which stop before any fields are compared.
        const char* major = "";
        const char* minor = "";
        const char* patch = "";
        // Build metadata never appears here, so "1.2.3+build.5" expects an empty list.
        std::vector<juce::String> prerelease = {};
    };

    // Leading zeros are refused in numeric parts and in numeric prerelease identifiers
    // ("1.2.3-01") but allowed in build metadata ("1.2.3+001").
    const ParseCase parseCases[] = {
        { "1.2.3", true, "1", "2", "3" },
        { "0.0.0", true, "0", "0", "0" },
        { "1.2.3-alpha", true, "1", "2", "3", { "alpha" } },
        { "1.2.3-alpha.1", true, "1", "2", "3", { "alpha", "1" } },
        { "1.2.3-0.3.7", true, "1", "2", "3", { "0", "3", "7" } },
        { "1.2.3-x-y-z", true, "1", "2", "3", { "x-y-z" } },
        { "1.2.3+build.5", true, "1", "2", "3" },
        { "1.2.3-rc.1+build-2", true, "1", "2", "3", { "rc", "1" } },
        { "1.2.3+001", true, "1", "2", "3" },
        { "1234567890123456789012345.0.0", true, "1234567890123456789012345", "0", "0" },
        { "", false },
        { "1.2", false },
        { "1.2.3.4", false },
        { "01.2.3", false },
        { "1.02.3", false },
        { "1.2.03", false },
        { "v1.2.3", false },
        { " 1.2.3", false },
        { "1.2.3 ", false },
        { "1.2.3-", false },
        { "1.2.3-01", false },
        { "1.2.3-alpha..1", false },
        { "1.2.3+", false },
        { "1.2.3+a+b", false },
        { "1.2.3-al_pha", false },
        { "1..3", false },
        { ".1.2.3", false },
        { "1.2.x", false },
        { "-1.2.3", false },
        { "1.2.3-alpha.", false },
    };

    class SemanticVersionParse : public ::testing::TestWithParam<ParseCase> {};

    // Quoting the text makes empty and space-padded cases visible in failure messages.
    void PrintTo (const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
}

TEST_P (SemanticVersionParse, ParsesOrRefuses)
{
    const auto& c = GetParam();
    const auto parsed = parseSemanticVersion (c.text);

    ASSERT_EQ (parsed.has_value(), c.valid) << c.text;
    EXPECT_EQ (isValidSemanticVersion (c.text), c.valid) << c.text;

    // Refused cases end once both functions agree that the text is invalid.
    if (! c.valid)
        return;

    EXPECT_EQ (parsed->major, c.major);
    EXPECT_EQ (parsed->minor, c.minor);
    EXPECT_EQ (parsed->patch, c.patch);
    EXPECT_EQ (parsed->prerelease, c.prerelease);
}

// Without a name generator, gtest numbers these cases by index.
INSTANTIATE_TEST_SUITE_P (Table, SemanticVersionParse, ::testing::ValuesIn (parseCases));

namespace
{
    // Numeric identifiers compare by value and rank below alphanumeric ones. Alphanumeric
    // identifiers compare by ASCII, so "Beta" sorts before "alpha". Any prerelease sorts before
    // its release.
    struct OrderCase
    {
        const char* lower;
        const char* higher;
    };

    // Each pair is strictly ordered; the test checks both directions.
    const OrderCase orderCases[] = {
        { "1.0.0-alpha", "1.0.0-alpha.1" },
        { "1.0.0-alpha.1", "1.0.0-alpha.beta" },
        { "1.0.0-alpha.beta", "1.0.0-beta" },
        { "1.0.0-beta", "1.0.0-beta.2" },
        { "1.0.0-beta.2", "1.0.0-beta.11" },
        { "1.0.0-beta.11", "1.0.0-rc.1" },
        { "1.0.0-rc.1", "1.0.0" },
        { "1.9.0", "1.10.0" },
        { "1.0.0", "1.0.1" },
        { "1.0.9", "1.1.0" },
        { "9.9.9", "10.0.0" },
        { "1.0.0-Beta", "1.0.0-alpha" },
        { "1.0.0-999", "1.0.0-a" },
        { "1.0.0-alpha.9", "1.0.0-alpha.10" },
        { "9999999999999999999999999.0.0", "10000000000000000000000000.0.0" },
        { "1.0.0-1234567890123456789012345", "1.0.0-1234567890123456789012346" },
    };

    class SemanticVersionOrder : public ::testing::TestWithParam<OrderCase> {};

    void PrintTo (const OrderCase& c, std::ostream* os) { *os << c.lower << " < " << c.higher; }
}

TEST_P (SemanticVersionOrder, ComparesBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ (compareSemanticVersions (c.lower, c.higher), -1) << c.lower << " < " << c.higher;
    EXPECT_EQ (compareSemanticVersions (c.higher, c.lower), 1) << c.higher << " > " << c.lower;
    // A version compared with itself gives 0.
    EXPECT_EQ (compareSemanticVersions (c.lower, c.lower), 0);
}

INSTANTIATE_TEST_SUITE_P (Table, SemanticVersionOrder, ::testing::ValuesIn (orderCases));

TEST (SemanticVersion, BuildMetadataPlaysNoPart)
{
    // Build metadata is ignored, so differing builds still compare equal.
    EXPECT_EQ (compareSemanticVersions ("1.0.0+a", "1.0.0+b"), 0);
    EXPECT_EQ (compareSemanticVersions ("1.0.0-rc.1+x", "1.0.0-rc.1"), 0);
}

TEST (SemanticVersion, InvalidSideGivesNoOrder)
{
    // The result is an optional that is empty when either side fails to parse.
    EXPECT_FALSE (compareSemanticVersions ("1.0.0", "1.0").has_value());
    EXPECT_FALSE (compareSemanticVersions ("1.0", "1.0.0").has_value());
    EXPECT_FALSE (compareSemanticVersions ("", "").has_value());
}
