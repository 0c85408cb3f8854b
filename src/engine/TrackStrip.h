#pragma once

#include "Biquad.h"
#include "DriveStage.h"
#include "LinearRamp.h"
#include "OnePoleLowPass.h"
#include <utility>

/**
    A track's mixer strip, after the tape: mute and solo, low and high shelves, a 40 Hz low cut,
    level, pan and a final soft clip while the tape plays.

    Gains move without clicks: mute and solo ramp across one step, level ramps per sample over
    100 ms, pan over about 100 ms and the shelf gains over about 10 ms in whole steps. Pan is a
    constant-power law (centre -3.75 dB on both sides). A mono signal runs the left filters only
    and is copied to the right before panning.

    A plain DSP unit: the setters and process() run on the audio thread; it allocates nothing.
*/
class TrackStrip
{
public:
    /** Unity level, centre pan, flat shelves, not muted, at 44100 Hz. */
    TrackStrip();

    /** Re-rates the shelves and the low cut for the sample rate in Hz and sets the ramp lengths;
        every ramp jumps to its target. Keeps the filter states. */
    void prepare (double sampleRate);

    /** Clears the filter states. */
    void reset();

    /** Ramp targets: level as a gain, pan -1 (left) to 1 (right), shelf gains in dB. Values that
        are not finite are ignored. */
    void setLevel (float gain);
    void setPan (float pan);
    void setHighEq (float decibels);
    void setLowEq (float decibels);

    /** Mute and solo of this track, for the next step. */
    void setMuteState (bool muted, bool soloed)     { isMuted = muted; isSoloed = soloed; }

    /** Processes one step of numSamples in place: mute and solo (anySoloActive: some track of the
        machine is soloed), shelves, low cut, level, pan; then, when saturateEnd is set, the soft
        clip atan(0.8 x). With mono set only the left channel is read. */
    void process (float* left, float* right, int numSamples, bool mono, bool anySoloActive, bool saturateEnd);

    /** The left and right gains of a pan position -1 to 1: a sine-law pair from a parabolic sine. */
    static std::pair<float, float> getPanGains (float pan);

    /** The gain that mute and solo ask for: a soloed track is heard even when muted; while another
        track is soloed an unsoloed one is silent. */
    static float getMuteTarget (bool muted, bool soloed, bool anySoloActive);

    /** The mute gain reached at the end of the last step. */
    float getMuteGain() const                       { return muteGain; }

    /** The ramp lengths in use: level in samples, pan and shelves in steps. */
    int getLevelRampLength() const                  { return level.getLength(); }
    int getPanRampLength() const                    { return pan.getLength(); }
    int getEqRampLength() const                     { return highEq.getLength(); }

    /** The low cut's corner, in Hz. */
    static constexpr float lowCutHz = 40.0f;

private:
    LinearRamp level, pan, highEq, lowEq;
    Biquad highShelfLeft, highShelfRight, lowShelfLeft, lowShelfRight;
    OnePoleLowPass lowCutLeft, lowCutRight;
    DriveStage stripEnd { 0.0f };
    float muteGain = 0.0f;
    bool isMuted = false;
    bool isSoloed = false;
};
