/*
 * Checks ParameterTHFader against a test plugin's level parameter: a drag, a command-click or a
 * double click on its inner fader must each become one host gesture and one undo step, and the cap
 * must follow the parameter, even when the value is set from another thread. Further tests cover
 * snapping to a discrete parameter's steps, a press refused while an interaction controller has a
 * strong holder, and destruction mid-drag closing the open gesture.
 */
#include "ui/kit/ParameterTHFader.h"
#include "ui/kit/DesktopInput.h"
#include "KitTestSupport.h"
#include <gtest/gtest.h>
#include <thread>
#include <utility>

using namespace KitTestSupport;

namespace
{
    const auto command = juce::ModifierKeys (juce::ModifierKeys::commandModifier);

    THFader::Cap cap() { return { juce::Image (juce::Image::ARGB, 72, 70, true), 0, 0 }; }

    class ParameterTHFaderTest : public ::testing::Test
    {
    protected:
        // Every test starts with level_1 at 0.
        void SetUp() override { plugin.setUndoneValue ("level_1", 0.0f); }

        // Presses the cap of the fader and drags it up by the pixels.
        void dragUp (ParameterTHFader& f, float pixels, juce::ModifierKeys keys = {})
        {
            // The press, a single drag and the release all stay at x 18 on the cap's centre line,
            // and only y moves by the pixels.
            auto& inner = f.getFader();
            const auto y = (float) inner.getCapBounds().getCentreY();
            press (inner, { 18.0f, y }, keys);
            drag (inner, { 18.0f, y - pixels }, keys);
            release (inner, { 18.0f, y - pixels }, keys);
        }

        const DesktopInput::ScopedHardwareOff noPointer;
        TestPlugin plugin;
        TestEditHistory history { plugin.state };
        GestureLog gestures { plugin };
        juce::RangedAudioParameter& level = plugin.parameter ("level_1");
        // A 100-pixel travel, so 40 pixels up from 0 gives 0.4.
        ParameterTHFader fader { cap(), level, 100, &history };
    };
}

TEST_F (ParameterTHFaderTest, ADragIsOneGestureAndOneStep)
{
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (0, 0, 36, 135));

    dragUp (fader, 40.0f);
    EXPECT_NEAR (level.getValue(), 0.4f, 1e-5f);
    EXPECT_EQ (gestures.begins (level), 1);
    EXPECT_EQ (gestures.ends (level), 1);
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change Channel 1 Level"));
    EXPECT_EQ (fader.getFaderPopupText (&fader.getFader()), "Channel 1 Level: " + level.getCurrentValueAsText());

    plugin.undoManager.undo();
    EXPECT_EQ (level.getValue(), 0.0f);
    EXPECT_EQ (fader.getFader().getValue(), 0.0) << "the cap follows the parameter";
}

TEST_F (ParameterTHFaderTest, CommandClickAndDoubleClickSetTheDefaultInOneStepEach)
{
    plugin.setUndoneValue ("level_1", 0.2f);

    auto& inner = fader.getFader();
    // A command-click near the top of the travel sets the default value, not the clicked position.
    press (inner, { 18.0f, 5.0f }, command);
    release (inner, { 18.0f, 5.0f }, command);
    EXPECT_NEAR (level.getValue(), 0.7079449892044067f, 1e-6f);
    EXPECT_NEAR (inner.getValue(), 0.7079449892044067, 1e-6);
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change Channel 1 Level"));

    plugin.setUndoneValue ("level_1", 0.2f);
    // The double click goes straight to mouseDoubleClick with a click count of 2.
    inner.mouseDoubleClick (mouseEvent (inner, { 18.0f, 5.0f }, {}, 2, false));
    EXPECT_NEAR (level.getValue(), 0.7079449892044067f, 1e-6f);
    EXPECT_EQ (plugin.undoSteps(), juce::StringArray ("Change Channel 1 Level"));

    EXPECT_EQ (gestures.begins (level), 2);
    EXPECT_EQ (gestures.ends (level), 2);
}

TEST_F (ParameterTHFaderTest, ADiscreteParameterMovesOnlyBetweenItsSteps)
{
    auto& steps = plugin.parameter ("steps");
    ParameterTHFader stepped (cap(), steps, 100, &history);
    auto& inner = stepped.getFader();

    const auto y = (float) inner.getCapBounds().getCentreY();
    press (inner, { 18.0f, y });

    // All within one press: pixels over 100 give the position, which lands on the nearest of 0,
    // 0.5 and 1, so 20 gives 0.2 and 0, 30 gives 0.3 and 0.5, 60 gives 0.5, 80 gives 1 and 10
    // gives 0.
    for (const auto [pixels, expected] : { std::pair { 20.0f, 0.0f }, { 30.0f, 0.5f }, { 60.0f, 0.5f }, { 80.0f, 1.0f }, { 10.0f, 0.0f } })
    {
        drag (inner, { 18.0f, y - pixels });
        EXPECT_EQ (steps.getValue(), expected) << pixels << " pixels up";
        EXPECT_EQ (inner.getValue(), (double) expected) << "the cap sits on the step";
    }

    release (inner, { 18.0f, y - 10.0f });
}

TEST_F (ParameterTHFaderTest, APressRefusedByAStrongHolderChangesNothing)
{
    ParameterInteractionController controller (level);
    fader.setInteractionController (&controller);

    const int otherHand = 0;
    // Another holder takes the level first as a strong holder, so the fader's press must yield to
    // it.
    ASSERT_TRUE (controller.acquire (&otherHand, false));
    plugin.setUndoneValue ("level_1", 0.3f);

    dragUp (fader, 40.0f);
    EXPECT_NEAR (level.getValue(), 0.3f, 1e-6f) << "the drag leaves the parameter to its holder";
    EXPECT_NEAR (fader.getFader().getValue(), 0.3, 1e-6);
    EXPECT_EQ (gestures.begins (level), 1) << "only the holder's gesture";
    EXPECT_TRUE (controller.isOwner (&otherHand));
    EXPECT_TRUE (plugin.undoSteps().isEmpty());

    controller.release (&otherHand);
    EXPECT_EQ (gestures.ends (level), 1);
    EXPECT_EQ (gestures.mismatches(), 0);
}

TEST_F (ParameterTHFaderTest, HostAutomationMovesTheCap)
{
    // The value is set from another thread, as host automation would be.
    std::thread automation ([this] { level.setValueNotifyingHost (0.6f); });
    automation.join();

    EXPECT_NEAR (fader.getFader().getValue(), 0.6, 1e-6);
    // At 0.6 on a 100-pixel travel the cap's top is (1 - 0.6) × 100 = 40 pixels down.
    EXPECT_EQ (fader.getFader().getCapBounds().getY(), 40);
}

TEST_F (ParameterTHFaderTest, DestroyingMidDragEndsTheGesture)
{
    auto other = std::make_unique<ParameterTHFader> (cap(), level, 100, &history);
    // With the level at 0 the cap's top is at y 100, so y 117 presses on the cap and opens a
    // gesture.
    press (other->getFader(), { 18.0f, 117.0f });
    ASSERT_TRUE (gestures.isOpen (level));

    // Destroying the fader while its button is down must end the gesture on its own.
    other.reset();
    EXPECT_FALSE (gestures.isOpen (level));
    EXPECT_EQ (gestures.mismatches(), 0);
}
