#include "ReelhouseAudioProcessorEditor.h"
#include "core/SharedConstants.h"

ReelhouseAudioProcessorEditor::ReelhouseAudioProcessorEditor (ReelhouseAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      reelhouseProcessor (p),
      preferences (Preferences::getInstance())
{
    setSize (baseWidth, baseHeight);

    reelhouseProcessor.addUIListener (this);
    preferences->addListener (this);
}

ReelhouseAudioProcessorEditor::~ReelhouseAudioProcessorEditor()
{
    preferences->removeListener (this);
    reelhouseProcessor.removeUIListener (this);
}

void ReelhouseAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (SharedColours::darkGreen);
    g.setColour (SharedColours::translucentWhite);
    g.setFont (28.0f);
    g.drawText ("Spoolwick", getLocalBounds(), juce::Justification::centred);
}

void ReelhouseAudioProcessorEditor::preferencesChanged (Preferences&)
{
}
