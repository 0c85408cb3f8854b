/*
 * Checks the drive lamp's brightness curve and its wiring to a level source.
 */
#include "ui/editor/DriveMeterComponent.h"
#include <gtest/gtest.h>
#include <limits>

// The strip's drive lamp: dark up to half scale, fully lit from full scale.
TEST (DriveMeterComponentTest, TheLampLightsBetweenHalfAndFullScale)
{
    struct Case
    {
        float level, brightness;
    };

    // Brightness rises linearly from 0.5 to 1, so 0.6 gives 0.1 over 0.5, which is 0.2. NaN and
    // negative levels stay dark.
    const Case cases[] {
        { 0.0f, 0.0f }, { 0.5f, 0.0f }, { 0.6f, 0.2f }, { 0.75f, 0.5f }, { 1.0f, 1.0f }, { 3.0f, 1.0f },
        { -1.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (DriveMeterComponent::getBrightness (c.level), c.brightness, 1e-6f) << c.level;
}

TEST (DriveMeterComponentTest, TheLampReadsTheMeanOfBothChannels)
{
    LevelMeterSource source;
    DriveMeterComponent lamp (source);
    EXPECT_EQ (lamp.getWidth(), 8);
    bool clicks = true, childClicks = true;
    lamp.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The mean of 1 and 0.5 is 0.75, which the curve maps to 0.5.
    source.leftLevel = 1.0f;
    source.rightLevel = 0.5f;
    EXPECT_NEAR (lamp.getCurrentBrightness(), 0.5f, 1e-6f);
}
