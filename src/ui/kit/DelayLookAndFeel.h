#pragma once

#include "PopupLookAndFeel.h"

/** The look of the delay display's sync menu: the popup look in the display's yellow-green.
    Message thread. */
class DelayLookAndFeel : public PopupLookAndFeel
{
public:
    DelayLookAndFeel();
    ~DelayLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayLookAndFeel)
};
