/*
 * Each test opens the pack browser through the fixture and drives its tabs, buttons and question
 * overlay with synthetic mouse events. It then checks the processor's current view, which pages
 * are visible, and a fake desktop's records of opened links, revealed files and trash requests.
 * Downloads come from a served catalogue, and the tests pump the message loop until background
 * scans and installs finish. The update tests rely on the overlay queueing one clean-up question
 * per updated pack and asking them only while the browser is shown. expectMessageFits lays out the
 * message the way its label would, to prove it fits.
 */
#include "PackBrowserTestSupport.h"
#include <algorithm>
#include <map>

// The pack browser's frame on the face: tabs, close button, the question box and the clean-up
// questions after updates, driven through the window with the real processor.
namespace
{
    using Tab = CrateKitTabs::Tab;
    using CrateKitDisplayTest = PackBrowserTest;

    juce::Point<float> tabCentre (CrateKitTabs& tabs, Tab tab)
    {
        // Uses the tab shape's horizontal centre at a fixed height 8 px above the bottom of the
        // bar.
        return tabs.getTabShape (tab).getBounds().getCentre().withY ((float) tabs.getHeight() - 8.0f);
    }
}

TEST_F (CrateKitDisplayTest, TabsAskTheProcessorAndTheHighlightFollowsOnlyShowView)
{
    openBrowser (EditorView::crateKitInstalled);
    auto& tabs = browser().getTabs();

    struct Case { Tab tab; int view; juce::Component* page; };
    const Case cases[] {
        { Tab::downloads, EditorView::crateKitDownloads, &browser().getDownloadsPage() },
        { Tab::userFolders, EditorView::crateKitFolders, &browser().getSearchPathPage() },
        { Tab::installed, EditorView::crateKitInstalled, &browser().getInstalledPage() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (CrateKitTabs::getLabel (c.tab));
        mouse (tabs, tabCentre (tabs, c.tab), false);
        mouse (tabs, tabCentre (tabs, c.tab), true);
        mouse (tabs, tabCentre (tabs, c.tab), false);
        // The tab only reports the click; the view and the highlight change because the
        // processor's new view comes back to the browser.
        EXPECT_EQ (processor->getCurrentView(), c.view);
        EXPECT_EQ (tabs.getCurrentTab(), c.tab);
        EXPECT_TRUE (c.page->isVisible());
        // Exactly one of the three pages is visible at a time.
        for (auto* page : std::initializer_list<juce::Component*> { &browser().getDownloadsPage(), &browser().getSearchPathPage(),
                                                                   &browser().getInstalledPage() })
            EXPECT_EQ (page->isVisible(), page == c.page);
    }

    // A click on the current tab does nothing.
    mouse (tabs, tabCentre (tabs, Tab::installed), true);
    mouse (tabs, tabCentre (tabs, Tab::installed), false);
    // The view is unchanged after the click on the current tab.
    EXPECT_EQ (processor->getCurrentView(), EditorView::crateKitInstalled);

    // The bar reports a click but keeps its highlight until the view comes back.
    std::vector<Tab> reported;
    // Replacing the callback disconnects the bar from the processor, which shows that the click
    // alone does not move the highlight.
    tabs.onTabSelected = [&reported] (Tab tab) { reported.push_back (tab); };
    mouse (tabs, tabCentre (tabs, Tab::downloads), true);
    mouse (tabs, tabCentre (tabs, Tab::downloads), false);
    EXPECT_EQ (reported, std::vector<Tab> { Tab::downloads });
    EXPECT_EQ (tabs.getCurrentTab(), Tab::installed);
    // Only showView moves the highlight.
    browser().showView (EditorView::crateKitDownloads);
    EXPECT_EQ (tabs.getCurrentTab(), Tab::downloads);
}

TEST_F (CrateKitDisplayTest, TheCloseButtonClosesTheViewAndClicksBelowTheDisplayPassThrough)
{
    openBrowser (EditorView::crateKitFolders);

    for (auto* part : std::initializer_list<juce::Component*> { &browser(), &browser().getInstalledPage(), &browser().getDownloadsPage() })
    {
        // The browser and its pages claim clicks up to y 404 and none from 405, so clicks below
        // them reach whatever lies underneath.
        EXPECT_TRUE (part->hitTest (100, 404));
        EXPECT_FALSE (part->hitTest (100, 405));
    }

    click (browser().getCloseButton());
    // Closing sets the view to none, which hides the browser and its pages.
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (browser().getSearchPathPage().isVisible());
}

TEST_F (CrateKitDisplayTest, TheLinkQuestionOpensOnlyWebLinksAndOnlyOnConfirm)
{
    openBrowser (EditorView::crateKitInstalled);
    auto& overlay = browser().getActionOverlay();

    struct Case { juce::String link; juce::String shown; bool openable; };
    // Only the http and https links can be opened. The empty, file and script links show a
    // placeholder in the message and leave Open disabled.
    const Case cases[] {
        { "https://example.com/kits/tape?id=3&ref=browser", "https://example.com/kits/tape?id=3&ref=browser", true },
        { "http://example.com/", "http://example.com/", true },
        { "", "(No valid link found)", false },
        { "file:///etc/passwd", "(No valid link found)", false },
        { "javascript:alert(1)", "(No valid link found)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        desktop.openedLinks.clear();
        overlay.showVisitLink (juce::URL (c.link));
        ASSERT_TRUE (overlay.isVisible());
        EXPECT_EQ (overlay.getTitle(), "Visit Cratekit Link?");
        // The link, or the placeholder, is shown after a fixed two-paragraph lead-in.
        EXPECT_EQ (overlay.getMessage(), "This link will open in your default web browser:\n\n" + c.shown);
        EXPECT_EQ (overlay.getConfirmButton().getButtonText(), "Open");
        EXPECT_EQ (overlay.getConfirmButton().isEnabled(), c.openable);

        click (overlay.getCancelButton());
        EXPECT_FALSE (overlay.isVisible());
        EXPECT_TRUE (desktop.openedLinks.empty()) << "cancel opens nothing";

        overlay.showVisitLink (juce::URL (c.link));
        click (overlay.getConfirmButton());
        // A web link is opened exactly once, as given; confirming any other link opens nothing.
        EXPECT_EQ (desktop.openedLinks, c.openable ? std::vector<juce::String> { c.link } : std::vector<juce::String>());
        if (c.openable)
            EXPECT_FALSE (overlay.isVisible());
        // Clears any question still open, so each case starts from a hidden overlay.
        overlay.dismiss();
    }

    // A question is dismissed by a view change.
    overlay.showVisitLink (juce::URL ("https://example.com/"));
    // A view change made through the processor, not the browser, also dismisses the question.
    processor->showView (EditorView::crateKitDownloads);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (CrateKitDisplayTest, TheInstalledPageAsksBeforeVisitingAPacksLink)
{
    const auto folder = TestSupport::getTestRoot().getChildFile ("Extra");
    // This pack carries a web link, so its row enables the visit-link button.
    writePack (folder, "Linked Kit", "1.0.0", "https://example.com/linked?x=1");
    scanAlso (folder);
    openBrowser (EditorView::crateKitInstalled);

    auto& page = browser().getInstalledPage();
    const auto& rows = page.getList().getCrateKits();
    const auto found = std::find_if (rows.begin(), rows.end(), [] (const CrateKitInfo& i) { return i.packID == "Linked Kit"; });
    ASSERT_NE (found, rows.end());

    // The row is found by pack ID instead of assuming the list's order.
    clickRow (page.getList().getListBox(), (int) std::distance (rows.begin(), found));
    ASSERT_TRUE (page.getVisitLinkButton().isEnabled());
    click (page.getVisitLinkButton());
    ASSERT_TRUE (browser().getActionOverlay().isVisible());
    // The question ends with the pack's link exactly as it was written.
    EXPECT_TRUE (browser().getActionOverlay().getMessage().endsWith ("https://example.com/linked?x=1"));
    click (browser().getActionOverlay().getConfirmButton());
    EXPECT_EQ (desktop.openedLinks, std::vector<juce::String> { "https://example.com/linked?x=1" });

    click (page.getShowInFolderButton());
    ASSERT_EQ (desktop.shownFiles.size(), 1u);
    // Show-in-folder reveals the pack file itself: the pack name with the .cratekit extension, in
    // its folder.
    EXPECT_EQ (desktop.shownFiles[0], folder.getChildFile ("Linked Kit.cratekit"));
}

TEST_F (CrateKitDisplayTest, UpdatesOfferToTrashTheOldCopyOneQuestionAtATime)
{
    // Four packs installed outside the user pack folder; the catalogue offers newer versions.
    const auto folder = TestSupport::getTestRoot().getChildFile ("Extra");
    const juce::StringArray names { "Alpha Kit", "Beta Kit", "Gamma Kit", "Delta Kit" };
    std::map<juce::String, juce::File> oldFiles;
    std::vector<CatalogEntry> entries;
    for (const auto& name : names)
    {
        oldFiles[name] = writePack (folder, name, "1.0.0");
        CatalogEntry entry;
        // Ids such as alpha-kit. packID and displayName equal the installed pack's name and the
        // version is newer, so the row offers an update.
        entry.id = name.toLowerCase().replaceCharacter (' ', '-');
        entry.packID = entry.displayName = name;
        entry.version = "2.0.0";
        entry.bytes = packBytes (name, "2.0.0");
        entries.push_back (entry);
    }
    serveCatalog (entries);
    scanAlso (folder);

    openBrowser (EditorView::crateKitDownloads);
    auto& page = browser().getDownloadsPage();
    // Waits until the catalogue has loaded all four rows.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getRows().size() == 4; }, waitMs));

    // Installed in the list's order (by name): Alpha, Beta, Delta, Gamma.
    for (int row = 0; row < 4; ++row)
    {
        clickRow (page.getListBox(), row);
        ASSERT_EQ (page.getInstallButton().getButtonText(), "Update Cratekit");
        click (page.getInstallButton());
    }

    // No question while the browser is hidden.
    processor->showView (EditorView::none);
    // Waits until all four jobs have installed and the registry has finished rescanning, then
    // pumps 100 ms more so any question that would appear has had time to.
    auto& manager = processor->getCrateKitDownloadManager();
    auto* registry = processor->getCrateKitRegistry();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    {
        const auto jobs = manager.getSnapshot().jobs;
        return jobs.size() == 4 && std::all_of (jobs.begin(), jobs.end(), [] (auto& j) { return j.state == CrateKitDownloadManager::JobState::installed; })
               && ! registry->isScanning();
    }, waitMs));
    TestSupport::pumpMessages (100);
    auto& overlay = browser().getActionOverlay();
    EXPECT_FALSE (overlay.isVisible());

    const auto question = [] (const juce::String& name, const juce::File& old)
    {
        // The clean-up question as the overlay builds it: the pack name in quotes, then the old
        // file's full path after a blank line.
        return "\"" + name + "\" was updated successfully.\n\nThe previous file is still installed outside Spoolwick's Downloads folder. "
               "Remove it now?\n\n" + old.getFullPathName();
    };

    // Shown: the first question. Cancel keeps the file and asks nothing until the next trigger.
    processor->showView (EditorView::crateKitInstalled);
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getTitle(), "Remove Old Cratekit?");
    // Alpha's question comes first, as Alpha was installed first.
    EXPECT_EQ (overlay.getMessage(), question ("Alpha Kit", oldFiles["Alpha Kit"]));
    EXPECT_EQ (overlay.getConfirmButton().getButtonText(), "Remove");
    click (overlay.getCancelButton());
    EXPECT_FALSE (overlay.isVisible());
    // Cancel leaves the old file in place and asks for no trash.
    EXPECT_TRUE (oldFiles["Alpha Kit"].existsAsFile());
    EXPECT_TRUE (desktop.trashRequests.empty());

    // Beta's old copy is gone meanwhile: its question is dropped without a word.
    ASSERT_TRUE (oldFiles["Beta Kit"].deleteFile());
    // Showing the browser again asks the next question, which is Delta's: Alpha's was answered by
    // Cancel, and Beta's file no longer exists.
    processor->showView (EditorView::crateKitDownloads);
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getMessage(), question ("Delta Kit", oldFiles["Delta Kit"]));

    // Remove trashes the file and asks the next question at once.
    click (overlay.getConfirmButton());
    // The file goes through the fake desktop's trash, which also deletes it.
    EXPECT_EQ (desktop.trashRequests, std::vector<juce::File> { oldFiles["Delta Kit"] });
    EXPECT_FALSE (oldFiles["Delta Kit"].exists());
    ASSERT_TRUE (overlay.isVisible());
    // With Delta done, Gamma's question comes next without another trigger.
    EXPECT_EQ (overlay.getMessage(), question ("Gamma Kit", oldFiles["Gamma Kit"]));

    // A failed move to the trash offers to show the file instead.
    desktop.trashSucceeds = false;
    click (overlay.getConfirmButton());
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getTitle(), "Could Not Remove Cratekit");
    EXPECT_EQ (overlay.getMessage(), "Spoolwick could not remove the previous file. You may not have permission to modify its folder.\n\n"
                                     "Show the file in its folder so you can remove it manually?");
    EXPECT_EQ (overlay.getConfirmButton().getButtonText(), "Show in Folder");
    // The failed trash leaves the file on disk.
    EXPECT_TRUE (oldFiles["Gamma Kit"].existsAsFile());
    click (overlay.getConfirmButton());
    EXPECT_EQ (desktop.shownFiles, std::vector<juce::File> { oldFiles["Gamma Kit"] });
    EXPECT_FALSE (overlay.isVisible()) << "no request is left";
}

namespace
{
    /** Every glyph of the message, laid out as its label draws it, lies inside the label's text
        area, and the label lies in the box above the buttons. */
    void expectMessageFits (CrateKitActionOverlay& overlay)
    {
        auto& label = overlay.getMessageLabel();
        // The label's text area: its bounds minus its border.
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
        juce::GlyphArrangement drawn;
        // Lays the text out as the label draws it: fitted into that area, in as many lines as its
        // height allows (at least one), at the label's minimum horizontal scale.
        drawn.addFittedText (label.getFont(), label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             label.getJustificationType(), juce::jmax (1, (int) (area.getHeight() / label.getFont().getHeight())),
                             label.getMinimumHorizontalScale());
        ASSERT_GT (drawn.getNumGlyphs(), 0);
        // The bounding box of every glyph from the first to the end (-1), leaving whitespace
        // glyphs out.
        const auto bounds = drawn.getBoundingBox (0, -1, false);
        // Half a pixel of slack allows for rounding in the layout.
        EXPECT_GE (bounds.getY(), area.getY() - 0.5f);
        EXPECT_LE (bounds.getBottom(), area.getBottom() + 0.5f) << "the text is " << bounds.getHeight() << " px high, its label "
                                                                << area.getHeight() << " px";
        EXPECT_LE (bounds.getRight(), area.getRight() + 0.5f);
        EXPECT_TRUE (overlay.getBox().contains (label.getBounds()));
        // The message must end above the buttons so that it never covers them.
        EXPECT_LE (label.getBottom(), overlay.getConfirmButton().getY());
        EXPECT_TRUE (overlay.getBox().contains (overlay.getConfirmButton().getBounds()));
        EXPECT_TRUE (overlay.getLocalBounds().contains (overlay.getBox()));
    }
}

TEST_F (CrateKitDisplayTest, TheCleanUpQuestionFitsTheOldFilesLongPath)
{
    // The old copy lies deep in the user's folders, as packs bought years ago do.
    const auto folder = TestSupport::getTestRoot().getChildFile ("Music Production/Sample Libraries and Instruments/"
                                                                 "Cassette Tape Collections Bought In Earlier Years/Installed By Hand");
    const juce::String name { "Long Forgotten Tape Collection" };
    const auto oldFile = writePack (folder, name, "1.0.0");
    CatalogEntry entry;
    entry.id = "long-forgotten";
    entry.packID = entry.displayName = name;
    entry.version = "2.0.0";
    entry.bytes = packBytes (name, "2.0.0");
    serveCatalog ({ entry });
    scanAlso (folder);

    openBrowser (EditorView::crateKitDownloads);
    auto& page = browser().getDownloadsPage();
    // The single catalogue row must appear before it can be clicked.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getRows().size() == 1; }, waitMs));
    clickRow (page.getListBox(), 0);
    ASSERT_EQ (page.getInstallButton().getButtonText(), "Update Cratekit");
    click (page.getInstallButton());

    auto& overlay = browser().getActionOverlay();
    // The question appears on its own once the install finishes, since the browser stays shown.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&overlay] { return overlay.isVisible(); }, waitMs));
    EXPECT_EQ (overlay.getTitle(), "Remove Old Cratekit?");
    // The long path is shown last, after a blank line.
    EXPECT_TRUE (overlay.getMessage().endsWith ("\n\n" + oldFile.getFullPathName()));
    // Even this long path must fit the label without being cut off.
    expectMessageFits (overlay);
    writeSnapshot ("pack-browser-cleanup.png");

    // Confirming still trashes exactly the old file.
    click (overlay.getConfirmButton());
    EXPECT_EQ (desktop.trashRequests, std::vector<juce::File> { oldFile });
}

TEST_F (CrateKitDisplayTest, EveryQuestionFitsItsBox)
{
    openBrowser (EditorView::crateKitInstalled);
    auto& overlay = browser().getActionOverlay();

    // A path of 20 spaced folder names that is long enough to force many lines.
    const auto longPath = "/home/someone/" + juce::String::repeatedString ("Nested Folder Name/", 20) + "Pack.cratekit";
    // A 300-character path with no spaces cannot be broken at spaces, so it tests fitting without
    // word breaks.
    const auto unbrokenPath = "/" + juce::String::repeatedString ("x", 300) + ".cratekit";
    struct Case { const char* name; juce::String message; };
    const Case cases[] {
        { "short", "\"Kit\" was updated successfully.\n\nRemove it now?" },
        { "a long path", "\"Kit\" was updated successfully.\n\nThe previous file is still installed outside Spoolwick's Downloads "
                         "folder. Remove it now?\n\n" + longPath },
        { "a path without spaces", "Remove it now?\n\n" + unbrokenPath },
        { "the failed removal", "Spoolwick could not remove the previous file. You may not have permission to modify its folder.\n\n"
                                "Show the file in its folder so you can remove it manually?" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A plain question with an empty action, just to lay out the given message.
        overlay.show ("Remove Old Cratekit?", c.message, "Remove", [] {});
        expectMessageFits (overlay);
        // The box may grow taller for long messages, but it never gets shorter than its usual
        // height, and its width never changes.
        EXPECT_GE (overlay.getBox().getHeight(), CrateKitActionOverlay::boxHeight);
        EXPECT_EQ (overlay.getBox().getWidth(), CrateKitActionOverlay::boxWidth);
    }

    // A short question keeps the box's usual size; the link question too.
    overlay.show ("Remove Old Cratekit?", cases[0].message, "Remove", [] {});
    // A short message keeps the usual height.
    EXPECT_EQ (overlay.getBox().getHeight(), CrateKitActionOverlay::boxHeight);
    // The query of 30 repeats adds 150 characters, so even the link question has a long message to
    // fit.
    overlay.showVisitLink (juce::URL ("https://example.com/a/very/long/link?with=" + juce::String::repeatedString ("query", 30)));
    expectMessageFits (overlay);
    overlay.dismiss();
}
