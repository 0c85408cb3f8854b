#include "MenuArea.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    const juce::String backgroundImageName { "MenuBG_NoLogo.png" };

    const juce::Colour plainBackground { 0xff222222 };
    const juce::Colour plainEdge { 0xff111111 };
    const juce::Colour plainHighlight { 0xff2e2e2e };

    const juce::Rectangle<int> presetBrowserBounds { 310, 0, 252, MenuArea::height };
}

MenuArea::MenuArea (ReelhouseAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parameterStateToUse,
                    EditorServices& services)
    : processor (processorToUse),
      parameterState (parameterStateToUse),
      background (GUIAssets::getImage (backgroundImageName)),
      presetBrowser (&processorToUse, &parameterStateToUse, services)
{
    setOpaque (true);
    presetBrowser.setComponentID ("Preset Browser");
    addAndMakeVisible (presetBrowser);
    setSize (width, height);
}

MenuArea::~MenuArea() = default;

void MenuArea::paint (juce::Graphics& g)
{
    if (background.isValid())
    {
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
        return;
    }

    // Without the artwork: a plain dark bar with a lit top edge and a dark bottom edge.
    g.fillAll (plainBackground);
    g.setColour (plainHighlight);
    g.fillRect (0, 0, getWidth(), 1);
    g.setColour (plainEdge);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void MenuArea::resized()
{
    presetBrowser.setBounds (presetBrowserBounds);
}
