#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A view panel of the cassette window whose own page is not built yet (the tape editor, the pack
    browser, the output assignment, the cassette save and the missing-samples pages): an empty
    display of the page's size. Like the pages, it takes clicks only above y 405, so the face's
    controls below stay usable while it is shown. Message thread.
*/
class ViewPanelPlaceholder : public juce::Component
{
public:
    /** The pages' size and the line below which clicks pass through. */
    static constexpr int width = 950;
    static constexpr int height = 450;
    static constexpr int clickableHeight = 405;

    /** A hidden panel with that component name. */
    explicit ViewPanelPlaceholder (const juce::String& name);

    /** The view the panel was last asked to show (the pack browser's page). */
    void showView (int view) noexcept { shownView = view; }
    int getShownView() const noexcept { return shownView; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    const juce::Image background;
    int shownView = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPanelPlaceholder)
};
