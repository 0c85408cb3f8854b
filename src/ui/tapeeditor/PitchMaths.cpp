/*
 * Converts between playback ratios and semitones rounded to hundredths, and turns vertical mouse
 * travel into pitch steps with a sticky zone around 0. It also computes the loop offset that keeps
 * alignment when the ratio changes, the ratio a reset returns to, and the text shown for a value.
 */
#include "PitchMaths.h"

#include <cmath>

namespace PitchMaths
{
namespace
{
    constexpr double centsPerNaturalLog = 1731.23;      // 1200 / ln 2, in hundredths of a semitone
    constexpr float semitonePerPixel = 0.25f;
    constexpr float centsPerPixel = 0.05f;
    constexpr float shiftFactor = 0.2f;
    constexpr float stickyZone = 0.5f;
    constexpr float signThreshold = 0.005f;
}

float semitonesFromRatio (float ratio)
{
    // A ratio of 0 or less, NaN or infinity gives 0.
    if (! (ratio > 0.0f) || ! std::isfinite (ratio))
        return 0.0f;

    // Example: a ratio of 2 gives ln 2 x 1731.23 ≈ 1200.0, which rounds to 1200 hundredths, i.e.
    // 12.00 semitones.
    return (float) (std::round (std::log ((double) ratio) * centsPerNaturalLog) * 0.01);
}

float ratioFromSemitones (float semitones)
{
    // Example: 7.004 semitones round to 700 hundredths, giving 2^(7/12) ≈ 1.498.
    return (float) std::pow (2.0, std::round ((double) semitones * 100.0) * 0.01 / 12.0);
}

DragStep dragStep (float accumulator, float dy, bool centsMode, bool shift, bool command, float s)
{
    const auto f = shift ? shiftFactor : 1.0f;
    // With shift, semitone travel is scaled by 0.2 and cents travel by 0.2 x 0.2 = 0.04. Example:
    // dy 10 adds 2.5 semitones, or 0.5 with shift.
    accumulator += centsMode ? centsPerPixel * f * f * dy : semitonePerPixel * f * dy;

    // The sticky zone is built into the travel: half a semitone more upwards from 0 and above.
    const auto b = command ? 0.0f : stickyZone;
    // A pitch above 0 gets the full bias, a pitch of exactly 0 gets half of it, and a pitch below
    // 0 gets none.
    const auto bias = s > 0.0f ? b : (s == 0.0f ? b / 2.0f : 0.0f);
    const auto t = juce::jlimit (-maxSemitones, maxSemitones + b, accumulator + s + bias);

    DragStep step;
    // Storing the clamped t back, minus s and the bias, means travel past either limit is not
    // kept, so reversing the drag takes effect at once.
    step.accumulator = t - s - bias;

    auto n = t;
    // Example: t = 0.3 lies inside the zone and gives 0. t = 1.7 gives 1.2, which rounds to 1 in
    // semitone mode.
    if (! command && t >= 0.0f)
        n = t <= stickyZone ? 0.0f : t - stickyZone;

    n = juce::jlimit (-maxSemitones, maxSemitones, n);
    step.value = centsMode ? n : std::round (n);
    return step;
}

float alignedOffset (float start, float offsetAtPress, float pitchAtPress, float newRatio)
{
    // Scales the distance from the start by the ratio change. Example: start 0, offset 2, pitch 1
    // and a new ratio of 2 give an offset of 1.
    return start + (offsetAtPress - start) * pitchAtPress / newRatio;
}

float resetRatio (bool semitoneBox, float semitones)
{
    // Outside the semitone box, the cents are dropped. Example: 7.6 semitones become 7, so the
    // ratio is 2^(7/12).
    return semitoneBox ? 1.0f : (float) std::pow (2.0, std::trunc ((double) semitones) / 12.0);
}

juce::String valueText (int track, float semitones)
{
    // Example: track 2 at -3.456 semitones gives 346 hundredths and the text "Track 2 Pitch:
    // -3.46". Values within ±0.005 get a space instead of a sign.
    const auto hundredths = (int) std::lround (std::abs (semitones) * 100.0f);
    const auto sign = semitones > signThreshold ? "+" : (semitones < -signThreshold ? "-" : " ");
    return "Track " + juce::String (track) + " Pitch: " + sign
           + juce::String::formatted ("%i.%02i", hundredths / 100, hundredths % 100);
}
}
