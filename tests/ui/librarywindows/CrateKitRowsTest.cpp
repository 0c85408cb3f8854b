/*
 * Checks the pure row logic of the pack pages against tables of records: the texts and alpha of an
 * installed pack's row, the status a catalogue item gets against the installed list, the order of
 * download rows, the install button's text and enabled state for each job, and the row's progress
 * bar. It also checks which earlier file an update replaces, and how folder rows mark missing and
 * unreadable folders, using real files under the test root. Small helpers in the anonymous
 * namespace build records with only the fields a case needs, and each table case runs under
 * SCOPED_TRACE so that a failure names its case.
 */
#include "ui/librarywindows/CrateKitDownloadDisplay.h"
#include "ui/librarywindows/CrateKitListComponent.h"
#include "ui/librarywindows/PathListComponent.h"
#include "library/CrateKitRegistry.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>

// What the pages' rows say and how the downloads page orders and marks the catalogue: pure
// functions of the records, tested over tables.
namespace
{
    using Display = CrateKitDownloadDisplay;
    using Status = Display::RowStatus;
    using Item = CrateKitDownloadManager::CatalogItem;
    using Job = CrateKitDownloadManager::Job;
    using JobState = CrateKitDownloadManager::JobState;
    using Availability = CrateKitInfo::Availability;

    // Builds an installed-pack record whose name equals its ID, so the row texts in the tables
    // follow from the ID alone; availability defaults to available, and a nullopt version stands
    // for an unversioned pack.
    CrateKitInfo info (const juce::String& packID, std::optional<juce::String> version, Availability availability = Availability::available)
    {
        CrateKitInfo i;
        i.packID = packID;
        i.name = packID;
        i.version = std::move (version);
        i.availability = availability;
        return i;
    }

    // Builds a catalogue item whose id is the lowercased pack ID and whose display name falls back
    // to the pack ID when none is given; an empty version string stands for an item with no
    // version.
    Item item (const juce::String& packID, const juce::String& version, const juce::String& displayName = {})
    {
        Item i;
        i.id = packID.toLowerCase();
        i.packID = packID;
        i.displayName = displayName.isNotEmpty() ? displayName : packID;
        i.version = version;
        return i;
    }

    // Builds a download job in the given state; progress defaults to 0 and only the progress bar
    // test sets it.
    Job job (JobState state, double progress = 0.0)
    {
        Job j;
        j.state = state;
        j.progress = progress;
        return j;
    }
}

TEST (CrateKitRowsTest, InstalledRowsSayWhatCanBeUsed)
{
    // One table row: a change applied to a baseline record "Kit" at version 1.2.0, and the four
    // texts and the alpha the row must then show.
    struct Case
    {
        const char* name;
        std::function<void (CrateKitInfo&)> arrange;
        CrateKitListComponent::RowTexts expected;
    };

    const Case cases[] {
        { "supported", [] (CrateKitInfo& i) { i.developer = "Tin Heron"; i.size = 2500000; },
          { "Kit", "Tin Heron", "1.2.0", "2.5 MB", 1.0f } },
        { "newer format", [] (CrateKitInfo& i) { i.isFormatSupported = false; i.size = 999; },
          { "Kit  [UNSUPPORTED]", "", "1.2.0", "999 B", 0.5f } },
        { "online only", [] (CrateKitInfo& i) { i.availability = Availability::onlineOnly; i.developer = "Tin Heron"; },
          { "Kit", "Online only", "", "??? MB", 0.5f } },
        { "not available", [] (CrateKitInfo& i) { i.availability = Availability::notAvailable; i.size = 1500; },
          { "Kit", "Not available", "", "1.5 KB", 0.5f } },
        { "no size", [] (CrateKitInfo& i) { i.version.reset(); },
          { "Kit", "", "", "??? MB", 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a fresh record, so one case's arrangement never leaks into the
        // next.
        auto record = info ("Kit", "1.2.0");
        c.arrange (record);
        const auto texts = CrateKitListComponent::describeRow (record);
        EXPECT_EQ (texts.name, c.expected.name);
        EXPECT_EQ (texts.maker, c.expected.maker);
        EXPECT_EQ (texts.version, c.expected.version);
        EXPECT_EQ (texts.size, c.expected.size);
        EXPECT_EQ (texts.alpha, c.expected.alpha);
    }
}

TEST (CrateKitRowsTest, CatalogueItemsAreMarkedAgainstTheInstalledPacks)
{
    const std::vector<CrateKitInfo> installed {
        info ("Old", "1.0.0"),
        info ("Same", "2.0.0"),
        info ("Newer", "3.0.0"),
        info ("Unversioned", std::nullopt),
        info ("Broken", "1.0.0", Availability::notAvailable),
        info ("Odd", "1.0.0"),
    };

    struct Case { const char* name; std::function<Item()> make; Status expected; };
    // Items that need a login or a purchase, that have format version 3, or whose version does not
    // parse are unsupported, even over an older installed copy ("Old" at 9.0.0). An installed copy
    // with no version counts as older. An item with no version counts as matched. A copy that is
    // not available does not count as installed.
    const Case cases[] {
        { "not installed", [] { return item ("Fresh", "1.0.0"); }, Status::notInstalled },
        { "older installed", [] { return item ("Old", "1.1.0"); }, Status::updateAvailable },
        { "same version", [] { return item ("Same", "2.0.0"); }, Status::installed },
        { "installed is newer", [] { return item ("Newer", "2.9.9"); }, Status::installed },
        { "installed without version", [] { return item ("Unversioned", "1.0.0"); }, Status::updateAvailable },
        { "item without version", [] { return item ("Same", ""); }, Status::installed },
        { "only an unavailable copy", [] { return item ("Broken", "1.0.0"); }, Status::notInstalled },
        { "newer format", [] { auto i = item ("Fresh", "1.0.0"); i.formatVersion = 3; return i; }, Status::unsupported },
        { "needs a login", [] { auto i = item ("Fresh", "1.0.0"); i.requiresLogin = true; return i; }, Status::unsupported },
        { "needs a purchase", [] { auto i = item ("Old", "9.0.0"); i.requiresPurchase = true; return i; }, Status::unsupported },
        { "version does not parse", [] { return item ("Fresh", "one"); }, Status::unsupported },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (Display::computeRowStatus (c.make(), installed), c.expected);
    }
}

TEST (CrateKitRowsTest, InstallableRowsComeFirstThenTheBuiltInPackThenNamesByCodePoint)
{
    // Rows of every status in a mixed order, including the built-in pack, which is marked
    // installed.
    std::vector<Display::Row> rows {
        { item ("a", "1.0.0", "alpha"), Status::notInstalled },
        { item ("i", "1.0.0", "Installed One"), Status::installed },
        { item ("z", "1.0.0", "Zed"), Status::updateAvailable },
        { item ("Spoolwick Presets", "2.0.0", "Spoolwick Presets"), Status::installed },
        { item ("u", "1.0.0", "Bought"), Status::unsupported },
        { item ("b", "1.0.0", "Beta"), Status::notInstalled },
    };

    // comesBefore serves as the ordering for std::sort; it is checked only through the final order
    // of display names.
    std::sort (rows.begin(), rows.end(), Display::comesBefore);
    juce::StringArray order;
    for (const auto& row : rows)
        order.add (row.item.displayName);

    // Beta, Zed and alpha are the installable rows (not installed or update available) in
    // code-point order. Every capital sorts before any lower-case letter, so "alpha" follows
    // "Zed". The built-in pack comes next even though it is marked installed, then the rest.
    EXPECT_EQ (order, juce::StringArray ({ "Beta", "Zed", "alpha", "Spoolwick Presets", "Bought", "Installed One" }));
}

TEST (CrateKitRowsTest, TheInstallButtonFollowsTheJob)
{
    // One row per status, reused across the cases; each case's optional job then decides whether
    // the row's status or the job's state drives the button.
    const Display::Row fresh { item ("Fresh", "1.0.0"), Status::notInstalled };
    const Display::Row update { item ("Old", "1.1.0"), Status::updateAvailable };
    const Display::Row done { item ("Same", "1.0.0"), Status::installed };
    const Display::Row bought { item ("Bought", "1.0.0"), Status::unsupported };

    struct Case { const char* name; const Display::Row* row; std::optional<Job> job; juce::String text; bool enabled; };
    // A queued or downloading job turns the button into Cancel, and verifying or installing
    // disable it. A failed job offers a retry, enabled only if the row is not already installed.
    // An installed or cancelled job falls back to the text the row's status gives. With no row
    // selected the button reads as install but is disabled.
    const Case cases[] {
        { "no selection", nullptr, std::nullopt, "Install Cratekit", false },
        { "not installed", &fresh, std::nullopt, "Install Cratekit", true },
        { "update", &update, std::nullopt, "Update Cratekit", true },
        { "installed", &done, std::nullopt, "Installed", false },
        { "unsupported", &bought, std::nullopt, "Unsupported", false },
        { "queued", &fresh, job (JobState::queued), "Cancel Download", true },
        { "downloading", &update, job (JobState::downloading), "Cancel Download", true },
        { "verifying", &fresh, job (JobState::verifying), "Verifying...", false },
        { "installing", &fresh, job (JobState::installing), "Installing...", false },
        { "failed", &fresh, job (JobState::failed), "Retry Download", true },
        { "failed, since installed elsewhere", &done, job (JobState::failed), "Retry Download", false },
        { "installed job, row not yet updated", &fresh, job (JobState::installed), "Install Cratekit", true },
        { "cancelled", &update, job (JobState::cancelled), "Update Cratekit", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The row is passed as a pointer so the no-selection case can pass null.
        const auto button = Display::describeInstallButton (c.row, c.job);
        EXPECT_EQ (button.text, c.text);
        EXPECT_EQ (button.enabled, c.enabled);
    }
}

TEST (CrateKitRowsTest, TheRowsBarShowsDownloadsAndMovesWhileChecking)
{
    struct Case { const char* name; std::optional<Job> job; bool visible; double value; };
    // The bar shows only while downloading, verifying or installing. Download progress is held to
    // 0..1 (1.7 reads as 1.0) and NaN reads as 0. Verifying and installing expect -1 whatever the
    // job's progress; a JUCE progress bar outside 0..1 is drawn as a moving, indeterminate bar.
    const Case cases[] {
        { "no job", std::nullopt, false, 0.0 },
        { "queued", job (JobState::queued), false, 0.0 },
        { "downloading", job (JobState::downloading, 0.4), true, 0.4 },
        { "downloading past the end", job (JobState::downloading, 1.7), true, 1.0 },
        { "downloading, not a number", job (JobState::downloading, std::nan ("")), true, 0.0 },
        { "verifying", job (JobState::verifying, 1.0), true, -1.0 },
        { "installing", job (JobState::installing, 1.0), true, -1.0 },
        { "installed", job (JobState::installed, 1.0), false, -1.0 },
        { "failed", job (JobState::failed), false, -1.0 },
        { "cancelled", job (JobState::cancelled), false, -1.0 },
    };

    // One component serves every case, so each setRow must replace the bar state that the previous
    // case left.
    Display::RowComponent component;
    component.setSize (616, 24);
    const Display::Row row { item ("Fresh", "1.0.0"), Status::notInstalled };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        component.setRow (row, c.job, false);
        EXPECT_EQ (component.isProgressBarVisible(), c.visible);
        // The value is compared only while the bar shows; the values given for hidden cases are
        // not checked.
        if (c.visible)
            EXPECT_DOUBLE_EQ (component.getProgressValue(), c.value);
    }
}

TEST (CrateKitRowsTest, AnUpdateReplacesOnlyACopyOutsideTheUserPackFolder)
{
    // Starts from an empty test root so that the "Elsewhere" copy exists and the "Gone" path does
    // not.
    TestSupport::clearTestRoot();
    const auto outside = TestSupport::getTestRoot().getChildFile ("Elsewhere/Kit.cratekit");
    ASSERT_TRUE (outside.create());

    auto inUserFolder = info ("Kit", "1.0.0");
    inUserFolder.file = CrateKitRegistry::getDefaultCrateKitFolder().getChildFile ("Kit.cratekit");
    inUserFolder.isInUserFolder = true;
    auto elsewhere = info ("Kit", "1.0.0");
    elsewhere.file = outside;
    auto gone = info ("Kit", "1.0.0");
    gone.file = TestSupport::getTestRoot().getChildFile ("Gone/Kit.cratekit");
    auto otherPack = info ("Other", "1.0.0");
    otherPack.file = outside;

    // A copy in the user pack folder is not returned, and neither is a record whose file does not
    // exist or a copy of another pack whose file does exist. Only the existing copy outside the
    // user folder with the matching ID comes back, even when other records precede it.
    EXPECT_EQ (Display::findPreviousFile ("Kit", { inUserFolder }), std::nullopt);
    EXPECT_EQ (Display::findPreviousFile ("Kit", { gone, otherPack }), std::nullopt);
    EXPECT_EQ (Display::findPreviousFile ("Kit", { inUserFolder, gone, elsewhere }), std::make_optional (outside));
}

TEST (CrateKitRowsTest, FolderRowsMarkMissingAndUnreadableFolders)
{
    TestSupport::clearTestRoot();
    const auto root = TestSupport::getTestRoot();
    const auto fine = root.getChildFile ("Fine");
    const auto locked = root.getChildFile ("Locked");
    // Both folders must exist before Locked's permission bits are all cleared, which makes it
    // unreadable for a user other than the superuser.
    ASSERT_TRUE (fine.createDirectory() && locked.createDirectory());
    ::chmod (locked.getFullPathName().toRawUTF8(), 0);

    const auto missing = root.getChildFile ("Missing");
    // A readable folder shows its full path at full alpha; a missing one gets the NOT FOUND suffix
    // after two spaces, and half alpha.
    EXPECT_EQ (PathListComponent::describeFolder (fine).text, fine.getFullPathName());
    EXPECT_EQ (PathListComponent::describeFolder (fine).alpha, 1.0f);
    EXPECT_EQ (PathListComponent::describeFolder (missing).text, missing.getFullPathName() + "  [NOT FOUND]");
    EXPECT_EQ (PathListComponent::describeFolder (missing).alpha, 0.5f);

    // The superuser reads every folder, so the mark can only show for others.
    if (::geteuid() != 0)
    {
        // An unreadable folder gets the NO ACCESS suffix and half alpha; its permissions are given
        // back afterwards.
        EXPECT_EQ (PathListComponent::describeFolder (locked).text, locked.getFullPathName() + "  [NO ACCESS]");
        EXPECT_EQ (PathListComponent::describeFolder (locked).alpha, 0.5f);
    }
    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
}
