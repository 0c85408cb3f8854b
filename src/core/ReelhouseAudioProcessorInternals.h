#pragma once

#include <unordered_set>

// What the processor's translation units share: its fixed counts and the listener walk.
namespace ReelhouseAudioProcessorInternals
{
    constexpr int numInputBuses = 4;
    constexpr int numOutputBuses = 7;
    constexpr int numTracks = 4;
    constexpr int numLocators = 3;

    // A listener may leave its set from inside a callback: walk a copy and skip the departed.
    template <typename ListenerType, typename Callback>
    void callEachListener (const std::unordered_set<ListenerType*>& listeners, Callback&& callback)
    {
        const auto toCall = listeners;

        for (auto* listener : toCall)
            if (listeners.count (listener) != 0)
                callback (*listener);
    }
}
