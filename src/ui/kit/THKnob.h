#pragma once

#include "DirtyFlag.h"
#include "EditHistory.h"
#include "Filmstrip.h"
#include "PressableWidget.h"
#include "SnapSpace.h"
#include "UnboundedDrag.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

/**
    The rotary control: one frame of a filmstrip of knob positions, turning one parameter.

    A drag is vertical (dragSensitivity pixels sweep the whole range, moving up raises the value,
    with a hidden cursor that comes back where it started where the host allows it) or circular (a
    turn of 250 degrees sweeps the range), chosen by the "circular_mode" preference at each press.
    Shift makes it eight times finer. Snap values hold the knob with a dead zone the drag must cross
    (SnapSpace). Command-click and double-click return the parameter to its default.

    Every press is one host change gesture and one undo step "Change " and the parameter's name,
    begun through the edit history, so a whole drag undoes as one step. Hiding or disabling the knob
    during a press ends the gesture. Parameter changes may arrive on any thread: they store the
    value atomically and mark the knob dirty, without a lock, and a 30 Hz timer refreshes the bubble
    and, when the value shows another frame than the one it last asked to be painted, repaints the
    whole knob. paint draws that asked-for frame, so a paint that a neighbour's repaint clips to part
    of the knob never shows another. Everything else runs on the message thread.
*/
class THKnob : public PressableWidget,
               public juce::AudioProcessorParameter::Listener,
               private juce::Timer
{
public:
    /** Radians of a circular drag over the whole range: 250 degrees. */
    static constexpr double circularRangeRadians = 4.363323129985823;

    /** Shift divides the drag speed by this. */
    static constexpr double fineDragDivisor = 8.0;

    /** A knob showing the filmstrip (127 frames in this interface), turning the parameter and
        recording its presses in the history (may be null). Its size is half one frame's pixels. */
    THKnob (Filmstrip filmstrip, juce::AudioProcessorParameter& parameter, EditHistory* history);
    ~THKnob() override;

    /** Adds a snap value (0 to 1), such as the centre of a pan knob. */
    void addSnapValue (double snapValue);

    /** The drag space with the knob's snap values. */
    const SnapSpace& getSnapSpace() const noexcept { return snapSpace; }

    /** The last value heard from the parameter (0 to 1). Any thread. */
    double getValue() const noexcept { return value.load(); }

    /** The frame for the current value, which paint draws once the timer has asked for it: a
        discrete parameter shows its whole-number step at or below the value. */
    int getCurrentFrame() const;

    /** The bubble's text: the parameter's name, ": " and its value as text. The bubble sits left
        or right of the knob. */
    juce::String getPopupText() override;

    /** True while a press is under way. */
    bool isDragging() const noexcept { return activeSourceIndex != -1; }

    /** Ends the press's gesture; the value stays where the drag left it. */
    void cancelPress() override;

    // Set by owners after construction --------------------------------------------------------

    /** Pixels of vertical drag for the whole range; this interface uses 150. */
    int dragSensitivity = 70;

    // Parameter callbacks ---------------------------------------------------------------------

    /** Any thread: stores the value and marks the knob dirty; never blocks. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Component -------------------------------------------------------------------------------

    /** Hides the bubble unless the knob is being turned. */
    void mouseExit (const juce::MouseEvent&) override;

    /** Begins the gesture and the undo step; a Command-click sets the default and does not drag. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Turns the knob, vertically or circularly as the press decided. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** Ends the gesture; a hidden cursor comes back where the press was. */
    void mouseUp (const juce::MouseEvent&) override;

    /** Sets the default value in a gesture and an undo step of its own. */
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Draws the frame the timer last asked for. */
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    double angleOf (juce::Point<float> position) const;
    void setParameter (float newValue);

    Filmstrip filmstrip;
    juce::AudioProcessorParameter& parameter;
    const juce::RangedAudioParameter* const rangedParameter;  // for the whole-number frames of discrete ones
    std::atomic<double> value;  // written by whichever thread changes the parameter, read on the message thread
    double dragPosition = 0.0;
    double lastAngle = 0.0;
    juce::Point<float> lastMousePosition;
    bool gestureActive = false;
    int activeSourceIndex = -1;
    SnapSpace snapSpace;
    bool isCommandClick = false;
    bool isCircularMode = false;
    UnboundedDrag unboundedDrag;
    EditHistory* const history;
    DirtyFlag dirty;
    // The frame last asked to be painted over the whole knob, and so the frame that every paint,
    // whole or clipped, draws. Message thread (paint runs there or under its lock).
    int shownFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (THKnob)
};
