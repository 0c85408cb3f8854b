#pragma once

#include "CloseButtonLookAndFeel.h"
#include "CrateKitActionOverlay.h"
#include "CrateKitDownloadDisplay.h"
#include "CrateKitInstalledPage.h"
#include "CrateKitTabs.h"
#include "SearchPathDisplay.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>
#include <optional>

/**
    The pack browser: one panel of the cassette window's display with the installed packs, the
    user's pack folders and the downloadable packs, one page at a time under three folder tabs and a
    close button. The face shows it for views 2, 5 and 6 and passes every view change to showView;
    the browser never switches the view itself but asks the processor, whose view change comes back
    through the face.

    After a pack update the browser also asks whether to move the replaced copy to the trash, one
    question at a time and only while it is shown. Message thread.
*/
class CrateKitDisplay : public juce::Component,
                        public juce::Button::Listener,
                        public ReelhouseAudioProcessor::UIListener
{
public:
    explicit CrateKitDisplay (ReelhouseAudioProcessor& processor);
    ~CrateKitDisplay() override;

    /** Shows the page of the view (installed unless 2 or 6), moves the tab highlight, refills the
        installed list when that page shows, and asks a waiting clean-up question. */
    void showView (int view);

    /** The view last given to showView. */
    int getCurrentView() const noexcept { return currentView; }

    /** Asks the oldest waiting clean-up question whose pack still stands as the update left it;
        nothing while hidden or while a question is open. */
    void showPendingCleanupRequest();

    /** The parts (the face and tests). */
    CrateKitTabs& getTabs() noexcept { return tabs; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    CrateKitActionOverlay& getActionOverlay() noexcept { return actionOverlay; }
    CrateKitInstalledPage& getInstalledPage() noexcept { return installedPage; }
    CrateKitDownloadDisplay& getDownloadsPage() noexcept { return downloadsPage; }
    SearchPathDisplay& getSearchPathPage() noexcept { return searchPathPage; }

    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void crateKitsChanged() override;

private:
    void removeOldFile (const juce::File& oldFile);
    void closeQuestion();
    void askVisitLink (const juce::URL& link);

    ReelhouseAudioProcessor& processor;
    DisplayLookAndFeel displayLookAndFeel;
    juce::Label titleLabel;
    CloseButtonLookAndFeel closeButtonLookAndFeel;
    NonFocusableTextButton closeButton { {} };
    CrateKitTabs tabs;
    CrateKitActionOverlay actionOverlay;
    juce::ImageComponent background;
    CrateKitInstalledPage installedPage;
    CrateKitDownloadDisplay downloadsPage;
    SearchPathDisplay searchPathPage;
    int currentView = EditorView::crateKitInstalled;

    // Clean-up requests taken from the manager but not answered yet, oldest first: one taken while
    // the registry was still scanning for the update it follows, or one whose question a view
    // change closed before the user answered it. They are asked before the manager's next ones.
    std::deque<CrateKitDownloadManager::CleanupRequest> waitingRequests;

    // The request whose question is open, until the user answers it.
    std::optional<CrateKitDownloadManager::CleanupRequest> askedRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrateKitDisplay)
};
