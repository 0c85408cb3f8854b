/*
 * Builds the pack browser panel and routes its events. Tab clicks and the close button only ask
 * the processor, and the resulting view change comes back through showView, which switches the
 * visible page. After an update, clean-up requests come from the download manager into
 * showPendingCleanupRequest. It asks at most one at a time through the shared overlay and sets
 * aside in waitingRequests any request that the registry cannot confirm yet. Registry changes,
 * download changes and view changes all lead to another attempt.
 */
#include "CrateKitDisplay.h"
#include "LibraryWindowLayout.h"
#include "platform/DesktopServices.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    const juce::Rectangle<int> titleBounds { 50, 66, 225, 29 };
    const juce::Rectangle<int> tabsBounds { 50, 66, 840, 29 };
    const juce::Rectangle<int> closeBounds { 870, 72, 20, 20 };
    constexpr float titleFontHeight = 20.0f;
}

CrateKitDisplay::CrateKitDisplay (ReelhouseAudioProcessor& p)
    : processor (p),
      installedPage (p),
      downloadsPage (p),
      searchPathPage (p)
{
    titleLabel.setText ("Cratekits", juce::dontSendNotification);
    titleLabel.setFont (juce::Font ("Arial", titleFontHeight, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::black);

    closeButtonLookAndFeel.colour = juce::Colour (0xff000000);
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.addListener (this);

    // The pages show half the stored pixels: the interface's images are kept at twice the size.
    const auto image = GUIAssets::getImage ("LumaframeBG.png");
    background.setImage (image, juce::RectanglePlacement::fillDestination);
    // setSize at the end of the constructor copies these halved bounds, so the image's pixel size
    // decides the panel's size.
    background.setBounds (0, 0, image.getWidth() / 2, image.getHeight() / 2);
    background.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (background);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (tabs);
    addAndMakeVisible (installedPage);
    addChildComponent (downloadsPage);
    addChildComponent (searchPathPage);
    addChildComponent (actionOverlay);
    // Pages are added after the title, tabs and close button and cover the same top area, so these
    // are raised above them, and the overlay above everything.
    titleLabel.toFront (false);
    tabs.toFront (false);
    closeButton.toFront (false);
    actionOverlay.toFront (false);

    // The tab only asks for a view; the page switches when the processor's change comes back into
    // showView.
    tabs.onTabSelected = [this] (CrateKitTabs::Tab tab) { processor.showView (CrateKitTabs::viewForTab (tab)); };
    installedPage.onVisitLink = [this] (const juce::URL& link) { askVisitLink (link); };
    downloadsPage.onVisitLink = [this] (const juce::URL& link) { askVisitLink (link); };
    // A change in the download jobs may finish an update, so it is a chance to ask a waiting
    // clean-up question.
    downloadsPage.onDownloadsChanged = [this] { showPendingCleanupRequest(); };

    setLookAndFeel (&displayLookAndFeel);
    processor.addUIListener (this);
    setSize (background.getWidth(), background.getHeight());
}

CrateKitDisplay::~CrateKitDisplay()
{
    processor.removeUIListener (this);
    // Detached here so that no component still uses a look-and-feel when the members holding them
    // are destroyed.
    closeButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void CrateKitDisplay::showView (int view)
{
    currentView = view;
    // Any open question closes on a view change; an unanswered clean-up question goes back to the
    // front of the queue.
    closeQuestion();

    const auto tab = CrateKitTabs::tabForView (view);
    installedPage.setVisible (tab == CrateKitTabs::Tab::installed);
    downloadsPage.setVisible (tab == CrateKitTabs::Tab::downloads);
    searchPathPage.setVisible (tab == CrateKitTabs::Tab::userFolders);
    tabs.setCurrentTab (tab);

    if (installedPage.isVisible())
        installedPage.refill();

    showPendingCleanupRequest();
}

void CrateKitDisplay::showPendingCleanupRequest()
{
    // While hidden or while a question is open, requests stay with the manager or in
    // waitingRequests for a later call.
    if (! isVisible() || actionOverlay.isVisible())
        return;

    auto& manager = processor.getCrateKitDownloadManager();
    auto* registry = processor.getCrateKitRegistry();

    // Skips requests that no longer apply, until one is asked, one has to wait, or none is left.
    for (;;)
    {
        std::optional<CrateKitDownloadManager::CleanupRequest> request;
        if (! waitingRequests.empty())
        {
            request = std::move (waitingRequests.front());
            waitingRequests.pop_front();
        }
        else
        {
            request = manager.takePendingCleanupRequest();
        }
        if (! request.has_value())
            return;

        // Only a request that still describes the disk is asked: the pack is installed where the
        // update put it, and the old copy is still there. The manager reports an install while the
        // registry is still scanning for it, so until that scan has been published the request
        // waits here rather than being taken for stale.
        const auto kit = registry != nullptr ? registry->findCrateKit (request->packID) : nullptr;
        // A relative or empty path becomes the default File, which fails the checks below, so the
        // request is dropped.
        const juce::File oldFile (juce::File::isAbsolutePath (request->oldFile) ? request->oldFile : juce::String());
        const juce::File newFile (juce::File::isAbsolutePath (request->newFile) ? request->newFile : juce::String());
        const auto listsUpdate = kit != nullptr && newFile != juce::File() && kit->getInfo().file == newFile;
        // Put back at the front, so it keeps its turn ahead of newer requests until a later call
        // finds the scan finished.
        if (! listsUpdate && registry != nullptr && registry->isScanning())
        {
            waitingRequests.push_front (std::move (*request));
            return;
        }

        // An update that the finished scan does not list, or an old file that is already gone,
        // needs no question.
        if (! listsUpdate || ! oldFile.existsAsFile())
            continue;

        // The question names the file that would go, so the user knows what is removed.
        askedRequest = request;
        actionOverlay.show ("Remove Old Cratekit?",
                            "\"" + request->name + "\" was updated successfully.\n\nThe previous file is still installed outside "
                            "Spoolwick's Downloads folder. Remove it now?\n\n" + oldFile.getFullPathName(),
                            "Remove",
                            [this, oldFile] { removeOldFile (oldFile); });
        return;
    }
}

void CrateKitDisplay::askVisitLink (const juce::URL& link)
{
    closeQuestion();
    actionOverlay.showVisitLink (link);
}

void CrateKitDisplay::closeQuestion()
{
    // A clean-up question that a view change closes was never answered: it is asked again the
    // next time the browser can ask, instead of being lost with the closed box.
    if (actionOverlay.isVisible() && askedRequest.has_value())
        waitingRequests.push_front (std::move (*askedRequest));

    askedRequest.reset();
    actionOverlay.dismiss();
}

void CrateKitDisplay::removeOldFile (const juce::File& oldFile)
{
    askedRequest.reset();
    // Trashing is tried only if the file is still there; a missing file counts as removed and the
    // next request is asked.
    if (oldFile.existsAsFile() && ! DesktopServices::getInstance().moveToTrash (oldFile))
    {
        actionOverlay.show ("Could Not Remove Cratekit",
                            "Spoolwick could not remove the previous file. You may not have permission to modify its folder.\n\n"
                            "Show the file in its folder so you can remove it manually?",
                            "Show in Folder",
                            [this, oldFile]
                            {
                                DesktopServices::getInstance().showInFolder (oldFile);
                                showPendingCleanupRequest();
                            });
        return;
    }

    showPendingCleanupRequest();
}

void CrateKitDisplay::visibilityChanged()
{
    if (isVisible())
    {
        // Becoming visible reapplies the remembered view, which also retries the clean-up queue.
        showView (currentView);
        return;
    }

    // These two pages are hidden so that each one becomes visible again only through showView; the
    // installed page is left as it is.
    closeQuestion();
    downloadsPage.setVisible (false);
    searchPathPage.setVisible (false);
}

bool CrateKitDisplay::hitTest (int, int y)
{
    return y < LibraryWindowLayout::clickableHeight;
}

void CrateKitDisplay::resized()
{
    background.setTopLeftPosition (0, 0);
    titleLabel.setBounds (titleBounds);
    tabs.setBounds (tabsBounds);
    closeButton.setBounds (closeBounds);

    // The overlay and the three pages share one area: the full width, down to the clickable
    // height.
    const auto pageBounds = getLocalBounds().withHeight (LibraryWindowLayout::clickableHeight);
    for (auto* page : std::initializer_list<juce::Component*> { &actionOverlay, &installedPage, &downloadsPage, &searchPathPage })
        page->setBounds (pageBounds);
}

void CrateKitDisplay::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
        processor.closeView (currentView);
}

void CrateKitDisplay::crateKitsChanged()
{
    installedPage.refill();
    downloadsPage.refresh();
    // A registry change may publish the scan that a waiting request needs, so the queue is tried
    // again.
    showPendingCleanupRequest();
}
