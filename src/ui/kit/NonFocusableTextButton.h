#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that never takes the keyboard focus, so clicking it leaves the focus where it
    was. Message thread. */
class NonFocusableTextButton : public juce::TextButton
{
public:
    /** A button showing that text. */
    explicit NonFocusableTextButton (const juce::String& buttonText);
    ~NonFocusableTextButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonFocusableTextButton)
};
