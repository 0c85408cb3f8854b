#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/**
    The program's own look of the framework's standard widgets: fonts, flat text buttons without a
    hover effect, plain labels, flat progress bars and the colours of popup menus, hover bubbles and
    text editors. DisplayLookAndFeel, MenuLookAndFeel and DelayLookAndFeel recolour it for their
    place in the window. Owners hold a look-and-feel by value and set it on their components.
    Message thread.
*/
class PopupLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PopupLookAndFeel();
    ~PopupLookAndFeel() override;

    /** Fills a text button by its state (on, pressed, other) and outlines it by whether it is
        enabled, each only when that colour is set. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** "Arial", plain, 0.6 times the button's height but at most 16. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    /** The text centred on one line, in the button's on or off text colour; dimmed when disabled. */
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** A flat bar filled to the progress; moving stripes when the progress is unknown (outside 0
        to 1). No text. */
    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                          double progress, const juce::String& textToShow) override;

    /** "Arial", plain, 15. */
    juce::Font getPopupMenuFont() override;

    /** The label's text on one line over its whole area, without background, outline or dimming;
        nothing while the label is being edited. */
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    /** "Helvetica", plain, 13. */
    juce::Font getSliderPopupFont (juce::Slider& slider) override;

protected:
    // The button colours; an empty one draws nothing. Variants set them in their constructors.
    std::optional<juce::Colour> buttonOnFill;           // toggle state on
    std::optional<juce::Colour> buttonDownFill;         // pressed
    std::optional<juce::Colour> buttonFill;             // any other state
    std::optional<juce::Colour> buttonOutline;          // enabled
    std::optional<juce::Colour> buttonDisabledOutline;  // disabled

    /** The button's bounds for its background: moved by half a pixel, one pixel smaller, so that
        a 1-pixel outline centred on it covers exactly the button's edge pixels. */
    static juce::Rectangle<float> getButtonOutlineArea (const juce::Button& button);

    /** Strokes a 1-pixel outline centred on the area's edges. */
    static void drawOutline (juce::Graphics& g, juce::Rectangle<float> area);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupLookAndFeel)
};
