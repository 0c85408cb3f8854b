#pragma once

#include "DirtyFlag.h"
#include "PressableWidget.h"
#include "SnapSpace.h"
#include "UnboundedDrag.h"
#include <atomic>
#include <memory>
#include <optional>
#include <set>

/**
    The vertical fader: a cap picture (drawn at half its pixel size) that slides over a travel of
    pixels, value 0 at the bottom and 1 at the top; the slot itself belongs to the background.

    A press inside the cap's grab zone picks the cap up; a press elsewhere makes the cap jump so
    that its centre is at the click. Drags are relative, Shift makes them eight times finer, snap
    values hold the cap with a dead zone (SnapSpace), and the cursor is hidden during the drag and
    comes back at the cap's centre where the host allows it. Command-click and double-click are left
    to the handler (a default value).

    The fader knows no parameter: it reports every value to its one Handler and tells its Listeners
    when it is touched and released. Every press ends with exactly one release to both: the mouse-up
    of its source, or hiding, disabling or destroying the fader during the press (then without
    moving the cursor). setValue may be called from any thread; everything else runs on the message
    thread. Only the 30 Hz timer repaints: when the value puts the cap on another pixel than the
    value it last asked to be painted, it repaints the whole fader. paint draws the cap at that
    asked-for value, so a paint that a neighbour's repaint clips to part of the fader never shows
    the cap anywhere else.
*/
class THFader : public PressableWidget,
                private juce::Timer
{
public:
    /** The cap picture and its grab zone: grabHeight pixels from grabOffset below the cap's top (in
        drawn pixels) pick the cap up instead of moving it to the click; a grabHeight below 1 means
        the whole cap. */
    struct Cap
    {
        juce::Image image;
        int grabOffset = 0;
        int grabHeight = 0;
    };

    /** Receives the values of one fader and gives its bubble text. Message thread. */
    class Handler
    {
    public:
        virtual ~Handler() = default;

        /** A press began, with the keyboard modifiers held. */
        virtual void faderPressed (THFader*, juce::ModifierKeys) = 0;

        /** The user moved the cap to a new value (0 to 1). */
        virtual void faderValueChanged (THFader*, juce::ModifierKeys, float newValue) = 0;

        /** The press ended. */
        virtual void faderReleased (THFader*) = 0;

        /** The fader was double-clicked. */
        virtual void faderDoubleClicked (THFader*) = 0;

        /** The keyboard modifiers changed during a drag. */
        virtual void faderModifiersChanged (THFader*, juce::ModifierKeys) = 0;

        /** The bubble's text. */
        virtual juce::String getFaderPopupText (THFader*) = 0;
    };

    /** Hears when a fader is touched and let go. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void faderTouchStarted (THFader*, juce::ModifierKeys) {}
        virtual void faderTouchEnded (THFader*) {}
        virtual void faderDoubleClickStarted (THFader*, juce::ModifierKeys) {}
        virtual void faderDoubleClickEnded (THFader*) {}
        virtual void faderTouchModifiersChanged (THFader*, juce::ModifierKeys) {}
    };

    /** Shift divides the drag speed by this. */
    static constexpr double fineDragDivisor = 8.0;

    /** A fader reporting to the handler (which must outlive it, or end its press first with
        cancelPress), with that cap, over travel pixels (100 for level faders, 10 for switches).
        Its size is the cap's drawn width by travel plus the cap's drawn height. */
    THFader (Handler& handler, Cap cap, int travel);
    ~THFader() override;

    /** Moves the cap to the value, clamped to 0..1, and marks the fader dirty. Any thread; never
        blocks. */
    void setValue (double newValue);

    /** The value shown, 0 to 1. Any thread. */
    double getValue() const noexcept { return value.load(); }

    /** Adds a snap value (0 to 1); level faders hold at 0.7079449892044067, the value of -3 dB. */
    void addSnapValue (double snapValue);

    /** The drag space with the fader's snap values. */
    const SnapSpace& getSnapSpace() const noexcept { return snapSpace; }

    void addListener (Listener* listener)    { listeners.insert (listener); }
    void removeListener (Listener* listener) { listeners.erase (listener); }

    /** Where the cap belongs for the current value, in local coordinates; paint draws it there
        once the timer has asked for it. */
    juce::Rectangle<int> getCapBounds() const;

    /** Pixels between value 0 and value 1. */
    int getTravel() const noexcept { return travel; }

    /** True while a press is under way, and after it moved. */
    bool isPressed() const noexcept { return activeSourceIndex != -1; }
    bool isBeingDragged() const noexcept { return isPressed() && isDragging; }

    /** Ends a press under way as its release would (the handler and the listeners hear it), but
        leaves the cursor where it is. Owners call it before their parts go; hiding, disabling and
        destroying the fader call it too. Nothing when idle. */
    void cancelPress() override;

    // Component -------------------------------------------------------------------------------

    /** Hides the bubble unless the cap is being dragged. */
    void mouseExit (const juce::MouseEvent&) override;

    /** Picks the cap up in its grab zone, else makes it jump to the click; a Command-click only
        tells the handler and the listeners. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Moves the cap by the drag's vertical distance over the travel, eight times finer with Shift. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Ends the press; after a drag a hidden cursor comes back on the cap. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Tells the listeners around the handler's double-click. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Draws the cap where the timer last asked for it (at the value now, before its first tick),
        and nothing else: the slot belongs to the background. */
    void paint (juce::Graphics&) override;

protected:
    /** The handler's text; the bubble sits below the fader. */
    juce::String getPopupText() override;

private:
    void timerCallback() override;
    int capTopFor (double valueToShow) const;
    void moveTo (double newValue, juce::ModifierKeys modifiers);
    void reportModifiers (juce::ModifierKeys modifiers);
    void release (bool putCursorOnCap);
    template <typename Callback> void tellListeners (Callback&& callback);

    Handler& handler;
    juce::Image capImage;
    int capWidth = 0, capHeight = 0;
    double dragPosition = 0.0;
    std::atomic<double> value { 0.0 };  // written by the handler from any thread, read on the message thread
    const int travel;
    int grabOffset = 0, grabHeight = 0;
    int activeSourceIndex = -1;
    UnboundedDrag unboundedDrag;
    SnapSpace snapSpace;
    juce::Point<float> lastMousePosition;
    bool isCommandClick = false;
    bool isDragging = false;
    DirtyFlag dirty;
    // The value last asked to be painted over the whole fader, and so the value at which every
    // paint, whole or clipped, draws the cap; empty until the first tick, which the constructor
    // asks for. Message thread (paint runs there or under its lock).
    std::optional<double> shownValue;
    std::set<Listener*> listeners;
    juce::ModifierKeys lastModifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (THFader)
};
