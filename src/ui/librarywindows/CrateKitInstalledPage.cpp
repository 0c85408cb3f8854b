/*
 * Drives the installed page. The list is filled from the registry's snapshot each time the page
 * becomes visible. The list's selection callback copies the chosen record into selected, and
 * updateButtons works out from it which buttons may be clicked. The click handlers check selected
 * again rather than relying on a button being enabled. A rescan asks the processor to scan again
 * and then drops the selection.
 */
#include "CrateKitInstalledPage.h"
#include "CrateKitColumns.h"
#include "LibraryWindowLayout.h"
#include "core/ReelhouseAudioProcessor.h"
#include "platform/DesktopServices.h"

namespace
{
    const juce::Rectangle<int> showInFolderBounds { 700, 132, 150, 30 };
    constexpr int buttonGap = 10;
    const juce::Rectangle<int> rescanBounds { 700, 320, 150, 30 };
}

CrateKitInstalledPage::CrateKitInstalledPage (ReelhouseAudioProcessor& p)
    : processor (p)
{
    addAndMakeVisible (list);
    for (auto* button : { &showInFolderButton, &rescanButton, &visitLinkButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // The record is held as a copy, so the buttons act on it as it was last reported until the
    // list reports again.
    list.onSelectionChanged = [this] (std::optional<CrateKitInfo> info)
    {
        selected = std::move (info);
        updateButtons();
    };

    updateButtons();
    setLookAndFeel (&lookAndFeel);
}

CrateKitInstalledPage::~CrateKitInstalledPage()
{
    setLookAndFeel (nullptr);
}

void CrateKitInstalledPage::refill()
{
    // With no registry the list keeps the rows it already has.
    if (auto* registry = processor.getCrateKitRegistry())
        list.setCrateKits (registry->getCrateKitInfos());
}

void CrateKitInstalledPage::updateButtons()
{
    showInFolderButton.setEnabled (selected.has_value() && selected->isFile);
    // A URL that is present but turns into an empty string counts as no link.
    visitLinkButton.setEnabled (selected.has_value() && selected->url.has_value() && selected->url->toString (true).isNotEmpty());
    rescanButton.setEnabled (true);
}

void CrateKitInstalledPage::visibilityChanged()
{
    if (isVisible())
        refill();
}

bool CrateKitInstalledPage::hitTest (int, int y)
{
    // Only points above the shared clickable height count as hits on this page.
    return y < LibraryWindowLayout::clickableHeight;
}

void CrateKitInstalledPage::paint (juce::Graphics& g)
{
    CrateKitColumns::paintHeaders (g);
}

void CrateKitInstalledPage::resized()
{
    list.setBounds (CrateKitColumns::listFrameBounds);
    showInFolderButton.setBounds (showInFolderBounds);
    // Visit Link sits one button height plus the gap below Show in Folder: 132 + 30 + 10 puts its
    // top at 172.
    visitLinkButton.setBounds (showInFolderBounds.translated (0, showInFolderBounds.getHeight() + buttonGap));
    rescanButton.setBounds (rescanBounds);
}

void CrateKitInstalledPage::buttonClicked (juce::Button* button)
{
    if (button == &visitLinkButton)
    {
        if (selected.has_value() && selected->url.has_value() && onVisitLink != nullptr)
            onVisitLink (*selected->url);
    }
    else if (button == &showInFolderButton)
    {
        if (selected.has_value() && selected->isFile)
            DesktopServices::getInstance().showInFolder (selected->file);
    }
    else if (button == &rescanButton)
    {
        processor.rescanCrateKits();
        // clearSelection reports nullopt through onSelectionChanged, which empties selected before
        // updateButtons disables the pack buttons.
        list.clearSelection();
        updateButtons();
    }
}
