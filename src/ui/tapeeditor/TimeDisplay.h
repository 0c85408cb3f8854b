#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The hint line of the tape editor: while a marker or clip is dragged, a small label (such as
    "POSITION") over the dragged time as minutes and seconds. The page writes its fields and
    repaints it. Message thread.
*/
class TimeDisplay : public juce::Component
{
public:
    TimeDisplay();
    ~TimeDisplay() override;

    void paint (juce::Graphics& g) override;

    bool shown = false;         ///< draws only while set
    float seconds = 0.0f;       ///< the time shown
    juce::String label;         ///< shown followed by ":"

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeDisplay)
};
