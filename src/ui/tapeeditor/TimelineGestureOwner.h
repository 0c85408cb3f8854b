#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Takes the touches that land anywhere on the timeline and turns two or more of them into one pan
    or pinch-zoom gesture. The timeline pane is the owner; each lane hands it its own mouse events,
    so that fingers on different lanes still form one gesture. Message thread.
*/
class TimelineGestureOwner
{
public:
    virtual ~TimelineGestureOwner() = default;

    /** A touch (or the mouse) went down. */
    virtual void gestureMouseDown (const juce::MouseEvent& e) = 0;

    /** A touch (or the mouse) moved while down. */
    virtual void gestureMouseDrag (const juce::MouseEvent& e) = 0;

    /** A touch (or the mouse) was lifted. */
    virtual void gestureMouseUp (const juce::MouseEvent& e) = 0;

    /** True from the second touch going down until the last one is lifted: single-pointer edits
        should then do nothing. */
    virtual bool isGestureActive() const = 0;

    /** The negation of isGestureActive. */
    virtual bool isGestureIdle() const = 0;
};
