#pragma once

#include "base/RelaxedAtomic.h"
#include <juce_audio_basics/juce_audio_basics.h>

/**
    Keeps the tape loop in step with the host's bars: while the host plays and "on_bar" is on, it
    reports where in a host block every "bars"-th bar line falls, so that the audio loop can send
    the tape to zero at the 32-sample step holding it. It never starts or stops the tape.

    After a jump the count restarts: the bar line ending the jump's bar counts as the first when the
    jump lands in the first half of the bar, the one after it when it lands in the second half.
    When the host starts, the first bar line at or after its start position is reported and the
    count runs on from there, so a host started on bar 1 sends the tape to zero on bars 1, 5, 9...
    with four bars, not one bar early.

    getStartOffset() and resync() run on the audio thread; the setters store single values from the
    thread that delivers parameter changes.
*/
class BarSync
{
public:
    /** Off, one bar, 44100 Hz. */
    BarSync();

    /** The sample rate in Hz; values that are not finite and above 0 are ignored. Message thread,
        while the audio thread is stopped (prepareToPlay). */
    void setSampleRate (double sampleRateHz);

    /** Switches the synchronisation on or off ("on_bar"). Any thread. */
    void setEnabled (bool shouldBeEnabled);

    /** The number of bars per return to zero (4, 2 or 1); restarts the count at the next block.
        Values below 1 count as 1. Any thread. */
    void setBars (int barsPerReturn);

    /** Whether the synchronisation is on, and the bars per return. Any thread. */
    bool isEnabled() const noexcept { return enabled.get(); }
    int getBars() const noexcept { return bars.get(); }

    /** Restarts the count after a jump of the tape, at the next block. Audio thread. */
    void resync();

    /** The sample offset within this host block of the bar line that completes the count, or -1.
        Needs a position that plays and carries a time signature, a ppq position and a tempo; a
        tempo that is not a finite number above 0 is replaced by the last good one (the block is
        skipped while there was none), and a block with an empty time signature or a position that
        is not finite is skipped. Audio thread. */
    int getStartOffset (const juce::AudioPlayHead::PositionInfo& info, int numSamples);

private:
    double sampleRate = 44100.0;
    RelaxedAtomic<bool> enabled { false };
    RelaxedAtomic<int> bars { 1 };
    RelaxedAtomic<bool> barsChanged { false };
    int countdown = 1;
    bool resyncPending = false;
    bool firedInLastBlock = false;
    bool barLineCountedAtBlockEnd = false;
    bool hostWasPlaying = false;
    double lastGoodBpm = 0.0;
};
