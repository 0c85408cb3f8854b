#pragma once

#include "ui/kit/THComponent.h"

/**
    The time scale along the top of the timeline: major ticks with "m:ss" or "m:ss.hh" labels and
    minor ticks, spaced for the page's zoom, drawn only inside the viewport's visible range. It takes
    no clicks, so a press on it reaches the pane (which pans and zooms). Message thread.
*/
class TimeRuler : public THComponent
{
public:
    TimeRuler();
    ~TimeRuler() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeRuler)
};
