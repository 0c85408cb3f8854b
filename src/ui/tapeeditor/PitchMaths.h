#pragma once

#include <juce_core/juce_core.h>

/**
    The arithmetic of the track controls' pitch drag, apart from any window: pitch ratios and
    semitones (with cent resolution), the drag's step with its sticky zone at 0 and its limits, the
    clip offset that keeps the clip aligned on the tape, and the value text. Any thread.
*/
namespace PitchMaths
{
    /** The pitch limits, in semitones. */
    inline constexpr float maxSemitones = 24.0f;

    /** Semitones of a pitch ratio, rounded to hundredths (a cent). */
    float semitonesFromRatio (float ratio);

    /** The pitch ratio of semitones, taken to whole cents. */
    float ratioFromSemitones (float semitones);

    /** Where a drag stands after one move. */
    struct DragStep
    {
        float value = 0.0f;         ///< the new pitch in semitones
        float accumulator = 0.0f;   ///< the drag amount, brought back within the limits
    };

    /** One move of a drag by dy pixels upwards: whole semitones at 4 pixels each (centsMode false)
        or cents at 20 pixels per semitone; Shift makes both five times finer. Crossing 0 holds at 0
        for half a semitone unless the command key is held; the value stays within -24..+24. */
    DragStep dragStep (float accumulator, float dy, bool centsMode, bool shift, bool command, float semitonesAtPress);

    /** The clip offset that keeps the clip where it was on the tape after a repitch from
        pitchAtPress to newRatio; start is the clip's start on the tape. */
    float alignedOffset (float start, float offsetAtPress, float pitchAtPress, float newRatio);

    /** The ratio a reset gives: 1 for the semitone box, the whole semitones for the cent box. */
    float resetRatio (bool semitoneBox, float semitones);

    /** "Track 1 Pitch: +1.00", "Track 2 Pitch: -0.50", "Track 3 Pitch:  0.00". */
    juce::String valueText (int track, float semitones);
}
