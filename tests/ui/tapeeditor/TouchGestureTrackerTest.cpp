#include "ui/tapeeditor/TouchGestureTracker.h"

#include <gtest/gtest.h>

namespace
{
    using P = juce::Point<float>;

    // Two fingers down 100 pixels apart at time 0.
    TouchGestureTracker twoFingers()
    {
        TouchGestureTracker tracker;
        tracker.touchDown (0, { 100.0f, 50.0f }, 0.0);
        tracker.touchDown (1, { 200.0f, 50.0f }, 0.0);
        return tracker;
    }
}

TEST (TouchGestureTrackerTest, OneTouchIsNoGesture)
{
    TouchGestureTracker tracker;
    tracker.touchDown (0, { 10.0f, 10.0f }, 0.0);
    const auto action = tracker.touchMoved (0, { 40.0f, 10.0f }, 10.0, 1.0f);
    EXPECT_FALSE (tracker.isActive());
    EXPECT_EQ (action.panStep, 0);
    EXPECT_EQ (action.zoomScale, 0.0f);
}

TEST (TouchGestureTrackerTest, TheFirstClearMovementDecides)
{
    struct Case
    {
        const char* name;
        P finger0, finger1;                 // where the fingers move to, one after the other
        TouchGestureTracker::State state;
    };

    const Case cases[] = {
        { "spreading zooms",            { 85.0f, 50.0f },  { 215.0f, 50.0f }, TouchGestureTracker::zooming },
        { "pinching zooms",             { 115.0f, 50.0f }, { 185.0f, 50.0f }, TouchGestureTracker::zooming },
        { "moving together pans",       { 112.0f, 50.0f }, { 212.0f, 50.0f }, TouchGestureTracker::panning },
        { "small moves decide nothing", { 103.0f, 50.0f }, { 203.0f, 52.0f }, TouchGestureTracker::undecided },
        // The spread grows by 12 while the centre moves by 6: not 2.5 times the pan, so no zoom;
        // and the centre's 6 pixels are no pan yet.
        { "ambiguous stays undecided",  { 100.0f, 50.0f }, { 212.0f, 50.0f }, TouchGestureTracker::undecided },
    };

    for (const auto& c : cases)
    {
        auto tracker = twoFingers();
        tracker.touchMoved (0, c.finger0, 10.0, 1.0f);
        tracker.touchMoved (1, c.finger1, 100.0, 1.0f);
        EXPECT_TRUE (tracker.isActive()) << c.name;
        EXPECT_EQ (tracker.getState(), c.state) << c.name;
    }
}

TEST (TouchGestureTrackerTest, ZoomFollowsTheSpreadAboutTheCentre)
{
    auto tracker = twoFingers();
    tracker.touchMoved (0, { 90.0f, 50.0f }, 10.0, 1.0f);
    tracker.touchMoved (1, { 210.0f, 50.0f }, 20.0, 1.0f);    // spread 120 about the same centre
    ASSERT_EQ (tracker.getState(), TouchGestureTracker::zooming);

    const auto action = tracker.touchMoved (1, { 270.0f, 50.0f }, 30.0, 1.0f);
    EXPECT_FLOAT_EQ (action.zoomScale, 180.0f / 120.0f);
    EXPECT_FLOAT_EQ (action.zoomCentre.x, 180.0f);
    EXPECT_EQ (action.panStep, 0);
}

TEST (TouchGestureTrackerTest, PanningFollowsOneFingerAndIgnoresTheOtherForFiftyMilliseconds)
{
    auto tracker = twoFingers();
    tracker.touchMoved (0, { 112.0f, 50.0f }, 10.0, 1.0f);
    ASSERT_EQ (tracker.getState(), TouchGestureTracker::undecided);
    auto action = tracker.touchMoved (1, { 212.0f, 50.0f }, 20.0, 1.0f);     // centre moved 12: pan
    ASSERT_EQ (tracker.getState(), TouchGestureTracker::panning);
    EXPECT_EQ (action.panStep, 12);

    action = tracker.touchMoved (0, { 120.0f, 50.0f }, 40.0, 1.0f);         // the other finger, 20 ms later
    EXPECT_EQ (action.panStep, 0);

    action = tracker.touchMoved (0, { 125.0f, 50.0f }, 80.0, 1.0f);         // 60 ms later it takes over
    EXPECT_EQ (action.panStep, 5);

    action = tracker.touchMoved (0, { 125.3f, 50.0f }, 90.0, 2.0f);         // in timeline pixels, accumulated
    EXPECT_EQ (action.panStep, 1);
}

TEST (TouchGestureTrackerTest, LiftingRules)
{
    // A pan goes on with the finger that is left.
    auto tracker = twoFingers();
    tracker.touchMoved (0, { 115.0f, 50.0f }, 10.0, 1.0f);
    tracker.touchMoved (1, { 215.0f, 50.0f }, 20.0, 1.0f);
    tracker.touchUp (1, 30.0);
    EXPECT_TRUE (tracker.isActive());
    EXPECT_EQ (tracker.getState(), TouchGestureTracker::panning);
    EXPECT_EQ (tracker.touchMoved (0, { 125.0f, 50.0f }, 40.0, 1.0f).panStep, 10);

    // A zoom that lost a finger stays a zoom and does not pan ...
    tracker = twoFingers();
    tracker.touchMoved (0, { 90.0f, 50.0f }, 10.0, 1.0f);
    tracker.touchMoved (1, { 210.0f, 50.0f }, 15.0, 1.0f);
    tracker.touchUp (1, 20.0);
    EXPECT_EQ (tracker.getState(), TouchGestureTracker::zooming);
    EXPECT_EQ (tracker.touchMoved (0, { 120.0f, 50.0f }, 30.0, 1.0f).panStep, 0);

    // ... until a second finger comes back, which takes the references anew.
    tracker.touchDown (2, { 220.0f, 50.0f }, 40.0);
    const auto action = tracker.touchMoved (2, { 320.0f, 50.0f }, 50.0, 1.0f);
    EXPECT_FLOAT_EQ (action.zoomScale, 2.0f);

    // Lifting every finger ends the gesture.
    tracker.touchUp (0, 60.0);
    tracker.touchUp (2, 60.0);
    EXPECT_FALSE (tracker.isActive());
    EXPECT_EQ (tracker.getState(), TouchGestureTracker::idle);
}
