/*
 * Edits the extra folders scanned for packs. Each time the page is shown, it loads the stored
 * search path, minus the default folders, into a PathListComponent. Each change the user makes is
 * cleaned, stored in the preferences and followed by a rescan. isUpdatingFromPreferences marks
 * list changes the page makes itself, so they are not stored again. The Show Folder button is
 * enabled only while the selected folder can be opened.
 */
#include "SearchPathDisplay.h"
#include "base/Preferences.h"
#include "core/ReelhouseAudioProcessor.h"
#include "library/CrateKitRegistry.h"
#include "platform/DesktopServices.h"

namespace
{
    const juce::Rectangle<int> listBounds { 50, 132, 620, 218 };
    const juce::Rectangle<int> helpBounds { 700, 132, 190, 145 };
    constexpr int showFolderWidth = 150, showFolderHeight = 30;
    const juce::Rectangle<int> headerBounds { 56, 112, 620, 18 };
    constexpr float headerAlpha = 0.75f;

    juce::String helpText()
    {
        return "Add folders where Spoolwick should look for Cratekits.\n\nUse '+' or drag folders in from "
               + juce::String ("your file manager") + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 changes apply immediately."));
    }
}

SearchPathDisplay::SearchPathDisplay (ReelhouseAudioProcessor& p)
    : processor (p)
{
    // Disabled until a selection is known; visibilityChanged and the list callbacks update it.
    showFolderButton.setEnabled (false);
    helpLabel.setText (helpText(), juce::dontSendNotification);
    helpLabel.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    helpLabel.setJustificationType (juce::Justification::topLeft);
    helpLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    helpLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (pathList);
    addAndMakeVisible (showFolderButton);
    addAndMakeVisible (helpLabel);
    pathList.addListener (this);
    showFolderButton.addListener (this);

    // Held for the page's lifetime and released last in the destructor.
    preferences = Preferences::getInstance();
    setLookAndFeel (&lookAndFeel);
}

SearchPathDisplay::~SearchPathDisplay()
{
    pathList.removeListener (this);
    setLookAndFeel (nullptr);
    preferences.reset();
}

void SearchPathDisplay::updateShowFolderButton()
{
    showFolderButton.setEnabled (pathList.isSelectedFolderOpenable());
}

void SearchPathDisplay::visibilityChanged()
{
    if (! isVisible())
        return;

    // setPath reports back through pathsChanged; the flag stops that echo from being stored and
    // rescanned.
    isUpdatingFromPreferences = true;
    pathList.setPath (CrateKitRegistry::removeDefaultFolders (preferences->getSearchPath()));
    isUpdatingFromPreferences = false;
    updateShowFolderButton();
}

void SearchPathDisplay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (headerAlpha));
    g.setFont (juce::Font ("Arial", 12.0f, juce::Font::bold));
    g.drawText ("User Folder", headerBounds, juce::Justification::centredLeft, true);
}

void SearchPathDisplay::resized()
{
    pathList.setBounds (listBounds);
    helpLabel.setBounds (helpBounds);
    // The button sits at the bottom of the help area, at y 277 - 30 = 247.
    showFolderButton.setBounds (helpBounds.getX(), helpBounds.getBottom() - showFolderHeight, showFolderWidth, showFolderHeight);
}

void SearchPathDisplay::buttonClicked (juce::Button* button)
{
    // Checked again at click time, not only when the enabled state was set.
    if (button == &showFolderButton && pathList.isSelectedFolderOpenable())
        DesktopServices::getInstance().openFolder (pathList.getSelectedFolder());
}

void SearchPathDisplay::pathsChanged (PathListComponent& list)
{
    updateShowFolderButton();
    // The button still follows the list while the page fills it.
    if (isUpdatingFromPreferences)
        return;

    // The default folders are always scanned and never listed; a folder listed twice is kept once.
    const auto cleaned = CrateKitRegistry::removeDefaultFolders (list.getPath());
    // The list is rewritten only when cleaning changed something, compared by string form; the
    // flag keeps the rewrite from coming back here as a user edit.
    if (cleaned.toString() != list.getPath().toString())
    {
        isUpdatingFromPreferences = true;
        list.setPath (cleaned);
        isUpdatingFromPreferences = false;
    }

    // Every change is stored and rescanned at once, with no batching.
    preferences->setSearchPath (list.getPath());
    processor.rescanCrateKits();
}

void SearchPathDisplay::selectionChanged (PathListComponent&)
{
    updateShowFolderButton();
}
