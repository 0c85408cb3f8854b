#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The component base of every widget that shows a hover bubble (Tooltip). The owner holds its
    bubble through a unique pointer, creates it through a posted call when it is to show, gives it
    its text and restarts the bubble's timer with its hide delay on every mouse move; the bubble's
    timer asks the owner to destroy it once the mouse has rested. Message thread.
*/
class TooltipOwner : public juce::Component
{
public:
    TooltipOwner();
    ~TooltipOwner() override;

    /** Destroys the owner's bubble, if it has one. Called by the bubble's own timer, after which
        the bubble is gone. */
    virtual void hidePopupDisplay() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipOwner)
};
