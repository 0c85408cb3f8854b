#include "ParameterInteractionController.h"

ParameterInteractionController::ParameterInteractionController (juce::AudioProcessorParameter& parameterToUse)
    : parameter (parameterToUse)
{
}

bool ParameterInteractionController::acquire (const void* owner, bool weak)
{
    if (owner == nullptr)
        return false;

    if (holder == nullptr)
    {
        parameter.beginChangeGesture();
        holder = owner;
        holderIsWeak = weak;
        gestureActive = true;
        count = 1;
        return true;
    }

    if (holder == owner)
    {
        ++count;
        return true;
    }

    if (weak || ! holderIsWeak || ! gestureActive)
        return false;

    // The user's hand takes over from the crossfade: the host sees the crossfade's gesture end
    // and the hand's begin, never two open at once.
    parameter.endChangeGesture();
    holder = owner;
    count = 1;
    holderIsWeak = false;
    parameter.beginChangeGesture();
    gestureActive = true;
    return true;
}

void ParameterInteractionController::release (const void* owner)
{
    if (! isOwner (owner))
        return;

    if (--count > 0)
        return;

    holder = nullptr;
    count = 0;

    if (gestureActive)
    {
        gestureActive = false;
        parameter.endChangeGesture();
    }
}
