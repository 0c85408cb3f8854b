/*
 * Plays a decoded sample through read heads. The player holds the sample with its rate, pitch,
 * reverse flag and loop in seconds, and every accessor takes clipLock, so a clip can be swapped
 * while heads read it. getLoopRegion turns the loop seconds into a sample range. setHeadPosition
 * places a head from a source time. readHead then advances the head by pitch, speed and rate
 * ratio, wraps it inside the region, interpolates linearly and applies the head's fade.
 */
#include "TapeTrack.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double headFadeSeconds = 0.005;   // a head fade covers this much of the source
    constexpr float halfPi = 1.5707964f;

    // q modulo width, in [0, width) also when rounding would land it on the far edge.
    double positiveModulo (double q, double width)
    {
        auto r = std::fmod (q, width);
        if (r < 0.0)
            r += width;
        // Adding width to a tiny negative remainder can round to width itself (for example -1e-17
        // + 4 gives 4), so that result folds to 0.
        return r >= width ? 0.0 : r;
    }

    double wrapIntoRegion (double q, int regionStart, double width)
    {
        // A head moves less than a region's width per sample, so it is inside or one width past an
        // edge; those take a compare or one subtraction, which give what fmod gives, exactly.
        const auto r = q - regionStart;
        if (r >= 0.0 && r < width)
            return r + regionStart;
        if (r >= width && r < 2.0 * width)
            return (r - width) + regionStart;
        if (r < 0.0 && r >= -width)
        {
            const auto wrapped = r + width;
            // Same rounding guard as in positiveModulo: a position a hair below the edge can wrap
            // onto width.
            return (wrapped >= width ? 0.0 : wrapped) + regionStart;
        }

        return positiveModulo (r, width) + regionStart;
    }
}

void TapeTrack::SamplePlayer::setSample (const std::shared_ptr<const SampleData>& newSample)
{
    const juce::ScopedLock sl (clipLock);
    sample = newSample;

    numSamples = sample != nullptr ? sample->buffer.getNumSamples() : 0;
    sampleRate = sample != nullptr ? sample->sampleRate : 44100.0;
    // For example, 48000 Hz gives 240 samples and 44100 Hz gives 220 (220.5 truncated).
    declickSamples = (int) (sampleRate * headFadeSeconds);
    reversed = false;
    // An empty sample counts as mono, so readHead never asks for a second channel.
    mono = numSamples == 0 || sample->buffer.getNumChannels() < 2;

    const auto lengthSeconds = sampleRate > 0.0 ? (float) ((double) numSamples / sampleRate) : 0.0f;
    // A new sample resets the loop to the whole sample and clears reverse. For example, 4 s at
    // pitch 2 has a pitched length of 2 s.
    pitchedLength = lengthSeconds / pitch;
    loopStart = 0.0f;
    loopEnd = lengthSeconds;
}

std::shared_ptr<const TapeTrack::SampleData> TapeTrack::SamplePlayer::getSample() const
{
    const juce::ScopedLock sl (clipLock);
    return sample;
}

void TapeTrack::SamplePlayer::setPitch (float ratio)
{
    const juce::ScopedLock sl (clipLock);
    pitch = ratio;
    // getLengthSeconds takes clipLock again; JUCE's CriticalSection is re-entrant, so this nesting
    // does not block.
    pitchedLength = getLengthSeconds() / ratio;
}

float TapeTrack::SamplePlayer::getPitch() const
{
    const juce::ScopedLock sl (clipLock);
    return pitch;
}

void TapeTrack::SamplePlayer::setReversed (bool shouldBeReversed)
{
    const juce::ScopedLock sl (clipLock);
    reversed = shouldBeReversed;
}

bool TapeTrack::SamplePlayer::isReversed() const
{
    const juce::ScopedLock sl (clipLock);
    return reversed;
}

void TapeTrack::SamplePlayer::setLoop (float startSeconds, float endSeconds)
{
    const juce::ScopedLock sl (clipLock);
    loopStart = startSeconds;
    loopEnd = endSeconds;
}

float TapeTrack::SamplePlayer::getLoopStart() const
{
    const juce::ScopedLock sl (clipLock);
    return loopStart;
}

float TapeTrack::SamplePlayer::getLoopEnd() const
{
    const juce::ScopedLock sl (clipLock);
    return loopEnd;
}

int TapeTrack::SamplePlayer::getNumSamples() const
{
    const juce::ScopedLock sl (clipLock);
    return numSamples;
}

double TapeTrack::SamplePlayer::getSampleRate() const
{
    const juce::ScopedLock sl (clipLock);
    return sampleRate;
}

float TapeTrack::SamplePlayer::getLengthSeconds() const
{
    const juce::ScopedLock sl (clipLock);
    return sampleRate > 0.0 ? (float) ((double) numSamples / sampleRate) : 0.0f;
}

float TapeTrack::SamplePlayer::getPitchedLength() const
{
    const juce::ScopedLock sl (clipLock);
    return pitchedLength;
}

bool TapeTrack::SamplePlayer::isMono() const
{
    const juce::ScopedLock sl (clipLock);
    return mono;
}

int TapeTrack::SamplePlayer::getDeclickSamples() const
{
    const juce::ScopedLock sl (clipLock);
    return declickSamples;
}

TapeTrack::SamplePlayer::LoopRegion TapeTrack::SamplePlayer::getLoopRegion() const
{
    // Takes no lock of its own; every caller already holds clipLock. For example, a loop of
    // 0.5–1.0 s at 48000 Hz over 96000 samples gives [24000, 48000). A loop whose end does not
    // pass its start plays the whole sample.
    const auto first = std::llround ((double) loopStart * sampleRate);
    const auto last = std::llround ((double) loopEnd * sampleRate);

    if (last > first)
    {
        const auto regionStart = first < 0 ? 0 : (int) std::min ((long long) numSamples - 1, first);
        const auto regionEnd = std::max (regionStart + 1, (int) std::min ((long long) numSamples, last));
        return { regionStart, regionEnd };
    }

    return { 0, numSamples };
}

void TapeTrack::SamplePlayer::setHeadPosition (ReadHead& head, double sourceSeconds) const
{
    const juce::ScopedLock sl (clipLock);

    if (numSamples <= 0)
    {
        head.sourcePosition = 0.0;
        return;
    }

    const auto region = getLoopRegion();
    // Source time is scaled by pitch, so at pitch 2 one second of source time covers two seconds
    // of sample.
    const auto x = (double) pitch * sourceSeconds;

    // Reversed, source time 0 is the loop's last sample and time runs towards its first.
    const auto q = reversed ? (double) (region.end - 1) - x * sampleRate - region.start
                            : x * sampleRate;

    // For example, with region [100, 200) and q = 250, the head lands on 150. Reversed at time 0,
    // q is 99 and the head lands on 199, the loop's last sample.
    head.sourcePosition = positiveModulo (q, (double) (region.end - region.start)) + region.start;
}

void TapeTrack::SamplePlayer::readHead (float* left, float* right, int count, ReadHead& head,
                                        double speed, double hostRate) const
{
    const juce::ScopedLock sl (clipLock);

    if (numSamples == 0 || count <= 0 || sample == nullptr)
        return;

    const auto region = getLoopRegion();
    const auto width = (double) (region.end - region.start);
    // This is source samples per output sample. For example, a 48 kHz sample at pitch 1 and speed
    // 1 on a 44.1 kHz host steps about 1.088; the step is negative when reversed and 0 when the
    // host rate is unknown.
    const auto step = hostRate > 0.0 ? (reversed ? -pitch : pitch) * speed * sampleRate / hostRate : 0.0;
    // The fade grows by the source distance covered, so it always spans about declickSamples of
    // source; at step 2 it finishes in half as many output samples.
    const auto fadeIncrement = (float) std::abs (step / std::max (1, declickSamples));

    const auto* x0 = sample->buffer.getReadPointer (0);
    const auto* x1 = mono ? x0 : sample->buffer.getReadPointer (1);

    auto q = head.sourcePosition;

    for (int i = 0; i < count; ++i)
    {
        q = wrapIntoRegion (q, region.start, width);

        // The min keeps the index inside the region if rounding puts q on region.end.
        const auto index = std::min ((int) q, region.end - 1);
        const auto fraction = (float) (q - index);
        // The neighbour of the region's last sample is its first, so a loop plays seamlessly.
        const auto next = index + 1 < region.end ? index + 1 : region.start;

        auto l = x0[index] * (1.0f - fraction) + x0[next] * fraction;
        auto r = mono ? l : x1[index] * (1.0f - fraction) + x1[next] * fraction;

        // A fadeDirection above 0.5 fades in along a sine, otherwise out along a cosine. Once the
        // fade reaches 1, a head that faded out stays silent.
        if (head.fade < 1.0f)
        {
            const auto angle = head.fade * halfPi;
            const auto gain = head.fadeDirection > 0.5f ? std::sin (angle) : std::cos (angle);
            l *= gain;
            r *= gain;
            head.fade += fadeIncrement;
        }
        else if (head.fadeDirection < 0.5f)
        {
            l = 0.0f;
            r = 0.0f;
        }

        if (right != nullptr)
        {
            left[i] = l;
            right[i] = r;
        }
        else
        {
            // With no right buffer, both channels are averaged into left.
            left[i] = (l + r) * 0.5f;
        }

        q += step;
    }

    // The stored position may sit just past an edge after the last step; the next call wraps it
    // first.
    head.sourcePosition = q;
}
