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

    void paint (juce::Graphics& g) override;

private:
    int stateFormatVersion = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnsupportedStateOverlay)
};
