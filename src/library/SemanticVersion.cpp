/*
 * Parses version text into its three core numbers and its prerelease identifiers, and orders two
 * versions by precedence. parseSemanticVersion peels the text from the right: build metadata after
 * the first '+', then the prerelease after the first '-', then the rest must be exactly three
 * numeric parts. compareSemanticVersions parses both texts, compares the core digit strings, then
 * the prerelease identifiers one by one. The helpers share the identifier character set, so every
 * part of a version is checked the same way.
 */
#include "SemanticVersion.h"

namespace
{
    const juce::String identifierCharacters { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-" };
    const juce::String digitCharacters { "0123456789" };

    // Every part between dots, the last one included; nothing when a part is empty or holds a
    // character outside the identifier set.
    std::optional<std::vector<juce::String>> splitVersionIdentifiers (const juce::String& text)
    {
        std::vector<juce::String> parts;
        int partStart = 0;

        for (;;)
        {
            const auto dot = text.indexOfChar (partStart, '.');
            const auto part = dot < 0 ? text.substring (partStart) : text.substring (partStart, dot);

            if (part.isEmpty() || ! part.containsOnly (identifierCharacters))
                return std::nullopt;

            parts.push_back (part);

            if (dot < 0)
                return parts;

            partStart = dot + 1;
        }
    }

    bool isAllDigits (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly (digitCharacters);
    }

    bool isNumericIdentifier (const juce::String& text)
    {
        // "0" is accepted, but "01" is rejected because of its leading zero, while "10" is
        // accepted.
        return isAllDigits (text) && (text.length() == 1 || ! text.startsWithChar ('0'));
    }

    // Digit strings without leading zeros: the longer is the larger number.
    int compareDigitStrings (const juce::String& a, const juce::String& b)
    {
        // This is only correct because parsing rejects leading zeros: "10" against "9" returns 1
        // on length alone, with no integer conversion, so components of any size cannot overflow.
        if (a.length() != b.length())
            return a.length() < b.length() ? -1 : 1;

        const auto order = a.compare (b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

    int comparePrereleaseIdentifiers (const juce::String& a, const juce::String& b)
    {
        const auto aNumeric = isAllDigits (a);
        const auto bNumeric = isAllDigits (b);

        if (aNumeric && bNumeric)
            return compareDigitStrings (a, b);

        // A numeric identifier always ranks below an alphanumeric one: "1" against "alpha" gives
        // -1.
        if (aNumeric != bNumeric)
            return aNumeric ? -1 : 1;

        // Identifiers are ASCII, so comparing code points is comparing character codes.
        const auto order = a.compare (b);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
}

std::optional<SemanticVersion> parseSemanticVersion (const juce::String& text)
{
    // Surrounding whitespace makes the text invalid rather than being trimmed away.
    if (text.isEmpty() || text != text.trim())
        return std::nullopt;

    auto remaining = text;

    if (const auto plus = remaining.indexOfChar ('+'); plus >= 0)
    {
        const auto metadata = remaining.substring (plus + 1);

        // The metadata is only validated, never kept; "1.0.0+" fails because its empty part is
        // rejected by the split.
        if (metadata.containsChar ('+') || ! splitVersionIdentifiers (metadata).has_value())
            return std::nullopt;

        remaining = remaining.substring (0, plus);
    }

    SemanticVersion version;

    if (const auto hyphen = remaining.indexOfChar ('-'); hyphen >= 0)
    {
        auto identifiers = splitVersionIdentifiers (remaining.substring (hyphen + 1));

        if (! identifiers.has_value())
            return std::nullopt;

        // "01" is rejected here, but "0a" passes because it is not all digits.
        for (auto& identifier : *identifiers)
            if (isAllDigits (identifier) && ! isNumericIdentifier (identifier))
                return std::nullopt;

        version.prerelease = std::move (*identifiers);
        remaining = remaining.substring (0, hyphen);
    }

    const auto core = splitVersionIdentifiers (remaining);

    if (! core.has_value() || core->size() != 3)
        return std::nullopt;

    for (auto& number : *core)
        if (! isNumericIdentifier (number))
            return std::nullopt;

    version.major = (*core)[0];
    version.minor = (*core)[1];
    version.patch = (*core)[2];
    return version;
}

bool isValidSemanticVersion (const juce::String& text)
{
    return parseSemanticVersion (text).has_value();
}

std::optional<int> compareSemanticVersions (const juce::String& a, const juce::String& b)
{
    const auto first = parseSemanticVersion (a);
    const auto second = parseSemanticVersion (b);

    if (! first.has_value() || ! second.has_value())
        return std::nullopt;

    for (auto [x, y] : { std::pair { &first->major, &second->major },
                         std::pair { &first->minor, &second->minor },
                         std::pair { &first->patch, &second->patch } })
        if (const auto order = compareDigitStrings (*x, *y); order != 0)
            return order;

    const auto& left = first->prerelease;
    const auto& right = second->prerelease;

    // A version without a prerelease ranks above one that has it: "1.0.0" against "1.0.0-alpha"
    // gives 1.
    if (left.empty() || right.empty())
        return left.empty() == right.empty() ? 0 : (left.empty() ? 1 : -1);

    for (size_t i = 0; i < std::min (left.size(), right.size()); ++i)
        if (const auto order = comparePrereleaseIdentifiers (left[i], right[i]); order != 0)
            return order;

    if (left.size() == right.size())
        return 0;

    // When every shared identifier is equal, the longer list wins: "alpha" against "alpha.1" gives
    // -1.
    return left.size() < right.size() ? -1 : 1;
}
