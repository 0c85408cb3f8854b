#pragma once

#include "RenameTextEditor.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ReelhouseAudioProcessor;
class RenameSamples;

/**
    One track's line on the cassette save page: the name its sample will be stored under, and a
    RENAME button that opens a field to type a new one. Pack samples keep their pack names and
    empty tracks have nothing to rename. Message thread.
*/
class SampleRow : public juce::Component,
                  public juce::TextEditor::Listener,
                  public juce::Button::Listener
{
public:
    /** The longest name a sample can be given. */
    static constexpr int maxNameLength = 128;

    /** True when the name can be a sample's file name as it stands: not empty, at most 128
        characters, and nothing a file name cannot hold. */
    static bool isAcceptableName (const juce::String& name);

    SampleRow (ReelhouseAudioProcessor& processor, RenameSamples& owner, int trackNumber);
    ~SampleRow() override;

    /** Reads the track again: the shown name, whether it can be renamed; closes an open field. */
    void refresh();

    /** Opens the name field over the label, filled with the shown name, with the keyboard focus. */
    void openEditor();

    /** Takes the open field's text, trimmed, as the track's new name when acceptable; closes the
        field in every case. */
    void commitEdit();

    /** Asks the page to move to the next (true) or previous row's field, after this call returns. */
    void tabToAdjacentEditor (bool forward);

    bool isEditable() const noexcept { return editable; }
    RenameTextEditor* getEditor() const noexcept { return editor.get(); }
    juce::String getShownName() const { return nameLabel.getText(); }
    juce::TextButton& getRenameButton() noexcept { return renameButton; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorReturnKeyPressed (juce::TextEditor& field) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& field) override;
    void textEditorFocusLost (juce::TextEditor& field) override;

    void buttonClicked (juce::Button* button) override;

private:
    void accept (const juce::String& name);
    void closeEditor();
    void discardEditor();
    void unhookEditor();

    ReelhouseAudioProcessor& processor;
    RenameSamples* owner;
    DisplayLookAndFeel lookAndFeel;
    const int trackNumber;
    juce::Label nameLabel;
    juce::Font font;
    NonFocusableTextButton renameButton { "RENAME" };
    bool editable = false;
    std::unique_ptr<RenameTextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleRow)
};
