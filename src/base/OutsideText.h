#pragma once

#include <cstddef>
#include <cstdint>

namespace OutsideText
{
    /** True when the bytes, up to maxBytes or the first zero byte, are well-formed UTF-8: no broken
        or stray sequence, no overlong form, no surrogate and nothing above U+10FFFF.

        The framework's own check lets overlong forms through, and its strings are not safe with
        them: an overlong zero ("\xc0\x80") reads as the end of the text when a string is measured
        but not when it is copied, so a string made from part of such a text is written past its
        end. Text from outside is held to this check before it becomes a string that anything
        takes apart. */
    inline bool isWellFormedUtf8 (const char* text, size_t maxBytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*> (text);
        const auto* const end = p + maxBytes;

        while (p < end && *p != 0)
        {
            const auto lead = *p++;
            if (lead < 0x80)
                continue;

            int following = 0;
            std::uint32_t code = 0, smallest = 0;

            if      ((lead & 0xe0) == 0xc0) { following = 1; code = lead & 0x1fu; smallest = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { following = 2; code = lead & 0x0fu; smallest = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { following = 3; code = lead & 0x07u; smallest = 0x10000; }
            else return false;

            if (end - p < following)
                return false;

            for (int i = 0; i < following; ++i, ++p)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (*p & 0x3fu);
            }

            if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
        }

        return true;
    }
}
