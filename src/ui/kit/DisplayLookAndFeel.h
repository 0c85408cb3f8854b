#pragma once

#include "PopupLookAndFeel.h"

/**
    The look of the display pages (output assignment, pack browser, cassette save, missing samples):
    green popup menus, dark translucent buttons and outlined scroll bars, with the embedded display
    face at hand. Message thread.
*/
class DisplayLookAndFeel : public PopupLookAndFeel
{
public:
    DisplayLookAndFeel();
    ~DisplayLookAndFeel() override;

    /** An outline of the whole bar and a thumb inset by 2 pixels, both in black at alpha 0.8;
        hovering and dragging change nothing. */
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    /** 15 pixels. */
    int getDefaultScrollbarWidth() override;

    /** A font of the embedded display face at the framework's default height. */
    juce::Font displayFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayLookAndFeel)
};
