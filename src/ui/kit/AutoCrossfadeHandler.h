#pragma once

#include "ParameterInteractionController.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>

/**
    The automatic crossfade between the tracks while the user holds one or more level faders.

    At its start it weighs every participating track (its "auto_fader_" switch on, or all of them
    with includeAll; its level above 0.001) by its power, (level / 0.7079...)^2, so that a track at
    -3 dB has power 1. It holds the levels of the tracks not held weakly (through their interaction
    controllers) and, whenever a held level changes, sets them so that the summed power of all
    participating tracks stays what it was at the start, shared in proportion to their powers at
    the start. A faded track that the user's hand takes over is no longer driven.

    Message thread: it reacts only to level changes made there (the held faders' drags); changes
    that reach it from other threads, such as host automation of a held level, are ignored, since
    its entries are not guarded against them.
*/
class AutoCrossfadeHandler : public juce::AudioProcessorParameter::Listener
{
public:
    /** The level value of -3 dB, which has power 1. */
    static constexpr float unityPowerLevel = 0.7079449892044067f;

    /** Gives the interaction controller of track 1 to 4, or null. */
    using ControllerFactory = std::function<ParameterInteractionController* (int track)>;

    /** The power of a level value: (value / unityPowerLevel)^2, 0 at or below 0. */
    static float powerOf (float level) noexcept;

    /** Starts a crossfade over the parameter tree while the tracks in heldTracks (1 to 4, at least
        one) are held; includeAll makes every track take part whatever its switch says. */
    AutoCrossfadeHandler (juce::AudioProcessorValueTreeState& parameters, bool includeAll,
                          std::set<int> heldTracks, ControllerFactory controllerFactory);

    /** Stops listening and gives every faded track's gesture back. */
    ~AutoCrossfadeHandler() override;

    /** True when the track is one of the faded ones. */
    bool isFadingTrack (int track) const;

    /** A held level changed: resets the faded levels (message thread only). */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        int track = 0;
        float weight = 0.0f;
        ParameterInteractionController* controller = nullptr;
        bool gestureActive = false;
    };

    juce::RangedAudioParameter* levelOf (int track) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<juce::AudioProcessorParameter*> listenedParameters;
    std::vector<std::unique_ptr<Entry>> entries;  // each entry's address is its identity as a holder
    float totalEnergy = 0.0f;
    float weightSum = 0.0f;
    const std::set<int> heldTracks;
    const bool includeAll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoCrossfadeHandler)
};
