/*
 * Tests the overlay that shows a value box for each control being adjusted. Boxes stack from the
 * top, hold for 450 ms after their control is released, fade out over 250 ms and disappear; the
 * boxes below then glide up into the gap. The fixture injects a clock, so each timer tick can be
 * driven by hand with exact time steps. TearDown detaches the look-and-feel before the fixture's
 * members are destroyed.
 */
#include "ui/kit/ValueHudOverlay.h"
#include "ui/kit/PopupLookAndFeel.h"
#include <gtest/gtest.h>

namespace
{
    class ValueHudOverlayTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            overlay.setLookAndFeel (&look);
            overlay.setBounds (0, 0, 950, 679);
            // The overlay reads the time only through this closure, so tickAfter decides every
            // timing step.
            overlay.setClock ([this] { return now; });
        }

        void TearDown() override { overlay.setLookAndFeel (nullptr); }

        // One timer tick, a given time after the previous one.
        void tickAfter (juce::uint32 milliseconds)
        {
            now += milliseconds;
            overlay.timerCallback();
        }

        juce::uint32 now = 10000;
        PopupLookAndFeel look;
        ValueHudOverlay overlay;
        juce::Component knob, fader;
    };
}

TEST_F (ValueHudOverlayTest, StartsHiddenAndTransparentToTheMouse)
{
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (overlay.getEntries().empty());
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Releasing a control that has no box is ignored and starts no timer.
    overlay.releaseValue (&knob);   // no box: nothing happens
    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST_F (ValueHudOverlayTest, BoxesStackAndCloseTheGapAfterAFade)
{
    overlay.showValue (&knob, "-3.0 dB");
    overlay.showValue (&fader, "50 %");

    ASSERT_EQ (overlay.getEntries().size(), 2u);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_FLOAT_EQ (overlay.getEntries()[0].y, 16.0f);
    // The first box sits at y 16 and the next at 48, so boxes are spaced 32 apart.
    EXPECT_FLOAT_EQ (overlay.getEntries()[1].y, 48.0f);

    overlay.releaseValue (&knob);
    tickAfter (449);
    EXPECT_FLOAT_EQ (overlay.getEntries()[0].alpha, 1.0f) << "a released box holds for 450 ms";
    tickAfter (1);
    // The fade starts on the tick that reaches exactly 450 ms after the release.
    EXPECT_EQ (overlay.getEntries()[0].fadeStartedAt, now);
    tickAfter (125);
    // 125 ms into the 250 ms fade gives alpha 0.5.
    EXPECT_NEAR (overlay.getEntries()[0].alpha, 0.5f, 1.0e-6f);
    tickAfter (125);

    // The faded box is gone; the other one glides up 5/36 of the remaining way per tick.
    ASSERT_EQ (overlay.getEntries().size(), 1u);
    EXPECT_FLOAT_EQ (overlay.getEntries()[0].targetY, 16.0f);
    EXPECT_FLOAT_EQ (overlay.getEntries()[0].y, 48.0f);
    tickAfter (60);
    // With 32 px still to go, one tick moves the box 32 × 5/36, about 4.44, so y is about 43.56.
    EXPECT_NEAR (overlay.getEntries()[0].y, 48.0f - 32.0f * 5.0f / 36.0f, 1.0e-4f);

    for (int i = 0; i < 100; ++i)
        tickAfter (60);
    // After many ticks the glide settles exactly on its target.
    EXPECT_FLOAT_EQ (overlay.getEntries()[0].y, 16.0f);
    EXPECT_TRUE (overlay.isVisible());
}

TEST_F (ValueHudOverlayTest, ShowingAgainDuringTheFadeRestoresTheBox)
{
    overlay.showValue (&knob, "1");
    overlay.releaseValue (&knob);
    tickAfter (450);
    tickAfter (100);
    ASSERT_LT (overlay.getEntries()[0].alpha, 1.0f);

    overlay.showValue (&knob, "2");

    ASSERT_EQ (overlay.getEntries().size(), 1u);
    const auto& entry = overlay.getEntries()[0];
    EXPECT_EQ (entry.text, "2");
    EXPECT_FLOAT_EQ (entry.alpha, 1.0f);
    EXPECT_FALSE (entry.released);
    // A fadeStartedAt of 0 means that no fade is pending.
    EXPECT_EQ (entry.fadeStartedAt, 0u);
}

TEST_F (ValueHudOverlayTest, DestroyedControlLosesItsBoxAndTheOverlayHides)
{
    {
        juce::Component shortLived;
        overlay.showValue (&shortLived, "Gone soon");
    }

    // One tick is enough to find that the control is gone; with no boxes left, the overlay hides
    // and stops its timer.
    tickAfter (60);

    EXPECT_TRUE (overlay.getEntries().empty());
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST_F (ValueHudOverlayTest, LongTextsAreFittedIntoAtMost360Pixels)
{
    overlay.showValue (&knob, juce::String::repeatedString ("Wide ", 40));
    overlay.showValue (&fader, "1");

    const auto wide = overlay.getBoxBounds (overlay.getEntries()[0]);
    EXPECT_EQ (wide.getWidth(), 360);
    EXPECT_EQ (wide.getHeight(), 28);
    // The box is centred horizontally: (950 - 360) / 2 = 295.
    EXPECT_EQ (wide.getX(), (950 - 360) / 2);
    // A short text gets a box narrower than the cap.
    EXPECT_LT (overlay.getBoxBounds (overlay.getEntries()[1]).getWidth(), 360);

    // The box is drawn in the bubble colour.
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // 20 px in and 3 px down from the box's corner lies in its fill.
    EXPECT_EQ (image.getPixelAt (wide.getX() + 20, wide.getY() + 3), juce::Colour (0xffffffe0));
}
