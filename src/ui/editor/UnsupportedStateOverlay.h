#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The cover over the whole window while the host has handed over a session in a newer state
    format than this build reads: it says so, names the version, and takes every click, so nothing
    beneath it can be changed. Message thread.
*/
class UnsupportedStateOverlay : public juce::Component
{
public:
    /** The highest state format this build reads. */
    static constexpr int highestSupportedStateFormat = 2;

    UnsupportedStateOverlay();
    ~UnsupportedStateOverlay() override;

    /** Stores the state format version to report and repaints, when it differs. */
    void setStateFormatVersion (int version);

    /** The version reported; 0 until set. */
    int getStateFormatVersion() const noexcept { return stateFormatVersion; }

    /** The headline, "A newer Spoolwick version is required". */
    static juce::String getTitle();

    /** The explanation for that state format version. */
    static juce::String getMessage (int version);

    /** The width at which the explanation is wrapped: the narrowest that needs no more lines than
        the whole text column, so that the lines come out even and no word is left alone on a
        paragraph's last line. */
    static int getMessageWidth (int version);

    /** The explanation's font. */
    static juce::Font getMessageFont();

    /** The explanation's area in a cover of that size, for the version, and the text column that
        holds it. */
    static juce::Rectangle<int> getMessageArea (juce::Rectangle<int> coverBounds, int version);

    void paint (juce::Graphics& g) override;

private:
    int stateFormatVersion = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnsupportedStateOverlay)
};
