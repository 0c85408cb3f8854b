#include "BarSync.h"

#include <cmath>

namespace
{
    constexpr double quartersPerWhole = 4.0;
    constexpr double secondsPerMinute = 60.0;
}

BarSync::BarSync() = default;

void BarSync::setSampleRate (double sampleRateHz)
{
    if (std::isfinite (sampleRateHz) && sampleRateHz > 0.0)
        sampleRate = sampleRateHz;
}

void BarSync::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
}

void BarSync::setBars (int barsPerReturn)
{
    // The countdown belongs to the audio thread; it picks the new count up at its next block.
    bars = barsPerReturn < 1 ? 1 : barsPerReturn;
    barsChanged = true;
}

void BarSync::resync()
{
    countdown = bars;
    resyncPending = true;
}

int BarSync::getStartOffset (const juce::AudioPlayHead::PositionInfo& info, int numSamples)
{
    if (barsChanged.exchange (false))
        countdown = bars;

    const bool countedAtLastBlockEnd = barLineCountedAtBlockEnd;
    barLineCountedAtBlockEnd = false;

    // A host start restarts the count at the first bar line it reaches; without this, a count set
    // up while the host stood would make the first return come a bar early and stay out of phase.
    const bool hostStarts = info.getIsPlaying() && ! hostWasPlaying;
    hostWasPlaying = info.getIsPlaying();
    if (hostStarts && ! resyncPending)
    {
        countdown = 1;
        firedInLastBlock = false;
    }

    const auto timeSignature = info.getTimeSignature();
    const auto ppqPosition = info.getPpqPosition();
    const auto bpm = info.getBpm();

    if (! enabled || ! info.getIsPlaying() || ! timeSignature.hasValue() || ! ppqPosition.hasValue()
        || ! bpm.hasValue() || numSamples < 1)
        return -1;

    // A host that sends a tempo of 0 or not a number keeps the last good tempo; a meter of 0 or a
    // position that is not a number skips the block, since both divide and step the bar search.
    if (std::isfinite (*bpm) && *bpm > 0.0)
        lastGoodBpm = *bpm;

    if (lastGoodBpm <= 0.0 || timeSignature->numerator <= 0 || timeSignature->denominator <= 0)
        return -1;

    const auto ppq = *ppqPosition;
    const auto lastBarGiven = info.getPpqPositionOfLastBarStart();
    const auto lastBar = lastBarGiven.hasValue() ? *lastBarGiven : 0.0;

    if (! std::isfinite (ppq) || ! std::isfinite (lastBar))
        return -1;

    const auto barLength = timeSignature->numerator * quartersPerWhole / timeSignature->denominator;
    const auto ppqPerSample = lastGoodBpm / (sampleRate * secondsPerMinute);

    // The first bar line at or after ppq. Jump most of the way at once, so that a host that never
    // gives the last bar start cannot make this loop run for long.
    auto next = lastBar;
    if (ppq - next > barLength)
        next += std::floor ((ppq - next) / barLength - 1.0) * barLength;
    while (next < ppq)
        next += barLength;

    if (resyncPending)
    {
        if (! firedInLastBlock)
            countdown = bars + (next - ppq <= ppq - (next - barLength) ? 1 : 0);

        resyncPending = false;
    }

    if (ppq + numSamples * ppqPerSample >= next)
    {
        if (firedInLastBlock)
            return -1;

        // A bar line exactly at the end of one block is the same one at the start of the next:
        // it was counted there, whether or not it fired, so it must not count down again.
        const auto halfSample = 0.5 * ppqPerSample;
        if (countedAtLastBlockEnd && next - ppq < halfSample)
            return -1;

        barLineCountedAtBlockEnd = ppq + numSamples * ppqPerSample - next < halfSample;

        if (countdown-- > 1)
            return -1;

        countdown = bars;
        firedInLastBlock = true;

        const auto offset = std::trunc ((next - ppq) / ppqPerSample);
        return (int) juce::jlimit (0.0, (double) (numSamples - 1), offset);
    }

    firedInLastBlock = false;
    return -1;
}
