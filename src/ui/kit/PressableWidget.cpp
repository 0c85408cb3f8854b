/*
 * Implements the press cancelling and hover bubble that the widgets share. Hover and press
 * requests both go through showPopupDisplay, which posts the bubble's creation. The hide calls
 * destroy the bubble, and hiding or disabling the widget calls the subclass's cancelPress.
 */
#include "PressableWidget.h"
#include "ContentWrapper.h"
#include "GUIHelpers.h"

PressableWidget::PressableWidget (int placement) : popupPlacement (placement) {}

PressableWidget::~PressableWidget()
{
    bubble.reset();
}

void PressableWidget::hidePopupDisplay()
{
    bubble.reset();
}

void PressableWidget::mouseMove (const juce::MouseEvent&)
{
    if (! showPopupOnHover || ! acceptsHoverPopup())
        return;

    // A bubble that is already shown is not made again; the mouse moving over it only restarts its
    // hide timer.
    if (bubble == nullptr)
        showPopupDisplay();
    else if (popupTimeoutMs != -1)
        bubble->startTimer (popupTimeoutMs);
}

void PressableWidget::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void PressableWidget::showPopupDisplay()
{
    if (bubble != nullptr || ! areTooltipsEnabled())
        return;

    // A bubble lives in the editor's content; without one there is nowhere to show it.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PressableWidget> (this)]
    {
        auto* owner = weak.getComponent();
        // By the time the posted call runs, the widget may be destroyed (the SafePointer is then
        // null) or may no longer want the bubble.
        if (owner == nullptr || ContentWrapper::findAbove (*owner) == nullptr || ! owner->wantsPopupNow())
            return;

        owner->bubble = std::make_unique<Tooltip> (*owner, owner->popupPlacement);
        owner->bubble->setText (owner->getPopupText());
        owner->bubble->setVisible (true);
    });
}

void PressableWidget::showPopupForPress()
{
    if (! showPopupOnClick && ! showPopupOnHover)
        return;

    showPopupDisplay();

    // The bubble is usually still null here because its creation is posted; only one already shown
    // has its timer stopped, so it stays up through the press.
    if (bubble != nullptr)
        bubble->stopTimer();
}

void PressableWidget::refreshPopupText()
{
    if (bubble != nullptr)
        bubble->setText (getPopupText());
}

void PressableWidget::hidePopupUnlessInUse (bool isHeld)
{
    if (bubble != nullptr && ! isHeld && ! isMouseOver (false))
        bubble.reset();
}

void PressableWidget::visibilityChanged()
{
    if (! isVisible())
        cancelPress();
}

void PressableWidget::enablementChanged()
{
    if (! isEnabled())
        cancelPress();

    repaint();
}

void PressableWidget::cancelPressIfHidden()
{
    // A hidden ancestor leaves this widget's own isVisible true, so each parent up the chain is
    // checked.
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
        {
            cancelPress();
            return;
        }
    }
}
