#pragma once

#include "StereoSpread.h"
#include "SendEffectTilt.h"

#include <array>
#include <cstddef>
#include <vector>

/**
    The plate-reverb send effect: a pre-delay, four allpass diffusers on the mono sum, and a
    figure-of-eight tank of two cross-coupled halves, each with a slowly modulated delay, a damping
    low-pass and two allpasses, followed by the bipolar tilt.

    Every tank element is a fixed region of one 32768-sample ring addressed with a mask, so the tank
    costs a handful of multiply-adds per sample. The two modulations are cosines computed with a
    two-term recursion that steps once every 32 samples, and they run on through resets.

    The processor calls process once per 32-sample step on its reverb bus, in place. All rings are
    allocated in the constructor; nothing allocates afterwards. A setting that is not a finite number
    is ignored, an input sample that is not finite is taken as silence, and the output is always finite.

    Threads: construct and prepare outside the audio callback (the processor's constructor and
    prepareToPlay), never while process runs; everything else on the audio thread.
*/
class PlateReverb
{
public:
    /** The block length that process handles at once; longer calls run in blocks of this length. */
    static constexpr std::size_t maxBlockSamples = 32;

    /** Length of each pre-delay ring in samples. */
    static constexpr std::size_t preDelayRingSamples = 192000;

    /** The longest pre-delay setting in samples, so that both interpolated reads stay inside the
        ring. The processor stays within a quarter second. */
    static constexpr float maxPreDelaySamples = static_cast<float> (preDelayRingSamples - 2);

    /** Silent rings, decay 0.5, damping 0.5, no pre-delay, no tilt, spread 0 (dry only), coefficients
        for 44.1 kHz. */
    PlateReverb();

    /** Sets the tilt's corners for the sample rate in hertz; keeps the rings and the settings. A rate
        that is not a finite number above zero is ignored. */
    void prepare (float sampleRate) noexcept;

    /** Clears the tank, the damping states, both pre-delay rings and the tilt filters, so the output
        is silent until new input arrives. The modulations, the tilt crossfade and the settings stay.
        Audio thread. */
    void reset() noexcept;

    /** Sets the pre-delay in samples, limited to 0 to maxPreDelaySamples. The input comes out
        preDelay - 1 samples later; below 1 it is not delayed. Audio thread. */
    void setPreDelay (float samples) noexcept;

    /** Sets the cross-feed gain between the tank's halves, limited to 0 to 1: a full trip round both
        halves has a gain of decay squared before damping, and 1 holds the tail. Audio thread. */
    void setDecay (float decay) noexcept;

    /** Sets the damping low-passes' one-pole coefficient, limited to 0 to 1: 1 leaves the highs, 0
        lets nothing into the tank. Audio thread. */
    void setCutoff (float cutoff) noexcept;

    /** Sets the tilt after the tank, limited to -1 (dark) to +1 (bright); within 0.001 of 0 the tank
        output is not filtered. Audio thread. */
    void setTilt (float tilt) noexcept;

    /** Sets the balance of dry input and reverb in the output, limited to 0 (dry) to 1 (reverb only),
        on an equal-power curve. The processor sets 1 once. Audio thread. */
    void setSpread (float spread) noexcept;

    /** Processes numSamples stereo samples in place (the processor passes 32): pre-delay, tank, tilt,
        then the spread between the dry input and the reverb. Audio thread. */
    void process (float* left, float* right, std::size_t numSamples) noexcept;

    /** Runs the tank alone in place: the sum of both channels goes in, each channel comes out as
        twice its half's output. Any length. Audio thread. */
    void processTank (float* left, float* right, std::size_t numSamples) noexcept;

private:
    // A cosine of amplitude 0.5 from the recursion next = coefficient x current - previous.
    struct Lfo
    {
        float previous;
        float current;
        float coefficient;

        void step() noexcept
        {
            const float next = coefficient * current - previous;
            previous = current;
            current = next;
        }
    };

    struct PreDelayRing
    {
        std::vector<float> samples;
        std::size_t index = 0; // moves downwards; index + 1 holds the newest sample
    };

    void processBlock (float* left, float* right, std::size_t numSamples) noexcept;
    void preDelayInto (PreDelayRing& ring, const float* input, float* output, std::size_t numSamples) noexcept;

    std::vector<float> ring; // every tank element
    int writeIndex = 0;      // moves downwards
    Lfo lfoA;                // modulates the read of the left half's output by the right half
    Lfo lfoB;                // modulates the read of the right half's output by the left half

    float decay = 0.5f;
    float damping = 0.5f;
    float dampLeft = 0.0f;
    float dampRight = 0.0f;

    PreDelayRing preDelayLeft;
    PreDelayRing preDelayRight;
    float preDelay = 0.0f; // samples

    SendEffectTilt tiltFilter;
    float tilt = 0.0f;
    StereoSpread stereoSpread;

    std::array<float, maxBlockSamples> workLeft {};
    std::array<float, maxBlockSamples> workRight {};
};
