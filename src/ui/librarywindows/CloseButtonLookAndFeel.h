#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the pack browser's close button: a drawn X in a thin frame, on a faint fill while
    the mouse is over it or presses it. The button's text is never drawn. Message thread. */
class CloseButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CloseButtonLookAndFeel();
    ~CloseButtonLookAndFeel() override;

    /** The colour of the X, the frame and the fill; set by the owner. */
    juce::Colour colour;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButtonLookAndFeel)
};
