#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

class ReelhouseAudioProcessor;

/**
    One locator's flag on the timeline ("L1", "L2", "L3"): a green pentagon at its own height with a
    line down over the lanes, at the locator's position. Dragging the flag moves the locator (with
    snapping, within 0..900 s) as one undo step "Change Locator n Position". Message thread, except
    parameterValueChanged.
*/
class LocatorWidget : public juce::Component,
                      public juce::AudioProcessorParameter::Listener
{
public:
    /** A flag for the parameter "locator_pos_n" (normalised; seconds = value x 900), named and
        standing offset pixels below the pane's top. */
    LocatorWidget (ReelhouseAudioProcessor& processor, juce::RangedAudioParameter& parameter,
                   const juce::String& name, int offset);
    ~LocatorWidget() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** Posts a repaint of the old and the new place (coalesced). Any thread. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** The locator's position in seconds. */
    float getSeconds() const;

    /** The flag's tip x in pane pixels. */
    int getFlagX() const;

private:
    void repaintAt (float seconds);

    ReelhouseAudioProcessor& processor;
    juce::RangedAudioParameter& parameter;
    const juce::String name;
    juce::Path flag;
    const juce::PathStrokeType stroke { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::square };
    float startSeconds = 0.0f;
    const int offset;
    int pressX = 0;
    bool dragging = false;
    bool snap = true;
    float dragSeconds = -1.0f;
    float shownSeconds = 0.0f;
    std::atomic<bool> refreshPending { false };
    const juce::Component::SafePointer<LocatorWidget> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocatorWidget)
};
