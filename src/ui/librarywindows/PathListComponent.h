#pragma once

#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <unordered_set>

/**
    An editable list of folders: add (through the folder dialog), remove, move up and down, and
    folders or ".cratekit" files dragged in from the file manager. Listeners hear of every change
    of the folders and of the selection. Message thread.
*/
class PathListComponent : public juce::Component,
                          public juce::SettableTooltipClient,
                          public juce::FileDragAndDropTarget,
                          public juce::ListBoxModel
{
public:
    /** Told of changes; both callbacks do nothing by default. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pathsChanged (PathListComponent&) {}
        virtual void selectionChanged (PathListComponent&) {}
    };

    /** How a folder's row reads: its path, marked when it is missing or cannot be read, and how
        strongly it is drawn. */
    struct RowText
    {
        juce::String text;
        float alpha = 1.0f;
    };
    static RowText describeFolder (const juce::File& folder);

    PathListComponent();
    ~PathListComponent() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Takes the folders when they differ from the listed ones, and reports the change. */
    void setPath (const juce::FileSearchPath& newPath);
    const juce::FileSearchPath& getPath() const noexcept { return path; }

    /** Refreshes the list and the buttons and tells the listeners that the folders changed. */
    void changed();

    /** Opens the folder dialog (through chooseFolder) at getBrowseStartFolder. */
    void addPath();

    /** Where the folder dialog starts: defaultBrowseTarget when set, else the first listed folder
        when it exists, else the user's home folder. */
    juce::File getBrowseStartFolder() const;

    /** Opens the folder dialog at the start folder; by default the desktop's own, which hands a
        chosen folder to addChosenFolder. Tests put their own in place. */
    std::function<void (const juce::File& startFolder)> chooseFolder;

    /** Inserts the folder before the selected row (at the end when none is selected); an empty
        file (a cancelled dialog) changes nothing. */
    void addChosenFolder (const juce::File& folder);

    /** Removes the selected folder. */
    void deleteSelected();

    /** Moves the selected folder one row up (-1) or down (+1), within the list. */
    void moveSelection (int step);

    /** The selected row's folder, or an empty file; whether it exists as a folder. */
    juce::File getSelectedFolder() const;
    bool isSelectedFolderOpenable() const;

    /** The folder dialog's start when set. */
    juce::File defaultBrowseTarget;

    /** The list box and the buttons (tests). */
    juce::ListBox& getListBox() noexcept { return listBox; }
    juce::Button& getAddButton() noexcept { return addButton; }
    juce::Button& getRemoveButton() noexcept { return removeButton; }
    juce::Button& getUpButton() noexcept { return upButton; }
    juce::Button& getDownButton() noexcept { return downButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void updateButtons();
    void openChooser (const juce::File& startFolder);

    juce::FileSearchPath path;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::ListBox listBox { {}, this };
    NonFocusableTextButton addButton { "+" }, removeButton { "-" };
    juce::DrawableButton upButton { {}, juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton downButton { {}, juce::DrawableButton::ImageOnButtonBackground };
    std::unordered_set<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PathListComponent)
};
