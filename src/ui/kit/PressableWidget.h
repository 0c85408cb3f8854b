#pragma once

#include "Tooltip.h"
#include "TooltipOwner.h"
#include <memory>

/**
    What the picture button, the knob and the fader share: a press that is called off when the
    widget is hidden or disabled, and the hover bubble with its settings, shown on hover and at a
    press and hidden when the mouse rests or leaves. The bubble is created through a posted call,
    so it never appears from inside the mouse handler that asked for it, and not at all once the
    widget is gone. Message thread.
*/
class PressableWidget : public TooltipOwner
{
public:
    ~PressableWidget() override;

    // Set by owners after construction --------------------------------------------------------

    /** When the bubble shows: at a press, while hovering. */
    bool showPopupOnClick = false;
    bool showPopupOnHover = false;

    /** Hide delay of the bubble once the mouse rests; -1 never restarts the hide timer. */
    int popupTimeoutMs = 2000;

    /** Where the bubble may sit (Tooltip::Placement bits). */
    int popupPlacement;

    // -----------------------------------------------------------------------------------------

    /** The bubble while it is shown, else null. */
    Tooltip* getPopupDisplay() const noexcept { return bubble.get(); }

    /** Destroys the bubble. */
    void hidePopupDisplay() override;

    /** Ends a press under way, as each widget's class note says; nothing when idle. */
    virtual void cancelPress() = 0;

    /** With showPopupOnHover: shows the bubble, or restarts its hide timer while it is shown. */
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;

    /** Hidden or disabled, the widget ends a press under way (cancelPress). */
    void visibilityChanged() override;
    void enablementChanged() override;

protected:
    /** A widget whose bubble may sit where the placement bits say. */
    explicit PressableWidget (int placement);

    /** The bubble's text. */
    virtual juce::String getPopupText() = 0;

    /** Whether hovering may show the bubble now (a disabled button's may not). */
    virtual bool acceptsHoverPopup() const { return true; }

    /** Asked when the posted creation runs: whether the bubble is still wanted. */
    virtual bool wantsPopupNow() const { return true; }

    /** Asks for the bubble, when tooltips are on and none is shown: it is created later, replacing
        any made meanwhile, if this widget still exists and wantsPopupNow. */
    void showPopupDisplay();

    /** At a press with either setting on: asks for the bubble and keeps a shown one up. */
    void showPopupForPress();

    /** Gives a shown bubble the current text. */
    void refreshPopupText();

    /** Destroys the bubble unless the mouse is over this widget or it is held. */
    void hidePopupUnlessInUse (bool isHeld);

    /** Ends a press under way when this widget or a panel above it is no longer visible. A widget
        pressed inside a panel that is hidden hears nothing of it, so the widgets' timers ask. */
    void cancelPressIfHidden();

private:
    std::unique_ptr<Tooltip> bubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PressableWidget)
};
