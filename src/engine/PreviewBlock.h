#pragma once

#include <juce_core/juce_core.h>

/**
    One point of a recording pass's live waveform preview, as the tape editor draws it: the lowest
    and highest sample of at most 512 recorded samples, their mean tape position in seconds,
    whether any of them was recorded backwards, and the number of the run (a stretch recorded
    without a jump or a turn) it belongs to. A value type; any thread.
*/
struct PreviewBlock
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    float position = 0.0f;
    bool reversed = false;
    juce::int32 run = 0;
};
