#include "base/OutsideText.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
    struct Utf8Case
    {
        std::string bytes;
        bool wellFormed;
    };

    class OutsideTextTest : public ::testing::TestWithParam<Utf8Case> {};
}

TEST_P (OutsideTextTest, OnlyWellFormedUtf8Passes)
{
    const auto& bytes = GetParam().bytes;
    EXPECT_EQ (OutsideText::isWellFormedUtf8 (bytes.data(), bytes.size()), GetParam().wellFormed)
        << ::testing::PrintToString (bytes);
}

INSTANTIATE_TEST_SUITE_P (Sequences, OutsideTextTest, ::testing::Values (
    Utf8Case { "", true },
    Utf8Case { "Tape 1", true },
    Utf8Case { "caf\xc3\xa9 \xe2\x88\x9e \xf0\x9f\x8e\xb5", true },   // two, three and four bytes
    Utf8Case { "\xf4\x8f\xbf\xbf", true },                          // U+10FFFF, the last
    Utf8Case { std::string ("ok\0\xff", 4), true },                 // the text ends at a zero byte
    Utf8Case { "\xc0\x80", false },                                 // an overlong zero
    Utf8Case { "\xe0\x80\xaf", false },                             // an overlong '/'
    Utf8Case { "\xf0\x80\x80\x80", false },
    Utf8Case { "\xed\xa0\x80", false },                             // a surrogate
    Utf8Case { "\xf4\x90\x80\x80", false },                         // above U+10FFFF
    Utf8Case { "\xf8\x88\x80\x80\x80", false },                     // five bytes
    Utf8Case { "\x80", false },                                     // a stray continuation
    Utf8Case { "\xe2\x88", false },                                 // broken off at the end
    Utf8Case { "\xe2(\x9e", false }));
