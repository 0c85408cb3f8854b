/*
 * Consumes Tab in a name field and reports it through onTab, true for plain Tab and false with
 * Shift; every other key behaves as in TextEditor.
 */
#include "RenameTextEditor.h"

RenameTextEditor::RenameTextEditor() = default;
RenameTextEditor::~RenameTextEditor() = default;

bool RenameTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        if (onTab != nullptr)
            onTab (! key.getModifiers().isShiftDown());
        return true;
    }

    return juce::TextEditor::keyPressed (key);
}
