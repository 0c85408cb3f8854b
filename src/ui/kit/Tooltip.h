#pragma once

#include "TooltipOwner.h"

/**
    The hover bubble: a small component with an arrow that points at its owner, showing one line of
    text (a tooltip or the current value). It is a child of the editor's content component, never a
    window of its own, always on top of its siblings and transparent to the mouse.

    The owner creates it, gives it its text and starts its timer with the hide delay on every mouse
    move; when the timer fires, the bubble asks its owner to destroy it. Message thread.
*/
class Tooltip : public juce::Component,
                public juce::Timer
{
public:
    /** The placement bits: where the bubble may sit relative to its owner. */
    enum Placement
    {
        above = 1,
        below = 2,
        left = 4,
        right = 8
    };

    /** Where the bubble goes: its bounds in its parent, its body and the arrow's tip in its own
        coordinates. */
    struct Layout
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> contentArea;
        juce::Point<int> arrowTip;
    };

    /** Lays a bubble out against a target. The target and the available area are in the bubble's
        parent's coordinates; the text width is in pixels of the bubble's font and the font height
        its height (12 for the bubble's font); allowedPlacements is a set of Placement bits. The
        bubble takes the side with the most room among the allowed ones (a wide, flat target prefers
        above and below when they have room, a tall, narrow one left and right), and is moved back
        inside the available area when its body would stick out at the left or right, its arrow
        still ending at the same point. Any thread. */
    static Layout computeLayout (juce::Rectangle<int> target, juce::Rectangle<int> available,
                                 float textWidth, float fontHeight, int allowedPlacements);

    /** A bubble for the owner that may sit where allowedPlacements says; it joins the nearest
        ContentWrapper above the owner as a visible child on top, and takes the owner's look. */
    Tooltip (TooltipOwner& owner, int allowedPlacements);
    ~Tooltip() override;

    /** Shows the text, lays the bubble out against its owner and repaints. */
    void setText (const juce::String& newText);

    /** The text shown. */
    const juce::String& getText() const noexcept { return text; }

    /** The bubble's body and the arrow's tip, in its own coordinates. */
    juce::Rectangle<int> getContentArea() const noexcept { return contentArea; }
    juce::Point<int> getArrowTip() const noexcept { return arrowTip; }

    /** The font of the bubble's text: "Helvetica", 12, plain. */
    static juce::Font getBubbleFont();

    void paint (juce::Graphics& g) override;

    /** The mouse rested for the hide delay: asks the owner to destroy this bubble. */
    void timerCallback() override;

private:
    TooltipOwner& owner;
    juce::Rectangle<int> contentArea;
    juce::Point<int> arrowTip;
    const int allowedPlacements;
    const juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tooltip)
};
