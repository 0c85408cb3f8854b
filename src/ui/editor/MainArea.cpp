#include "MainArea.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    const juce::String panelImageName { "Panel.png" };
    const juce::String standalonePanelImageName { "Panel_Standalone.png" };

    const juce::Colour plainTop { 0xff3a3833 };
    const juce::Colour plainBottom { 0xff22211e };
    const juce::Colour plainEdge { 0xff121110 };
}

MainArea::MainArea (ReelhouseAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parameterStateToUse)
    : processor (processorToUse),
      parameterState (parameterStateToUse),
      panel (GUIAssets::getImage (processorToUse.wrapperType == juce::AudioProcessor::wrapperType_Standalone
                                      ? standalonePanelImageName : panelImageName))
{
    setOpaque (true);
    setSize (width, height);
}

MainArea::~MainArea() = default;

bool MainArea::handleEscapeKey()
{
    return false;
}

void MainArea::paint (juce::Graphics& g)
{
    if (panel.isValid())
    {
        g.drawImage (panel, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
        return;
    }

    // Without the artwork: a plain, softly lit panel.
    g.setGradientFill (juce::ColourGradient::vertical (plainTop, 0.0f, plainBottom, (float) getHeight()));
    g.fillAll();
    g.setColour (plainEdge);
    g.drawRect (getLocalBounds(), 1);
}
