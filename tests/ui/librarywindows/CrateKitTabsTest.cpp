#include "ui/librarywindows/CrateKitTabs.h"
#include "core/EditorView.h"
#include <gtest/gtest.h>

// The tab bar: which view each tab shows, and which tab a point hits where the shapes overlap.
namespace
{
    using Tab = CrateKitTabs::Tab;
}

TEST (CrateKitTabsTest, TabsAndViewsMapBothWays)
{
    struct Case { Tab tab; int view; const char* label; };
    const Case cases[] {
        { Tab::installed, EditorView::crateKitInstalled, "Installed" },
        { Tab::userFolders, EditorView::crateKitFolders, "User Folders" },
        { Tab::downloads, EditorView::crateKitDownloads, "Downloads" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (CrateKitTabs::viewForTab (c.tab), c.view);
        EXPECT_EQ (CrateKitTabs::tabForView (c.view), c.tab);
        EXPECT_EQ (CrateKitTabs::getLabel (c.tab), c.label);
    }

    for (const int other : std::initializer_list<int> { EditorView::none, EditorView::tapeEditor, EditorView::assignOutputs, EditorView::saveCassette, 99 })
        EXPECT_EQ (CrateKitTabs::tabForView (other), Tab::installed) << other;
}

TEST (CrateKitTabsTest, APointHitsTheTabDrawnInFront)
{
    // At the base (y 27) neighbouring tabs overlap by 8 pixels: installed and downloads over
    // 289..297, downloads and user folders over 397..405. The current tab stands 5 pixels taller.
    struct Case { Tab current; juce::Point<float> point; std::optional<Tab> expected; };
    const Case cases[] {
        { Tab::installed,   { 293.0f, 27.0f }, Tab::installed },
        { Tab::downloads,   { 293.0f, 27.0f }, Tab::downloads },
        { Tab::userFolders, { 293.0f, 27.0f }, Tab::downloads },      // neither is current: the right-hand one
        { Tab::installed,   { 401.0f, 27.0f }, Tab::userFolders },
        { Tab::downloads,   { 401.0f, 27.0f }, Tab::downloads },
        { Tab::installed,   { 240.0f, 3.0f },  Tab::installed },      // the raised top of the current tab
        { Tab::downloads,   { 240.0f, 3.0f },  std::nullopt },        // above a plain tab
        { Tab::installed,   { 240.0f, 15.0f }, Tab::installed },
        { Tab::installed,   { 100.0f, 20.0f }, std::nullopt },        // left of every tab
        { Tab::installed,   { 600.0f, 20.0f }, std::nullopt },
    };

    CrateKitTabs tabs;
    tabs.setSize (840, 29);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (CrateKitTabs::getLabel (c.current) + " at " + c.point.toString());
        tabs.setCurrentTab (c.current);
        EXPECT_EQ (tabs.getTabAt (c.point), c.expected);
    }
}
