/*
 * Spreads a fixed power budget over the track levels while some tracks are held. The constructor
 * picks tracks 1 to 4 (all of them, or only those whose auto-fader switch is on) and adds the
 * power of each non-silent level to the total. Each non-held, non-silent track becomes an entry
 * weighted by its power, with a controller claim or a change gesture opened. When a held level
 * changes, the power the held tracks leave is shared among the entries by weight. The destructor
 * removes the listeners and closes what was opened.
 */
#include "AutoCrossfadeHandler.h"
#include <cmath>

namespace
{
    // The parameter IDs of a track's level and its crossfade switch, followed by the track number.
    const juce::String levelPrefix { "level_" };
    const juce::String autoFadePrefix { "auto_fader_" };

    constexpr int firstTrack = 1;
    constexpr int lastTrack = 4;

    constexpr float silentLevel = 0.001f;   // at or below, a track takes no part
    constexpr float lowestLevel = 0.05f;    // a faded level below this is set to 0
}

float AutoCrossfadeHandler::powerOf (float level) noexcept
{
    // A zero or negative level carries no power, so it adds nothing to the energy sums.
    if (level <= 0.0f)
        return 0.0f;

    const auto ratio = level / unityPowerLevel;
    return ratio * ratio;
}

AutoCrossfadeHandler::AutoCrossfadeHandler (juce::AudioProcessorValueTreeState& parametersToUse, bool includeAllTracks,
                                            std::set<int> held, ControllerFactory controllerFactory)
    : parameters (parametersToUse),
      heldTracks (std::move (held)),
      includeAll (includeAllTracks)
{
    for (int track = firstTrack; track <= lastTrack; ++track)
    {
        if (! includeAll)
        {
            const auto* autoFade = parameters.getParameter (autoFadePrefix + juce::String (track));
            // A missing switch, or a switch at 0.5 or below, leaves the track out.
            if (autoFade == nullptr || autoFade->getValue() <= 0.5f)
                continue;
        }

        auto* level = levelOf (track);
        if (level == nullptr)
            continue;

        const auto isHeld = heldTracks.count (track) != 0;

        // A held track is heard even when it starts silent: raising it takes power from the others.
        if (isHeld)
            listenedParameters.push_back (level);

        // A silent track adds nothing to the total energy and gets no entry.
        if (level->getValue() <= silentLevel)
            continue;

        const auto power = powerOf (level->getValue());
        totalEnergy += power;

        // Held tracks count in the total but not in weightSum, so their power is what the entries
        // give up as they are raised.
        if (isHeld)
            continue;

        auto entry = std::make_unique<Entry>();
        entry->parameter = level;
        entry->track = track;
        entry->weight = power;
        entry->controller = controllerFactory != nullptr ? controllerFactory (track) : nullptr;

        if (entry->controller != nullptr)
        {
            // gestureActive keeps what acquire returned; an entry left false is never written.
            entry->gestureActive = entry->controller->acquire (entry.get(), true);
        }
        else
        {
            level->beginChangeGesture();
            entry->gestureActive = true;
        }

        weightSum += power;
        entries.push_back (std::move (entry));
    }

    for (auto* parameter : listenedParameters)
        parameter->addListener (this);
}

AutoCrossfadeHandler::~AutoCrossfadeHandler()
{
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);

    for (auto& entry : entries)
    {
        // Controller entries are released whether or not acquire succeeded, while a change gesture
        // is ended only if one was begun.
        if (entry->controller != nullptr)
            entry->controller->release (entry.get());
        else if (entry->gestureActive)
            entry->parameter->endChangeGesture();
    }
}

juce::RangedAudioParameter* AutoCrossfadeHandler::levelOf (int track) const
{
    return parameters.getParameter (levelPrefix + juce::String (track));
}

bool AutoCrossfadeHandler::isFadingTrack (int track) const
{
    for (const auto& entry : entries)
        if (entry->track == track)
            return true;

    return false;
}

// The index and value are ignored: every held level is read afresh and all the shares are
// recomputed.
void AutoCrossfadeHandler::parameterValueChanged (int, float)
{
    // Host automation of a held level arrives on the host's threads; the entries belong to the
    // message thread, where the held faders drag.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // With no entries, or no weight, there is nothing to share, and the division by weightSum is
    // avoided.
    if (entries.empty() || weightSum <= 0.0f)
        return;

    auto heldEnergy = 0.0f;
    for (const auto track : heldTracks)
        if (const auto* level = levelOf (track))
            heldEnergy += powerOf (level->getValue());

    // Held power above the starting total clamps to 0, which sends every entry to 0.
    const auto remaining = juce::jmax (0.0f, totalEnergy - heldEnergy);

    for (auto& entry : entries)
    {
        // Skips an entry whose controller no longer names it as owner.
        if (! entry->gestureActive || (entry->controller != nullptr && ! entry->controller->isOwner (entry.get())))
            continue;

        const auto share = entry->weight / weightSum * remaining;
        // With unity power level U, two entries at U and a held track starting silent give a total
        // of 2. Raising the held track to U leaves 1, so each share is 0.5 and each level becomes
        // about 0.707 U.
        auto level = share > 0.0f ? std::sqrt (share) * unityPowerLevel : 0.0f;
        level = juce::jlimit (0.0f, 1.0f, level);

        if (level < lowestLevel)
            level = 0.0f;

        entry->parameter->setValueNotifyingHost (level);
    }
}
