#pragma once

#include <juce_core/juce_core.h>
#include <limits>

namespace OutsideNumbers
{
    /** The integer a text starts with (after leading white space and an optional sign), or 0.
        Digits beyond what 64 bits hold saturate at the largest value instead of overflowing, as
        the framework's own reader would: texts from outside may carry any number of them. */
    inline juce::int64 readLeadingInteger (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        auto p = trimmed.getCharPointer();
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

    /** The integer a text ends with, negative when a '-' stands before its digits, or 0; like
        readLeadingInteger, it saturates instead of overflowing. */
    inline juce::int64 readTrailingInteger (const juce::String& text)
    {
        auto start = text.length();
        while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
            --start;

        const auto value = readLeadingInteger (text.substring (start));
        return start > 0 && text[start - 1] == '-' ? -value : value;
    }
}
