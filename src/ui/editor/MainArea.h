#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/**
    The 950 x 650 instrument face under the menu bar. For now it shows its panel; its controls and
    view panels come with their own work. Message thread.
*/
class MainArea : public juce::Component
{
public:
    /** The face's size; it sits at y 29 of the window's base frame. */
    static constexpr int width = 950;
    static constexpr int height = 650;

    /** A face over the processor's session. */
    MainArea (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState);
    ~MainArea() override;

    /** Offers Escape to the MIDI-learn overlay: true when it closed something (its popup or the
        selected target). There is no overlay yet, so nothing is closed. */
    bool handleEscapeKey();

    void paint (juce::Graphics& g) override;

private:
    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    const juce::Image panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainArea)
};
