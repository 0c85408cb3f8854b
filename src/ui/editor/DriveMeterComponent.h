#pragma once

#include "base/LevelMeterSource.h"
#include <juce_gui_basics/juce_gui_basics.h>

/**
    A track strip's drive lamp: a red glow under a glass highlight ("DriveShine.png") that lights
    as the track's drive stage runs hot. It stays dark up to a level of 0.5 and is fully lit from
    1.0. It takes no clicks; a 30 Hz timer repaints the whole lamp when the glow's shade differs from
    the one it last asked to be painted, which every paint draws (so a paint that a neighbour's
    repaint clips to part of the lamp never shows another). The levels are read without a lock (a
    stale value only shows for one frame). Message thread.
*/
class DriveMeterComponent : public juce::Component,
                            private juce::Timer
{
public:
    /** The lamp's size on the strip. */
    static constexpr int size = 8;

    /** A lamp over the track's drive meter source, which must outlive it. */
    explicit DriveMeterComponent (const LevelMeterSource& source);
    ~DriveMeterComponent() override;

    /** The glow's alpha for a linear level (the mean of both channels, 1.0 full scale): 0 up to
        0.5, rising to 1 at 1.0. Any thread. */
    static float getBrightness (float level) noexcept;

    /** The glow's alpha for the source's current levels. */
    float getCurrentBrightness() const noexcept;

    /** Repaints the whole lamp when the glow for the current levels differs from the one it last
        asked to be painted. The timer calls it. */
    void update();

    /** Draws the glow that update last asked for (dark on a new lamp) under the highlight. */
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { update(); }
    juce::Colour getCurrentGlow() const noexcept;

    const LevelMeterSource& source;
    const juce::Image shine;
    juce::Colour shownGlow;  // the glow last asked to be painted over the whole lamp, which paint draws

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveMeterComponent)
};
