/*
 * Runs the cassette save page: it builds one SampleRow per track, records each track's name
 * override and sample location when the page appears, and puts those names back when the page is
 * hidden or destroyed. SAVE commits any open fields, then calls chooseFile with a proposed file;
 * the default hook opens an asynchronous chooser whose result reaches saveChosen. A successful
 * save records the current names before closing, so the restore that follows keeps them. Tab on
 * the page opens the first editable field, while Tab inside a field travels between rows through
 * openAdjacentEditor.
 */
#include "RenameSamples.h"
#include "core/EditorView.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    // Also the number of slots in rememberedNames, which holds one per track, so the two must
    // agree.
    constexpr int numRows = 4;
    const juce::Rectangle<int> titleBounds { 50, 90, 225, 30 };
    const juce::Rectangle<int> infoBounds { 50, 125, 225, 160 };
    // Each further row sits rowPitch pixels lower, so the row tops are at 125, 155, 185 and 215.
    const juce::Rectangle<int> firstRowBounds { 350, 125, 540, 20 };
    constexpr int rowPitch = 30;
    const juce::Rectangle<int> cancelBounds { 728, 320, 80, 30 };
    const juce::Rectangle<int> saveBounds { 810, 320, 80, 30 };

    // Serves both as the chooser's filter, "*.cassette", and as the suffix of the proposed file.
    const juce::String cassetteExtension { ".cassette" };
}

RenameSamples::RenameSamples (ReelhouseAudioProcessor& p)
    : processor (p),
      background (GUIAssets::getImage ("LumaframeBG.png"))
{
    titleLabel.setText ("Save Cassette", juce::dontSendNotification);
    titleLabel.setFont (juce::Font ("Arial", 20.0f, juce::Font::bold));
    infoLabel.setText ("Here you have the chance to rename your samples (unless they are from a Cratekit) before you save your cassette.\n\n"
                       "The samples are saved inside the cassette file so you can easily share the patch or move it between different computers.",
                       juce::dontSendNotification);
    infoLabel.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
    infoLabel.setJustificationType (juce::Justification::topLeft);
    for (auto* label : { &titleLabel, &infoLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (*label);
    }

    for (auto* button : { &cancelButton, &saveButton })
    {
        // The destructor clears these look-and-feel pointers again before the page's lookAndFeel
        // member goes.
        button->setLookAndFeel (&lookAndFeel);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Tracks are numbered from 1, so rows[i] belongs to track i + 1, and every index taken from a
    // track number subtracts one.
    for (int track = 1; track <= numRows; ++track)
    {
        rows.push_back (std::make_unique<SampleRow> (processor, *this, track));
        addAndMakeVisible (*rows.back());
    }

    showWarning = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
    // The dialog this opens hands its result back through a SafePointer, not through this capture
    // directly.
    chooseFile = [this] (const juce::File& proposed) { openSaveDialog (proposed); };

    setWantsKeyboardFocus (true);
    setLookAndFeel (&lookAndFeel);
    setSize (background.getWidth() / 2, background.getHeight() / 2);
}

RenameSamples::~RenameSamples()
{
    // The window may close while the page shows: names typed but not saved go back here too.
    restoreDisplayNames();
    // The chooser's callback holds a SafePointer, so a result arriving after the page is gone is
    // dropped.
    chooser.reset();
    rows.clear();
    for (auto* button : { &cancelButton, &saveButton })
        button->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void RenameSamples::refresh()
{
    for (auto& row : rows)
        row->refresh();
}

// A track for which getTrack returns null leaves its slot as it was.
void RenameSamples::rememberDisplayNames()
{
    for (int track = 1; track <= numRows; ++track)
        if (auto* t = processor.getTrack (track))
            rememberedNames[(size_t) track - 1] = RememberedName { t->getDisplayNameOverride(), t->getSampleLocation() };
}

void RenameSamples::restoreDisplayNames()
{
    // A name goes back only to the sample it belonged to: an undo or a host state may have put
    // another sample on the track meanwhile.
    for (int track = 1; track <= numRows; ++track)
    {
        auto& remembered = rememberedNames[(size_t) track - 1];
        auto* t = processor.getTrack (track);
        if (remembered.has_value() && t != nullptr && t->getSampleLocation() == remembered->location)
            t->setDisplayNameOverride (remembered->name);
        // Slots are emptied after use, so a second restore, such as hiding followed by
        // destruction, changes nothing.
        remembered.reset();
    }
}

void RenameSamples::visibilityChanged()
{
    // Showing records the names to return to; hiding puts them back.
    if (isVisible())
    {
        rememberDisplayNames();
        // Only a page actually on screen takes the focus, so that a plain Tab reaches keyPressed.
        if (isShowing())
            grabKeyboardFocus();
    }
    else
    {
        restoreDisplayNames();
    }
}

void RenameSamples::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

bool RenameSamples::keyPressed (const juce::KeyPress& key)
{
    const auto anyModifier = key.getModifiers().isAnyModifierKeyDown();
    if (key.getKeyCode() != juce::KeyPress::tabKey || anyModifier)
        return false;

    // With a field open, the field's own Tab handling moves between rows instead.
    for (auto& row : rows)
        if (row->getEditor() != nullptr)
            return false;

    // Example: tracks 1 and 2 are empty and track 3 holds a user sample, so Tab opens row 3's
    // field.
    for (auto& row : rows)
    {
        if (row->isEditable())
        {
            row->openEditor();
            return true;
        }
    }
    return false;
}

void RenameSamples::resized()
{
    titleLabel.setBounds (titleBounds);
    infoLabel.setBounds (infoBounds);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (firstRowBounds.translated (0, rowPitch * (int) i));
    cancelButton.setBounds (cancelBounds);
    saveButton.setBounds (saveBounds);
}

void RenameSamples::openAdjacentEditor (int trackNumber, bool forward)
{
    const auto count = (int) rows.size();
    if (! isVisible() || trackNumber < 1 || trackNumber > count)
        return;

    auto& current = *rows[(size_t) trackNumber - 1];
    // A Tab queued from a field that has since closed finds no editor and does nothing.
    if (current.getEditor() == nullptr)
        return;

    current.commitEdit();

    const auto step = forward ? 1 : -1;
    for (int i = 1; i <= count; ++i)
    {
        // Wraps in both directions: backward from track 1 gives ((0 - 1) % 4 + 4) % 4 = 3, track
        // 4; forward from track 4 gives index 0. At i equal to count the loop reaches the current
        // row again, so a single editable row reopens its own field.
        const auto index = ((trackNumber - 1 + step * i) % count + count) % count;
        if (rows[(size_t) index]->isEditable())
        {
            rows[(size_t) index]->openEditor();
            return;
        }
    }
}

juce::File RenameSamples::getProposedFile() const
{
    // Trimmed before and after legalising, since removed characters can leave spaces at the ends;
    // a name made only of characters a file name cannot hold becomes "Untitled".
    auto name = juce::File::createLegalFileName (processor.getProgramName (0).trim()).trim();
    if (name.isEmpty())
        name = "Untitled";
    return processor.getLastCassetteFolder().getChildFile (name + cassetteExtension);
}

void RenameSamples::openSaveDialog (const juce::File& proposed)
{
    // Held as a member because the asynchronous dialog needs its chooser alive until the callback
    // runs.
    chooser = std::make_unique<juce::FileChooser> ("Save cassette", proposed, "*" + cassetteExtension);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [page = juce::Component::SafePointer<RenameSamples> (this)] (const juce::FileChooser& fc)
                          {
                              if (page != nullptr)
                                  page->saveChosen (fc.getResult());
                          });
}

void RenameSamples::saveChosen (const juce::File& file)
{
    // A default File is what the dialog yields when cancelled.
    if (file == juce::File())
        return;

    // On failure the page stays open with the typed names still on the tracks, so the user can try
    // again.
    if (! processor.saveCassette (file))
    {
        showWarning ("Failed to save cassette", "Something went wrong trying to save your cassette, please check file names and samples.");
        return;
    }

    // The saved names become the ones to return to, so hiding the page afterwards keeps them.
    rememberDisplayNames();
    chooser.reset();
    processor.closeOverlay (EditorView::saveCassette);
}

void RenameSamples::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        // refresh throws open fields away without writing them; hiding the page then restores the
        // recorded names.
        refresh();
        chooser.reset();
        processor.closeOverlay (EditorView::saveCassette);
    }
    else if (button == &saveButton)
    {
        // Open fields are committed first, so their text is on the tracks before the file is
        // written.
        for (auto& row : rows)
            row->commitEdit();
        chooseFile (getProposedFile());
    }
}
