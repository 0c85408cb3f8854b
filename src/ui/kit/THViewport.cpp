#include "THViewport.h"

THViewport::THViewport() = default;

THViewport::~THViewport() = default;

void THViewport::removeListener (Listener* listener)
{
    listeners.erase (listener);
}

void THViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // A listener may leave from inside its callback: walk a copy and skip the departed.
    const auto toCall = listeners;

    for (auto* listener : toCall)
        if (listeners.count (listener) != 0)
            listener->visibleAreaChanged (newVisibleArea);
}
