#include "CrateKitCatalog.h"
#include "CrateKitWebRequest.h"
#include "base/OutsideNumbers.h"
#include "base/OutsideText.h"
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

    // The framework's JSON reader steps through the text as UTF-8 without checking it; gathers an
    // integer's digits in 64 bits without checking for overflow; and reads the character after a
    // minus sign as a digit whatever it is, stepping past the end of the text when there is none.
    // So a text that is not UTF-8, an integer of more than 18 digits outside a string, or a minus
    // sign outside a string that no digit follows is refused before it gets there.
    bool isSafeForTheJsonReader (const juce::String& text)
    {
        const auto* raw = text.toRawUTF8();
        if (! OutsideText::isWellFormedUtf8 (raw, std::strlen (raw)))
            return false;

        constexpr int longestInteger = 18;
        char quote = 0;
        bool escaped = false, afterPointOrExponent = false, digitDue = false;
        int digits = 0;

        for (const auto* c = raw; *c != 0; ++c)
        {
            if (quote != 0)
            {
                if (escaped)         escaped = false;
                else if (*c == '\\') escaped = true;
                else if (*c == quote) quote = 0;
                continue;
            }

            const auto isDigit = *c >= '0' && *c <= '9';

            // The reader skips white space between a minus sign and its digits.
            if (digitDue && ! isDigit && ! juce::CharacterFunctions::isWhitespace (*c))
                return false;

            if (*c == '"' || *c == '\'')
                quote = *c;

            // Only the digits before a point or an exponent are gathered as an integer; a sign
            // after an exponent belongs to the exponent.
            const auto isExponentSign = afterPointOrExponent && (*c == '+' || *c == '-');
            if (*c == '-' && ! isExponentSign)
                digitDue = true;
            else if (isDigit)
                digitDue = false;

            if (*c == '.' || *c == 'e' || *c == 'E')
                afterPointOrExponent = true;
            else if (! isDigit && ! isExponentSign)
                afterPointOrExponent = false;

            digits = isDigit && ! afterPointOrExponent ? digits + 1 : 0;
            if (digits > longestInteger)
                return false;
        }

        return ! digitDue;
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

    return OutsideNumbers::readLeadingInteger (value.toString());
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
        whole = OutsideNumbers::readLeadingInteger (value.toString());
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), whole);
}
