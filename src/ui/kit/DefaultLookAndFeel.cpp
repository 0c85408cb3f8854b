#include "DefaultLookAndFeel.h"
#include "Fonts.h"
#include "base/SharedInstance.h"

DefaultLookAndFeel::DefaultLookAndFeel()
{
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
