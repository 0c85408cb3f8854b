#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/**
    Keeps the desktop window around a component on the screen.

    The window is the component's top-level component, such as the Standalone app's window. Its
    decoration is all that the window shows around the component: a title bar and border of its
    own, any bar between them and the component, and the frame that the window manager draws
    around a window with a native title bar. The peer knows that frame only once the window
    manager has mapped the window, so while the window is on screen and its frame unknown the
    placer keeps looking, for a few seconds, and tells its owner when the frame has become known.

    Placing moves the window, frame included, into an area by no more than it sticks out, and
    leaves a window that fits where it is, so a window the user has put somewhere stays there.
    Hosts own their windows: the owner places only a window of its own program.

    Message thread.
*/
class WindowPlacer : private juce::ComponentListener,
                     private juce::Timer
{
public:
    /** Watches the window around the content for as long as the placer lives. */
    explicit WindowPlacer (juce::Component& content);
    ~WindowPlacer() override;

    /** Told when the window has come on screen, when it has changed size while on screen (a bar
        of the app's own may come and go) and when its frame has become known: the moments at
        which the owner fits the content to the screen and places the window. */
    std::function<void()> onWindowChanged;

    /** Follows the content to its current top-level window; the owner calls it whenever the
        content's parents change. */
    void updateWindow();

    /** The room the window takes around the content on each side (the frame as far as it is
        known); zero while the content is its own top level. */
    juce::BorderSize<int> getDecoration() const;

    /** The window's bounds on screen with its frame, as far as it is known; empty while the
        content is its own top level. */
    juce::Rectangle<int> getOuterBounds() const;

    /** Moves the window into the area as above. Nothing moves while the window is not on screen,
        the content is its own top level or the area is empty. */
    void placeWithin (juce::Rectangle<int> area);

    /** Where bounds go to lie within the area: moved by no more than they stick out, and to the
        area's top-left corner on a side where they are larger than the area, so that a title bar
        stays in reach. Any thread. */
    static juce::Rectangle<int> moveWithin (juce::Rectangle<int> bounds, juce::Rectangle<int> area);

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;

    void stopWatching();
    void notifyOwner();
    juce::ComponentPeer::OptionalBorderSize findFrame() const;  // empty until the window manager tells
    juce::BorderSize<int> getFrame() const;                     // zero while unknown

    juce::Component& content;
    juce::Component::SafePointer<juce::Component> window;
    int frameChecksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowPlacer)
};
