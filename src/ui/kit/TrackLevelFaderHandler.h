#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Hears when the level faders of the tracks are touched and let go: the main area runs the
    automatic crossfade between the tracks from these calls. Message thread.
*/
class TrackLevelFaderHandler
{
public:
    virtual ~TrackLevelFaderHandler() = default;

    /** The level fader of track 1 to 4 was touched (a press or a double-click), with those keys. */
    virtual void trackLevelFaderTouched (int track, juce::ModifierKeys modifiers) = 0;

    /** That fader was let go. */
    virtual void trackLevelFaderReleased (int track) = 0;

    /** The keys held during that fader's drag changed. */
    virtual void trackLevelFaderModifiersChanged (int track, juce::ModifierKeys modifiers) = 0;
};
