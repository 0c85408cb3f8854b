#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The component base of the tape editor: a component that may ask for its own repaint from any
    thread. Everything else about it is the framework component's, on the message thread.
*/
class THComponent : public juce::Component
{
public:
    THComponent();
    ~THComponent() override;

    /** Posts a repaint of the whole component to the message thread; a post that arrives after the
        component was destroyed does nothing. Any thread. */
    virtual void markForRepaint();

private:
    // Made on the message thread in the constructor, so other threads only ever copy it.
    const juce::Component::SafePointer<juce::Component> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (THComponent)
};
