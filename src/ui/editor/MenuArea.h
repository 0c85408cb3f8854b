#pragma once

#include "PresetBrowser.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/**
    The 950 x 29 menu bar at the top of the window. For now it shows its background and the patch
    field; its buttons come with their own work. Message thread.
*/
class MenuArea : public juce::Component
{
public:
    /** The bar's size in the window's base frame. */
    static constexpr int width = 950;
    static constexpr int height = 29;

    /** A bar over the processor's session; cassettes open through the services. */
    MenuArea (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState,
              EditorServices& services);
    ~MenuArea() override;

    /** The patch field, through which the window opens dropped cassettes. */
    PresetBrowser& getPresetBrowser() noexcept { return presetBrowser; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    const juce::Image background;
    PresetBrowser presetBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuArea)
};
