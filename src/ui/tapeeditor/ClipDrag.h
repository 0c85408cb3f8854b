#pragma once

#include "ClipDragMode.h"
#include "ClipSettings.h"
#include <juce_graphics/juce_graphics.h>
#include <vector>

/**
    The arithmetic of one clip drag on a tape editor lane, apart from any component: the state of
    the press, the threshold, the bounds, wraps, loop-point maths, fades, curves, repitching and
    snapping of all modes. Every step computes the clip afresh from the values at the press and the
    pointer's total travel; the lane writes the result into its track. Positions are lane pixels;
    times are seconds on the tape. Message thread (a plain value; no thread of its own).
*/
class ClipDrag
{
public:
    /** What a step reads from the page, the transport and the track. */
    struct Context
    {
        float pixelsPerSecond = 1.0f;
        float tapeLength = 900.0f;             ///< L, the effective tape length
        float sampleLength = 0.0f;             ///< S, the sample's length in seconds
        float pitchedSampleLength = 0.0f;      ///< the sample's length on the tape
        bool reversed = false;
        float tapePosition = 0.0f;             ///< the play head, seconds
        bool tapeRunning = false;
    };

    /** Where a drag step stands after the threshold check. */
    enum class Threshold { waiting, justStarted, started };

    /** The longest tape, seconds: no drag moves a clip end beyond it. */
    static constexpr float longestTapeSeconds = 900.0f;

    /** Begins a press in the mode on the clip as the track holds it: the press state, the prepared
        loop region of a loop trim, the repitch snap targets and the re-basing of a press on the
        margin of a wrapping clip. False when the press does nothing (a loop trim that cannot be
        prepared); the drag is then idle again. */
    bool begin (ClipDragMode mode, const ClipSettings& current, juce::Point<float> mouseDownPosition,
                bool snapEnabled, const Context& context);

    /** Back to idle: no mode, not started, the deltas and the move snapping cleared. The press
        values stay until the next press. */
    void reset();

    /** The mode of the current press; adjustFade turns into adjustFadeIn or adjustFadeOut once
        the pointer has moved 3 pixels sideways. */
    ClipDragMode getMode() const noexcept          { return mode; }

    /** Whether the pointer has travelled the threshold. */
    bool hasStarted() const noexcept               { return started; }

    /** The values when the press began, and the values the drag computes from. */
    const ClipSettings& getDragStart() const noexcept   { return dragStart; }
    const ClipSettings& getWorking() const noexcept     { return working; }

    /** The repitch snap targets of the current press. */
    const std::vector<float>& getSnapPoints() const noexcept   { return snapPoints; }

    /** The position of the press, as shifted by the move snapping's wall. */
    juce::Point<float> getMouseDownPosition() const noexcept   { return mouseDownPosition; }

    /** The time the hint line shows for the current mode, from the working values. */
    float getHintTimeAtPress() const;

    /** Checks the 3-pixel threshold for a pointer position (and settles adjustFade's side). */
    Threshold checkThreshold (juce::Point<float> position);

    /** One drag step: the clip values the track should now hold and the time the hint line shows.
        scrolledPixels is what auto-scrolling moved the view; commandHeld suspends snapping. */
    struct Step
    {
        ClipSettings values;
        float hintTime = 0.0f;
    };
    Step step (juce::Point<float> position, float scrolledPixels, bool commandHeld, const Context& context);

    /** The snapped delta for a raw delta d; pointerToStart is the pointer's time minus the current
        clip start. Only while snapping is on; it may shift the press position and re-base the
        working values (Move's wall at the tape start and its crossing of the tape end). */
    float snapDragDelta (float d, float pointerToStart, const Context& context);

    /** Prepares a loop trim on the working values: the loop region becomes exactly the stretch
        of source the clip plays. False when the clip cannot be loop-trimmed. */
    bool prepareLoopTrim (const Context& context);

private:
    float loopPeriod (const Context& context) const;
    float nearestLoopBoundary (float t, float period) const;
    float snapMove (float d, float pointerToStart, const Context& context);
    void rebaseWorking (float by);

    ClipSettings dragStart, working;
    float startDelta = 0.0f, endDelta = 0.0f, offsetDelta = 0.0f;
    juce::Point<float> mouseDownPosition;
    ClipDragMode mode = ClipDragMode::none;
    bool started = false;
    bool snapEnabled = false;
    bool moveSticky = false;
    float moveStickyPosition = 0.0f;
    bool movePreviousValid = false;
    float movePreviousStart = 0.0f;
    std::vector<float> snapPoints;
};
