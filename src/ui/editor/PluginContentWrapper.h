#pragma once

#include "ui/kit/ContentWrapper.h"
#include "ui/kit/PopupLookAndFeel.h"
#include "ui/kit/ValueHudHost.h"
#include "ui/kit/ValueHudOverlay.h"

/**
    The editor's one child and the parent of everything else: message boxes, popup menus and hover
    bubbles are shown inside it, the editor scales it as one transform, and it serves the value
    display through its ValueHudOverlay, which it keeps over its whole area. Message thread.
*/
class PluginContentWrapper : public ContentWrapper,
                             public ValueHudHost
{
public:
    /** Gives the value display the wrapper's popup look and adds it as a hidden child. */
    PluginContentWrapper();
    ~PluginContentWrapper() override;

    /** Keeps the value display over the whole area. */
    void resized() override;

    /** Show and update both hand the text to the value display; hide releases the control. */
    void showValueHud (juce::Component* control, const juce::String& text) override;
    void updateValueHud (juce::Component* control, const juce::String& text) override;
    void hideValueHud (juce::Component* control) override;

    /** The value display. */
    ValueHudOverlay& getValueHudOverlay() noexcept { return valueHudOverlay; }

private:
    PopupLookAndFeel popupLookAndFeel;
    ValueHudOverlay valueHudOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginContentWrapper)
};
