/*
 * Table-driven checks of reading an integer at the start or end of a text. A missing number gives
 * 0, a sign belongs to its number, and values beyond the int64 range saturate at the largest
 * magnitude instead of wrapping.
 */
#include "base/OutsideNumbers.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();

    struct NumberCase
    {
        const char* text;
        juce::int64 leading;
        juce::int64 trailing;
    };

    class OutsideNumbersTest : public ::testing::TestWithParam<NumberCase> {};
}

TEST_P (OutsideNumbersTest, ReadsTheIntegerAtEitherEndWithoutOverflowing)
{
    EXPECT_EQ (OutsideNumbers::readLeadingInteger (GetParam().text), GetParam().leading) << GetParam().text;
    EXPECT_EQ (OutsideNumbers::readTrailingInteger (GetParam().text), GetParam().trailing) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P (Texts, OutsideNumbersTest, ::testing::Values (
    NumberCase { "", 0, 0 },
    NumberCase { "Input Bus 4", 0, 4 },
    NumberCase { "  12 bars", 12, 0 },
    NumberCase { "+7", 7, 7 },
    NumberCase { "-2147483648", -2147483648LL, -2147483648LL },
    NumberCase { "preset://-40", 0, -40 },
    NumberCase { "9223372036854775807", largest, largest },
    NumberCase { "99999999999999999999999 x", largest, 0 },
    NumberCase { "Output 99999999999999999999999", 0, largest },
    NumberCase { "-99999999999999999999999", -largest, -largest }));
