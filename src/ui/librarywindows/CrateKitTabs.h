#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>

/**
    The pack browser's row of three folder tabs. A click on a tab other than the current one is
    passed to the selection callback; the bar never moves its highlight itself: the owner sets the
    current tab once the processor has switched the view. Message thread.
*/
class CrateKitTabs : public juce::Component
{
public:
    /** The three pages, in their order of value. */
    enum class Tab { installed = 0, userFolders = 1, downloads = 2 };

    /** The view (an EditorView number) that shows the tab's page: 5, 2 or 6. */
    static int viewForTab (Tab tab) noexcept;

    /** The tab of a view: 6 downloads, 2 user folders, every other view installed. */
    static Tab tabForView (int view) noexcept;

    /** "Installed", "User Folders" or "Downloads". */
    static juce::String getLabel (Tab tab);

    CrateKitTabs();
    ~CrateKitTabs() override;

    /** Called with the tab the user clicked, when it is not the current one. */
    std::function<void (Tab)> onTabSelected;

    /** Moves the highlight; repaints only when it changes. */
    void setCurrentTab (Tab tab);
    Tab getCurrentTab() const noexcept { return currentTab; }

    /** The tab under the mouse, if any. */
    std::optional<Tab> getHoveredTab() const noexcept { return hoveredTab; }

    /** The tab whose shape holds the point (tolerance 1 pixel), the one drawn in front where
        shapes overlap: the current tab, then the right-hand ones first. */
    std::optional<Tab> getTabAt (juce::Point<float> point) const;

    /** The tab's closed outline in the bar's coordinates. */
    juce::Path getTabShape (Tab tab) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    struct Geometry
    {
        float left, top, bottom;
    };

    Geometry getGeometry (Tab tab) const;
    void paintLabel (juce::Graphics& g, Tab tab, juce::Colour colour) const;

    Tab currentTab = Tab::installed;
    std::optional<Tab> hoveredTab;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrateKitTabs)
};
