#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the value display offers to the controls below it: a box with a control's current value,
    shown while the control is adjusted and faded out after its release. The editor's content
    component serves it; controls reach it through showValueHud and hideValueHud (GUIHelpers).
    Message thread.
*/
class ValueHudHost
{
public:
    virtual ~ValueHudHost() = default;

    /** Shows the control's value text, or brings its box back to full opacity. */
    virtual void showValueHud (juce::Component* control, const juce::String& text) = 0;

    /** Replaces the control's value text while it is being adjusted. */
    virtual void updateValueHud (juce::Component* control, const juce::String& text) = 0;

    /** The control let go: its box may fade out. */
    virtual void hideValueHud (juce::Component* control) = 0;
};
