/*
 * Edits a list of folders held in a FileSearchPath that also serves as the list box's model. Every
 * edit (button, delete key, folder dialog, drop, setPath) goes through changed, which refreshes
 * the list and buttons and tells the listeners. The folder dialog runs through the replaceable
 * chooseFolder, and its asynchronous answer returns to addChosenFolder. Selection changes come
 * back from the list box through selectedRowsChanged, which enables the buttons that need a
 * selected row.
 */
#include "PathListComponent.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFile.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <unistd.h>

namespace
{
    constexpr float listBackgroundAlpha = 0.02f, listOutlineAlpha = 0.1f;
    constexpr float selectedFillAlpha = 0.1f, dimmedAlpha = 0.5f;
    constexpr float rowFontHeight = 14.0f;
    constexpr int rowTextX = 4, rowTextRightMargin = 6;

    constexpr int buttonSize = 22, buttonMargin = 5, buttonRowHeight = 26;
    constexpr int arrowButtonWidth = 44, arrowButtonGap = 4;

    const juce::String packExtension { ".cratekit" };

    // The arrow is drawn in a 100 by 100 space, with a 40-wide shaft, a 100-wide head and a
    // 50-long head; the button scales it to fit.
    std::unique_ptr<juce::Drawable> makeArrow (juce::Point<float> from, juce::Point<float> to)
    {
        juce::Path arrow;
        arrow.addArrow ({ from, to }, 40.0f, 100.0f, 50.0f);
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (arrow);
        drawable->setFill (juce::Colours::black);
        return drawable;
    }

    bool isReadableFolder (const juce::File& folder)
    {
        // access returns 0 only when the folder can be both listed (read) and entered (execute).
        return ::access (folder.getFullPathName().toRawUTF8(), R_OK | X_OK) == 0;
    }
}

PathListComponent::RowText PathListComponent::describeFolder (const juce::File& folder)
{
    const auto text = folder.getFullPathName();
    // Existence is checked first, so a missing folder reads NOT FOUND rather than NO ACCESS; both
    // are drawn at half strength.
    if (! folder.exists())
        return { text + "  [NOT FOUND]", dimmedAlpha };
    if (! isReadableFolder (folder))
        return { text + "  [NO ACCESS]", dimmedAlpha };
    return { text, 1.0f };
}

PathListComponent::PathListComponent()
{
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha (listBackgroundAlpha));
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::black.withAlpha (listOutlineAlpha));
    listBox.setOutlineThickness (1);
    addAndMakeVisible (listBox);

    // Joining all four edges gives the buttons square corners.
    addButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                 | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    removeButton.setConnectedEdges (addButton.getConnectedEdgeFlags());

    const auto up = makeArrow ({ 50.0f, 100.0f }, { 50.0f, 0.0f });
    const auto down = makeArrow ({ 50.0f, 0.0f }, { 50.0f, 100.0f });
    // The buttons keep their own copies of the drawables, so the local arrows can go at the end of
    // the constructor.
    upButton.setImages (up.get());
    downButton.setImages (down.get());

    chooseFolder = [this] (const juce::File& startFolder) { openChooser (startFolder); };

    addButton.onClick = [this] { addPath(); };
    removeButton.onClick = [this] { deleteSelected(); };
    upButton.onClick = [this] { moveSelection (-1); };
    downButton.onClick = [this] { moveSelection (1); };

    for (auto* button : std::initializer_list<juce::Button*> { &addButton, &removeButton, &upButton, &downButton })
        addAndMakeVisible (*button);

    // No row is selected yet, so only + starts enabled.
    updateButtons();
}

PathListComponent::~PathListComponent()
{
    // Detaches the list box so it no longer calls this model while the object is being destroyed.
    listBox.setModel (nullptr);
}

void PathListComponent::addListener (Listener* listener)
{
    // Null is ignored, and the set keeps a listener once however often it is added.
    if (listener != nullptr)
        listeners.insert (listener);
}

void PathListComponent::removeListener (Listener* listener)
{
    listeners.erase (listener);
}

void PathListComponent::setPath (const juce::FileSearchPath& newPath)
{
    // Equal folders in string form mean no change, so setting the same list again notifies nobody.
    if (newPath.toString() == path.toString())
        return;

    path = newPath;
    changed();
}

void PathListComponent::changed()
{
    listBox.updateContent();
    listBox.repaint();
    updateButtons();

    // A copy: a listener may remove itself.
    const auto toTell = listeners;
    // Listeners hear after the list and buttons are already up to date.
    for (auto* listener : toTell)
        listener->pathsChanged (*this);
}

void PathListComponent::updateButtons()
{
    const auto anySelected = listBox.getNumSelectedRows() > 0;
    removeButton.setEnabled (anySelected);
    upButton.setEnabled (anySelected);
    downButton.setEnabled (anySelected);
    // Adding never needs a selection; remove and move need one.
    addButton.setEnabled (true);
}

void PathListComponent::addPath()
{
    chooseFolder (getBrowseStartFolder());
}

juce::File PathListComponent::getBrowseStartFolder() const
{
    if (defaultBrowseTarget != juce::File())
        return defaultBrowseTarget;

    // The working folder of a plug-in is the host's business (often "/"), never a place the user
    // keeps packs: an empty list starts where the user's own files are.
    if (path.getNumPaths() > 0 && path[0].isDirectory())
        return path[0];

    return PlatformPaths::getUserHomeFolder();
}

void PathListComponent::openChooser (const juce::File& startFolder)
{
    // The chooser lives in a member while the dialog is open; the SafePointer drops the answer if
    // the list is gone.
    chooser = std::make_unique<juce::FileChooser> ("Add a folder...", startFolder, "*");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe = juce::Component::SafePointer<PathListComponent> (this)] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr)
                                  safe->addChosenFolder (fc.getResult());
                          });
}

void PathListComponent::addChosenFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return;

    const auto row = listBox.getSelectedRow();
    // With row 1 of three selected, the new folder becomes row 1 and the old row 1 moves to 2;
    // with none selected (-1) it goes to the end.
    path.add (folder, row >= 0 ? row : path.getNumPaths());
    changed();
}

void PathListComponent::deleteSelected()
{
    deleteKeyPressed (listBox.getSelectedRow());
    changed();
}

void PathListComponent::deleteKeyPressed (int row)
{
    // No selection (-1) or a stale row does nothing.
    if (! juce::isPositiveAndBelow (row, path.getNumPaths()))
        return;

    path.remove (row);
    changed();
}

void PathListComponent::moveSelection (int step)
{
    const auto row = listBox.getSelectedRow();
    if (row < 0 || path.getNumPaths() == 0)
        return;

    // The target is clamped to the list: row 0 with step -1 stays 0 and returns early, so the ends
    // do nothing.
    const auto target = juce::jlimit (0, path.getNumPaths() - 1, row + step);
    if (target == row)
        return;

    const auto folder = path[row];
    path.remove (row);
    path.add (folder, target);
    // Reselecting keeps the highlight on the moved folder, and the list box reports that as a
    // selection change too.
    listBox.selectRow (target);
    changed();
}

juce::File PathListComponent::getSelectedFolder() const
{
    const auto row = listBox.getSelectedRow();
    // The range check also covers no selection (-1).
    return juce::isPositiveAndBelow (row, path.getNumPaths()) ? path[row] : juce::File();
}

bool PathListComponent::isSelectedFolderOpenable() const
{
    return getSelectedFolder().isDirectory();
}

void PathListComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}

void PathListComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto buttonY = h - buttonRowHeight;

    // The list is inset 2 pixels and leaves the bottom 31 pixels for the button row.
    listBox.setBounds (2, 2, w - 4, h - 31);
    addButton.setBounds (buttonMargin, buttonY, buttonSize, buttonSize);
    removeButton.setBounds (addButton.getRight(), buttonY, buttonSize, buttonSize);
    // The arrows are right-aligned: for width 300, down starts at 251 and up at 203.
    downButton.setBounds (w - buttonMargin - arrowButtonWidth, buttonY, arrowButtonWidth, buttonSize);
    upButton.setBounds (downButton.getX() - arrowButtonGap - arrowButtonWidth, buttonY, arrowButtonWidth, buttonSize);
}

int PathListComponent::getNumRows()
{
    return path.getNumPaths();
}

void PathListComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The selection fill is drawn before the range check, so a selected row is highlighted even
    // when it has no folder to show.
    if (rowIsSelected)
        g.fillAll (juce::Colours::black.withAlpha (selectedFillAlpha));

    if (! juce::isPositiveAndBelow (rowNumber, path.getNumPaths()))
        return;

    // The folder's state is checked on every paint, so the marker follows the disk.
    const auto row = describeFolder (path[rowNumber]);
    g.setColour (juce::Colours::black.withAlpha (row.alpha));
    g.setFont (juce::Font ("Arial", rowFontHeight, juce::Font::plain));
    g.drawText (row.text, rowTextX, 0, width - rowTextRightMargin, height, juce::Justification::centredLeft, true);
}

void PathListComponent::selectedRowsChanged (int)
{
    updateButtons();

    const auto toTell = listeners;
    for (auto* listener : toTell)
        listener->selectionChanged (*this);
}

bool PathListComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    // Every drag is accepted; filesDropped decides what to keep.
    return true;
}

void PathListComponent::filesDropped (const juce::StringArray& files, int, int y)
{
    // Inserted from the last to the first at one row, so the dropped folders keep their order.
    auto row = listBox.getRowContainingPosition (0, y - listBox.getY());
    if (row < 0 || row > path.getNumPaths())
        row = path.getNumPaths();

    for (int i = files.size(); --i >= 0;)
    {
        const juce::File dropped (files[i]);
        juce::File folder;
        // A folder is added as it is, and a regular ".cratekit" file adds the folder that holds
        // it; anything else is skipped.
        if (dropped.isDirectory())
            folder = dropped;
        else if (dropped.getFileExtension() == packExtension && RegularFile::isRegularFile (dropped))
            folder = dropped.getParentDirectory();
        else
            continue;

        path.add (folder, row);
        // Listeners hear once per folder added.
        changed();
    }
}
