/*
 * Shared helpers for the timeline's markers: each one finds the enclosing TapeEditor through the
 * parent chain and reads its scale, collects the times a drag may snap to, and turns a drag event
 * into snapped seconds. A marker drag runs as beginDrag, then dragSeconds on every drag event,
 * then endDrag. dragSeconds starts the component's drag auto-repeat and endDrag stops it, and both
 * beginDrag and endDrag reset the page's edge scrolling.
 */
#include "TimelineHelpers.h"

#include "TapeEditor.h"
#include "TimelineMaths.h"
#include "core/ReelhouseAudioProcessor.h"
#include "engine/TapeTrack.h"
#include "engine/TapeTransport.h"

namespace TimelineHelpers
{
namespace
{
    constexpr int dragRepeatMilliseconds = 30;
    constexpr float grabTolerancePixels = 1.0f;
}

TapeEditor* findTapeEditor (const juce::Component& component)
{
    return component.findParentComponentOfClass<TapeEditor>();
}

float getPixelsPerSecond (const juce::Component& component)
{
    auto* page = findTapeEditor (component);
    return page != nullptr ? page->getPixelsPerSecond() : 0.0f;
}

// Order matters: snapTime walks the vector front to back, and each match replaces the time used
// for the later comparisons.
std::vector<float> snapCandidates (ReelhouseAudioProcessor& processor, bool forPlayHead)
{
    std::vector<float> candidates;
    auto& transport = processor.getTapeTransport();

    for (int track = 1; track <= 4; ++track)
    {
        // A track number with no track adds nothing, so the vector may hold fewer than eight clip
        // times.
        if (auto* t = processor.getTrack (track))
        {
            candidates.push_back (t->getEnd());
            candidates.push_back (t->getStart());
        }
    }

    if (forPlayHead)
    {
        for (int locator = 0; locator < 3; ++locator)
            candidates.push_back (transport.getLocator (locator).getPosition());
    }
    else if (! transport.isTapeRunning())
    {
        // While the tape runs its position is moving, so it is not offered as a snap target.
        candidates.push_back ((float) transport.getTapePosition());
    }

    return candidates;
}

float snap (const juce::Component& component, ReelhouseAudioProcessor& processor, float seconds,
            bool snapOn, const juce::ModifierKeys& modifiers, bool forPlayHead)
{
    if (! snapOn || modifiers.isCommandDown())
        return seconds;

    return TimelineMaths::snapTime (seconds, getPixelsPerSecond (component), snapCandidates (processor, forPlayHead));
}

float dragSeconds (juce::Component& marker, TapeEditor& page, ReelhouseAudioProcessor& processor,
                   const juce::MouseEvent& e, float startSeconds, int pressX, bool mayExtend, bool snapOn,
                   bool forPlayHead)
{
    // With auto-repeat every 30 ms, drag events keep arriving while the pointer rests near an
    // edge, so the page keeps scrolling.
    marker.beginDragAutoRepeat (dragRepeatMilliseconds);
    const auto scrolled = page.autoScrollForDrag (e, mayExtend);
    // The pixels the page scrolled are added to the pointer's offset from the press. For example,
    // start 10 s, pressX 100, e.x 160, scrolled 40 and 20 px/s give 10 + 100 / 20 = 15 s.
    const auto t = startSeconds + (float) (e.x + scrolled - pressX) / page.getPixelsPerSecond();
    return snap (marker, processor, t, snapOn, e.mods, forPlayHead);
}

void beginDrag (TapeEditor& page, const juce::String& label, float seconds)
{
    page.resetAutoScroll();
    page.setHint (true, label);
    page.setHintTime (seconds);
}

void endDrag (juce::Component& marker, bool updateZoomRange)
{
    // An interval of 0 stops the auto-repeat started in dragSeconds.
    marker.beginDragAutoRepeat (0);

    if (auto* page = findTapeEditor (marker))
    {
        page->resetAutoScroll();

        if (updateZoomRange)
            page->updateZoomRange (0.0f);

        page->setHint (false, {});
    }
}

bool isNearPath (const juce::Path& path, juce::Point<float> point)
{
    if (path.contains (point))
        return true;

    juce::Point<float> nearest;
    path.getNearestPoint (point, nearest);
    // The grab tolerance is 1 px beyond the path's outline.
    return nearest.getDistanceFrom (point) <= grabTolerancePixels;
}
}
