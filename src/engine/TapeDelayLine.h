#pragma once

#include "StereoSpread.h"
#include "SendEffectTilt.h"

#include <cstddef>
#include <vector>

/**
    The tape-echo send effect: a stereo pair of delay lines whose delay time glides smoothly to each
    new setting (so changing the time pitches the echoes, as on a tape machine), with feedback and the
    bipolar tilt inside the feedback loop, so every repeat is tilted once more.

    Delay times under 2 ms switch the echo off: the effect then passes its (tilted) input straight
    through and fades its lines to silence within 10 ms; when the time rises again the line input
    fades back in over 10 ms, so neither change clicks.

    The processor calls process once per 32-sample step on its delay bus, in place. Both lines are
    allocated in the constructor; nothing allocates afterwards. A delay time, feedback, tilt or spread
    that is not a finite number is ignored, an input sample that is not finite is taken as silence, and
    the output is always finite.

    Threads: construct and prepare outside the audio callback (the processor's constructor and
    prepareToPlay), never while process runs; everything else on the audio thread.
*/
class TapeDelayLine
{
public:
    /** Length of each line in samples: 4.35 s at 44.1 kHz, 1 s at 192 kHz. */
    static constexpr std::size_t lineSamples = 192000;

    /** The longest delay in samples. Two short of the line, so that every point the interpolation
        reads around the longest delay was written within one trip round the line. */
    static constexpr float maxDelaySamples = static_cast<float> (lineSamples - 2);

    /** Silent lines, no delay, no feedback, no tilt, spread 0 (dry only), coefficients for 44.1 kHz. */
    TapeDelayLine();

    /** Sets the glide rate, the fade length (10 ms), the activity threshold (2 ms) and the tilt's
        corners for the sample rate in hertz. Keeps the lines and the settings. A rate that is not a
        finite number above zero is ignored. */
    void prepare (float sampleRate) noexcept;

    /** Clears both lines and the tilt filters, and makes the next echo fade in from silence. Delay
        times, settings and the tilt crossfade stay. Audio thread. */
    void reset() noexcept;

    /** Sets the delay time that the smoothed time glides towards, in samples, limited to 0 to
        maxDelaySamples. A time that is not finite (a synced time at a host tempo of 0) keeps the last
        good one. Audio thread. */
    void setDelayTime (float samples) noexcept;

    /** Sets the gain of each echo's return into the line, limited to 0 to 1 (1 repeats forever).
        While the tilt filters, the loop uses at most the inverse of the tilt's resonance peak (about
        0.87 at full tilt), so that no frequency grows from one repeat to the next. Audio thread. */
    void setFeedback (float gain) noexcept;

    /** Sets the tilt in the loop, limited to -1 (dark) to +1 (bright); within 0.01 of 0 the signal is
        not filtered. Audio thread. */
    void setTilt (float tilt) noexcept;

    /** Sets the balance of dry input and echo in the output, limited to 0 (dry) to 1 (echo only), on
        an equal-power curve. The processor sets 1 once. Audio thread. */
    void setSpread (float spread) noexcept;

    /** Glides the delay time one step, as process does, while the effect is resting, so that the time
        keeps moving while the delay is silent. Audio thread. */
    void advanceDelayTime() noexcept;

    /** Processes one block of numSamples stereo samples in place (the processor passes 32). Any
        length works; the delay time glides once per call. Audio thread. */
    void process (float* left, float* right, std::size_t numSamples) noexcept;

    /** The smoothed delay time in samples, as the last glide step left it. Audio thread. */
    float getDelayTime() const noexcept { return delayTime; }

private:
    void glideDelayTime() noexcept;
    void processEchoing (float* left, float* right, std::size_t numSamples, bool tilting) noexcept;
    void processPassingThrough (float* left, float* right, std::size_t numSamples, bool tilting) noexcept;
    void stepWriteIndex() noexcept;

    std::vector<float> lineLeft;
    std::vector<float> lineRight;
    std::size_t writeIndex = 0; // moves downwards: index + k holds the sample written k samples ago

    SendEffectTilt tiltFilter;

    float delayTime = 0.0f;         // samples, smoothed
    float targetDelayTime = 0.0f;   // samples
    float previousDelayTime = 0.0f; // samples, where the last echoing block's glide ended
    float timeSmoothing;            // glide coefficient per block

    float feedback = 0.0f;
    float tilt = 0.0f;
    StereoSpread stereoSpread;

    float fadeGain = 0.0f; // gain of the line input, 0 to 1
    float fadeStep;        // per sample
    float activeThreshold; // samples
};
