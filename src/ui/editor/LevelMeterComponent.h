#pragma once

#include "base/LevelMeterSource.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>

/**
    The LED meter of a LevelMeterSource: a column of LEDs lit from the bottom, green, then amber
    from amberFrom, red from redFrom. A mono meter shows the mean of the two channels in one column;
    a stereo meter shows the left level at x 0 and the right at the right column's x. The number of
    LEDs lit is (20 log10(level) + referenceOffsetDb) x ledsPerDb + amberFrom, so amberFrom LEDs
    light at the reference level. Silence, and any level that is not a positive finite number, lights
    nothing.

    A 30 Hz timer repaints the whole meter when the number of LEDs lit in a column differs from the
    one it last asked to be painted; paint draws those asked-for LEDs, so a paint that a neighbour's
    repaint clips to part of the meter never shows others. The levels are read without a lock (a
    stale value only shows for one frame). Message thread.
*/
class LevelMeterComponent : public juce::Component,
                            private juce::Timer
{
public:
    /** A meter of that source, with the default settings (mono, 15 LEDs: 9 x 102 pixels). */
    explicit LevelMeterComponent (const LevelMeterSource& source);
    ~LevelMeterComponent() override;

    // Settings; those that change the shape also size the meter again.
    void setMono (bool shouldBeMono)                 { mono = shouldBeMono; updateSize(); }
    void setNumLeds (int leds)                       { numLeds = juce::jmax (0, leds); updateSize(); }
    void setThresholds (int red, int amber)          { redFrom = red; amberFrom = amber; }
    void setRightColumnX (int x)                     { columnX = x; updateSize(); }
    void setLedPitch (int pitch)                     { ledPitch = pitch; updateSize(); }
    void setLedWidth (int width)                     { ledWidth = width; updateSize(); }
    void setLedHeight (int height)                   { ledHeight = height; updateSize(); }
    void setScaling (float offsetDb, float perDb)    { referenceOffsetDb = offsetDb; ledsPerDb = perDb; }

    /** The number of LEDs lit for a linear level (1.0 full scale), 0 to numLeds. */
    int countLitLeds (float level) const noexcept;

    /** The colour of LED 0 (bottom) and up. */
    juce::Colour getLedColour (int led) const noexcept;

    /** The levels the columns show now: left (or the mean when mono) and right. */
    std::pair<float, float> getColumnLevels() const noexcept;

    /** The LEDs lit in the columns for the levels now: left (or mono) and right (0 when mono). */
    std::pair<int, int> getLitLeds() const noexcept;

    /** Repaints the whole meter when the LEDs lit for the levels now differ from those it last
        asked to be painted. The timer calls it. */
    void update();

    /** Draws the LEDs that update last asked for (none on a new meter). */
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { update(); }
    void updateSize();
    void paintColumn (juce::Graphics& g, int x, int lit) const;

    const LevelMeterSource& source;
    bool mono = true;
    int numLeds = 15;
    int redFrom = 14;
    int amberFrom = 11;
    int columnX = 0;
    int ledPitch = 7;
    int ledWidth = 9;
    int ledHeight = 4;
    float referenceOffsetDb = 18.0f;
    float ledsPerDb = 0.25f;
    // The LEDs last asked to be painted over the whole meter, and so those that every paint, whole
    // or clipped, draws; a new meter is transparent: nothing lit.
    std::pair<int, int> shownLeds { 0, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
