/*
 * Drives the pack browser's downloads, installed and search-folder pages through simulated clicks
 * on a real processor, then checks labels, button states and what those clicks change in the
 * registry and the "path" preference. Each test serves a catalogue from the local test server,
 * opens the browser on one view and waits with pumpMessagesUntil for the catalogue fetch,
 * downloads and scans, which all finish asynchronously. The helpers in the anonymous namespace
 * find a row by packID, search a patch tree, join folder paths and build installed-list records.
 * Each click follows a wait for the state it depends on, because the pages only update once the
 * processor passes new snapshots on.
 */
#include "PackBrowserTestSupport.h"
#include "base/Preferences.h"
#include "platform/PlatformPaths.h"
#include <algorithm>

// The three pages on the face with the real processor: a pack installed from the downloads page
// appears on the installed page and in the registry's patches; the installed list keeps the
// selected pack; the search folders edit the "path" preference.
namespace
{
    using PackBrowserPagesTest = PackBrowserTest;
    using JobState = CrateKitDownloadManager::JobState;

    // Returns the index of the first entry whose packID matches, or -1 when there is none; callers
    // assert the result is not negative before indexing with it.
    int rowOf (const std::vector<CrateKitInfo>& infos, const juce::String& packID)
    {
        const auto found = std::find_if (infos.begin(), infos.end(), [&packID] (const CrateKitInfo& i) { return i.packID == packID; });
        return found == infos.end() ? -1 : (int) std::distance (infos.begin(), found);
    }

    // Finds a download row by its item's packID, so a test can follow a pack after the page
    // reorders its rows (for example once it is installed).
    int rowOf (const std::vector<CrateKitDownloadDisplay::Row>& rows, const juce::String& packID)
    {
        const auto found = std::find_if (rows.begin(), rows.end(), [&packID] (const auto& r) { return r.item.packID == packID; });
        return found == rows.end() ? -1 : (int) std::distance (rows.begin(), found);
    }

    // Depth-first search that returns true when any node, the root included, has a "name" or
    // "Name" property equal to the given text. For example, packBytes writes a patch whose XML
    // carries Name="Tape Keys Keys", so searching the registry tree for "Tape Keys Keys" finds it
    // after the install.
    bool treeHasPatch (const juce::ValueTree& tree, const juce::String& name)
    {
        if (tree.getProperty ("name").toString() == name || tree.getProperty ("Name").toString() == name)
            return true;
        for (const auto& child : tree)
            if (treeHasPatch (child, name))
                return true;
        return false;
    }

    // Builds the expected search-path string: full paths joined with ";" in the given order, so
    // {c, d, b, a} becomes ".../C;.../D;.../B;.../A", the same form the assertions read from
    // FileSearchPath::toString.
    juce::String joined (std::initializer_list<juce::File> folders)
    {
        juce::StringArray paths;
        for (const auto& folder : folders)
            paths.add (folder.getFullPathName());
        return paths.joinIntoString (";");
    }

    // Builds an installed-list entry whose packID and name are both the argument, marked as a file
    // and given a URL. Such a record enables both Show in Folder and Visit Link when selected; the
    // test clears isFile and url on "B" to get an entry that enables neither.
    CrateKitInfo record (const juce::String& packID)
    {
        CrateKitInfo info;
        info.packID = info.name = packID;
        info.isFile = true;
        info.url = juce::URL ("https://example.com/" + packID);
        return info;
    }
}

TEST_F (PackBrowserPagesTest, APackInstalledFromTheDownloadsPageIsListedAndItsPatchesAreThere)
{
    CatalogEntry entry;
    entry.id = "tape-keys";
    entry.packID = "Tape Keys";
    entry.displayName = "Tape Keys";
    entry.website = "https://example.com/tape-keys";
    entry.bytes = packBytes ("Tape Keys", "1.0.0");
    CatalogEntry bought;
    bought.id = "bought";
    bought.packID = bought.displayName = "Bought Kit";
    bought.requiresPurchase = true;
    bought.bytes = packBytes ("Bought Kit", "1.0.0");
    // Bought Kit is served first, yet the first row is expected to be Tape Keys, because
    // installable rows are listed before the purchase-only one.
    serveCatalog ({ bought, entry });

    openBrowser (EditorView::crateKitDownloads);
    auto& page = browser().getDownloadsPage();
    EXPECT_EQ (page.getStatusLabel().getText(), "Loading catalog...");
    EXPECT_TRUE (page.getStatusLabel().isVisible());
    // The status label shows the loading text only until the catalogue arrives; it is hidden once
    // both rows are in.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getRows().size() == 2; }, waitMs));
    EXPECT_FALSE (page.getStatusLabel().isVisible());
    EXPECT_EQ (page.getRows()[0].item.packID, "Tape Keys") << "installable rows first";
    EXPECT_FALSE (page.getInstallButton().isEnabled());

    // Selecting the purchase-only row gives the install button the text "Unsupported" and keeps it
    // disabled.
    clickRow (page.getListBox(), rowOf (page.getRows(), "Bought Kit"));
    EXPECT_EQ (page.getInstallButton().getButtonText(), "Unsupported");
    EXPECT_FALSE (page.getInstallButton().isEnabled());

    clickRow (page.getListBox(), rowOf (page.getRows(), "Tape Keys"));
    EXPECT_EQ (page.getInstallButton().getButtonText(), "Install Cratekit");
    ASSERT_TRUE (page.getVisitLinkButton().isEnabled());
    click (page.getInstallButton());

    auto* registry = processor->getCrateKitRegistry();
    // The install runs in the background. The test first waits for the registry to hold the pack,
    // then waits separately for the page, whose button text can change later than the registry.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([registry] { return registry->findCrateKit ("Tape Keys") != nullptr; }, waitMs));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getInstallButton().getButtonText() == "Installed"; }, waitMs));
    EXPECT_FALSE (page.getInstallButton().isEnabled());
    // With two rows, the installed Tape Keys now comes last, after Bought Kit, and is still the
    // selected row.
    EXPECT_EQ (page.getRows().back().item.packID, "Tape Keys") << "installed rows go after the installable ones, selection kept";

    // The Library menu is built from the registry's merged patch tree.
    EXPECT_TRUE (treeHasPatch (registry->getPatchTree(), "Tape Keys Keys")) << registry->getPatchTree().toXmlString();

    auto& tabs = browser().getTabs();
    // Aims at the installed tab's horizontal centre at y = 20, a point inside the tab strip, and
    // then presses and releases the mouse there.
    const auto installedTab = tabs.getTabShape (CrateKitTabs::Tab::installed).getBounds().getCentre().withY (20.0f);
    mouse (tabs, installedTab, true);
    mouse (tabs, installedTab, false);
    ASSERT_EQ (processor->getCurrentView(), EditorView::crateKitInstalled);
    auto& installed = browser().getInstalledPage();
    const auto row = rowOf (installed.getList().getCrateKits(), "Tape Keys");
    ASSERT_GE (row, 0);
    const auto& info = installed.getList().getCrateKits()[(size_t) row];
    // The download is saved in the user pack folder as packID.cratekit, and the version read back
    // is the "1.0.0" that packBytes wrote into the manifest.
    EXPECT_EQ (info.file, registry->getUserCrateKitFolder().getChildFile ("Tape Keys.cratekit"));
    EXPECT_EQ (info.version, std::make_optional (juce::String ("1.0.0")));

    clickRow (installed.getList().getListBox(), row);
    EXPECT_TRUE (installed.getShowInFolderButton().isEnabled());
    writeSnapshot ("pack-browser-installed.png");
}

TEST_F (PackBrowserPagesTest, TheDownloadsPageSaysWhenTheCatalogueIsEmptyOrFailed)
{
    openBrowser (EditorView::crateKitDownloads);
    auto& page = browser().getDownloadsPage();
    // SetUp serves an empty catalogue, so once it loads the page reports that no downloads are
    // available.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getStatusLabel().getText() == "No downloads available."; }, waitMs));
    EXPECT_TRUE (page.getStatusLabel().isVisible());

    // Replaces the catalogue response with a 503 and refreshes. failed() reads the manager's error
    // text afresh on each poll, because that error only appears once the failed fetch has
    // completed.
    server.serve (CrateKitDownloadManager::catalogPath, TestHttpServer::Response::text (503, "busy"));
    processor->getCrateKitDownloadManager().refreshCatalog();
    const auto failed = [this] { return processor->getCrateKitDownloadManager().getSnapshot().errorText; };
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return failed().isNotEmpty() && page.getStatusLabel().getText() == failed(); }, waitMs));
    EXPECT_TRUE (page.getStatusLabel().isVisible());
}

TEST_F (PackBrowserPagesTest, AQueuedDownloadCanBeCancelledFromItsRow)
{
    CatalogEntry slow, queued;
    slow.id = "slow";
    slow.packID = slow.displayName = "Slow Kit";
    slow.bytes = packBytes ("Slow Kit", "1.0.0");
    queued.id = "waiting";
    queued.packID = queued.displayName = "Waiting Kit";
    queued.bytes = packBytes ("Waiting Kit", "1.0.0");
    serveCatalog ({ slow, queued });
    // holdBody stops the server before it sends the slow pack's body, so that download stays
    // running and the second install has to wait in the queue behind it.
    auto held = TestHttpServer::Response::bytes (slow.bytes);
    held.holdBody = true;
    server.serve ("/packs/slow", held);

    openBrowser (EditorView::crateKitDownloads);
    auto& page = browser().getDownloadsPage();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getRows().size() == 2; }, waitMs));

    clickRow (page.getListBox(), rowOf (page.getRows(), "Slow Kit"));
    click (page.getInstallButton());
    clickRow (page.getListBox(), rowOf (page.getRows(), "Waiting Kit"));
    click (page.getInstallButton());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return server.isHolding ("/packs/slow"); }, waitMs));
    // After the server starts holding, 50 more milliseconds of messages let the queued job's state
    // reach the rows.
    TestSupport::pumpMessages (50);

    // The waiting job's row is tinted, without a bar; its button cancels it.
    EXPECT_EQ (page.getInstallButton().getButtonText(), "Cancel Download");
    auto* waitingRow = dynamic_cast<CrateKitDownloadDisplay::RowComponent*> (
        page.getListBox().getComponentForRowNumber (rowOf (page.getRows(), "Waiting Kit")));
    ASSERT_NE (waitingRow, nullptr);
    EXPECT_FALSE (waitingRow->isProgressBarVisible());
    auto* slowRow = dynamic_cast<CrateKitDownloadDisplay::RowComponent*> (
        page.getListBox().getComponentForRowNumber (rowOf (page.getRows(), "Slow Kit")));
    ASSERT_NE (slowRow, nullptr);
    EXPECT_TRUE (slowRow->isProgressBarVisible()) << "the running download shows its bar";

    // This click cancels the queued job, and the button goes back to "Install Cratekit" once the
    // job is gone.
    click (page.getInstallButton());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getInstallButton().getButtonText() == "Install Cratekit"; }, waitMs));
    EXPECT_TRUE (page.getInstallButton().isEnabled());

    // Releasing the held body lets Slow Kit finish installing, while the cancelled Waiting Kit is
    // never installed.
    server.release ("/packs/slow");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return processor->getCrateKitRegistry()->findCrateKit ("Slow Kit") != nullptr; }, waitMs));
    EXPECT_EQ (processor->getCrateKitRegistry()->findCrateKit ("Waiting Kit"), nullptr);
}

TEST_F (PackBrowserPagesTest, ARunningDownloadFillsItsRowsBar)
{
    // Builds a catalogue entry together with its pack bytes; a positive sampleFrames adds a stereo
    // sine sample to make the pack large.
    const auto entry = [] (const juce::String& id, const juce::String& name, const juce::String& version, int sampleFrames = 0)
    {
        CatalogEntry e;
        e.id = id;
        e.packID = e.displayName = name;
        e.version = version;
        e.bytes = packBytes (name, version, {}, sampleFrames);
        return e;
    };

    // A pack of over half a megabyte that arrives a few kilobytes at a time: the manager reads
    // it in blocks of 128 KB, so the bar fills in steps.
    auto choir = entry ("choir", "Dust Choir", "1.2.0", 144000);
    auto drums = entry ("drums", "Reel Drums", "2.0.1");
    auto presets = entry ("presets", "Spoolwick Presets", "1.0.0");
    auto bought = entry ("bought", "Bought Kit", "1.0.0");
    bought.requiresPurchase = true;
    // The expected order puts the purchase-only row last and lists the other three in the reverse
    // of the order served.
    serveCatalog ({ bought, presets, drums, choir });
    auto trickled = TestHttpServer::Response::bytes (choir.bytes);
    // trickleBytes sends the body 4096 bytes at a time, so the download is still partway through
    // while the test polls its progress.
    trickled.trickleBytes = 4096;
    server.serve ("/packs/choir", trickled);

    openBrowser (EditorView::crateKitDownloads);
    auto& page = browser().getDownloadsPage();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getRows().size() == 4; }, waitMs));
    juce::StringArray order;
    for (const auto& row : page.getRows())
        order.add (row.item.displayName);
    EXPECT_EQ (order.joinIntoString ("|"), "Dust Choir|Reel Drums|Spoolwick Presets|Bought Kit");

    clickRow (page.getListBox(), 0);
    click (page.getInstallButton());
    // Fetches row 0's component afresh on every call rather than keeping a pointer to it.
    const auto bar = [&page] { return dynamic_cast<CrateKitDownloadDisplay::RowComponent*> (page.getListBox().getComponentForRowNumber (0)); };
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    {
        // Passes only mid-download: the bar is shown and at least 0.4 but below 1.0, and the
        // cancel button is enabled, which gives the snapshot a partly filled bar.
        return bar() != nullptr && bar()->isProgressBarVisible() && bar()->getProgressValue() >= 0.4 && bar()->getProgressValue() < 1.0
               && page.getInstallButton().getButtonText() == "Cancel Download" && page.getInstallButton().isEnabled();
    }, waitMs));
    writeSnapshot ("pack-browser-downloads.png");

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&page] { return page.getInstallButton().getButtonText() == "Installed"; }, waitMs));
    // Once the pack is installed, its row hides the progress bar.
    EXPECT_FALSE (bar()->isProgressBarVisible());
    EXPECT_NE (processor->getCrateKitRegistry()->findCrateKit ("Dust Choir"), nullptr);
}

TEST_F (PackBrowserPagesTest, TheInstalledListKeepsThePackSelectedAcrossRefills)
{
    openBrowser (EditorView::crateKitInstalled);
    auto& page = browser().getInstalledPage();
    auto& list = page.getList();

    // B has neither a file nor a link, so selecting it must leave both buttons disabled.
    auto noFile = record ("B");
    noFile.isFile = false;
    noFile.url = juce::URL();
    list.setCrateKits ({ record ("A"), noFile, record ("C") });
    // With nothing selected, only Rescan is enabled.
    EXPECT_FALSE (page.getShowInFolderButton().isEnabled());
    EXPECT_FALSE (page.getVisitLinkButton().isEnabled());
    EXPECT_TRUE (page.getRescanButton().isEnabled());

    clickRow (list.getListBox(), 1);
    ASSERT_TRUE (page.getSelected().has_value());
    EXPECT_EQ (page.getSelected()->packID, "B");
    EXPECT_FALSE (page.getShowInFolderButton().isEnabled()) << "its file was not found";
    EXPECT_FALSE (page.getVisitLinkButton().isEnabled()) << "it has no link";

    clickRow (list.getListBox(), 2);
    EXPECT_TRUE (page.getShowInFolderButton().isEnabled());
    EXPECT_TRUE (page.getVisitLinkButton().isEnabled());

    // A refill that moves C keeps C selected, where it now stands.
    list.setCrateKits ({ record ("0"), record ("A"), record ("B"), record ("C") });
    // Inserting "0" before C moves it from row 2 to row 3, and the selection follows the packID
    // rather than the index.
    EXPECT_EQ (list.getListBox().getSelectedRow(), 3);
    EXPECT_EQ (page.getSelected()->packID, "C");

    // A refill without C selects nothing.
    list.setCrateKits ({ record ("A"), record ("B"), record ("D"), record ("E") });
    EXPECT_EQ (list.getListBox().getSelectedRow(), -1);
    EXPECT_FALSE (page.getSelected().has_value());
    EXPECT_FALSE (page.getShowInFolderButton().isEnabled());

    // Rescan clears the selection at once, before the new snapshot arrives.
    clickRow (list.getListBox(), 0);
    ASSERT_TRUE (page.getShowInFolderButton().isEnabled());
    // Resetting the count means waitForScan only succeeds for the scan this click starts. The
    // selection checks come before the wait, because the click clears the selection at once.
    packsScanned = 0;
    click (page.getRescanButton());
    EXPECT_FALSE (page.getSelected().has_value());
    EXPECT_FALSE (page.getShowInFolderButton().isEnabled());
    EXPECT_FALSE (page.getVisitLinkButton().isEnabled());
    EXPECT_TRUE (waitForScan());
}

TEST_F (PackBrowserPagesTest, SearchFoldersAreCleanedStoredAndScanned)
{
    const auto root = TestSupport::getTestRoot();
    const auto a = root.getChildFile ("A"), b = root.getChildFile ("B");
    ASSERT_TRUE (a.createDirectory() && b.createDirectory());
    auto& prefs = processor->getPreferences();
    // Clears the preference first, so the page starts with an empty list.
    prefs.setSearchPath (juce::FileSearchPath());

    openBrowser (EditorView::crateKitFolders);
    auto& page = browser().getSearchPathPage();
    auto& list = page.getPathList();
    EXPECT_EQ (list.getPath().getNumPaths(), 0);
    EXPECT_TRUE (page.getHelpText().contains ("your file manager"));

    // The user pack folder and a repeated folder do not stay.
    juce::FileSearchPath typed;
    // The typed path includes the user pack folder and a second copy of a; setPath keeps only a
    // then b.
    for (const auto& folder : { a, CrateKitRegistry::getDefaultCrateKitFolder(), a, b })
        typed.add (folder);
    // Lets any scan already in progress finish first, so the reset count only sees the scan
    // started by the path change.
    rescanAndWait();
    packsScanned = 0;
    list.setPath (typed);
    EXPECT_TRUE (waitForScan()) << "a change asks for a scan";
    EXPECT_EQ (list.getPath().toString(), a.getFullPathName() + ";" + b.getFullPathName());
    EXPECT_EQ (prefs.getSearchPath().toString(), a.getFullPathName() + ";" + b.getFullPathName());

    // Moving the first row up does nothing; down swaps.
    clickRow (list.getListBox(), 0);
    EXPECT_TRUE (page.getShowFolderButton().isEnabled());
    // Up on row 0 leaves a first. Down then swaps a and b, giving "b;a", and the selection moves
    // with a to row 1.
    click (list.getUpButton());
    EXPECT_EQ (list.getPath()[0], a);
    click (list.getDownButton());
    EXPECT_EQ (prefs.getSearchPath().toString(), b.getFullPathName() + ";" + a.getFullPathName());
    EXPECT_EQ (list.getSelectedFolder(), a);

    // The fake desktop records the folder instead of opening it.
    click (page.getShowFolderButton());
    EXPECT_EQ (desktop.openedFolders, std::vector<juce::File> { a });

    // Drops: folders keep their order on a row; a pack file adds its folder; another letter case
    // of the extension adds nothing.
    const auto c = root.getChildFile ("C"), d = root.getChildFile ("D"), packs = root.getChildFile ("Packs");
    ASSERT_TRUE (c.createDirectory() && d.createDirectory());
    writePack (packs, "Dropped", "1.0.0");
    const auto shouting = root.getChildFile ("Loud/x.CRATEKIT");
    ASSERT_TRUE (shouting.create());

    // A drop at the middle of the first row inserts c and d, in order, before the folder that was
    // first, giving c;d;b;a.
    const auto firstRowY = list.getListBox().getY() + list.getListBox().getRowHeight() / 2;
    list.filesDropped ({ c.getFullPathName(), d.getFullPathName() }, 10, firstRowY);
    EXPECT_EQ (list.getPath().toString(), joined ({ c, d, b, a }));
    // A drop near the bottom appends. The upper-case ".CRATEKIT" file adds nothing, while
    // Dropped.cratekit adds its parent Packs, so the list holds five paths with Packs at index 4.
    list.filesDropped ({ shouting.getFullPathName(), packs.getChildFile ("Dropped.cratekit").getFullPathName() }, 10, list.getHeight() - 40);
    EXPECT_EQ (list.getPath()[4], packs);
    EXPECT_EQ (list.getPath().getNumPaths(), 5);
    EXPECT_EQ (prefs.getSearchPath().toString(), list.getPath().toString());

    // A missing folder stays listed; its "Show Folder" is disabled. Removing goes through "-".
    ASSERT_TRUE (d.deleteRecursively());
    clickRow (list.getListBox(), 0);
    clickRow (list.getListBox(), 1);
    EXPECT_FALSE (page.getShowFolderButton().isEnabled());
    writeSnapshot ("pack-browser-search-folders.png");
    // Remove drops the selected d, and the preference follows: c;b;a;Packs.
    click (list.getRemoveButton());
    EXPECT_EQ (prefs.getSearchPath().toString(), joined ({ c, b, a, packs }));
}

TEST_F (PackBrowserPagesTest, AddAFolderStartsInTheFirstListedFolderOrTheHomeFolder)
{
    const auto root = TestSupport::getTestRoot();
    const auto a = root.getChildFile ("A"), gone = root.getChildFile ("Gone"), target = root.getChildFile ("Target");
    ASSERT_TRUE (a.createDirectory() && target.createDirectory());
    auto& prefs = processor->getPreferences();
    prefs.setSearchPath (juce::FileSearchPath());

    openBrowser (EditorView::crateKitFolders);
    auto& list = browser().getSearchPathPage().getPathList();
    std::vector<juce::File> starts;
    // Replaces the folder dialog, so clicking Add only records the folder the dialog would start
    // in.
    list.chooseFolder = [&starts] (const juce::File& start) { starts.push_back (start); };

    // Each case gives the listed folders, an optional owner browse target and the folder Add is
    // expected to start in: the target first, then the first listed folder if it exists, otherwise
    // the home folder.
    struct Case { const char* name; std::vector<juce::File> listed; juce::File browseTarget, expectedStart; };
    const Case cases[] {
        { "an empty list: the home folder, never the working folder", {}, {}, PlatformPaths::getUserHomeFolder() },
        { "the first listed folder", { a, gone }, {}, a },
        { "a first folder that is gone: the home folder", { gone, a }, {}, PlatformPaths::getUserHomeFolder() },
        { "the owner's browse target first", { a }, target, target },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::FileSearchPath path;
        for (const auto& folder : c.listed)
            path.add (folder);
        // Each case sets its own path and target, so no state carries over from the previous case.
        list.setPath (path);
        list.defaultBrowseTarget = c.browseTarget;
        starts.clear();

        click (list.getAddButton());
        ASSERT_EQ (starts.size(), 1u);
        EXPECT_EQ (starts[0], c.expectedStart);
        // Checked in every case, including the empty list, where a default-constructed File could
        // otherwise resolve to the working directory.
        EXPECT_NE (starts[0], juce::File::getCurrentWorkingDirectory());
    }

    // The chosen folder joins the list as before.
    list.defaultBrowseTarget = juce::File();
    list.setPath (juce::FileSearchPath());
    list.addChosenFolder (target);
    EXPECT_EQ (prefs.getSearchPath().toString(), target.getFullPathName());
}
