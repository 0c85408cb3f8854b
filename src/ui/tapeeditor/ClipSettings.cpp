/*
 * Copies the ten clip values out of a track, writes them back and keeps a pair of fades within a
 * length. applyClipSettings first reads the track's current values, so that with onlyChanged each
 * value is compared with what the track holds before its setter is called. clampFades changes only
 * its arguments, and setFadesClamped runs it and then writes both results.
 */
#include "ClipSettings.h"
#include "engine/TapeTrack.h"
#include <algorithm>

ClipSettings readClipSettings (const TapeTrack& track)
{
    ClipSettings s;
    s.pitch = track.getPitch();
    s.start = track.getStart();
    s.end = track.getEnd();
    s.offset = track.getOffset();
    s.sourceLoopStart = track.getSourceLoopStart();
    s.sourceLoopEnd = track.getSourceLoopEnd();
    s.fadeIn = track.getFadeIn();
    s.fadeOut = track.getFadeOut();
    s.fadeInCurve = track.getFadeInCurve();
    s.fadeOutCurve = track.getFadeOutCurve();
    return s;
}

void applyClipSettings (TapeTrack& track, const ClipSettings& settings, bool onlyChanged)
{
    const auto current = readClipSettings (track);
    // Without onlyChanged every setter runs. With it, the comparison is exact, so a value that
    // differs by any amount, however small, is still written.
    const auto write = [onlyChanged] (float now, float wanted, auto&& setter)
    {
        if (! onlyChanged || now != wanted)
            setter (wanted);
    };

    write (current.pitch, settings.pitch, [&] (float v) { track.setPitch (v); });
    write (current.start, settings.start, [&] (float v) { track.setStart (v); });
    write (current.end, settings.end, [&] (float v) { track.setEnd (v); });
    write (current.offset, settings.offset, [&] (float v) { track.setOffset (v); });
    write (current.sourceLoopStart, settings.sourceLoopStart, [&] (float v) { track.setSourceLoopStart (v); });
    write (current.sourceLoopEnd, settings.sourceLoopEnd, [&] (float v) { track.setSourceLoopEnd (v); });
    write (current.fadeIn, settings.fadeIn, [&] (float v) { track.setFadeIn (v); });
    write (current.fadeOut, settings.fadeOut, [&] (float v) { track.setFadeOut (v); });
    write (current.fadeInCurve, settings.fadeInCurve, [&] (float v) { track.setFadeInCurve (v); });
    write (current.fadeOutCurve, settings.fadeOutCurve, [&] (float v) { track.setFadeOutCurve (v); });
}

void clampFades (float& fadeIn, float& fadeOut, float length)
{
    fadeIn = std::max (fadeIn, 0.0f);
    fadeOut = std::max (fadeOut, 0.0f);
    // A negative length counts as 0, so any positive fades are then scaled down to 0.
    length = std::max (length, 0.0f);

    const auto sum = fadeIn + fadeOut;
    // Both fades are scaled by the same factor, so their ratio is kept. Example: fadeIn 3, fadeOut
    // 1 and length 2 give a sum of 4 and a factor of 0.5, so the fades become 1.5 and 0.5, which
    // add up to exactly the length.
    if (sum > length && sum > 0.0f)
    {
        fadeIn *= length / sum;
        fadeOut *= length / sum;
    }
}

void setFadesClamped (TapeTrack& track, float fadeIn, float fadeOut, float length)
{
    clampFades (fadeIn, fadeOut, length);
    track.setFadeIn (fadeIn);
    track.setFadeOut (fadeOut);
}
