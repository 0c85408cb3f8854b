#include "TimelineHelpers.h"

#include "TapeEditor.h"
#include "TimelineMaths.h"
#include "core/ReelhouseAudioProcessor.h"
#include "engine/TapeTrack.h"
#include "engine/TapeTransport.h"

namespace TimelineHelpers
{
TapeEditor* findTapeEditor (const juce::Component& component)
{
    return component.findParentComponentOfClass<TapeEditor>();
}

float getPixelsPerSecond (const juce::Component& component)
{
    auto* page = findTapeEditor (component);
    return page != nullptr ? page->getPixelsPerSecond() : 0.0f;
}

std::vector<float> snapCandidates (ReelhouseAudioProcessor& processor, bool forPlayHead)
{
    std::vector<float> candidates;
    auto& transport = processor.getTapeTransport();

    for (int track = 1; track <= 4; ++track)
    {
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
}
