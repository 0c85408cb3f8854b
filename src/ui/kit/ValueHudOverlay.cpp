/*
 * Draws a stack of value boxes, one per control, and animates them on a 60 ms timer. showValue
 * adds a box or refreshes it, and releaseValue marks it for fading. Each tick fades released boxes
 * once their hold time has passed and glides every box toward its stacked row. It then drops boxes
 * that are invisible or whose control is gone, restacks the rest, and stops the timer and hides
 * the overlay when none remain. paint draws each box as a rounded bubble with centred text inside
 * its own transparency layer.
 */
#include "ValueHudOverlay.h"
#include "Tooltip.h"
#include <cmath>

namespace
{
    constexpr int timerIntervalMs = 60;
    constexpr juce::uint32 holdBeforeFadeMs = 450;
    constexpr float fadeLengthMs = 250.0f;
    constexpr float firstRowY = 16.0f;
    constexpr float rowGap = 20.0f;                 // added to the font height for the row step
    // Each tick closes this share of the remaining gap: with 36 px to go, a box moves 5 px, then
    // 4.3 px, and so on.
    constexpr float glideShare = 5.0f / 36.0f;      // of the remaining distance per tick
    constexpr float settleDistance = 0.1f;
    constexpr float maxTextWidth = 324.0f;
    constexpr int boxPaddingX = 36;
    constexpr int boxPaddingY = 16;
    constexpr int textInsetX = 9;
    constexpr int textInsetY = 2;
    constexpr float maxCornerSize = 15.0f;
    constexpr float cornerShare = 0.2f;
}

ValueHudOverlay::ValueHudOverlay()
    : font (Tooltip::getBubbleFont()),
      clock ([] { return juce::Time::getMillisecondCounter(); })
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

ValueHudOverlay::~ValueHudOverlay()
{
    stopTimer();
}

void ValueHudOverlay::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

float ValueHudOverlay::getRowStep() const
{
    // For example, with a 14.3 px font the step is ceil(14.3) + 20 = 35, so rows sit at y = 16,
    // 51, 86 and so on.
    return std::ceil (font.getHeight()) + rowGap;
}

void ValueHudOverlay::updateTargets()
{
    // Targets follow vector order, so removing a box makes every box below it glide up one row.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].targetY = firstRowY + (float) i * getRowStep();
}

void ValueHudOverlay::showValue (juce::Component* control, const juce::String& text)
{
    const auto now = clock();

    auto existing = std::find_if (entries.begin(), entries.end(), [control] (const Entry& e) { return e.component.get() == control; });

    if (existing != entries.end())
    {
        existing->text = text;
        existing->shownAt = now;
        // A fadeStartedAt of 0 means no fade is under way, so showing a control again cancels its
        // fade.
        existing->fadeStartedAt = 0;
        existing->alpha = 1.0f;
        existing->released = false;
    }
    else
    {
        Entry entry;
        entry.component = control;
        entry.text = text;
        entry.shownAt = now;
        // A new box starts exactly at its target row, so it appears in place instead of gliding
        // in.
        entry.y = entry.targetY = firstRowY + (float) entries.size() * getRowStep();
        entries.push_back (entry);
    }

    updateTargets();
    repaint();

    if (! entries.empty())
        setVisible (true);

    // Restarting the timer resets its period, which has no effect on the animation beyond delaying
    // the next tick.
    startTimer (timerIntervalMs);
}

void ValueHudOverlay::releaseValue (juce::Component* control)
{
    auto entry = std::find_if (entries.begin(), entries.end(), [control] (const Entry& e) { return e.component.get() == control; });

    if (entry == entries.end())
        return;

    entry->released = true;
    // The timer must run even if it had stopped, because only the timer advances the fade.
    startTimer (timerIntervalMs);
}

void ValueHudOverlay::timerCallback()
{
    const auto now = clock();
    auto changed = false;

    for (auto& entry : entries)
    {
        const auto before = std::make_pair (entry.alpha, entry.y);

        // A box whose control has been deleted or whose text is empty is made invisible at once,
        // so the sweep below removes it.
        if (entry.component == nullptr || entry.text.isEmpty())
        {
            entry.alpha = 0.0f;
        }
        else if (entry.released)
        {
            // The hold counts from the last showing, not from the release. For example, shown at
            // 1000 and released at 1200, the fade starts on the first tick at or after 1450. A
            // tick at 1575 then gives alpha 1 - 125/250 = 0.5.
            if (entry.fadeStartedAt == 0 && now - entry.shownAt >= holdBeforeFadeMs)
                entry.fadeStartedAt = now;

            if (entry.fadeStartedAt != 0)
                entry.alpha = juce::jlimit (0.0f, 1.0f, 1.0f - (float) (now - entry.fadeStartedAt) / fadeLengthMs);
        }

        // Once a box is within 0.1 px of its target it snaps there, so the comparison below stops
        // reporting changes.
        if (std::abs (entry.targetY - entry.y) > settleDistance)
            entry.y += (entry.targetY - entry.y) * glideShare;
        else
            entry.y = entry.targetY;

        changed = changed || before != std::make_pair (entry.alpha, entry.y);
    }

    // The same tests as above, so anything zeroed this tick goes now rather than on the next.
    const auto finished = [] (const Entry& e) { return e.alpha <= 0.0f || e.component == nullptr || e.text.isEmpty(); };
    const auto sizeBefore = entries.size();
    entries.erase (std::remove_if (entries.begin(), entries.end(), finished), entries.end());

    if (entries.size() != sizeBefore)
    {
        // After a removal, the remaining boxes get new rows and must repaint even if they had not
        // yet moved.
        updateTargets();
        changed = true;
    }

    if (entries.empty())
    {
        setVisible (false);
        stopTimer();
    }

    if (changed)
        repaint();
}

juce::Rectangle<int> ValueHudOverlay::getBoxBounds (const Entry& entry) const
{
    // Text wider than 324 px is capped, and drawFittedText then squeezes or truncates it. For
    // example, text 100.3 px wide gives a box 101 + 36 = 137 px wide, centred at (width - 137) /
    // 2.
    const auto textWidth = juce::jmin (maxTextWidth, std::ceil (font.getStringWidthFloat (entry.text)));
    const auto boxWidth = (int) textWidth + boxPaddingX;
    const auto boxHeight = (int) std::ceil (font.getHeight()) + boxPaddingY;
    return { (getWidth() - boxWidth) / 2, (int) entry.y, boxWidth, boxHeight };
}

void ValueHudOverlay::paint (juce::Graphics& g)
{
    for (const auto& entry : entries)
    {
        if (entry.text.isEmpty() || entry.alpha <= 0.0f)
            continue;

        const auto box = getBoxBounds (entry);
        // The float y is kept here so gliding boxes move by fractions of a pixel instead of
        // stepping with the integer bounds.
        const auto boxArea = juce::Rectangle<float> ((float) box.getX(), entry.y, (float) box.getWidth(), (float) box.getHeight());

        const juce::Graphics::ScopedSaveState saved (g);
        // A single layer lets the fill, outline and text fade together, so overlapping strokes do
        // not show through each other.
        g.beginTransparencyLayer (entry.alpha);

        // The half-pixel shift and 1 px shrink keep the 1 px outline on pixel centres and inside
        // the box.
        const auto outline = boxArea.translated (0.5f, 0.5f)
                                    .withSize (juce::jmax (0.0f, boxArea.getWidth() - 1.0f), juce::jmax (0.0f, boxArea.getHeight() - 1.0f));
        // For a 137 x 36 box the corner is min(27.4, 7.2, 15) = 7.2.
        const auto corner = juce::jmin (cornerShare * boxArea.getWidth(), cornerShare * boxArea.getHeight(), maxCornerSize);

        g.setColour (getLookAndFeel().findColour (juce::BubbleComponent::backgroundColourId));
        g.fillRoundedRectangle (outline, corner);
        g.setColour (getLookAndFeel().findColour (juce::BubbleComponent::outlineColourId));
        g.drawRoundedRectangle (outline, corner, 1.0f);

        g.setFont (font);
        g.setColour (findColour (juce::TooltipWindow::textColourId, true));
        // The text gets an inset of 9 px on each side and 2 px top and bottom. Widths are clamped
        // at zero so a tiny box never yields a negative rectangle.
        const auto textArea = juce::Rectangle<float> (boxArea.getX() + textInsetX, boxArea.getY() + textInsetY,
                                                      juce::jmax (0.0f, boxArea.getWidth() - 2 * textInsetX),
                                                      juce::jmax (0.0f, boxArea.getHeight() - 2 * textInsetY)).toNearestInt();
        g.drawFittedText (entry.text, textArea, juce::Justification::centred, 1);

        g.endTransparencyLayer();
    }
}
