/*
 * Shows one track's sample name and, while renaming, lays a RenameTextEditor over the label.
 * refresh rereads the track and throws any field away; Return, focus loss and commitEdit write an
 * acceptable name as the track's display-name override, and Escape closes without writing. A field
 * closed from inside its own callbacks is deleted later on the message loop. Tab is passed to the
 * owning page asynchronously, so the page can commit this row and open another.
 */
#include "SampleRow.h"
#include "RenameSamples.h"
#include "core/ReelhouseAudioProcessor.h"

namespace
{
    constexpr float nameFontHeight = 15.0f;
    constexpr float labelBackgroundAlpha = 0.1f;
    constexpr float rowFillAlpha = 0.1f;
    constexpr int buttonWidth = 80;
    constexpr int labelInset = 4, labelGap = 8;
    constexpr int editorWiden = 4;
}

bool SampleRow::isAcceptableName (const juce::String& name)
{
    // "kick:1" fails because legalising removes the colon, and a 129-character name fails on
    // length alone.
    return name.isNotEmpty() && name.length() <= maxNameLength && juce::File::createLegalFileName (name) == name;
}

SampleRow::SampleRow (ReelhouseAudioProcessor& p, RenameSamples& page, int track)
    : processor (p),
      owner (&page),
      trackNumber (track),
      font ("Arial", nameFontHeight, juce::Font::plain)
{
    nameLabel.setFont (font);
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (labelBackgroundAlpha));
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    // Clicks fall through to mouseDown, which opens the field over the label.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    renameButton.addListener (this);
    renameButton.setLookAndFeel (&lookAndFeel);
    // Added hidden; refresh shows it only for editable tracks.
    addChildComponent (renameButton);
    setLookAndFeel (&lookAndFeel);
}

SampleRow::~SampleRow()
{
    // Unhooks before deleting, so a focused field going away writes nothing to the track.
    discardEditor();
    renameButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void SampleRow::refresh()
{
    auto* track = processor.getTrack (trackNumber);
    const auto location = track != nullptr ? track->getSampleLocation() : SampleLocation();
    // Empty tracks and pack samples cannot be renamed; a missing track is read as a default
    // SampleLocation.
    editable = location.kind != SampleLocation::none && location.kind != SampleLocation::pack;

    juce::String text;
    // Pack samples show their sample name with the pack's base name, and a missing track shows
    // nothing.
    if (track != nullptr && location.kind == SampleLocation::pack)
        text = track->getSampleName() + "   -- From Cratekit " + juce::String::charToString ((juce::juce_wchar) 0x60) + location.base
               + juce::String::charToString ((juce::juce_wchar) 0xb4);
    else if (track != nullptr)
        text = track->getDisplayName();

    nameLabel.setText (text, juce::dontSendNotification);
    nameLabel.setVisible (true);
    // Any open field is dropped without writing its text.
    discardEditor();
    renameButton.setVisible (editable);
    resized();
    // paint's fill depends on whether the button is visible.
    repaint();
}

void SampleRow::openEditor()
{
    // A second open, such as a click while typing, keeps the field and its text.
    if (editor != nullptr)
        return;

    editor = std::make_unique<RenameTextEditor>();
    editor->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*editor);
    editor->onTab = [this] (bool forward) { tabToAdjacentEditor (forward); };
    // The field reaches 4 pixels further left than the label.
    editor->setBounds (nameLabel.getBounds().withLeft (nameLabel.getX() - editorWiden));
    editor->setText (nameLabel.getText(), true);
    editor->setFont (font);
    editor->applyFontToAllText (font);
    // The field is hardly taller than its font: the framework's top indent would push the name
    // down out of it, so the line sits in the middle instead.
    editor->setIndents (editor->getLeftIndent(), 0);
    editor->setJustification (juce::Justification::centredLeft);
    editor->addListener (this);
    nameLabel.setVisible (false);
    // Taking the focus means that a later click elsewhere ends the edit through
    // textEditorFocusLost.
    editor->grabKeyboardFocus();
}

void SampleRow::unhookEditor()
{
    // Unhooked first: a focused field that goes tells its listener it lost the focus, which must
    // not count as leaving the field with its text.
    editor->removeListener (this);
    // Cleared too, so the unhooked field can no longer reach the page.
    editor->onTab = nullptr;
    editor->setVisible (false);
    removeChildComponent (editor.get());
    editor->setLookAndFeel (nullptr);
}

void SampleRow::discardEditor()
{
    if (editor != nullptr)
    {
        unhookEditor();
        editor.reset();
    }
}

void SampleRow::closeEditor()
{
    // The field goes after its callbacks have returned: it may be the one calling.
    if (editor != nullptr)
    {
        unhookEditor();
        // Releasing the field into a shared pointer held by an empty queued call deletes it once
        // that call has run, while editor is null at once, so getEditor reports no field.
        juce::MessageManager::callAsync ([gone = std::shared_ptr<RenameTextEditor> (editor.release())] {});
    }
    nameLabel.setVisible (true);
}

void SampleRow::accept (const juce::String& name)
{
    if (auto* track = processor.getTrack (trackNumber))
        track->setDisplayNameOverride (name);
    // Rereads the track, so the label shows the name as the track now reports it.
    refresh();
}

void SampleRow::commitEdit()
{
    if (editor == nullptr)
        return;

    // Trimmed here, unlike Return and focus loss, which test the text as typed.
    const auto name = editor->getText().trim();
    closeEditor();
    if (isAcceptableName (name))
        accept (name);
    else
        refresh();
}

void SampleRow::tabToAdjacentEditor (bool forward)
{
    // Deferred because the call comes from inside the field's keyPressed, and openAdjacentEditor
    // closes that very field; the SafePointer drops the call if the page has gone.
    juce::MessageManager::callAsync ([page = juce::Component::SafePointer<RenameSamples> (owner), track = trackNumber, forward]
    {
        if (page != nullptr)
            page->openAdjacentEditor (track, forward);
    });
}

void SampleRow::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    const auto name = field.getText();
    closeEditor();
    // An emptied field cancels quietly and the old name returns.
    if (name.isEmpty())
    {
        refresh();
        return;
    }

    if (isAcceptableName (name))
    {
        accept (name);
        return;
    }

    // A name that cannot be stored opens again as typed, for the user to correct.
    refresh();
    openEditor();
    // Set after opening, because openEditor fills the field with the old name that is shown.
    editor->setText (name, true);
}

void SampleRow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeEditor();
    refresh();
}

void SampleRow::textEditorFocusLost (juce::TextEditor& field)
{
    const auto name = field.getText();
    closeEditor();
    if (isAcceptableName (name))
        accept (name);
    else
        refresh();
}

void SampleRow::buttonClicked (juce::Button* button)
{
    if (button == &renameButton && editable)
        openEditor();
}

void SampleRow::mouseDown (const juce::MouseEvent& e)
{
    // The label ignores the mouse, so a press on its area lands here.
    if (editable && nameLabel.getBounds().contains (e.getPosition()))
        openEditor();
}

void SampleRow::paint (juce::Graphics& g)
{
    // With the button hidden, the band spans the whole row.
    const auto right = renameButton.isVisible() ? renameButton.getX() : getWidth();
    g.setColour (juce::Colours::black.withAlpha (rowFillAlpha));
    g.fillRect (0, 0, right, getHeight());
}

void SampleRow::resized()
{
    const auto buttonW = juce::jmin (getWidth(), buttonWidth);
    // The button takes 80 pixels at the right, or the whole row when it is narrower; at width 540
    // it starts at 460 and the label spans 4 to 452.
    renameButton.setBounds (getWidth() - buttonW, 0, buttonW, getHeight());
    nameLabel.setBounds (labelInset, 0, juce::jmax (0, renameButton.getX() - labelGap - labelInset), getHeight());
}
