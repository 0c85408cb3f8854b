#include "CrateKitCatalog.h"
#include "CrateKitWebRequest.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    const juce::Identifier packsMember { "packs" };
    const juce::Identifier accessMember { "access" };

    constexpr int defaultFormatVersion = 1;

    juce::String textOf (const juce::var& item, const char* member)
    {
        return item.getProperty (juce::Identifier (member), {}).toString();
    }

    // Links the manager would refuse to open are dropped here, so the windows never show them.
    juce::URL permittedLink (const juce::String& text)
    {
        if (text.isEmpty())
            return {};

        juce::URL link (text);
        return CrateKitWebRequest::isPermittedLink (link) ? link : juce::URL();
    }

    // The leading decimal integer of a text, saturating instead of wrapping.
    juce::int64 leadingInteger (const juce::String& text)
    {
        auto p = text.trimStart().getCharPointer();
        const auto negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        constexpr auto limit = std::numeric_limits<juce::int64>::max();
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = (juce::int64) (*p - '0');
            value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        }

        return negative ? -value : value;
    }

    // The framework's JSON reader steps through the text as UTF-8 without checking it, and gathers
    // an integer's digits in 64 bits without checking for overflow: a text that is not UTF-8, or
    // an integer of more than 18 digits outside a string, is refused before it gets there.
    bool isSafeForTheJsonReader (const juce::String& text)
    {
        const auto* raw = text.toRawUTF8();
        if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
            return false;

        constexpr int longestInteger = 18;
        bool inString = false, escaped = false, afterPointOrExponent = false;
        int digits = 0;

        for (const auto* c = raw; *c != 0; ++c)
        {
            if (inString)
            {
                if (escaped)        escaped = false;
                else if (*c == '\\') escaped = true;
                else if (*c == '"') inString = false;
                continue;
            }

            if (*c == '"')
                inString = true;

            // Only the digits before a point or an exponent are gathered as an integer.
            const auto isDigit = *c >= '0' && *c <= '9';
            if (*c == '.' || *c == 'e' || *c == 'E')
                afterPointOrExponent = true;
            else if (! isDigit && ! (afterPointOrExponent && (*c == '+' || *c == '-')))
                afterPointOrExponent = false;

            digits = isDigit && ! afterPointOrExponent ? digits + 1 : 0;
            if (digits > longestInteger)
                return false;
        }

        return true;
    }
}

std::optional<std::vector<CrateKitCatalog::CatalogItem>> CrateKitCatalog::parse (const juce::String& jsonText)
{
    if (! isSafeForTheJsonReader (jsonText))
        return std::nullopt;

    const auto root = juce::JSON::parse (jsonText);
    if (! root.isObject())
        return std::nullopt;

    const auto packs = root.getProperty (packsMember, {});
    if (! packs.isArray())
        return std::nullopt;

    std::vector<CatalogItem> result;

    for (const auto& element : *packs.getArray())
    {
        auto item = readItem (element);

        if (item.id.isNotEmpty() && item.packID.isNotEmpty() && item.displayName.isNotEmpty() && ! item.downloadUrl.isEmpty())
            result.push_back (std::move (item));
    }

    return result;
}

CrateKitCatalog::CatalogItem CrateKitCatalog::readItem (const juce::var& element)
{
    CatalogItem item;

    if (! element.isObject())
        return item;

    item.id = textOf (element, "id");
    item.packID = textOf (element, "packID");
    item.displayName = textOf (element, "displayName");
    item.developer = textOf (element, "developer");
    item.version = textOf (element, "version");
    item.description = textOf (element, "description");
    item.fileName = textOf (element, "fileName");
    item.sha256 = textOf (element, "sha256");
    item.formatVersion = readFormatVersion (element.getProperty ("formatVersion", {}));
    item.sizeBytes = readSize (element.getProperty ("sizeBytes", {}));
    item.downloadUrl = permittedLink (textOf (element, "downloadUrl"));
    item.websiteUrl = permittedLink (textOf (element, "websiteUrl"));

    const auto access = element.getProperty (accessMember, {});
    item.requiresLogin = access.isObject() && (bool) access.getProperty ("requiresLogin", false);
    item.requiresPurchase = access.isObject() && (bool) access.getProperty ("requiresPurchase", false);
    return item;
}

juce::int64 CrateKitCatalog::readSize (const juce::var& value)
{
    if (value.isInt64() || value.isInt())
        return (juce::int64) value;

    // The framework writes large doubles in exponent form, so 1048576.0 is read as a number.
    if (value.isDouble())
    {
        const auto number = (double) value;
        return std::isfinite (number) ? (juce::int64) juce::jlimit (-9.2e18, 9.2e18, std::trunc (number)) : 0;
    }

    return leadingInteger (value.toString());
}

int CrateKitCatalog::readFormatVersion (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return defaultFormatVersion;

    juce::int64 whole = 0;

    if (value.isDouble())
    {
        const auto number = (double) value;
        if (! std::isfinite (number))
            return defaultFormatVersion;

        whole = (juce::int64) juce::jlimit (-2147483648.0, 2147483647.0, std::trunc (number));
    }
    else if (value.isInt() || value.isInt64() || value.isBool())
    {
        whole = (juce::int64) value;
    }
    else
    {
        whole = leadingInteger (value.toString());
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), whole);
}
