#pragma once

#include "library/CrateKitDownloadManager.h"
#include "library/CrateKitInfo.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>
#include <vector>

class ReelhouseAudioProcessor;

/**
    The pack browser's "Downloads" page: the online catalogue's packs, each marked installable,
    updatable, installed or unsupported against the registry's installed packs, with a progress bar
    in the rows of running downloads and one button that installs, updates, cancels or retries the
    selected pack. The page does no network work: it asks the processor's download manager and reads
    its snapshot after every change report. Message thread.
*/
class CrateKitDownloadDisplay : public juce::Component,
                                public juce::Button::Listener,
                                public juce::ListBoxModel,
                                public CrateKitDownloadManager::Listener
{
public:
    /** Where a catalogue pack stands against the installed ones. */
    enum class RowStatus { notInstalled, updateAvailable, installed, unsupported };

    /** One listed catalogue pack and its status. */
    struct Row
    {
        CrateKitDownloadManager::CatalogItem item;
        RowStatus status = RowStatus::notInstalled;
    };

    /** A row of the list, drawn over the list row it belongs to; clicks go through to the list. */
    class RowComponent : public juce::Component
    {
    public:
        RowComponent();
        ~RowComponent() override;

        /** Shows the row, its job (if any) and whether it is selected. */
        void setRow (const Row& row, std::optional<CrateKitDownloadManager::Job> job, bool selected);

        /** The bar's value: the download's share, -1 while it is checked or installed (a moving
            bar), and whether the bar shows. */
        double getProgressValue() const noexcept { return progress; }
        bool isProgressBarVisible() const noexcept { return progressBar.isVisible(); }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        void updateProgress();

        std::optional<Row> row;
        std::optional<CrateKitDownloadManager::Job> job;
        bool selected = false;
        double progress = 0.0;
        juce::ProgressBar progressBar { progress };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowComponent)
    };

    /** The frame around the list. */
    class ListFrame : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    /** The status of a catalogue item against the installed packs (the registry's records). */
    static RowStatus computeRowStatus (const CrateKitDownloadManager::CatalogItem& item,
                                       const std::vector<CrateKitInfo>& installedPacks);

    /** True for the statuses that can be installed: notInstalled and updateAvailable. */
    static bool isInstallable (RowStatus status) noexcept;

    /** The install button's text for a status when no job stands in the way. */
    static juce::String getStatusText (RowStatus status);

    /** The install button's text and whether it can be clicked. */
    struct InstallButtonState
    {
        juce::String text;
        bool enabled = false;
    };

    /** The install button for the selected row (null when none) and its job: "Cancel Download"
        while queued or downloading, "Verifying..." and "Installing..." disabled, "Retry Download"
        after a failure, else the row status's text; enabled for installable rows. */
    static InstallButtonState describeInstallButton (const Row* row, const std::optional<CrateKitDownloadManager::Job>& job);

    /** The list order: installable rows first; within each group the built-in pack, then by
        display name, code point by code point. */
    static bool comesBefore (const Row& a, const Row& b);

    /** The copy that an update of the pack replaces: the first installed record of the packID
        that lies outside the user pack folder and exists as a file. */
    static std::optional<juce::File> findPreviousFile (const juce::String& packID, const std::vector<CrateKitInfo>& installedPacks);

    /** Asked to open a pack's web site; the browser frame asks the user first. */
    std::function<void (const juce::URL&)> onVisitLink;

    /** Called after every change report of the download manager. */
    std::function<void()> onDownloadsChanged;

    explicit CrateKitDownloadDisplay (ReelhouseAudioProcessor& processor);
    ~CrateKitDownloadDisplay() override;

    /** Brings the rows, the status text and the buttons up to date with the download manager and
        the registry. */
    void refresh();

    /** The page's parts (the browser frame and tests). */
    const std::vector<Row>& getRows() const noexcept { return rows; }
    juce::ListBox& getListBox() noexcept { return listBox; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::TextButton& getInstallButton() noexcept { return installButton; }
    juce::TextButton& getVisitLinkButton() noexcept { return visitLinkButton; }

    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void downloadStateChanged() override;

private:
    void rebuildRows (const std::vector<CrateKitDownloadManager::CatalogItem>& items);
    void updateButtons();
    std::vector<CrateKitInfo> getInstalledPacks() const;
    const Row* getSelectedRow() const;
    std::optional<CrateKitDownloadManager::Job> findJob (const juce::String& itemID) const;

    ReelhouseAudioProcessor& processor;
    DisplayLookAndFeel lookAndFeel;
    juce::Label statusLabel;
    ListFrame listFrame;
    juce::ListBox listBox { {}, this };
    NonFocusableTextButton installButton { "Install Cratekit" };
    NonFocusableTextButton visitLinkButton { "Visit Link" };
    juce::Label promoLabel;
    std::vector<Row> rows;
    std::vector<CrateKitDownloadManager::Job> jobs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CrateKitDownloadDisplay)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrateKitDownloadDisplay)
};
