/*
 * Checks that the viewport tells each registered listener its new visible area after a scroll or a
 * resize. It also checks that adding the same listener twice still gives one call per change, and
 * that a listener may remove itself from inside its callback without disturbing the others. The
 * recording listener keeps every area it is given. The fixture puts 1000 x 100 content into a 200
 * x 100 view with no scroll bars, so each expected rectangle is simply the scroll position plus
 * the view's size.
 */
#include "ui/kit/THViewport.h"
#include <gtest/gtest.h>

namespace
{
    struct AreaListener : public THViewport::Listener
    {
        void visibleAreaChanged (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            // Removing itself while the viewport is still notifying is what the second test needs;
            // after this first call the listener hears nothing more.
            if (leaveOnCall != nullptr)
                leaveOnCall->removeListener (this);
        }

        std::vector<juce::Rectangle<int>> areas;
        THViewport* leaveOnCall = nullptr;
    };

    struct ViewportWithContent
    {
        ViewportWithContent()
        {
            content.setSize (1000, 100);
            // With both bars hidden the visible area is the whole viewport, so no bar width has to
            // be subtracted from the expected rectangles.
            viewport.setScrollBarsShown (false, false);
            viewport.setViewedComponent (&content, false);
            viewport.setSize (200, 100);
        }

        juce::Component content;
        THViewport viewport;
    };
}

TEST (THViewportTest, TellsEveryListenerTheNewArea)
{
    ViewportWithContent view;
    AreaListener first, second;
    view.viewport.addListener (&first);
    view.viewport.addListener (&second);
    view.viewport.addListener (&first);     // a second add changes nothing

    view.viewport.setViewPosition (300, 0);

    const auto expected = juce::Rectangle<int> (300, 0, 200, 100);
    ASSERT_EQ (first.areas.size(), 1u);
    EXPECT_EQ (first.areas.back(), expected);
    ASSERT_EQ (second.areas.size(), 1u);
    EXPECT_EQ (second.areas.back(), expected);

    view.viewport.removeListener (&second);
    view.viewport.setSize (400, 100);
    EXPECT_EQ (first.areas.size(), 2u);
    // The scroll position stays at x 300; only the width follows the new size of 400.
    EXPECT_EQ (first.areas.back(), juce::Rectangle<int> (300, 0, 400, 100));
    EXPECT_EQ (second.areas.size(), 1u);
}

TEST (THViewportTest, AListenerMayLeaveFromItsCallback)
{
    ViewportWithContent view;
    AreaListener leaving, staying;
    leaving.leaveOnCall = &view.viewport;
    view.viewport.addListener (&leaving);
    view.viewport.addListener (&staying);

    view.viewport.setViewPosition (100, 0);
    view.viewport.setViewPosition (200, 0);

    EXPECT_EQ (leaving.areas.size(), 1u);
    // The listener that stayed hears both moves; the one that left heard only the first.
    EXPECT_EQ (staying.areas.size(), 2u);
}
