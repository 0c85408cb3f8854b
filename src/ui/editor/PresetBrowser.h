#pragma once

#include "EditorServices.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/**
    The menu bar's patch field: it shows the name of the loaded patch, and it is where a cassette is
    opened from a file, by the window's drop, the Load chooser and the patch list alike. Message
    thread.
*/
class PresetBrowser : public juce::Component
{
public:
    /** A field over the processor's session; cassettes open through the services. */
    PresetBrowser (ReelhouseAudioProcessor* processor, juce::AudioProcessorValueTreeState* parameterState,
                   EditorServices& services);
    ~PresetBrowser() override;

    /** Opens the cassette as the session; an unreadable one is reported in the warning box
        "Invalid Cassette file", and the session is left as it was. Other refusals are reported
        elsewhere. */
    void openCassetteFile (const juce::File& file);

    /** The message of the warning box for an unreadable cassette of that name. */
    static juce::String getInvalidCassetteMessage (const juce::File& file);

    void paint (juce::Graphics& g) override;

private:
    ReelhouseAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameterState;
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
