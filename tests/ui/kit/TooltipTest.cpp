/*
 * Tests the tooltip bubble at two levels. The first is the pure layout calculation, which takes a
 * target rectangle, a window, a text width, a font height and a placement mask. The second is the
 * live component, which joins the content wrapper above its owner, stays on top, lets clicks
 * through and, when its timer fires, asks its owner to destroy it. The layout cases check the
 * chosen side, the fixed bubble size, that the arrow tip lands on the matching edge midpoint of
 * the target, and that the body stays inside the window horizontally.
 */
#include "ui/kit/Tooltip.h"
#include "ui/kit/ContentWrapper.h"
#include "ui/kit/PopupLookAndFeel.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
    constexpr float fontHeight = 12.0f;
    constexpr float textWidth = 40.0f;
    // The same size as the wrapper in the component test below, so both levels work against one
    // window.
    const juce::Rectangle<int> window { 0, 0, 950, 679 };

    // The bubble of this text is 88 x 54: the content is 40 + 18 wide and 24 high, with 15 around.
    constexpr int bubbleWidth = 88;
    constexpr int bubbleHeight = 54;

    enum class Side { above, below, left, right };

    struct LayoutCase
    {
        const char* name;
        juce::Rectangle<int> target;
        int placements;
        Side expectedSide;
    };

    // Lets gtest name a failing parameter by its case name instead of printing the struct's bytes.
    void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

    class TooltipLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

    // The side follows from where the arrow leaves the body.
    Side sideOf (const Tooltip::Layout& layout)
    {
        const auto& tip = layout.arrowTip;
        const auto& body = layout.contentArea;
        // The arrow tip is in bubble coordinates: a tip above the body means the bubble hangs
        // below the target, and a tip below the body means it sits above.
        if (tip.y < body.getY())      return Side::below;
        if (tip.y > body.getBottom()) return Side::above;
        // When the tip is level with the body, a tip left of it means the bubble is to the right
        // of the target; any other position is read as left.
        if (tip.x < body.getX())      return Side::right;
        return Side::left;
    }

    // The point of the owner the arrow must end at, for the side the bubble took.
    juce::Point<int> anchorOf (juce::Rectangle<int> target, Side side)
    {
        switch (side)
        {
            case Side::above: return { target.getCentreX(), target.getY() };
            case Side::below: return { target.getCentreX(), target.getBottom() };
            case Side::left:  return { target.getX(), target.getCentreY() };
            case Side::right: return { target.getRight(), target.getCentreY() };
        }
        // Reached only for a value outside the four enumerators; it keeps every path returning.
        return {};
    }

    struct TestOwner : public TooltipOwner
    {
        // Behaves as an owner must: it drops the bubble, which the timer test then sees as a null
        // pointer and one counted hide.
        void hidePopupDisplay() override { bubble.reset(); ++hides; }

        std::unique_ptr<Tooltip> bubble;
        int hides = 0;
    };
}

TEST_P (TooltipLayoutTest, TakesTheSideWithRoomAndPointsAtTheOwner)
{
    const auto& c = GetParam();
    const auto layout = Tooltip::computeLayout (c.target, window, textWidth, fontHeight, c.placements);

    // The body starts 15 in from the bubble's corner and is 58 x 24, so 15 + 58 + 15 gives 88 and
    // 15 + 24 + 15 gives 54, whatever side is chosen.
    EXPECT_EQ (layout.contentArea, juce::Rectangle<int> (15, 15, 58, 24));
    EXPECT_EQ (layout.bounds.getWidth(), bubbleWidth);
    EXPECT_EQ (layout.bounds.getHeight(), bubbleHeight);
    EXPECT_EQ (sideOf (layout), c.expectedSide);

    // However the bubble was moved, its arrow ends at the owner.
    EXPECT_EQ (layout.bounds.getPosition() + layout.arrowTip, anchorOf (c.target, c.expectedSide));

    // Its body stays inside the window horizontally.
    const auto body = layout.contentArea + layout.bounds.getPosition();
    EXPECT_GE (body.getX(), window.getX());
    EXPECT_LE (body.getRight(), window.getRight());
}

// The target at y 4 has no room above; the one at y 600 has more room above than below; only-below
// holds even near the bottom. Two cases pass the raw mask 15 rather than named flags. The targets
// at x 925 and x 0 force the bubble to be shifted, so only the body moves and the arrow still
// reaches the target.
INSTANTIATE_TEST_SUITE_P (Placements, TooltipLayoutTest, ::testing::Values (
    LayoutCase { "NearTheTopGoesBelow", { 300, 4, 40, 30 }, Tooltip::above | Tooltip::below, Side::below },
    LayoutCase { "MoreRoomAboveGoesAbove", { 300, 600, 40, 30 }, Tooltip::above | Tooltip::below, Side::above },
    LayoutCase { "OnlyBelowIsAlwaysBelow", { 300, 640, 40, 30 }, Tooltip::below, Side::below },
    LayoutCase { "WideFlatTargetStaysAboveOrBelow", { 100, 500, 300, 20 }, 15, Side::above },
    LayoutCase { "TallNarrowTargetGoesBeside", { 470, 0, 10, 40 }, 15, Side::right },
    LayoutCase { "MoreRoomLeftGoesLeft", { 800, 300, 40, 40 }, Tooltip::left | Tooltip::right, Side::left },
    LayoutCase { "KnobPlacementsPickTheRoomierSide", { 100, 300, 40, 40 }, Tooltip::left | Tooltip::right, Side::right },
    LayoutCase { "PastTheRightEdgeIsMovedLeft", { 925, 300, 20, 20 }, Tooltip::below, Side::below },
    LayoutCase { "PastTheLeftEdgeIsMovedRight", { 0, 300, 20, 20 }, Tooltip::below, Side::below }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (TooltipLayout, ABubbleWhoseBodyFitsIsNotMoved)
{
    // Centred below a target whose centre is at x 50: the bubble starts at x 6, its body at 21,
    // inside the window, so it stays centred on the target.
    const auto layout = Tooltip::computeLayout ({ 30, 100, 40, 20 }, window, textWidth, fontHeight, Tooltip::below);
    // The target's bottom is at 120: the bubble's top at 115 plus the tip's 5 gives exactly that,
    // and 50 - 44 = 6 on x.
    EXPECT_EQ (layout.bounds.getPosition(), juce::Point<int> (50 - bubbleWidth / 2, 115));
    // The tip stays at the bubble's horizontal centre, 44, because nothing was shifted.
    EXPECT_EQ (layout.arrowTip, juce::Point<int> (bubbleWidth / 2, 5));
}

TEST (TooltipTest, JoinsTheContentWrapperAndLaysItselfOutAgainstItsOwner)
{
    ContentWrapper wrapper;
    wrapper.setSize (950, 679);
    juce::Component panel;
    wrapper.addAndMakeVisible (panel);
    panel.setBounds (100, 200, 300, 300);
    PopupLookAndFeel look;
    TestOwner owner;
    owner.setLookAndFeel (&look);
    panel.addAndMakeVisible (owner);
    owner.setBounds (10, 20, 40, 40);

    // Constructing the bubble and giving it text is all it takes for it to be added to the wrapper
    // above the owner, shown and laid out.
    owner.bubble = std::make_unique<Tooltip> (owner, Tooltip::below);
    auto& bubble = *owner.bubble;
    bubble.setText ("Tape Speed");

    EXPECT_EQ (bubble.getParentComponent(), &wrapper);
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (bubble.isAlwaysOnTop());
    // As the wrapper's last child it is painted over the panel.
    EXPECT_EQ (wrapper.getChildren().getLast(), &bubble);
    bool clicksSelf = true, clicksChildren = true;
    // Both flags are false, so clicks pass through the bubble to the controls beneath it.
    bubble.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);
    // The bubble takes the owner's look-and-feel rather than its parent's.
    EXPECT_EQ (&bubble.getLookAndFeel(), &look);
    EXPECT_EQ (bubble.getText(), "Tape Speed");

    // Below the owner, whose bottom centre is at (130, 260) in the wrapper.
    EXPECT_EQ (bubble.getPosition() + bubble.getArrowTip(), juce::Point<int> (130, 260));
    // 24 is the content height the layout cases expect for 12 px text.
    EXPECT_EQ (bubble.getContentArea().getHeight(), 24);

    owner.setLookAndFeel (nullptr);
    owner.bubble.reset();
    // Only the panel remains, because destroying the bubble removes it from the wrapper.
    EXPECT_EQ (wrapper.getNumChildComponents(), 1);
}

TEST (TooltipTest, TimerAsksTheOwnerToDestroyTheBubble)
{
    ContentWrapper wrapper;
    wrapper.setSize (400, 300);
    TestOwner owner;
    wrapper.addAndMakeVisible (owner);
    owner.setBounds (100, 100, 40, 20);

    owner.bubble = std::make_unique<Tooltip> (owner, Tooltip::below);
    owner.bubble->setText ("Play");
    owner.bubble->startTimer (2000);

    // The callback is called directly instead of waiting two seconds. It must go through the
    // owner's hidePopupDisplay, which destroys the bubble itself, so nothing may touch the bubble
    // after this call returns.
    owner.bubble->timerCallback();

    EXPECT_EQ (owner.hides, 1);
    EXPECT_EQ (owner.bubble, nullptr);
    EXPECT_EQ (wrapper.getNumChildComponents(), 1);
}

TEST (TooltipTest, WithoutAContentWrapperTheBubbleStaysAlone)
{
    juce::Component plain;
    TestOwner owner;
    plain.addAndMakeVisible (owner);
    owner.setBounds (0, 0, 40, 20);

    Tooltip bubble (owner, Tooltip::below);
    bubble.setText ("Stop");

    EXPECT_EQ (bubble.getParentComponent(), nullptr);
    // With no wrapper to join, the bubble has no parent and is never shown, yet it is still sized
    // to its text.
    EXPECT_FALSE (bubble.isShowing());
    EXPECT_GT (bubble.getWidth(), 48);
}

TEST (TooltipTest, PaintsItsTextOnTheBubbleColour)
{
    ContentWrapper wrapper;
    wrapper.setSize (400, 300);
    PopupLookAndFeel look;
    TestOwner owner;
    owner.setLookAndFeel (&look);
    wrapper.addAndMakeVisible (owner);
    owner.setBounds (100, 100, 40, 20);
    owner.bubble = std::make_unique<Tooltip> (owner, Tooltip::below);
    owner.bubble->setText ("Rewind");

    // Renders the bubble into an image so its pixels can be checked without a window on screen.
    const auto image = owner.bubble->createComponentSnapshot (owner.bubble->getLocalBounds());
    const auto content = owner.bubble->getContentArea();

    // Just inside the body: the bubble's light yellow; at the body's edge: its black outline.
    EXPECT_EQ (image.getPixelAt (content.getX() + 2, content.getY() + 2), juce::Colour (0xffffffe0));
    EXPECT_EQ (image.getPixelAt (content.getX(), content.getCentreY()).getBrightness(), 0.0f);
    // Outside the body and the arrow: nothing.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);

    owner.setLookAndFeel (nullptr);
}
