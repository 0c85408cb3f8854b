#pragma once

class TapeTrack;

/**
    The ten values that place a track's clip on the tape, as the tape editor reads, edits and
    commits them. A value type; any thread.
*/
struct ClipSettings
{
    float pitch = 1.0f;              ///< playback ratio, 1 = the source's own speed
    float start = 0.0f;              ///< clip start on the tape, seconds
    float end = 0.0f;                ///< clip end on the tape, seconds
    float offset = 0.0f;             ///< a tape time at which a pass through the source loop begins
    float sourceLoopStart = 0.0f;    ///< looped region, seconds of the source sample
    float sourceLoopEnd = 0.0f;
    float fadeIn = 0.0f;             ///< fade lengths on the tape, seconds
    float fadeOut = 0.0f;
    float fadeInCurve = 0.5f;        ///< fade shapes 0 to 1; 0.5 is linear
    float fadeOutCurve = 0.5f;

    bool operator== (const ClipSettings&) const = default;
};

/** The clip values the track holds now. Message thread. */
ClipSettings readClipSettings (const TapeTrack& track);

/** Writes all ten values into the track, in the order pitch, start, end, offset, loop start, loop
    end, fade in, fade out and the two curves. With onlyChanged, values equal to the track's own are
    skipped, so that a drag step does not declick the sound for values it did not move. Message thread. */
void applyClipSettings (TapeTrack& track, const ClipSettings& settings, bool onlyChanged = false);

/** Both fades at least 0; when their sum exceeds length (taken as at least 0) and is above 0, both
    are scaled by length / sum. Writes nothing into a track: see setFadesClamped. Any thread. */
void clampFades (float& fadeIn, float& fadeOut, float length);

/** clampFades, then writes both fades into the track. Message thread. */
void setFadesClamped (TapeTrack& track, float fadeIn, float fadeOut, float length);
