#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/**
    Where windows may go on the screen: the user area of a display, that is the display less the
    panels and docks the desktop keeps for itself.

    Tests put a screen of their own size in place through a ScopedStandIn, so that a window opens
    as it would on that screen, from the first size it takes. Message thread.
*/
class ScreenUserArea
{
public:
    /** The user area of the display that holds most of the component while it is on screen, or of
        the main display before it is; the stand-in's area while one lives. Empty when there is no
        display. */
    static juce::Rectangle<int> find (const juce::Component& component);

    /** For tests: while it lives, find returns this area for every component, as on a machine
        with one screen of that area. Stand-ins do not nest. */
    class ScopedStandIn
    {
    public:
        explicit ScopedStandIn (juce::Rectangle<int> area);
        ~ScopedStandIn();

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedStandIn)
    };

private:
    static std::optional<juce::Rectangle<int>> standIn;
};
