#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <unordered_set>

/**
    The tape editor's viewport: it tells its listeners each time its visible area changes, when the
    view is scrolled or resized. Message thread.
*/
class THViewport : public juce::Viewport
{
public:
    /** Told after every change of the visible area. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The new visible area, in the viewed component's coordinates. */
        virtual void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) = 0;
    };

    THViewport();
    ~THViewport() override;

    /** Adds a listener; adding one twice changes nothing. */
    void addListener (Listener* listener) { listeners.insert (listener); }

    /** Removes a listener when present. */
    void removeListener (Listener* listener);

    /** Tells every listener the new area, in no particular order. Called by the framework. */
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

private:
    std::unordered_set<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (THViewport)
};
