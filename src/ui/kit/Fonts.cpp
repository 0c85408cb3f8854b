#include "ui/kit/Fonts.h"
#include "SpoolwickFonts.h"

namespace
{
    // The interface's names for the sans face. Liberation Sans has the metrics of both, so text
    // laid out for them keeps its width.
    const char* const sansAliases[] { "Arial", "Helvetica", Fonts::sansFontName };

    juce::Typeface::Ptr makeTypeface (const char* data, int sizeBytes)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) sizeBytes);
    }

    // Released with the framework's other singletons at shutdown, so that no typeface outlives the
    // font engine it was made with (a plug-in's module may be shut down and started again).
    class EmbeddedTypefaces : private juce::DeletedAtShutdown
    {
    public:
        EmbeddedTypefaces()
            : sansRegular (makeTypeface (SpoolwickFonts::LiberationSansRegular_ttf,
                                         SpoolwickFonts::LiberationSansRegular_ttfSize)),
              sansBold (makeTypeface (SpoolwickFonts::LiberationSansBold_ttf,
                                      SpoolwickFonts::LiberationSansBold_ttfSize)),
              display (makeTypeface (SpoolwickFonts::DSEG14ClassicBold_ttf,
                                     SpoolwickFonts::DSEG14ClassicBold_ttfSize))
        {
        }

        ~EmbeddedTypefaces() override
        {
            clearSingletonInstance();
        }

        const juce::Typeface::Ptr sansRegular, sansBold, display;

        JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
    };

    JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)

    bool isSansName (const juce::String& name)
    {
        for (auto* alias : sansAliases)
            if (name.equalsIgnoreCase (alias))
                return true;

        return false;
    }
}

juce::Typeface::Ptr Fonts::getSansRegular()
{
    return EmbeddedTypefaces::getInstance()->sansRegular;
}

juce::Typeface::Ptr Fonts::getSansBold()
{
    return EmbeddedTypefaces::getInstance()->sansBold;
}

juce::Typeface::Ptr Fonts::getDisplay()
{
    return EmbeddedTypefaces::getInstance()->display;
}

juce::Font Fonts::getDisplayFont (float heightPixels)
{
    return juce::Font (getDisplay()).withHeight (heightPixels);
}

juce::MemoryBlock Fonts::getDisplayFontData()
{
    return { SpoolwickFonts::DSEG14ClassicBold_ttf, (size_t) SpoolwickFonts::DSEG14ClassicBold_ttfSize };
}

juce::Typeface::Ptr Fonts::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();

    if (isSansName (name))
        return font.isBold() ? getSansBold() : getSansRegular();

    if (name.equalsIgnoreCase (displayFontName))
        return getDisplay();

    return nullptr;
}
