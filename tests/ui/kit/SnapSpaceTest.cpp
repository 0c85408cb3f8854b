/*
 * Checks how SnapSpace maps values to drag positions and back. Each snap value owns a zone 0.1
 * wide in position that holds that value; positions above a zone move down by its width, so the
 * position range runs from 0 to 1 plus 0.1 per snap value. moveBy clamps the position to that
 * range and returns the value at the new position.
 */
#include "ui/kit/SnapSpace.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
    struct SnapCase
    {
        const char* name;
        std::vector<double> snapValues;
        double value;       // a value and its press position, both ways where the mapping is exact
        double position;
        bool bothWays;
    };

    void PrintTo (const SnapCase& c, std::ostream* os) { *os << c.name; }

    class SnapSpaceTest : public ::testing::TestWithParam<SnapCase> {};

    // Adds the values in the order given, unsorted or repeated.
    SnapSpace spaceWith (const std::vector<double>& snapValues)
    {
        SnapSpace space;
        for (auto v : snapValues)
            space.addSnapValue (v);
        return space;
    }
}

TEST_P (SnapSpaceTest, MapsValuesAndPositions)
{
    const auto& c = GetParam();
    const auto space = spaceWith (c.snapValues);

    EXPECT_NEAR (space.positionToValue (c.position), c.value, 1e-12);
    if (c.bothWays)
        EXPECT_NEAR (space.valueToPosition (c.value), c.position, 1e-12);
}

// For snap 0.5 the zone covers positions 0.5 to 0.6: a value of 0.7 maps to 0.8, and a value on
// the snap maps to 0.55, the zone's middle.
INSTANTIATE_TEST_SUITE_P (Cases, SnapSpaceTest, ::testing::Values (
    SnapCase { "NoSnapIsIdentity",            {},          0.37, 0.37, true },
    SnapCase { "PressOnSnapSitsMidZone",      { 0.5 },     0.5,  0.55, true },
    SnapCase { "InsideZoneHoldsSnap",         { 0.5 },     0.5,  0.52, false },
    SnapCase { "ZoneStartHoldsSnap",          { 0.5 },     0.5,  0.5,  false },
    SnapCase { "ZoneEndHoldsSnap",            { 0.5 },     0.5,  0.6,  false },
    SnapCase { "BelowZoneIsUnshifted",        { 0.5 },     0.3,  0.3,  true },
    SnapCase { "AboveZoneIsShifted",          { 0.5 },     0.7,  0.8,  true },
    SnapCase { "TopOfSpaceIsOne",             { 0.5 },     1.0,  1.1,  true },
    SnapCase { "TwoSnapsShiftTwice",          { 0.2, 0.7 }, 0.9, 1.1,  true },
    SnapCase { "SecondZoneIsShiftedByFirst",  { 0.2, 0.7 }, 0.7, 0.85, true },
    SnapCase { "UnsortedAddsAreSorted",       { 0.7, 0.2 }, 0.5, 0.6,  true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SnapSpaceDragTest, ClampsTheValueAndThePosition)
{
    auto space = spaceWith ({ 0.5 });
    EXPECT_DOUBLE_EQ (space.getMaximumPosition(), 1.1);

    auto position = 1.0;
    // 1.0 + 0.5 clamps to the maximum of 1.1, whose value is 1.0; the next move starts from 1.1,
    // giving 1.05 and a value of 0.95.
    EXPECT_DOUBLE_EQ (space.moveBy (position, 0.5), 1.0);
    EXPECT_DOUBLE_EQ (position, 1.1) << "the position stops at the top, so coming down starts at once";
    EXPECT_NEAR (space.moveBy (position, -0.05), 0.95, 1e-12);

    position = 0.02;
    EXPECT_DOUBLE_EQ (space.moveBy (position, -0.5), 0.0);
    EXPECT_DOUBLE_EQ (position, 0.0);
}

TEST (SnapSpaceDragTest, ADoubledSnapValueOwnsTwoZones)
{
    // Two zones for 0.5 cover 0.5 to 0.7; 0.75 less both widths gives 0.55.
    const auto space = spaceWith ({ 0.5, 0.5 });
    EXPECT_DOUBLE_EQ (space.getMaximumPosition(), 1.2);
    EXPECT_DOUBLE_EQ (space.positionToValue (0.69), 0.5);
    EXPECT_NEAR (space.positionToValue (0.75), 0.55, 1e-12);
}
