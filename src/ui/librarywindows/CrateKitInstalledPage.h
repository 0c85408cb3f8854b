#pragma once

#include "CrateKitListComponent.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>

class ReelhouseAudioProcessor;

/**
    The pack browser's "Installed" page: every pack the registry knows, and buttons that show the
    selected pack's file in the file manager, visit its web page (after a question) and scan the
    pack folders again. Message thread.
*/
class CrateKitInstalledPage : public juce::Component,
                              public juce::Button::Listener
{
public:
    /** Asked to open a pack's web link; the browser frame asks the user first. */
    std::function<void (const juce::URL&)> onVisitLink;

    explicit CrateKitInstalledPage (ReelhouseAudioProcessor& processor);
    ~CrateKitInstalledPage() override;

    /** The list and the buttons (the browser frame and tests). */
    CrateKitListComponent& getList() noexcept { return list; }
    juce::TextButton& getShowInFolderButton() noexcept { return showInFolderButton; }
    juce::TextButton& getVisitLinkButton() noexcept { return visitLinkButton; }
    juce::TextButton& getRescanButton() noexcept { return rescanButton; }

    /** The selected pack's record, as the page acts on it. */
    const std::optional<CrateKitInfo>& getSelected() const noexcept { return selected; }

    /** Fills the list from the registry's current snapshot. */
    void refill();

    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void updateButtons();

    ReelhouseAudioProcessor& processor;
    DisplayLookAndFeel lookAndFeel;
    CrateKitListComponent list;
    std::optional<CrateKitInfo> selected;
    NonFocusableTextButton showInFolderButton { "Show in Folder" };
    NonFocusableTextButton rescanButton { "Rescan Cratekits" };
    NonFocusableTextButton visitLinkButton { "Visit Link" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrateKitInstalledPage)
};
