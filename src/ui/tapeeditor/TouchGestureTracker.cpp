/*
 * Sorts multi-finger input into pan steps or pinch-zoom steps. touchDown records each finger and
 * starts a gesture, in the undecided state, when a second finger is down, taking the centre and
 * spread at that moment as references. touchMoved measures later centre and spread changes against
 * those references, in timeline pixels via factor, and decides once between panning and zooming;
 * after that it returns zoom ratios or whole-pixel pan steps. touchUp removes fingers and resets
 * all state when the last one lifts. Pan steps follow one finger at a time and carry fractions
 * between moves.
 */
#include "TouchGestureTracker.h"

#include <cmath>

namespace
{
    // Spreads of 20 screen pixels or less are never used in a zoom ratio and cannot turn a gesture
    // into a zoom.
    constexpr float minZoomSpread = 20.0f;
    // Both decision thresholds are in timeline pixels, because dz and dp are scaled by factor.
    // Example: a spread change of 12 and a centre move of 4 fail the pan test (4 is not above 10).
    // They pass the zoom test (12 > 8 and 12 > 2.5 × 4), so the gesture becomes a zoom if the
    // spread is above 20.
    constexpr float panDecisionPixels = 10.0f;
    constexpr float zoomDecisionPixels = 8.0f;
    constexpr float zoomOverPanRatio = 2.5f;
    // Moves under a quarter of a timeline pixel give no step and do not claim the pan for their
    // finger.
    constexpr float minPanPixels = 0.25f;
    // After one finger's step, a report from a different finger within 50 ms is dropped.
    constexpr double otherFingerQuietMilliseconds = 50.0;
}

juce::Point<float> TouchGestureTracker::centre() const
{
    juce::Point<float> sum;

    for (const auto& [source, position] : touches)
        sum += position;

    // With no touches the zero point is returned, so there is no division by zero.
    return touches.empty() ? sum : sum / (float) touches.size();
}

float TouchGestureTracker::spread() const
{
    if (touches.size() < 2)
        return 0.0f;

    // std::map orders by source id, so the spread is always measured between the two lowest ids,
    // and any third finger is ignored.
    auto first = touches.begin();
    return first->second.getDistanceFrom (std::next (first)->second);
}

void TouchGestureTracker::takeReferences()
{
    referenceCentre = centre();
    referenceSpread = spread();
}

void TouchGestureTracker::touchDown (int source, juce::Point<float> screenPosition, double timeMilliseconds)
{
    touches[source] = screenPosition;

    if (touches.size() < 2)
        return;

    // The first time two fingers are down, the gesture starts undecided with fresh references.
    // lastPanTime gets a base for the quiet-time check.
    if (! active)
    {
        active = true;
        state = undecided;
        panTouch = -1;
        panAccumulator = 0.0f;
        lastPanTime = timeMilliseconds;
        takeReferences();
    }
    else if (state == zooming)
    {
        // A finger that comes back during a zoom re-bases the references, so the next ratio is
        // measured from the new pair.
        panTouch = -1;
        panAccumulator = 0.0f;
        takeReferences();
    }
}

TouchGestureTracker::Action TouchGestureTracker::touchMoved (int source, juce::Point<float> screenPosition,
                                                             double timeMilliseconds, float factor)
{
    Action action;
    const auto found = touches.find (source);

    // A move from an unknown source only records it. Only touchDown can set active.
    if (found == touches.end())
    {
        touches[source] = screenPosition;
        return action;
    }

    // dx is measured in screen pixels from this finger's previous position, so it must be read
    // before that position is overwritten.
    const auto dx = screenPosition.x - found->second.x;
    found->second = screenPosition;

    // Positions are kept current while inactive, so a later touchDown takes its references from
    // where the fingers really are.
    if (! active)
        return action;

    if (touches.size() >= 2)
    {
        const auto currentSpread = spread();
        const auto currentCentre = centre();

        if (state == zooming)
        {
            if (currentSpread > minZoomSpread && referenceSpread > minZoomSpread)
            {
                // Example: a spread of 120 against a previous 100 gives zoomScale 1.2 about the
                // current centre. Re-taking references afterwards makes successive ratios
                // multiply.
                action.zoomScale = currentSpread / referenceSpread;
                action.zoomCentre = currentCentre;
            }

            takeReferences();
            panTouch = -1;
            panAccumulator = 0.0f;
            return action;
        }

        if (state == undecided)
        {
            const auto dz = std::abs ((currentSpread - referenceSpread) * factor);
            const auto dp = std::abs ((currentCentre.x - referenceCentre.x) * factor);

            // Ties go to panning: equal changes above 10 pixels choose a pan, and this same move
            // then falls through to pan.
            if (dp > panDecisionPixels && dp >= dz)
            {
                state = panning;
                takeReferences();
            }
            else if (currentSpread > minZoomSpread && dz > zoomDecisionPixels && dz > zoomOverPanRatio * dp)
            {
                state = zooming;
                panTouch = -1;
                takeReferences();
                panAccumulator = 0.0f;
                return action;
            }
            else
            {
                // Nothing is decided yet, so the references stay put and small movements add up
                // over moves until one test passes.
                return action;
            }
        }
        else
        {
            takeReferences();
        }
    }

    // A zoom left with one finger also reaches this line, but pan returns 0 while zooming.
    action.panStep = pan (source, dx, timeMilliseconds, factor);
    return action;
}

int TouchGestureTracker::pan (int source, float dx, double timeMilliseconds, float factor)
{
    if (state == zooming)
        return 0;

    const auto px = dx * factor;

    if (std::abs (px) < minPanPixels)
        return 0;

    if (state == undecided)
        state = panning;

    if (panTouch != source)
    {
        // Two fingers moving together report twice for one movement: the second finger's report
        // right after the first one's step is the same movement.
        if (panTouch >= 0 && timeMilliseconds - lastPanTime < otherFingerQuietMilliseconds)
            return 0;

        panTouch = source;
        panAccumulator = 0.0f;
    }

    // Fractions carry over. Moves of 0.4 give steps 0, 1 (0.8 rounds up, leaving -0.2), 0, 1.
    panAccumulator += px;
    const auto step = (int) std::lround (panAccumulator);
    panAccumulator -= (float) step;
    lastPanTime = timeMilliseconds;
    return step;
}

void TouchGestureTracker::touchUp (int source, double timeMilliseconds)
{
    touches.erase (source);

    // When the last finger lifts, the next gesture starts from scratch.
    if (touches.empty())
    {
        active = false;
        state = idle;
        panTouch = -1;
        panAccumulator = 0.0f;
        return;
    }

    if (! active)
        return;

    // With one finger left, an undecided or panning gesture becomes a pan so scrolling goes on. A
    // zoom stays a zoom.
    if (touches.size() == 1 && state != zooming)
        state = panning;

    // With panTouch cleared, the next finger to move takes over the pan without the 50 ms wait.
    if (source == panTouch)
    {
        panTouch = -1;
        panAccumulator = 0.0f;
        lastPanTime = timeMilliseconds;
    }
}
