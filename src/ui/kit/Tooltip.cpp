/*
 * Lays out and draws the hover bubble. computeLayout is pure arithmetic: it sizes the body from
 * the text width and font height, picks the allowed side with the most room, and places the bounds
 * so the arrow tip lands on the middle of that edge of the target. It then shifts the bubble
 * sideways to keep the body inside the available area. setText measures the text, maps the owner
 * into the parent's coordinates and applies the layout. paint builds the bubble outline from
 * contentArea and arrowTip. The timer hands control back to the owner.
 */
#include "Tooltip.h"
#include "ContentWrapper.h"
#include <cmath>

namespace
{
    const juce::String bubbleFontName { "Helvetica" };
    constexpr float bubbleFontHeight = 12.0f;

    constexpr int distance = 15;            // margin around the body, room for the arrow
    constexpr int arrowLength = 10;
    constexpr int textPadding = 18;         // added to the text width
    constexpr int placementSlack = 20;      // room beyond the bubble that makes a side preferred
    constexpr float arrowBaseMax = 15.0f;
    constexpr float arrowBaseShare = 0.2f;
    constexpr int textTopInset = 2;

    // A side that is not allowed gets -1, so it loses to any allowed side, even one with no room.
    // A negative room, when the target sticks out past the edge, counts as 0.
    int spaceOrMinusOne (int space, int allowed, int bit)
    {
        return (allowed & bit) != 0 ? juce::jmax (0, space) : -1;
    }
}

Tooltip::Layout Tooltip::computeLayout (juce::Rectangle<int> target, juce::Rectangle<int> available,
                                        float textWidth, float fontHeight, int allowedPlacements)
{
    // Example: a text width of 40.3 gives 41 + 18 = 59 wide, and font height 12 gives 24 high.
    // With the 15-pixel margin on each side, the bubble is 89 by 54.
    const auto contentWidth = (int) std::ceil (textWidth) + textPadding;
    const auto contentHeight = (int) (2.0f * fontHeight);

    Layout layout;
    layout.contentArea = { distance, distance, contentWidth, contentHeight };
    const auto bubbleWidth = contentWidth + 2 * distance;
    const auto bubbleHeight = contentHeight + 2 * distance;

    auto spaceAbove = spaceOrMinusOne (target.getY() - available.getY(), allowedPlacements, above);
    auto spaceBelow = spaceOrMinusOne (available.getBottom() - target.getBottom(), allowedPlacements, below);
    auto spaceLeft = spaceOrMinusOne (target.getX() - available.getX(), allowedPlacements, left);
    auto spaceRight = spaceOrMinusOne (available.getRight() - target.getRight(), allowedPlacements, right);

    // A wide, flat target reads best with its bubble above or below, a tall, narrow one beside it.
    if (target.getWidth() > 2 * target.getHeight()
        && (spaceAbove > bubbleHeight + placementSlack || spaceBelow > bubbleHeight + placementSlack))
    {
        // One of above or below has more than the bubble height plus slack, so the vertical choice
        // below is sure to win.
        spaceLeft = spaceRight = 0;
    }
    else if (target.getWidth() < target.getHeight() / 2
             && (spaceLeft > bubbleWidth + placementSlack || spaceRight > bubbleWidth + placementSlack))
    {
        spaceAbove = spaceBelow = 0;
    }

    juce::Point<int> targetPoint;

    // Ties go to above or below, and between those to above. Between left and right, ties go to
    // right, because of the strict comparison.
    if (juce::jmax (spaceAbove, spaceBelow) >= juce::jmax (spaceLeft, spaceRight))
    {
        targetPoint.x = target.getCentreX();
        layout.arrowTip.x = bubbleWidth / 2;

        if (spaceAbove >= spaceBelow)
        {
            targetPoint.y = target.getY();
            // The tip sits arrowLength below the body, inside the bottom margin.
            layout.arrowTip.y = layout.contentArea.getBottom() + arrowLength;
        }
        else
        {
            targetPoint.y = target.getBottom();
            layout.arrowTip.y = layout.contentArea.getY() - arrowLength;
        }
    }
    else
    {
        targetPoint.y = target.getCentreY();
        layout.arrowTip.y = bubbleHeight / 2;

        if (spaceLeft > spaceRight)
        {
            targetPoint.x = target.getX();
            layout.arrowTip.x = layout.contentArea.getRight() + arrowLength;
        }
        else
        {
            targetPoint.x = target.getRight();
            layout.arrowTip.x = layout.contentArea.getX() - arrowLength;
        }
    }

    // The bubble is placed so that its arrow tip, in its own coordinates, falls on targetPoint.
    // Example: with the target's centre at x 200 and arrowTip.x at 44, the bounds start at x 156.
    layout.bounds = { targetPoint.x - layout.arrowTip.x, targetPoint.y - layout.arrowTip.y, bubbleWidth, bubbleHeight };

    // Keep the body inside the available area; the arrow moves the other way within the bubble so
    // that it still ends at the owner.
    const auto bodyRight = layout.bounds.getRight() - distance;
    const auto bodyLeft = layout.bounds.getX() + distance;

    // Only one edge is corrected: when the body is wider than the available area, its right edge
    // is fitted. Example: available right 300 and body right 310 give a shift of 10 to the left,
    // and the tip moves 10 to the right, so it stays at the same point in the parent.
    if (bodyRight > available.getRight())
    {
        const auto shift = bodyRight - available.getRight();
        layout.bounds.translate (-shift, 0);
        layout.arrowTip.x += shift;
    }
    else if (bodyLeft < available.getX())
    {
        const auto shift = available.getX() - bodyLeft;
        layout.bounds.translate (shift, 0);
        layout.arrowTip.x -= shift;
    }

    return layout;
}

juce::Font Tooltip::getBubbleFont()
{
    return juce::Font (bubbleFontName, bubbleFontHeight, juce::Font::plain);
}

Tooltip::Tooltip (TooltipOwner& ownerToUse, int allowedPlacementsToUse)
    : owner (ownerToUse),
      allowedPlacements (allowedPlacementsToUse),
      font (getBubbleFont())
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    // The bubble's colours come from the owner's look-and-feel. The destructor clears it again.
    setLookAndFeel (&owner.getLookAndFeel());

    if (auto* wrapper = ContentWrapper::findAbove (owner))
        wrapper->addAndMakeVisible (this);
}

Tooltip::~Tooltip()
{
    setLookAndFeel (nullptr);
}

void Tooltip::setText (const juce::String& newText)
{
    text = newText;

    const auto textWidth = font.getStringWidthFloat (text);

    if (auto* parent = getParentComponent())
    {
        // The owner's bounds become the target in the parent's coordinates, and the parent's whole
        // area is the available area.
        const auto target = parent->getLocalArea (&owner, owner.getLocalBounds());
        const auto layout = computeLayout (target, parent->getLocalBounds(), textWidth, font.getHeight(), allowedPlacements);
        contentArea = layout.contentArea;
        arrowTip = layout.arrowTip;
        setBounds (layout.bounds);
    }
    else
    {
        // Without a content wrapper there is nowhere to show the bubble; keep its size sensible.
        const auto layout = computeLayout (owner.getBounds(), owner.getBounds(), textWidth, font.getHeight(), allowedPlacements);
        contentArea = layout.contentArea;
        arrowTip = layout.arrowTip;
        setSize (layout.bounds.getWidth(), layout.bounds.getHeight());
    }

    repaint();
}

void Tooltip::paint (juce::Graphics& g)
{
    const auto content = contentArea.toFloat();
    // The half-pixel inset keeps the one-pixel outline inside the content area.
    const auto body = content.reduced (0.5f);
    // The limit covers the body and the tip's pixel, so addBubble can run the arrow out to the
    // tip.
    const auto outerLimit = content.getUnion (juce::Rectangle<float> ((float) arrowTip.x, (float) arrowTip.y, 1.0f, 1.0f));
    // Example: for a 59 by 24 body, 20% of 24 is 4.8, which is under the cap of 15, so the arrow
    // base is 4.8.
    const auto arrowBase = juce::jmin (arrowBaseMax, arrowBaseShare * content.getWidth(), arrowBaseShare * content.getHeight());

    juce::Path bubble;
    bubble.addBubble (body, outerLimit, arrowTip.toFloat(), 0.0f, arrowBase);

    g.setColour (getLookAndFeel().findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (bubble);
    g.setColour (getLookAndFeel().findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));

    // The text is clipped to the body and drawn relative to it, as one centred line starting 2
    // pixels down.
    g.reduceClipRegion (contentArea);
    g.setOrigin (contentArea.getPosition());
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (0, textTopInset, contentArea.getWidth(), contentArea.getHeight() - textTopInset),
                      juce::Justification::centred, 1);
}

void Tooltip::timerCallback()
{
    // The timer is stopped while this object still exists; the owner's call is the last thing done
    // here.
    stopTimer();
    owner.hidePopupDisplay();
    // This bubble has been destroyed: nothing may touch it from here on.
}
