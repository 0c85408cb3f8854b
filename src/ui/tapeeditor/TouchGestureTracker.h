#pragma once

#include <juce_graphics/juce_graphics.h>
#include <map>

/**
    Tells what two or more touches on the timeline mean: a pan (the view follows a finger) or a
    pinch zoom (the scale follows the fingers' spread about their centre). It decides once per
    gesture from the first clear movement, and a zoom that has lost all but one finger stays a zoom
    until all are lifted or a second finger comes back. Positions are screen coordinates; the
    factor turns screen pixels into the timeline's. No window needed; message thread.
*/
class TouchGestureTracker
{
public:
    enum State { idle, undecided, panning, zooming };

    /** What a move asks of the view. */
    struct Action
    {
        float zoomScale = 0.0f;                 ///< above 0: zoom by this factor about zoomCentre
        juce::Point<float> zoomCentre;          ///< screen position
        int panStep = 0;                        ///< pixels by which the view x decreases
    };

    /** A touch went down. */
    void touchDown (int source, juce::Point<float> screenPosition, double timeMilliseconds);

    /** A touch moved; factor is timeline pixels per screen pixel. */
    Action touchMoved (int source, juce::Point<float> screenPosition, double timeMilliseconds, float factor);

    /** A touch was lifted. */
    void touchUp (int source, double timeMilliseconds);

    bool isActive() const noexcept      { return active; }
    State getState() const noexcept     { return state; }
    int getTouchCount() const noexcept  { return (int) touches.size(); }

private:
    juce::Point<float> centre() const;
    float spread() const;
    void takeReferences();
    int pan (int source, float dx, double timeMilliseconds, float factor);

    std::map<int, juce::Point<float>> touches;
    bool active = false;
    State state = idle;
    int panTouch = -1;
    double lastPanTime = 0.0;
    float panAccumulator = 0.0f;
    juce::Point<float> referenceCentre;
    float referenceSpread = 0.0f;
};
