#pragma once

#include "PathListComponent.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class Preferences;
class ReelhouseAudioProcessor;

/**
    The pack browser's "User Folders" page: the extra folders scanned for packs, besides the
    factory content folder and the user pack folder, which are always scanned and never listed.
    Every change is stored in the preferences at once and starts a new scan. Message thread.
*/
class SearchPathDisplay : public juce::Component,
                          public juce::Button::Listener,
                          public PathListComponent::Listener
{
public:
    explicit SearchPathDisplay (ReelhouseAudioProcessor& processor);
    ~SearchPathDisplay() override;

    /** The list and the button (tests). */
    PathListComponent& getPathList() noexcept { return pathList; }
    juce::TextButton& getShowFolderButton() noexcept { return showFolderButton; }
    juce::String getHelpText() const { return helpLabel.getText(); }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void pathsChanged (PathListComponent& list) override;
    void selectionChanged (PathListComponent& list) override;

private:
    void updateShowFolderButton();

    ReelhouseAudioProcessor& processor;
    PathListComponent pathList;
    DisplayLookAndFeel lookAndFeel;
    NonFocusableTextButton showFolderButton { "Show Folder" };
    juce::Label helpLabel;
    std::shared_ptr<Preferences> preferences;
    bool isUpdatingFromPreferences = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchPathDisplay)
};
