/*
 * A TextButton that refuses keyboard focus both when asked for it and when clicked.
 */
#include "NonFocusableTextButton.h"

NonFocusableTextButton::NonFocusableTextButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

NonFocusableTextButton::~NonFocusableTextButton() = default;
