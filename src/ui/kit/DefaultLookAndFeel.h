#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/**
    The process-wide default look-and-feel of the plug-in's windows. The framework asks the default
    look-and-feel, and only it, which typeface draws a font; this one answers with the embedded
    faces (Liberation Sans for the "Arial" and "Helvetica" the interface asks for, and the display
    face), so that text looks the same on every system and bold is never lost.

    Windows of their own take it too, among them the framework's file dialog that the choosers fall
    back to when the desktop offers none: its selected row and its file details are drawn so that
    they read clearly on the dark dialog.

    Every editor holds it while it lives; it installs itself as the framework's default when it is
    made and takes itself out again when the last holder lets go. Message thread.
*/
class DefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Installs this as the framework's default look-and-feel. Prefer getInstance(). */
    DefaultLookAndFeel();

    /** Takes this out as the default again, when it still is. */
    ~DefaultLookAndFeel() override;

    /** The shared default: created and installed on first use, removed with the last holder.
        Message thread. */
    static std::shared_ptr<DefaultLookAndFeel> getInstance();

    /** The embedded typeface for the font's name and style, or the framework's choice for names
        that are not embedded. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** A row of the file dialog's list: the framework's row, with the size and date of a file in
        the row's text colour, dimmed, instead of a fixed dark grey that vanished on the dark list. */
    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             juce::DirectoryContentsDisplayComponent& display) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};
