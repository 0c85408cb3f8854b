#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Marks the component under which message boxes, popup menus and hover bubbles are parented: the
    editor's content component. The helpers that show them walk up from a component's parent to the
    nearest ContentWrapper, so that they live inside the plug-in window, scale with it and go with it.
    Message thread.
*/
class ContentWrapper : public juce::Component
{
public:
    ContentWrapper();

    /** Ends the modal state of any message box still shown inside, so that a closed window leaves
        nothing behind that would block the mouse of another window. */
    ~ContentWrapper() override;

    /** The nearest ContentWrapper above the component, starting at its parent (not the component
        itself); null when the parent chain ends first. Message thread. */
    static ContentWrapper* findAbove (const juce::Component& component);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentWrapper)
};
