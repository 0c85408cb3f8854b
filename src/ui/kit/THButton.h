#pragma once

#include "EditHistory.h"
#include "Filmstrip.h"
#include "PressableWidget.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_set>

/**
    The picture button: one frame of a filmstrip (0 off, 1 pressed, 2 on, 3 highlighted) drawn at
    half its pixel size.

    Bound to a parameter, every press is one host change gesture: a two-frame button toggles the
    parameter at the press; a button of three or more frames turns it on at the press when it was
    off and off at the release when it was on; a momentary button holds it at 1 exactly while
    pressed. Every press of a button that is not momentary is one undo step "Change " and the
    parameter's name. Without a parameter it is a plain picture button that keeps its own on state
    and tells its listeners.

    A press belongs to the mouse source that began it; hiding or disabling the button while held
    ends its gesture. Parameter changes may arrive on any thread: they only store the on state.
    A 30 Hz timer compares the look (frame and opacity) with the one it last asked to be painted and
    repaints the whole button when it differs; paint draws that asked-for look, so a paint that a
    neighbour's repaint clips to part of the button never shows another. Everything else runs on the
    message thread.
*/
class THButton : public PressableWidget,
                 public juce::AudioProcessorParameter::Listener,
                 private juce::Timer
{
public:
    /** Hears the presses and releases of a button. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A press began (after the parameter, if any, was set). */
        virtual void buttonClicked (THButton*) {}

        /** The press ended with the mouse-up of its source. */
        virtual void buttonReleased (THButton*) {}
    };

    /** A button showing the filmstrip, switching the parameter (may be null) and recording its
        presses in the history (may be null). Its size is half one frame's pixels. */
    THButton (Filmstrip filmstrip, juce::AudioProcessorParameter* parameter, EditHistory* history);
    ~THButton() override;

    /** Takes a new filmstrip of exactly the current shape (frames, width and height); any other
        shape is ignored. */
    void setImage (Filmstrip filmstrip);

    /** Adds a listener (once). */
    void addListener (Listener* listener);

    /** Removes a listener. */
    void removeListener (Listener* listener);

    /** The bound parameter, or null. */
    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    /** The on state drawn: the parameter above 0.5, or the button's own state without one. */
    bool getToggleState() const;

    /** Sets the on state of a button without parameter (with one, the parameter decides). The
        timer paints it; call repaintLook to show it at once. */
    void setToggleState (bool shouldBeOn);

    /** Paints the look for the button's state now over the whole button at once, rather than at
        the timer's next tick: for owners that change the highlight or the on state themselves.
        Message thread. */
    void repaintLook();

    /** True while a press is under way. */
    bool isDown() const noexcept { return isPressed; }

    /** The frame for the button's state now (Frame selection in the class note); paint draws it
        once the timer has asked for it. */
    int getCurrentFrame() const;

    /** Ends the press's gesture and leaves the value where the press put it (a momentary button
        stays at 1); the listeners hear no release. */
    void cancelPress() override;

    // Set by owners after construction --------------------------------------------------------

    /** The parameter is 1 while pressed and 0 on release; no undo step. */
    bool isMomentary = false;

    /** Draw the highlight frame (strips of four frames or more). */
    bool isHighlighted = false;

    /** The bubble's text; the parameter's name when empty. Where it shows is popupPlacement: below
        unless the owner says right. */
    juce::String tooltipText;

    /** Margins between the bounds and the drawn image. */
    juce::BorderSize<int> imageInsets;

    /** A button without parameter flips its on state on each press. */
    bool clickTogglesState = true;

    // Parameter callbacks ---------------------------------------------------------------------

    /** Any thread: stores the on state; never blocks. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Component -------------------------------------------------------------------------------

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;

    /** Draws the look the timer last asked for (the look now, before its first tick). */
    void paint (juce::Graphics&) override;

    /** Ends a press as PressableWidget does and repaints in the new opacity. */
    void enablementChanged() override;

protected:
    juce::String getPopupText() override;
    bool acceptsHoverPopup() const override;
    bool wantsPopupNow() const override;

private:
    // What paint draws: a frame at an opacity.
    struct Look
    {
        int frame;
        float opacity;
        bool operator== (const Look& other) const noexcept { return frame == other.frame && opacity == other.opacity; }
        bool operator!= (const Look& other) const noexcept { return ! operator== (other); }
    };

    void timerCallback() override;
    void tellListeners (void (Listener::*callback) (THButton*));  // stops when this button is gone
    void endGesture();
    float getOpacity() const;
    Look getCurrentLook() const { return { getCurrentFrame(), getOpacity() }; }

    Filmstrip filmstrip;
    juce::AudioProcessorParameter* const parameter;
    // The look last asked to be painted over the whole button, and so the look that every paint,
    // whole or clipped, draws; empty until the first tick. Message thread (paint runs there or
    // under its lock).
    std::optional<Look> shownLook;
    bool isPressed = false;
    bool wasOnAtPress = false;
    bool gestureActive = false;
    int activeSourceIndex = -1;
    std::atomic<bool> isOn { false };  // written by parameter callbacks (any thread) and presses
    EditHistory* const history;
    std::unordered_set<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (THButton)
};
