#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** The name field of a sample row: Tab and Shift+Tab move to the next or previous row instead of
    typing a tab. Message thread. */
class RenameTextEditor : public juce::TextEditor
{
public:
    RenameTextEditor();
    ~RenameTextEditor() override;

    /** Called for Tab with true, for Shift+Tab with false. */
    std::function<void (bool forward)> onTab;

    bool keyPressed (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameTextEditor)
};
