#pragma once

#include "core/ReelhouseAudioProcessor.h"
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The plug-in window, 950 x 679 at scale 1. It listens to the processor and the preferences for as
    long as it lives. Message thread.
*/
class ReelhouseAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public ReelhouseAudioProcessor::UIListener,
                                      public Preferences::Listener
{
public:
    /** The window's size at scale 1. */
    static constexpr int baseWidth = 950;
    static constexpr int baseHeight = 679;

    explicit ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& processor);
    ~ReelhouseAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    // Preferences::Listener
    void preferencesChanged (Preferences& preferences) override;

private:
    ReelhouseAudioProcessor& reelhouseProcessor;
    std::shared_ptr<Preferences> preferences;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReelhouseAudioProcessorEditor)
};
