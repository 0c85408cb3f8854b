#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

/**
    The value display: a layer over the whole plug-in content that shows, for each control being
    adjusted, a small box with the control's value text, stacked from the top centre, and fades each
    box out shortly after its control lets go. It ignores the mouse and hides itself while it has
    nothing to show. The editor's content component owns it, gives it its look-and-feel and sizes it
    to its whole area. Message thread.

    The value display is switched off in this version (isValueHudEnabled), so no control ever reaches
    showValue; releaseValue finds nothing and does nothing.
*/
class ValueHudOverlay : public juce::Component,
                        public juce::Timer
{
public:
    /** The millisecond clock the overlay reads; tests give it a clock of their own. */
    using Clock = std::function<juce::uint32()>;

    ValueHudOverlay();
    ~ValueHudOverlay() override;

    /** Shows the control's text: a new box at the bottom of the stack, or the control's box again
        at full opacity with the new text. Shows the overlay and starts its 60 ms timer. */
    void showValue (juce::Component* control, const juce::String& text);

    /** The control let go: its box fades out once 450 ms have passed since its last showing.
        Nothing happens for a control without a box. */
    void releaseValue (juce::Component* control);

    /** One box as the overlay draws it. */
    struct Entry
    {
        juce::WeakReference<juce::Component> component;
        juce::String text;
        juce::uint32 shownAt = 0;
        juce::uint32 fadeStartedAt = 0;
        float y = 0.0f;
        float targetY = 0.0f;
        float alpha = 1.0f;
        bool released = false;
    };

    /** The boxes in display order, top first. */
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The box of an entry with that text width, in overlay coordinates. */
    juce::Rectangle<int> getBoxBounds (const Entry& entry) const;

    /** Replaces the millisecond clock (by default the framework's millisecond counter). */
    void setClock (Clock newClock);

    void paint (juce::Graphics& g) override;

    /** Every 60 ms: fades released boxes, glides boxes to their places, drops finished ones and
        hides the overlay when none is left. */
    void timerCallback() override;

private:
    float getRowStep() const;
    void updateTargets();

    std::vector<Entry> entries;
    const juce::Font font;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueHudOverlay)
};
