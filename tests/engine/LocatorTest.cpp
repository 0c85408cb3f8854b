/*
 * Tests a locator that holds a position in seconds and reports to listeners when it triggers and
 * when its pressed state changes. A direct press triggers at once. A parameter press triggers only
 * while the host is playing, and triggers again on each host start while it stays held. The
 * fixture sets the position to 25 s and attaches a recording listener for each test.
 */
#include "engine/Locator.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Records every callback in order, as "T<seconds>" or "S".
    struct RecordingListener : Locator::Listener
    {
        // Seconds are truncated to whole numbers, so events compare as short strings such as
        // "T25".
        void locatorTriggered (float seconds) override   { events.push_back ("T" + std::to_string ((int) seconds)); }
        void locatorStateChanged() override              { events.push_back ("S"); }

        int count (const std::string& event) const
        {
            return (int) std::count (events.begin(), events.end(), event);
        }

        std::vector<std::string> events;
    };

    struct LocatorFixture : ::testing::Test
    {
        LocatorFixture()
        {
            locator.setPosition (25.0f);
            locator.addListener (&listener);
        }

        // The listener is destroyed before the locator, so it is removed first to keep the locator
        // from holding a dangling pointer.
        ~LocatorFixture() override   { locator.removeListener (&listener); }

        Locator locator;
        RecordingListener listener;
    };
}

TEST_F (LocatorFixture, PressFiresBeforeStateAndReleaseOnlyChangesState)
{
    locator.setPressed (true);
    locator.setPressed (true);   // holding does nothing more
    locator.setPressed (false);

    // The trigger is reported before the state change, and the repeated press adds no event.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "T25", "S", "S" }));
}

TEST_F (LocatorFixture, ParameterPressWaitsForTheHost)
{
    locator.setParameterPressed (true);
    EXPECT_EQ (listener.count ("T25"), 0);
    EXPECT_FALSE (locator.isPressed());

    locator.setHostPlaying (true);
    EXPECT_EQ (listener.count ("T25"), 1);
    EXPECT_TRUE (locator.isPressed());
    EXPECT_TRUE (locator.isSet());

    locator.setHostPlaying (false);
    EXPECT_FALSE (locator.isPressed());
    locator.setHostPlaying (true);   // the parameter stays on: a second start fires again
    EXPECT_EQ (listener.count ("T25"), 2);
}

TEST_F (LocatorFixture, ParameterPressWhileHostPlaysFires)
{
    locator.setHostPlaying (true);
    // Drops the "S" from the host start, so only the press events are compared.
    listener.events.clear();

    locator.setParameterPressed (true);
    locator.setParameterPressed (false);

    EXPECT_EQ (listener.events, (std::vector<std::string> { "T25", "S", "S" }));
}

TEST_F (LocatorFixture, HostStartWithoutParameterOnlyChangesState)
{
    locator.setHostPlaying (true);
    locator.setHostPlaying (true);

    // The second, identical host state reports nothing.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "S" }));
}

TEST_F (LocatorFixture, MovingTheLocatorTellsNobody)
{
    locator.setPosition (3.0f);
    EXPECT_TRUE (listener.events.empty());
    EXPECT_FLOAT_EQ (locator.getPosition(), 3.0f);

    // NaN is ignored and the position stays at 3.
    locator.setPosition (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (locator.getPosition(), 3.0f);

    locator.setPressed (true);
    EXPECT_EQ (listener.count ("T3"), 1);
}

TEST_F (LocatorFixture, RemovedListenerHearsNothing)
{
    locator.removeListener (&listener);
    locator.setPressed (true);
    EXPECT_TRUE (listener.events.empty());
}
