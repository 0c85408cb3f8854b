#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Owns the host change gesture of one parameter that several hands may drive, a track's level:
    the user's fader and the automatic crossfade. Nested requests of one holder share one host
    gesture; a strong request (a fader under the user's hand) takes the parameter over from a weak
    holder (the crossfade) whose gesture is open; a weak request never displaces anyone. So the
    host sees exactly one begin and one end per holder.

    Holders identify themselves by an address that stays fixed while they hold the gesture.
    Message thread.
*/
class ParameterInteractionController
{
public:
    /** A free controller for the parameter. */
    explicit ParameterInteractionController (juce::AudioProcessorParameter& parameter);

    /** Asks to drive the parameter. Free: the owner takes it and the host gesture begins. Held by
        the same owner: one more nesting level, no new gesture. Held by another: refused, unless the
        request is strong and the holder weak with its gesture open; then the holder's gesture ends
        and the requester's begins. True when the owner may drive the parameter. */
    bool acquire (const void* owner, bool weak);

    /** Gives up one nesting level; the last one frees the parameter and ends the host gesture.
        A release by anyone but the holder is ignored. */
    void release (const void* owner);

    /** Whether that owner holds the parameter. */
    bool isOwner (const void* owner) const noexcept { return owner != nullptr && owner == holder; }

    /** The parameter whose gesture is owned. */
    juce::AudioProcessorParameter& getParameter() const noexcept { return parameter; }

private:
    juce::AudioProcessorParameter& parameter;
    const void* holder = nullptr;
    int count = 0;
    bool holderIsWeak = false;
    bool gestureActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterInteractionController)
};
