#pragma once

#include "LevelMeterComponent.h"
#include "ui/kit/ParameterInteractionController.h"
#include "ui/kit/THButton.h"
#include "ui/kit/THKnob.h"
#include "ui/kit/TrackLevelFader.h"
#include <array>
#include <memory>

class ReelhouseAudioProcessor;

/**
    The controls of one track strip of the face, bound straight to the track's parameters: drive,
    high and low EQ, delay and reverb sends and pan knobs, the level fader (its gestures through the
    track's interaction controller, its touches reported for the automatic crossfade), the arm,
    solo, mute and auto-fade buttons and the output meter. The strip's sample field and record-input
    selector are not part of it. Bare parts of the strip let clicks through to the face. Message
    thread.
*/
class BasicTrackPanel : public juce::Component
{
public:
    /** The strip's size on the face. */
    static constexpr int width = 112;
    static constexpr int height = 550;

    /** The strip of track 1 to 4 over the processor's parameters; edits are recorded in the history
        (may be null), level touches go to the handler (may be null). The look must outlive it. */
    BasicTrackPanel (int track, ReelhouseAudioProcessor& processor, EditHistory* history, TrackLevelFaderHandler* handler,
                     ParameterInteractionController& levelController, juce::LookAndFeel& look);
    ~BasicTrackPanel() override;

    /** The track number, 1 to 4. */
    int getTrack() const noexcept { return track; }

    /** The track's auto-fade button, whose highlight the face sets. */
    THButton& getAutoFadeButton() noexcept { return *autoFadeButton; }

    /** The level fader. */
    TrackLevelFader& getLevelFader() noexcept { return *levelFader; }

    /** The knobs from top to bottom: drive, high EQ, low EQ, delay send, reverb send, pan. */
    THKnob& getKnob (int row) noexcept { return *knobs[(size_t) row]; }

    /** The arm, solo and mute buttons. */
    THButton& getArmButton() noexcept  { return *armButton; }
    THButton& getSoloButton() noexcept { return *soloButton; }
    THButton& getMuteButton() noexcept { return *muteButton; }

    /** Redraws the strip (the crossfade changed which levels it drives). */
    void markForRepaint() { repaint(); }

private:
    const int track;
    std::array<std::unique_ptr<THKnob>, 6> knobs;
    std::unique_ptr<TrackLevelFader> levelFader;
    std::unique_ptr<THButton> armButton, soloButton, muteButton, autoFadeButton;
    std::unique_ptr<LevelMeterComponent> meter;
    juce::ImageComponent meterShine, driveShine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasicTrackPanel)
};
