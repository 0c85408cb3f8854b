#include "PresetBrowser.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    const juce::String invalidCassetteTitle { "Invalid Cassette file" };
    const juce::String fontName { "Arial" };
    constexpr float nameFontHeight = 14.0f;
    constexpr int nameInsetX = 8;
    const juce::Colour nameColour { 0xffcccccc };
}

PresetBrowser::PresetBrowser (ReelhouseAudioProcessor* processorToUse, juce::AudioProcessorValueTreeState* parameterStateToUse,
                              EditorServices& servicesToUse)
    : processor (processorToUse),
      parameterState (parameterStateToUse),
      services (servicesToUse)
{
}

PresetBrowser::~PresetBrowser() = default;

juce::String PresetBrowser::getInvalidCassetteMessage (const juce::File& file)
{
    return "'" + file.getFileName() + "' appears to be invalid and can not be opened.";
}

void PresetBrowser::openCassetteFile (const juce::File& file)
{
    const auto result = services.loadCassette (file);

    // A refusal for a newer format is reported by the menu bar, which hears of it from the processor.
    if (result.status == StateFormatResult::invalid)
        showMessageBox (invalidCassetteTitle, getInvalidCassetteMessage (file), *this);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto name = processor != nullptr ? processor->getProgramName (0) : juce::String();
    if (name.isEmpty())
        return;

    g.setColour (isEnabled() ? nameColour : nameColour.withMultipliedAlpha (0.5f));
    g.setFont (juce::Font (fontName, nameFontHeight, juce::Font::plain));
    g.drawFittedText (name, getLocalBounds().reduced (nameInsetX, 0), juce::Justification::centred, 1);
}
