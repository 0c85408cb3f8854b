#pragma once

#include "Biquad.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

/**
    A track's own copy of the tape dropouts: the transport's two dropout shelves with this track's
    filter history, and the two level dips, ramped across each step so that they never click.

    A stereo signal takes the first shelf and dip on the left and the second on the right; a mono
    signal takes one of them (by channel mode) and leaves it in both channels. The track refreshes
    the state from the transport every step before processing. Audio thread; allocates nothing.
*/
class DropoutApplier
{
public:
    /** How the channels are treated. */
    enum ChannelMode
    {
        stereo = 0,
        monoFirst = 1,      // mono through the first dropout channel (tracks 1 and 3)
        monoSecond = 2      // mono through the second dropout channel (tracks 2 and 4)
    };

    /** Stereo, no level dip, pass-through shelves. */
    DropoutApplier();

    /** Takes the shelves' coefficients (keeping this applier's filter history) and the level
        targets 0 to 1 of the first and second channel. */
    void setDropoutState (const Biquad& firstShelf, const Biquad& secondShelf, float firstGain, float secondGain);

    /** 0 stereo, 1 mono through the first channel, 2 mono through the second. */
    void setChannelMode (int mode)                  { channelMode = mode; }
    int getChannelMode() const                      { return channelMode; }

    /** Clears the filter history and returns both gains to 1. */
    void reset();

    /** Applies the dropouts to channels 0 and 1 of the buffer (which needs two channels), ramping
        each gain from its last value to its target over the buffer's samples. */
    void process (juce::AudioBuffer<float>& buffer);

private:
    int channelMode = stereo;
    Biquad left, right;
    std::array<float, 2> targetGain { 1.0f, 1.0f };
    std::array<float, 2> currentGain { 1.0f, 1.0f };
};
