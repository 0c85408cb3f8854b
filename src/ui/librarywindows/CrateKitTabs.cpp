/*
 * Draws and handles the three pack-browser tabs as trapezoids on a bar, each at a fixed x. The
 * current tab stands 5 pixels taller and is drawn last, so it overlaps its neighbours. The current
 * tab is kept in currentTab and the one under the mouse in hoveredTab. Mouse moves update the
 * hover and repaint. A press on another tab only calls onTabSelected; the highlight does not
 * change until the owner calls setCurrentTab. viewForTab and tabForView map tabs to and from
 * EditorView values, and any unknown view falls back to Installed.
 */
#include "CrateKitTabs.h"
#include "core/EditorView.h"

namespace
{
    using Tab = CrateKitTabs::Tab;

    const juce::Colour green { 0xff64a45b };
    const juce::Colour black { 0xff000000 };

    // Each tab is 116 wide at its base and 96 at its top; the current one stands 5 pixels taller.
    constexpr float baseWidth = 116.0f;
    // The slant is also the label's inset on each side, so a label stays within the top edge.
    constexpr float slant = 10.0f;
    constexpr float plainHeight = 22.0f;
    constexpr float currentRaise = 5.0f;
    constexpr float hitTolerance = 1.0f;
    constexpr float labelFontHeight = 13.0f;

    constexpr float plainDarken = 0.2f, hoverDarken = 0.12f;
    constexpr float plainEdgeTowardsBlack = 0.7f, hoverEdgeTowardsBlack = 0.9f;
    constexpr float plainLabelAlpha = 0.75f;
    constexpr float baselineTowardsBlack = 0.7f;

    // Positions on the bar, and the order of drawing behind the current tab.
    float leftOf (Tab tab)
    {
        switch (tab)
        {
            // Tabs are 108 apart with 116-wide bases, so neighbouring bases overlap by 8 pixels:
            // Installed spans 181 to 297 and Downloads starts at 289.
            case Tab::installed:   return 181.0f;
            case Tab::downloads:   return 289.0f;
            case Tab::userFolders: return 397.0f;
        }
        // Reached only for a value outside the enum, which is placed at 0.
        return 0.0f;
    }

    constexpr Tab drawingOrder[] { Tab::installed, Tab::downloads, Tab::userFolders };
    // Hit testing runs right to left, the reverse of drawing order, so where two tabs behind
    // overlap, the one drawn on top wins.
    constexpr Tab hitOrder[] { Tab::userFolders, Tab::downloads, Tab::installed };

    juce::Path outline (float x, float top, float bottom, float baseDrop, bool closed)
    {
        juce::Path p;
        // baseDrop moves both base corners down while the top edge stays put.
        p.startNewSubPath (x, bottom + baseDrop);
        p.lineTo (x + slant, top);
        p.lineTo (x + baseWidth - slant, top);
        p.lineTo (x + baseWidth, bottom + baseDrop);
        // An open outline leaves out the base edge, so stroking it draws only the sides and the
        // top.
        if (closed)
            p.closeSubPath();
        return p;
    }
}

int CrateKitTabs::viewForTab (Tab tab) noexcept
{
    switch (tab)
    {
        case Tab::installed:   return EditorView::crateKitInstalled;
        case Tab::userFolders: return EditorView::crateKitFolders;
        case Tab::downloads:   return EditorView::crateKitDownloads;
    }
    return EditorView::crateKitInstalled;
}

CrateKitTabs::Tab CrateKitTabs::tabForView (int view) noexcept
{
    if (view == EditorView::crateKitDownloads)
        return Tab::downloads;
    if (view == EditorView::crateKitFolders)
        return Tab::userFolders;
    // Any view other than downloads or folders, including unrelated views, maps to Installed.
    return Tab::installed;
}

juce::String CrateKitTabs::getLabel (Tab tab)
{
    switch (tab)
    {
        case Tab::installed:   return "Installed";
        case Tab::userFolders: return "User Folders";
        case Tab::downloads:   return "Downloads";
    }
    return {};
}

CrateKitTabs::CrateKitTabs() = default;
CrateKitTabs::~CrateKitTabs() = default;

void CrateKitTabs::setCurrentTab (Tab tab)
{
    // An unchanged tab causes no repaint.
    if (tab == currentTab)
        return;

    currentTab = tab;
    repaint();
}

CrateKitTabs::Geometry CrateKitTabs::getGeometry (Tab tab) const
{
    const auto s = tab == currentTab ? 1.0f : 0.0f;
    const auto h = (float) getHeight();
    // Example for a 40-pixel-high bar: a tab behind has top 40 - 24 + 1 = 17 and bottom 39, and
    // the current tab has top 40 - 29 + 1 = 12 and bottom 39. Every tab's bottom is therefore
    // height - 1, the same row as the baseline.
    const auto top = h - (plainHeight + 2.0f + currentRaise * s) + 1.0f;
    return { leftOf (tab), top, top + plainHeight + currentRaise * s };
}

juce::Path CrateKitTabs::getTabShape (Tab tab) const
{
    const auto geometry = getGeometry (tab);
    return outline (geometry.left, geometry.top, geometry.bottom, 0.0f, true);
}

std::optional<CrateKitTabs::Tab> CrateKitTabs::getTabAt (juce::Point<float> point) const
{
    // The current tab is tested first because it is drawn over its neighbours, so a click on an
    // overlap goes to it.
    if (getTabShape (currentTab).contains (point, hitTolerance))
        return currentTab;

    for (auto tab : hitOrder)
        if (tab != currentTab && getTabShape (tab).contains (point, hitTolerance))
            return tab;

    return std::nullopt;
}

void CrateKitTabs::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = getTabAt (e.position);
    // Comparing the optionals means that leaving all tabs and entering one both count as changes.
    if (hit != hoveredTab)
    {
        hoveredTab = hit;
        repaint();
    }
}

void CrateKitTabs::mouseExit (const juce::MouseEvent&)
{
    if (hoveredTab.has_value())
    {
        hoveredTab.reset();
        repaint();
    }
}

void CrateKitTabs::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = getTabAt (e.position);
    // A press on the current tab, or on no tab, does nothing.
    if (hit.has_value() && *hit != currentTab && onTabSelected != nullptr)
        onTabSelected (*hit);
}

void CrateKitTabs::paintLabel (juce::Graphics& g, Tab tab, juce::Colour colour) const
{
    const auto geometry = getGeometry (tab);
    g.setColour (colour);
    g.setFont (juce::Font ("Arial", labelFontHeight, juce::Font::bold));
    // The label box spans the top edge, inset by the slant on each side, over the tab's full
    // height. A label that is too long is cut short with an ellipsis.
    g.drawText (getLabel (tab),
                juce::Rectangle<float> (geometry.left + slant, geometry.top, baseWidth - 2.0f * slant, geometry.bottom - geometry.top)
                    .toNearestInt(),
                juce::Justification::centred, true);
}

void CrateKitTabs::paint (juce::Graphics& g)
{
    // The tabs behind: darker, with a label that lights up under the mouse.
    for (auto tab : drawingOrder)
    {
        if (tab == currentTab)
            continue;

        const auto hovered = hoveredTab == tab;
        const auto fill = green.darker (hovered ? hoverDarken : plainDarken);
        const auto shape = getTabShape (tab);
        g.setColour (fill);
        g.fillPath (shape);
        g.setColour (fill.interpolatedWith (black, hovered ? hoverEdgeTowardsBlack : plainEdgeTowardsBlack));
        g.strokePath (shape, juce::PathStrokeType (1.0f));
        paintLabel (g, tab, black.withAlpha (hovered ? 1.0f : plainLabelAlpha));
    }

    // The baseline, wherever no tab stands on it.
    const auto baselineY = (float) getHeight() - 1.0f;
    g.setColour (green.interpolatedWith (black, baselineTowardsBlack));
    float x = 0.0f;
    for (auto tab : drawingOrder)   // already in order of x
    {
        const auto left = leftOf (tab);
        if (left > x)
            g.drawLine (x, baselineY + 0.5f, left, baselineY + 0.5f, 1.0f);
        // x follows the right end of the bases seen so far, so overlapping bases leave no gap to
        // draw: after Installed x is 297, and Downloads at 289 draws nothing.
        x = juce::jmax (x, left + baseWidth);
    }
    // The line carries on from the last tab's right end, 397 + 116 = 513, to the component's
    // width.
    if ((float) getWidth() > x)
        g.drawLine (x, baselineY + 0.5f, (float) getWidth(), baselineY + 0.5f, 1.0f);

    // The current tab, open towards the page beneath.
    const auto geometry = getGeometry (currentTab);
    g.setColour (green);
    // A copy of the current tab with its base 2 pixels lower is filled first, covering the
    // baseline beneath it so that the tab runs on into the page.
    g.fillPath (outline (geometry.left, geometry.top, geometry.bottom, 2.0f, true));
    g.fillPath (getTabShape (currentTab));
    g.setColour (black);
    // Stroking the open outline draws only the sides and the top, leaving the base open.
    g.strokePath (outline (geometry.left, geometry.top, geometry.bottom, 0.0f, false), juce::PathStrokeType (1.0f));
    paintLabel (g, currentTab, black);
}
