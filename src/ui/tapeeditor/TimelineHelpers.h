#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class ReelhouseAudioProcessor;
class TapeEditor;

/** What the timeline's components share: finding their page and its scale, and the times that
    marker drags snap to. Message thread. */
namespace TimelineHelpers
{
    /** The first TapeEditor among the component's parents; null when there is none. */
    TapeEditor* findTapeEditor (const juce::Component& component);

    /** The page's pixels per second; 0 when the component is on no page or it is not laid out. */
    float getPixelsPerSecond (const juce::Component& component);

    /** What a marker drag may snap to, in the order they are tried: the clip end, then the clip
        start, of tracks 1 to 4; then, for the play head, the three locators, and for the other
        markers the tape position while the tape stands. */
    std::vector<float> snapCandidates (ReelhouseAudioProcessor& processor, bool forPlayHead);

    /** t snapped at the component's scale, when snapping is on and the command key is not held. */
    float snap (const juce::Component& component, ReelhouseAudioProcessor& processor, float seconds,
                bool snapOn, const juce::ModifierKeys& modifiers, bool forPlayHead);

    /** Where a marker's drag has got to, in seconds (snapped, not clamped): it began at
        startSeconds with the press at the marker's x pressX. Near the viewport's edges the page
        scrolls (growing the content when mayExtend), also while the pointer rests there. */
    float dragSeconds (juce::Component& marker, TapeEditor& page, ReelhouseAudioProcessor& processor,
                       const juce::MouseEvent& e, float startSeconds, int pressX, bool mayExtend, bool snapOn,
                       bool forPlayHead);

    /** The start of a marker's drag: the page forgets its edge scrolling and shows the label and
        time in its hint line. */
    void beginDrag (TapeEditor& page, const juce::String& label, float seconds);

    /** The end of a marker's drag: the edge scrolling stops, the zoom range follows the content
        when asked and the hint line goes. */
    void endDrag (juce::Component& marker, bool updateZoomRange);

    /** The point lies inside the path or within a pixel of it (a marker's grab area). */
    bool isNearPath (const juce::Path& path, juce::Point<float> point);
}
