#pragma once

#include "PopupLookAndFeel.h"

/**
    The look of the dark menu bar: grey popup menus, light button texts and outlined buttons that
    fill when pressed or on and light faintly under the mouse. Message thread.
*/
class MenuLookAndFeel : public PopupLookAndFeel
{
public:
    MenuLookAndFeel();
    ~MenuLookAndFeel() override;

    /** An outline in light grey; a full fill when pressed or on, a faint one under the mouse; at
        half opacity when disabled. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuLookAndFeel)
};
