#include "DefaultLookAndFeel.h"
#include "Fonts.h"
#include "base/SharedInstance.h"

namespace
{
    // The file dialog's selected row: the display green with black text, where the framework's
    // dark scheme fills it almost as dark as the list itself.
    const juce::Colour selectedRowFill { 0xff64a45b };
    const juce::Colour selectedRowText { juce::Colours::black };
    constexpr float fileDetailsAlpha = 0.7f;

    // Where the framework's row puts a file's size and date, and how large (fractions of the row).
    constexpr int rowWidthWithDetails = 450;
    constexpr float sizeColumnStart = 0.7f, dateColumnStart = 0.8f;
    constexpr float detailsFontScale = 0.5f;
    constexpr int detailsRightMargin = 8;
}

DefaultLookAndFeel::DefaultLookAndFeel()
{
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, selectedRowFill);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, selectedRowText);

    juce::LookAndFeel::setDefaultLookAndFeel (this);
    // Fonts resolved before this answered keep their old typefaces in the framework's cache.
    juce::Typeface::clearTypefaceCache();
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

std::shared_ptr<DefaultLookAndFeel> DefaultLookAndFeel::getInstance()
{
    return SharedInstance<DefaultLookAndFeel>::get();
}

juce::Typeface::Ptr DefaultLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = Fonts::getTypefaceForFont (font))
        return embedded;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void DefaultLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
                                             juce::Image* icon, const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                                             int itemIndex, juce::DirectoryContentsDisplayComponent& display)
{
    // The framework draws the icon and the name; the details are drawn here, in a colour that
    // follows the row's text.
    juce::LookAndFeel_V4::drawFileBrowserRow (g, width, height, file, filename, icon, {}, {}, isDirectory, isItemSelected,
                                              itemIndex, display);

    if (width <= rowWidthWithDetails || isDirectory)
        return;

    auto* list = dynamic_cast<juce::Component*> (&display);
    const auto textId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                       : juce::DirectoryContentsDisplayComponent::textColourId;
    g.setColour ((list != nullptr ? list->findColour (textId) : findColour (textId)).withMultipliedAlpha (fileDetailsAlpha));
    g.setFont ((float) height * detailsFontScale);

    const auto sizeX = juce::roundToInt ((float) width * sizeColumnStart);
    const auto dateX = juce::roundToInt ((float) width * dateColumnStart);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - detailsRightMargin, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - detailsRightMargin - dateX, height, juce::Justification::centredRight, 1);
}
