#pragma once

#include "AudioFileNameDisplay.h"
#include "DriveMeterComponent.h"
#include "InputSelector.h"
#include "LevelMeterComponent.h"
#include "RecordingWarningBlinker.h"
#include "SampleDropOverlay.h"
#include "ui/kit/EditHistory.h"
#include "ui/kit/MenuLookAndFeel.h"
#include "ui/kit/ParameterInteractionController.h"
#include "ui/kit/PopupLookAndFeel.h"
#include "ui/kit/THButton.h"
#include "ui/kit/THKnob.h"
#include "ui/kit/TrackLevelFader.h"
#include <array>
#include <memory>

class ReelhouseAudioProcessor;

/**
    One of the face's four tape-track strips: record arm with the record-source field, the sample
    name, drive (with its lamp), high and low EQ, delay and reverb sends, pan, the level fader with
    its LED meter, and the mute, solo and auto-fade keys. The strip draws nothing itself (the face
    lies behind it); it arranges the widgets, binds them to the track's parameters, keeps the arm
    key's light, blink and tooltip current, and takes one audio file dropped on it as the track's
    new sample (refused while the track records or its pass still waits for its undo step).

    A click on a bare part of the strip acts as a click on the face. The owner reaches the widgets
    through the getters (the auto-fade key's highlight, the level fader's touches, MIDI learn).

    Message thread, except recordArmedChanged, which comes on the thread that changed the track's
    arm (the audio thread under automation) and posts the arm update to the message thread.
*/
class TapeTrackPanel : public juce::Component,
                       public juce::FileDragAndDropTarget,
                       public THButton::Listener,
                       public TapeTrack::Listener,
                       public RecordingWarningBlinker::Listener
{
public:
    /** The strip's size on the face. */
    static constexpr int width = 112;
    static constexpr int height = 550;

    /** The knob rows from top to bottom, the index of getKnob. */
    enum KnobRow { driveRow, highEqRow, lowEqRow, delaySendRow, reverbSendRow, panRow, numKnobRows };

    /** The strip of track 1 to 4 over the processor's parameters. Edits are recorded in the
        history (may be null); level touches go to the handler (may be null) and the level's
        gestures through the controller (may be null); the arm key blinks with the blinker, which
        must outlive the strip. */
    TapeTrackPanel (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState, int trackNumber,
                    EditHistory* history, TrackLevelFaderHandler* handler, ParameterInteractionController* levelController,
                    RecordingWarningBlinker& blinker);
    ~TapeTrackPanel() override;

    /** The track number, 1 to 4. */
    int getTrack() const noexcept { return trackNumber; }

    /** Posts a repaint of the strip. Any thread. */
    void markForRepaint();

    /** Reads the track's arm and the blinker and sets the arm key's light and tooltip: "Disarm
        Track n" while armed, else "Arm Track n for Recording". */
    void updateArmButton();

    // The widgets, for the face and MIDI learn --------------------------------------------------
    THKnob& getKnob (int row) noexcept                  { return *knobs[(size_t) row]; }
    THKnob& getDriveKnob() noexcept                     { return getKnob (driveRow); }
    THKnob& getHighEqKnob() noexcept                    { return getKnob (highEqRow); }
    THKnob& getLowEqKnob() noexcept                     { return getKnob (lowEqRow); }
    THKnob& getDelaySendKnob() noexcept                 { return getKnob (delaySendRow); }
    THKnob& getReverbSendKnob() noexcept                { return getKnob (reverbSendRow); }
    THKnob& getPanKnob() noexcept                       { return getKnob (panRow); }
    TrackLevelFader& getLevelFader() noexcept           { return *levelFader; }
    THButton& getMuteButton() noexcept                  { return *muteButton; }
    THButton& getSoloButton() noexcept                  { return *soloButton; }
    THButton& getAutoFadeButton() noexcept              { return *autoFadeButton; }
    THButton& getArmButton() noexcept                   { return armButton; }
    InputSelector& getInputSelector() noexcept          { return inputSelector; }
    AudioFileNameDisplay& getSampleNameDisplay() noexcept { return sampleNameDisplay; }
    DriveMeterComponent& getDriveMeter() noexcept       { return driveMeter; }
    LevelMeterComponent& getLevelMeter() noexcept       { return levelMeter; }
    SampleDropOverlay& getDropOverlay() noexcept        { return dropOverlay; }

    // Component -------------------------------------------------------------------------------

    /** A click on a bare part of the strip goes to the face. */
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    // THButton::Listener: the arm key ---------------------------------------------------------
    void buttonClicked (THButton* button) override;

    // TapeTrack::Listener (any thread) and RecordingWarningBlinker::Listener --------------------
    void recordArmedChanged (TapeTrack& track, bool armed) override;
    void blinkStateChanged() override;

    // juce::FileDragAndDropTarget -------------------------------------------------------------

    /** Exactly one audio file (".wav", ".mp3", ".ogg", ".flac", ".aif", ".aiff", any letter case),
        and the track neither records nor waits for its pass's undo step. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** Loads the file onto the track (the processor records "Load Sample" once it is in). */
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

private:
    void setDragOver (bool isOver);

    const int trackNumber;
    SampleDropOverlay dropOverlay;
    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    RecordingWarningBlinker& blinker;
    TapeTrack& track;
    DriveMeterComponent driveMeter;
    LevelMeterComponent levelMeter;
    PopupLookAndFeel popupLookAndFeel;
    MenuLookAndFeel menuLookAndFeel;
    juce::ImageComponent ledShine;
    std::array<std::unique_ptr<THKnob>, numKnobRows> knobs;
    std::unique_ptr<TrackLevelFader> levelFader;
    std::unique_ptr<THButton> muteButton, soloButton, autoFadeButton;
    THButton armButton;
    InputSelector inputSelector;
    AudioFileNameDisplay sampleNameDisplay;
    // Made here, on the message thread, so callbacks on other threads only copy it.
    const juce::Component::SafePointer<TapeTrackPanel> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeTrackPanel)
};
