/*
 * Gives the value display the wrapper's own look-and-feel and forwards the ValueHudHost calls to
 * it. Show and update both call showValue, so an update for a control that is not yet shown also
 * shows it.
 */
#include "PluginContentWrapper.h"

PluginContentWrapper::PluginContentWrapper()
{
    valueHudOverlay.setLookAndFeel (&popupLookAndFeel);
    addChildComponent (valueHudOverlay);
}

PluginContentWrapper::~PluginContentWrapper()
{
    // Clears the overlay's pointer to popupLookAndFeel before either member is destroyed.
    valueHudOverlay.setLookAndFeel (nullptr);
}

void PluginContentWrapper::resized()
{
    valueHudOverlay.setBounds (getLocalBounds());
}

void PluginContentWrapper::showValueHud (juce::Component* control, const juce::String& text)
{
    valueHudOverlay.showValue (control, text);
}

void PluginContentWrapper::updateValueHud (juce::Component* control, const juce::String& text)
{
    valueHudOverlay.showValue (control, text);
}

void PluginContentWrapper::hideValueHud (juce::Component* control)
{
    valueHudOverlay.releaseValue (control);
}
