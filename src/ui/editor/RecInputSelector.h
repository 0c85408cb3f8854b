#pragma once

#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <functional>

/**
    A record-arm key that also shows the track's record source: "ARM" over the source's short label
    ("IN 2L") with a downward arrow. A short click runs onClick; holding the press for 500 ms or
    dragging 12 pixels down opens the source menu (showRecordingInputMenu) instead, and the release
    then does nothing more. A press belongs to the mouse source that began it; presses of a second
    source are ignored until it is released.

    Parameter and bus-layout callbacks may come from any thread, the host's audio thread included:
    each posts one re-read of the arm and the source to the message thread behind a weak reference.
    Everything else runs on the message thread.
*/
class RecInputSelector : public juce::Component,
                         public ReelhouseAudioProcessor::UIListener,
                         public juce::AudioProcessorParameter::Listener,
                         private juce::Timer
{
public:
    /** How long a press is held before the menu opens. */
    static constexpr int holdMs = 500;

    /** How far the pointer moves down before the menu opens. */
    static constexpr float dragDownPixels = 12.0f;

    /** The key of track 1 to 4 drawn in look, taking its text colours and its menu's look from
        menuLook; both looks must outlive it. */
    RecInputSelector (ReelhouseAudioProcessor& processor, juce::LookAndFeel& look, juce::LookAndFeel& menuLook, int trackNumber);
    ~RecInputSelector() override;

    /** Run by a short click; empty unless the owner sets it. */
    std::function<void()> onClick;

    /** The label of the source last read: "IN 3", "IN 1R". */
    juce::String getShortLabel() const;

    /** The arm state last read. */
    bool isArmedShown() const noexcept { return isArmed; }

    /** True while drawn pressed. */
    bool isDown() const noexcept { return isPressed; }

    // Component -------------------------------------------------------------------------------
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Processor and parameter callbacks (any thread) ---------------------------------------------
    void audioIOConfigurationChanged() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    void timerCallback() override;
    void openMenu();
    void readState();
    void postReadState();

    ReelhouseAudioProcessor& processor;
    juce::LookAndFeel& look;
    juce::LookAndFeel& menuLook;
    const int trackNumber;
    juce::Point<float> pressPosition;
    int pressSourceIndex = -1;
    bool menuShown = false;
    bool isPressed = false;
    bool isArmed = false;
    int bus = 1;
    int mode = 0;
    NonFocusableTextButton drawingButton { {} };   // never shown: lends the look a button to draw
    juce::AudioProcessorParameter* const armParameter;
    juce::AudioProcessorParameter* const inputParameter;
    juce::AudioProcessorParameter* const modeParameter;
    // Made here, on the message thread, so callbacks on other threads only copy it.
    const juce::Component::SafePointer<RecInputSelector> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecInputSelector)
};
