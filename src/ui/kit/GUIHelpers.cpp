/*
 * Helpers that the windows share. Message boxes and popup menus are placed inside the nearest
 * ContentWrapper above a component, and fall back to the desktop when there is none. The value
 * display is reached by walking up the parent chain to the first ValueHudHost. The preference
 * checks read the process-wide Preferences on every call, while the host check for unbounded drags
 * is worked out once and kept. formatByteSize divides by powers of 1000 and picks the largest unit
 * that the count reaches.
 */
#include "GUIHelpers.h"
#include "ContentWrapper.h"
#include "ValueHudHost.h"
#include "base/Preferences.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    const juce::String okButtonText { "OK" };

    constexpr juce::int64 bytesPerKilobyte = 1000;
    constexpr juce::int64 bytesPerMegabyte = 1000 * bytesPerKilobyte;
    constexpr juce::int64 bytesPerGigabyte = 1000 * bytesPerMegabyte;
    constexpr int decimalPlaces = 1;
    constexpr int maximumPopupNameLength = 30;

    juce::PopupMenu::Options optionsFor (juce::Component& target)
    {
        // When no wrapper lies above the target, findAbove returns null and the parent stays
        // unset, so the menu opens as its own desktop window.
        return juce::PopupMenu::Options().withTargetComponent (&target)
                                         .withParentComponent (ContentWrapper::findAbove (target));
    }
}

void showMessageBox (const juce::String& title, const juce::String& message, juce::Component& context)
{
    auto* wrapper = ContentWrapper::findAbove (context);

    if (wrapper == nullptr)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                                               .withTitle (title)
                                                               .withMessage (message)
                                                               .withButton (okButtonText),
                                      nullptr);
        return;
    }

    // The framework's own async box is a desktop window; inside a plug-in it belongs in the
    // editor's content, where it scales with the window and cannot hide behind the host.
    std::unique_ptr<juce::AlertWindow> box (wrapper->getLookAndFeel().createAlertWindow (title, message, okButtonText, {}, {},
                                                                                         juce::MessageBoxIconType::WarningIcon,
                                                                                         1, wrapper));
    wrapper->addAndMakeVisible (*box);
    // The box is centred on the wrapper's whole content, whatever part of it the context component
    // occupies.
    box->setCentrePosition (wrapper->getLocalBounds().getCentre());
    // The third argument deletes the box when it is dismissed, so the pointer is released rather
    // than destroyed here and ownership passes to the modal state.
    box->enterModalState (true, nullptr, true);
    box.release();
}

void showPopupMenu (juce::PopupMenu menu, juce::Component& target)
{
    menu.showMenuAsync (optionsFor (target));
}

void showPopupMenuAsync (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> resultCallback)
{
    menu.showMenuAsync (optionsFor (target), std::move (resultCallback));
}

float getWrappedTextHeight (const juce::Font& font, const juce::String& text, float width)
{
    juce::GlyphArrangement layout;
    layout.addJustifiedText (font, text, 0.0f, 0.0f, width, juce::Justification::left);
    // Start 0 and count -1 take every glyph, and false leaves whitespace glyphs out of the box, so
    // trailing spaces add no height; empty text gives an empty box and a height of 0.
    return layout.getBoundingBox (0, -1, false).getHeight();
}

juce::String formatByteSize (juce::int64 numBytes)
{
    if (numBytes < bytesPerKilobyte)
        return juce::String (numBytes) + " B";

    const auto inUnit = [numBytes] (juce::int64 unit, const char* suffix)
    {
        // Example: 999999 bytes is below a megabyte, so it shows as 999999 / 1000 = 999.999
        // rounded to one place, "1000.0 KB".
        return juce::String ((double) numBytes / (double) unit, decimalPlaces) + suffix;
    };

    if (numBytes < bytesPerMegabyte)
        return inUnit (bytesPerKilobyte, " KB");

    if (numBytes < bytesPerGigabyte)
        return inUnit (bytesPerMegabyte, " MB");

    return inUnit (bytesPerGigabyte, " GB");
}

bool hostAllowsUnboundedMouseMovement()
{
    // A function-local static is initialised once, and the language runs that initialisation
    // exactly once even when several threads arrive together.
    static const bool allowed = []
    {
        const juce::PluginHostType host;
        return ! (host.isGarageBand() || host.isLogic() || host.isMainStage());
    }();

    return allowed;
}

bool areTooltipsEnabled()
{
    return Preferences::getInstance()->getShowTooltips();
}

bool isCircularKnobModeEnabled()
{
    return Preferences::getInstance()->getCircularMode();
}

juce::String getParameterPopupText (const juce::AudioProcessorParameter& parameter)
{
    // Only the name is shortened; the value text is used in full.
    return parameter.getName (maximumPopupNameLength) + ": " + parameter.getCurrentValueAsText();
}

bool isValueHudEnabled()
{
    // The preference is read so the switch stays where it belongs, but the display stays off.
    [[maybe_unused]] const auto tooltips = Preferences::getInstance()->getShowTooltips();
    return false;
}

void showValueHud (juce::Component& control, const juce::String& text)
{
    if (! isValueHudEnabled())
        return;

    // The walk starts at the control itself, so a control that is its own ValueHudHost gets the
    // text; the first host on the way up is told and no other.
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        if (auto* host = dynamic_cast<ValueHudHost*> (c))
        {
            host->showValueHud (&control, text);
            return;
        }
    }
}

void hideValueHud (juce::Component& control)
{
    // Unlike showValueHud, this does not ask isValueHudEnabled, so a release reaches the nearest
    // host whatever the switch says.
    for (auto* c = &control; c != nullptr; c = c->getParentComponent())
    {
        if (auto* host = dynamic_cast<ValueHudHost*> (c))
        {
            host->hideValueHud (&control);
            return;
        }
    }
}
