// The clip's settings: its place on the tape, source loop, fades, pitch and direction, and its fade gain.
#include "TapeTrack.h"
#include <algorithm>
#include <cmath>

namespace
{
    float shapeFade (float u, float curve)
    {
        // Maps curve to a blend weight k: a negative curve or 0 gives -1, 0.5 gives 0 (a straight
        // line) and 1 or more gives 1. Positive k bends toward u^4 for a slow start, and negative
        // k bends toward 1-(1-u)^4 for a fast start. For example, with u = 0.5, curve 1 gives
        // 0.0625 and curve 0 gives 0.9375. Both shapes still map 0 to 0 and 1 to 1.
        const auto k = curve < 0.0f ? -1.0f : 2.0f * std::min (curve, 1.0f) - 1.0f;

        if (k >= 0.0f)
            return u + k * (u * u * u * u - u);

        const auto v = 1.0f - u;
        return u + (-k) * (1.0f - v * v * v * v - u);
    }
}

// Bundles the clip's current bounds, fade lengths and curves into one FadeShape value, so the
// static getFadeGain can work on it.
TapeTrack::FadeShape TapeTrack::getFadeShape() const
{
    return { start, end, fadeIn, fadeOut, fadeInCurve, fadeOutCurve };
}

//==================================================================================================
float TapeTrack::getFadeGain (double tapeTime) const
{
    return getFadeGain (getFadeShape(), tapeTime);
}

float TapeTrack::getFadeGain (const FadeShape& clip, double t)
{
    // A clip with zero or negative length, or a time outside [start, end], is silent.
    const auto length = clip.end - clip.start;
    if (length <= 0.0f || t < (double) clip.start || t > (double) clip.end)
        return 0.0f;

    // Each fade is capped at the clip length. The fades may overlap, and the lower of the two
    // gains wins.
    const auto fadeInLength = std::min (clip.fadeIn, length);
    const auto fadeOutLength = std::min (clip.fadeOut, length);

    auto gainIn = 1.0f;
    if (fadeInLength > 0.0f)
    {
        // u rises from 0 at start to 1 once fadeInLength has passed. For example, with start 0,
        // fadeIn 2, t = 1 and curve 0.5, u is 0.5 and the gain is 0.5.
        const auto u = (float) juce::jlimit (0.0, 1.0, (t - (double) clip.start) / (double) fadeInLength);
        gainIn = std::min (shapeFade (u, clip.fadeInCurve), 1.0f);
    }

    auto gainOut = 1.0f;
    if (fadeOutLength > 0.0f)
    {
        // Here u is measured back from the end, so it is 1 at fadeOutLength before end and reaches
        // 0 exactly at end.
        const auto u = (float) juce::jlimit (0.0, 1.0, ((double) clip.end - t) / (double) fadeOutLength);
        gainOut = shapeFade (u, clip.fadeOutCurve);
    }

    return juce::jlimit (0.0f, 1.0f, std::min (gainIn, gainOut));
}

//==================================================================================================
void TapeTrack::setStart (float seconds)
{
    // A non-finite value is dropped without any change or notification, and the other setters
    // follow the same rule.
    if (! std::isfinite (seconds))
        return;

    start = seconds;
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setEnd (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    end = seconds;
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setOffset (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    offset = seconds;
    // Moving the read position changes what the player outputs at once, so a declick is started.
    // Changing start, end or the fades does not do this.
    triggerDeclick();
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setSourceLoopStart (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    sourceLoopStart = seconds;
    // Both loop bounds are passed to the player each time, using the stored value for the other
    // bound.
    player.setLoop (sourceLoopStart, sourceLoopEnd);
    triggerDeclick();
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setSourceLoopEnd (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    sourceLoopEnd = seconds;
    player.setLoop (sourceLoopStart, sourceLoopEnd);
    triggerDeclick();
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setFadeIn (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    // A negative length is clamped to 0, which turns the fade off.
    fadeIn = std::max (seconds, 0.0f);
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setFadeOut (float seconds)
{
    if (! std::isfinite (seconds))
        return;

    fadeOut = std::max (seconds, 0.0f);
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setFadeInCurve (float curve)
{
    if (! std::isfinite (curve))
        return;

    fadeInCurve = juce::jlimit (0.0f, 1.0f, curve);
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setFadeOutCurve (float curve)
{
    if (! std::isfinite (curve))
        return;

    fadeOutCurve = juce::jlimit (0.0f, 1.0f, curve);
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setPitch (float ratio)
{
    // A pitch of 0 or below would freeze or divide by zero.
    if (! std::isfinite (ratio) || ratio <= 0.0f)
        return;

    // The pitch is kept only in the player; this class stores no pitch field of its own.
    player.setPitch (ratio);
    triggerDeclick();
    callListeners ([this] (Listener& l) { l.clipDataChanged (*this); });
}

void TapeTrack::setReversed (bool shouldBeReversed)
{
    // An unchanged value returns early, so no declick or listener call happens.
    if (reversed.get() == shouldBeReversed)
        return;

    reversed = shouldBeReversed;
    player.setReversed (shouldBeReversed);
    triggerDeclick();
    callListeners ([this, shouldBeReversed] (Listener& l) { l.clipReversedChanged (*this, shouldBeReversed); });
}

void TapeTrack::fitClipToSample (float clipStart, float lengthSeconds)
{
    // The whole sample once from clipStart, unpitched, without fades.
    start = clipStart;
    // The offset is set to the clip's start time, and the pitch is reset to 1.
    offset = clipStart;
    player.setPitch (1.0f);
    end = clipStart + lengthSeconds;
    // These fields are assigned directly, so unlike the setters this calls no listeners, starts no
    // declick and does not pass the new loop to player.setLoop.
    sourceLoopStart = 0.0f;
    sourceLoopEnd = lengthSeconds;
    fadeIn = 0.0f;
    fadeOut = 0.0f;
    // A curve of 0.5 gives k = 0 in shapeFade, which is a linear fade.
    fadeInCurve = 0.5f;
    fadeOutCurve = 0.5f;
}
