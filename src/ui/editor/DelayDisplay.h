#pragma once

#include "ui/kit/DelayLookAndFeel.h"
#include "ui/kit/DirtyFlag.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/**
    The delay time's window on the face: the free time in milliseconds ("delay_time", 0 to 1 shown
    as 0 to 1000 ms) or, while the delay follows the host's tempo ("delay_sync"), the note value of
    "delay_time_synced". A vertical drag sets the free time (100 pixels for the whole range, 10000
    with Shift), a click in sync mode offers the note values, and a Command-click returns the shown
    value to its default; neither the menu nor the reset is an undo step.

    Parameter changes may come from any thread (host automation): they store the values in atomics
    and set a flag that a 30 Hz timer takes to repaint, so painting on the message thread never
    reads a value that is being replaced. Everything else runs on the message thread.
*/
class DelayDisplay : public juce::Component,
                     public juce::AudioProcessorParameter::Listener,
                     private juce::Timer
{
public:
    /** Pixels of drag for the whole range, and Shift's slow-down factor. */
    static constexpr float pixelsForRange = 100.0f;
    static constexpr float fineFactor = 0.01f;

    /** A display of the three delay parameters of that parameter state. */
    explicit DelayDisplay (juce::AudioProcessorValueTreeState& parameterState);
    ~DelayDisplay() override;

    /** The text shown now: "500ms", or the note value such as "3/16". */
    juce::String getDisplayText() const;

    /** Shows the note-value menu (sync mode). */
    void showSyncMenu();

    /** The note-value menu: items 1 to 10 for the ten note values, the shown one ticked. */
    juce::PopupMenu createSyncMenu() const;

    /** Sets the note value of a menu result (1 to 10) without undo step; 0 (dismissed) changes
        nothing. */
    void applySyncMenuResult (int result);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::RangedAudioParameter& syncParameter;
    juce::RangedAudioParameter& timeParameter;
    juce::RangedAudioParameter& syncedParameter;
    const juce::Font font;
    // Written by whichever thread changes the parameters, read on the message thread.
    std::atomic<bool> syncOn { false };
    std::atomic<float> delayTime { 0.0f };
    std::atomic<float> syncedValue { 0.0f };
    DirtyFlag dirty;
    float lastDragY = 0.0f;
    bool dragging = false;
    DelayLookAndFeel delayLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayDisplay)
};
