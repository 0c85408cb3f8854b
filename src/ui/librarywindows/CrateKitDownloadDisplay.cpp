/*
 * Runs the downloads page. refresh takes a snapshot from the download manager, and rebuildRows
 * classifies each catalogue item against the installed packs and sorts the rows. The list box then
 * asks for one RowComponent per visible row. The selected row's status and job decide the install
 * button's text and whether it is enabled, and buttonClicked turns a click into a cancel, an
 * enqueue or a link request. The manager's change reports come back through downloadStateChanged,
 * which refreshes and tells the owner.
 */
#include "CrateKitDownloadDisplay.h"
#include "CrateKitColumns.h"
#include "LibraryWindowLayout.h"
#include "core/ReelhouseAudioProcessor.h"
#include "library/SemanticVersion.h"
#include "ui/kit/GUIHelpers.h"
#include <algorithm>
#include <cmath>

namespace
{
    using JobState = CrateKitDownloadManager::JobState;

    const juce::String factoryPackID { "Spoolwick Presets" };

    // Pack formats above this one are newer than this program reads.
    constexpr int newestSupportedFormat = 2;

    const juce::Rectangle<int> promoBounds { 700, 132, 190, 145 };
    const juce::Rectangle<int> installBounds { 700, 187, 150, 30 };
    constexpr int buttonGap = 10;

    constexpr float queuedFillAlpha = 0.08f;
    constexpr float selectedFillAlpha = 0.1f;
    constexpr float dimmedAlpha = 0.5f;
    constexpr float progressBarAlpha = 0.5f;
    constexpr int sizeRightMargin = 8;

    // The framework draws a moving bar for a value outside 0..1.
    constexpr double indeterminateProgress = -1.0;
}

//==================================================================================================
CrateKitDownloadDisplay::RowStatus CrateKitDownloadDisplay::computeRowStatus (const CrateKitDownloadManager::CatalogItem& item,
                                                                              const std::vector<CrateKitInfo>& installedPacks)
{
    // An item newer than format 2, or one behind a login or a purchase, can never be installed
    // here, whatever is on disk.
    if (item.formatVersion > newestSupportedFormat || item.requiresLogin || item.requiresPurchase)
        return RowStatus::unsupported;

    // An empty version skips this check and, further down, never counts as newer than the
    // installed copy.
    if (item.version.isNotEmpty() && ! isValidSemanticVersion (item.version))
        return RowStatus::unsupported;

    const auto installed = std::find_if (installedPacks.begin(), installedPacks.end(), [&item] (const CrateKitInfo& info)
    {
        // Only an available copy counts; if an item's copies have another availability, the item
        // shows as not installed.
        return info.packID == item.packID && info.availability == CrateKitInfo::Availability::available;
    });

    if (installed == installedPacks.end())
        return RowStatus::notInstalled;

    // It is an update when the catalogue's version compares as 1 (greater) against the installed
    // one, or when the installed copy has no version. For example, 1.2.0 over 1.1.3 is an update,
    // and 1.2.0 over 1.2.0 counts as installed.
    if (item.version.isNotEmpty()
        && (! installed->version.has_value() || compareSemanticVersions (item.version, *installed->version) == 1))
        return RowStatus::updateAvailable;

    return RowStatus::installed;
}

bool CrateKitDownloadDisplay::isInstallable (RowStatus status) noexcept
{
    return status == RowStatus::notInstalled || status == RowStatus::updateAvailable;
}

juce::String CrateKitDownloadDisplay::getStatusText (RowStatus status)
{
    switch (status)
    {
        case RowStatus::notInstalled:    return "Install Cratekit";
        case RowStatus::updateAvailable: return "Update Cratekit";
        case RowStatus::installed:       return "Installed";
        case RowStatus::unsupported:     return "Unsupported";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Rows sort installable first, then the factory pack, then by display name. For example, an update
// for Zeta comes before an installed factory pack, which comes before an installed Alpha.
bool CrateKitDownloadDisplay::comesBefore (const Row& a, const Row& b)
{
    const auto installableA = isInstallable (a.status), installableB = isInstallable (b.status);
    if (installableA != installableB)
        return installableA;

    const auto factoryA = a.item.packID == factoryPackID, factoryB = b.item.packID == factoryPackID;
    if (factoryA != factoryB)
        return factoryA;

    return a.item.displayName.compare (b.item.displayName) < 0;
}

std::optional<juce::File> CrateKitDownloadDisplay::findPreviousFile (const juce::String& packID,
                                                                     const std::vector<CrateKitInfo>& installedPacks)
{
    // The first copy outside the user's folders that still exists on disk is taken as the file the
    // update replaces.
    for (const auto& info : installedPacks)
        if (info.packID == packID && ! info.isInUserFolder && info.file.existsAsFile())
            return info.file;

    return std::nullopt;
}

//==================================================================================================
CrateKitDownloadDisplay::RowComponent::RowComponent()
{
    setInterceptsMouseClicks (false, false);
    progressBar.setInterceptsMouseClicks (false, false);
    progressBar.setAlpha (progressBarAlpha);
    progressBar.setPercentageDisplay (false);
    addChildComponent (progressBar);
}

CrateKitDownloadDisplay::RowComponent::~RowComponent() = default;

void CrateKitDownloadDisplay::RowComponent::setRow (const Row& newRow, std::optional<CrateKitDownloadManager::Job> newJob, bool isSelected)
{
    row = newRow;
    selected = isSelected;
    job = std::move (newJob);
    updateProgress();
    repaint();
}

void CrateKitDownloadDisplay::RowComponent::updateProgress()
{
    // Without a job the state is empty, so every comparison below is false and the bar is hidden.
    const auto state = job.has_value() ? std::optional<JobState> (job->state) : std::nullopt;

    // Clamped into 0..1, with a non-finite value read as 0, because any value outside that range
    // would draw the moving bar.
    if (state == JobState::downloading)
        progress = juce::jlimit (0.0, 1.0, std::isfinite (job->progress) ? job->progress : 0.0);
    else if (state == JobState::verifying || state == JobState::installing)
        progress = indeterminateProgress;
    else
    {
        progressBar.setVisible (false);
        return;
    }

    progressBar.setVisible (true);
    progressBar.toFront (false);
}

void CrateKitDownloadDisplay::RowComponent::paint (juce::Graphics& g)
{
    if (! row.has_value())
        return;

    // A queued job gets a faint shade, and selection adds its own shade on top, so a selected
    // queued row is darker still.
    if (job.has_value() && job->state == JobState::queued)
        g.fillAll (juce::Colours::black.withAlpha (queuedFillAlpha));
    if (selected)
        g.fillAll (juce::Colours::black.withAlpha (selectedFillAlpha));

    using namespace CrateKitColumns;
    const auto h = getHeight();
    // Rows that cannot be installed are drawn at half strength.
    g.setColour (juce::Colours::black.withAlpha (isInstallable (row->status) ? 1.0f : dimmedAlpha));
    g.setFont (rowFont());
    drawCell (g, row->item.displayName, nameX, nameWidth, h);
    drawCell (g, row->item.developer, makerX, makerWidth, h);
    drawCell (g, row->item.version, versionX, versionWidth, h);
    // The size cell runs to 8 pixels from the row's right edge, right-aligned.
    drawCell (g, formatByteSize (row->item.sizeBytes), sizeX, getWidth() - sizeX - sizeRightMargin, h, juce::Justification::centredRight);
}

void CrateKitDownloadDisplay::RowComponent::resized()
{
    progressBar.setBounds (getLocalBounds());
}

void CrateKitDownloadDisplay::ListFrame::paint (juce::Graphics& g)
{
    CrateKitColumns::paintFrame (g, *this);
}

//==================================================================================================
CrateKitDownloadDisplay::CrateKitDownloadDisplay (ReelhouseAudioProcessor& p)
    : processor (p)
{
    // Shown until the first refresh sets the status.
    statusLabel.setText ("Loading catalog...", juce::dontSendNotification);
    statusLabel.setFont (CrateKitColumns::rowFont());
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::black);

    listBox.setRowHeight (CrateKitColumns::rowHeight);
    listBox.setMultipleSelectionEnabled (false);
    // Transparent so the page's background and the frame that ListFrame draws show through.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox.setOutlineThickness (0);
    listFrame.addAndMakeVisible (listBox);

    // Both stay disabled until updateButtons sets them from a selected row.
    installButton.setEnabled (false);
    visitLinkButton.setEnabled (false);

    promoLabel.setText ("Download free Cratekits\nfrom our web site!", juce::dontSendNotification);
    promoLabel.setFont (CrateKitColumns::rowFont());
    promoLabel.setJustificationType (juce::Justification::topLeft);
    promoLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    promoLabel.setInterceptsMouseClicks (false, false);

    for (auto* child : std::initializer_list<juce::Component*> { &statusLabel, &listFrame, &installButton, &visitLinkButton, &promoLabel })
        addAndMakeVisible (*child);

    installButton.addListener (this);
    visitLinkButton.addListener (this);

    setLookAndFeel (&lookAndFeel);
    processor.getCrateKitDownloadManager().addListener (this);
}

CrateKitDownloadDisplay::~CrateKitDownloadDisplay()
{
    processor.getCrateKitDownloadManager().removeListener (this);
    listBox.setModel (nullptr);
    setLookAndFeel (nullptr);
}

std::vector<CrateKitInfo> CrateKitDownloadDisplay::getInstalledPacks() const
{
    if (auto* registry = processor.getCrateKitRegistry())
        return registry->getCrateKitInfos();
    return {};
}

void CrateKitDownloadDisplay::refresh()
{
    const auto snapshot = processor.getCrateKitDownloadManager().getSnapshot();
    // The jobs are stored before the rows are rebuilt, because rebuilding refreshes row
    // components, which look up their job.
    jobs = snapshot.jobs;
    rebuildRows (snapshot.items);

    juce::String status;
    // An error outranks loading, and loading outranks an empty list; with rows and no error the
    // label is hidden.
    if (snapshot.errorText.isNotEmpty())
        status = snapshot.errorText;
    else if (snapshot.catalogLoading || ! snapshot.catalogLoaded)
        status = "Loading catalog...";
    else if (rows.empty())
        status = "No downloads available.";

    statusLabel.setText (status, juce::dontSendNotification);
    statusLabel.setVisible (status.isNotEmpty());

    updateButtons();
}

void CrateKitDownloadDisplay::rebuildRows (const std::vector<CrateKitDownloadManager::CatalogItem>& items)
{
    // The selection is remembered by item id, because row indices change with the new order.
    const auto* previous = getSelectedRow();
    const auto selectedID = previous != nullptr ? std::optional<juce::String> (previous->item.id) : std::nullopt;

    const auto installedPacks = getInstalledPacks();
    rows.clear();
    rows.reserve (items.size());
    for (const auto& item : items)
        rows.push_back ({ item, computeRowStatus (item, installedPacks) });

    // The stable sort keeps the catalogue's order among rows that compare equal, such as two rows
    // with the same name.
    std::stable_sort (rows.begin(), rows.end(), comesBefore);

    listBox.updateContent();
    // Deselected first so that the old index cannot select a different item after the reorder.
    listBox.deselectAllRows();

    if (selectedID.has_value())
    {
        const auto found = std::find_if (rows.begin(), rows.end(), [&selectedID] (const Row& row) { return row.item.id == *selectedID; });
        if (found != rows.end())
        {
            const auto index = (int) std::distance (rows.begin(), found);
            // Reselects the same item at its new index and scrolls the list to show it.
            listBox.selectRow (index, false, true);
        }
    }

    listBox.repaint();
}

const CrateKitDownloadDisplay::Row* CrateKitDownloadDisplay::getSelectedRow() const
{
    const auto index = listBox.getSelectedRow();
    // Any index outside the rows, including -1 when nothing is selected, gives null.
    return juce::isPositiveAndBelow (index, (int) rows.size()) ? &rows[(size_t) index] : nullptr;
}

std::optional<CrateKitDownloadManager::Job> CrateKitDownloadDisplay::findJob (const juce::String& itemID) const
{
    for (const auto& job : jobs)
        if (job.itemID == itemID)
            return job;
    return std::nullopt;
}

CrateKitDownloadDisplay::InstallButtonState CrateKitDownloadDisplay::describeInstallButton (const Row* row,
                                                                                          const std::optional<CrateKitDownloadManager::Job>& job)
{
    if (row == nullptr)
        return { "Install Cratekit", false };

    const auto state = job.has_value() ? std::optional<JobState> (job->state) : std::nullopt;
    // A queued or running download is cancelled from the same button.
    if (state == JobState::queued || state == JobState::downloading)
        return { "Cancel Download", true };
    if (state == JobState::verifying)
        return { "Verifying...", false };
    if (state == JobState::installing)
        return { "Installing...", false };

    // After a failure the button offers a retry, enabled only if the row is still installable.
    // Otherwise the status text, such as Installed, shows on a disabled button.
    return { state == JobState::failed ? juce::String ("Retry Download") : getStatusText (row->status), isInstallable (row->status) };
}

void CrateKitDownloadDisplay::updateButtons()
{
    const auto* row = getSelectedRow();
    // Enabled for any non-empty website link; whether that link can be opened is decided later by
    // the overlay.
    visitLinkButton.setEnabled (row != nullptr && row->item.websiteUrl.toString (true).isNotEmpty());

    const auto button = describeInstallButton (row, row != nullptr ? findJob (row->item.id) : std::nullopt);
    installButton.setButtonText (button.text);
    installButton.setEnabled (button.enabled);
}

void CrateKitDownloadDisplay::visibilityChanged()
{
    if (! isVisible())
        return;

    // Refreshed at once, so the page shows the current state before the catalogue request is made.
    refresh();

    // The request waits for the message loop, so a page destroyed before then asks nothing.
    juce::MessageManager::callAsync ([page = juce::WeakReference<CrateKitDownloadDisplay> (this)]
    {
        if (page != nullptr)
            page->processor.getCrateKitDownloadManager().requestCatalogIfNeeded();
    });
}

bool CrateKitDownloadDisplay::hitTest (int, int y)
{
    // Clicks below the clickable height pass to whatever lies under the page.
    return y < LibraryWindowLayout::clickableHeight;
}

void CrateKitDownloadDisplay::paint (juce::Graphics& g)
{
    CrateKitColumns::paintHeaders (g);
}

void CrateKitDownloadDisplay::resized()
{
    using namespace CrateKitColumns;
    listFrame.setBounds (listFrameBounds);
    // The list sits 2 pixels inside the frame, and the status label covers the same area.
    listBox.setBounds (listFrame.getLocalBounds().reduced (listInset));
    statusLabel.setBounds (listFrameBounds.reduced (listInset));
    promoLabel.setBounds (promoBounds);
    installButton.setBounds (installBounds);
    // The link button sits one button height plus 10 below install: 187 + 30 + 10 = 227.
    visitLinkButton.setBounds (installBounds.translated (0, installBounds.getHeight() + buttonGap));
}

void CrateKitDownloadDisplay::buttonClicked (juce::Button* button)
{
    const auto* selectedRow = getSelectedRow();
    if (selectedRow == nullptr)
        return;

    // A copy: the manager's change report rebuilds the rows.
    const auto row = std::make_optional (*selectedRow);

    if (button == &visitLinkButton)
    {
        if (onVisitLink != nullptr)
            onVisitLink (row->item.websiteUrl);
        return;
    }

    if (button != &installButton)
        return;

    auto& manager = processor.getCrateKitDownloadManager();
    const auto job = findJob (row->item.id);
    // Clicking a queued or downloading item cancels it, matching the Cancel Download text.
    if (job.has_value() && (job->state == JobState::queued || job->state == JobState::downloading))
    {
        manager.cancelDownload (row->item);
        return;
    }

    // Rows that are installed or unsupported do nothing here.
    if (! isInstallable (row->status))
        return;

    std::optional<juce::String> previousFile;
    // Only an update gives the manager the path of the copy it replaces; with none found,
    // previousFile stays empty.
    if (row->status == RowStatus::updateAvailable)
        if (const auto previous = findPreviousFile (row->item.packID, getInstalledPacks()))
            previousFile = previous->getFullPathName();

    manager.enqueueDownload (row->item, previousFile);
}

int CrateKitDownloadDisplay::getNumRows()
{
    return (int) rows.size();
}

// Empty, because each row draws itself through its RowComponent.
void CrateKitDownloadDisplay::paintListBoxItem (int, juce::Graphics&, int, int, bool)
{
}

juce::Component* CrateKitDownloadDisplay::refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing)
{
    // A recycled component of another type is deleted and replaced, since the list box takes
    // whatever is returned as the row's component.
    auto* component = dynamic_cast<RowComponent*> (existing);
    if (component == nullptr)
    {
        delete existing;
        component = new RowComponent();
    }

    // For a row number outside the rows the component is left as it was; a new one holds no row
    // and paints nothing.
    if (juce::isPositiveAndBelow (rowNumber, (int) rows.size()))
    {
        const auto& row = rows[(size_t) rowNumber];
        component->setRow (row, findJob (row.item.id), isRowSelected);
    }

    return component;
}

void CrateKitDownloadDisplay::selectedRowsChanged (int)
{
    updateButtons();
    // Updated so that each row component receives its new selected flag, which it paints itself.
    listBox.updateContent();
    listBox.repaint();
}

void CrateKitDownloadDisplay::downloadStateChanged()
{
    refresh();
    // The owner uses this to retry waiting clean-up questions when a download changes.
    if (onDownloadsChanged != nullptr)
        onDownloadsChanged();
}
