#pragma once

#include "CassetteLid.h"
#include "DelayDisplay.h"
#include "AssignOutputsComponent.h"
#include "LevelMeterComponent.h"
#include "MidiLearnOverlay.h"
#include "RecordingWarningBlinker.h"
#include "TapeTrackPanel.h"
#include "TapeCounter.h"
#include "TapeReel.h"
#include "TransportKeys.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/librarywindows/CrateKitDisplay.h"
#include "ui/librarywindows/MissingSamplesComponent.h"
#include "ui/librarywindows/RenameSamples.h"
#include "ui/kit/AutoCrossfadeHandler.h"
#include "ui/kit/DirtyFlag.h"
#include "ui/kit/ParameterInteractionController.h"
#include "ui/kit/ParameterTHFader.h"
#include "ui/kit/PopupLookAndFeel.h"
#include "ui/kit/THButton.h"
#include "ui/kit/THKnob.h"
#include "ui/kit/TrackLevelFaderHandler.h"
#include "ui/kit/VirtualKeyboard.h"
#include "ui/tapeeditor/TapeEditor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class EditorServices;

/**
    The 950 x 650 instrument face under the menu bar. It builds every control of the face once
    (tape character knobs and the trimmer panel, the delay and reverb sections, the master fader and
    meters, the transport and locator keys, the cassette window with its label, reels and counter,
    the four track strips, the on-screen keyboard) and every view panel of the cassette window, and
    afterwards only shows, hides and moves them as the processor's view state, learn mode, keyboard
    visibility and a few parameters say. It also runs the automatic crossfade while level faders are
    held.

    Message thread. Parameter changes that arrive on other threads (host automation) only set flags
    that a 30 Hz timer takes, so no component is touched off the message thread.
*/
class MainArea : public juce::Component,
                 public juce::AudioProcessorParameter::Listener,
                 public ReelhouseAudioProcessor::UIListener,
                 public TrackLevelFaderHandler,
                 public THButton::Listener,
                 public VirtualKeyboard::Listener,
                 private juce::Timer
{
public:
    /** The face's size; it sits at y 29 of the window's base frame. */
    static constexpr int width = 950;
    static constexpr int height = 650;

    /** A control that MIDI learn can aim at: its target ID, the control and how much smaller than
        the control the learn frame is drawn. */
    using LearnTarget = MidiLearnOverlay::Target;

    /** A face over the processor's session; undo steps, learn mode and the artwork location go
        through the services. */
    MainArea (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState, EditorServices& services);
    ~MainArea() override;

    /** Offers Escape to the MIDI-learn overlay: true when it closed something (its popup or the
        selected target). */
    bool handleEscapeKey();

    /** Posts a refresh of the MIDI-learn overlay, which runs when the face still exists and learn
        mode is on. */
    void refreshMidiLearnOverlayAsync();

    /** Starts the crossfade of the level faders for the reference track with the tracks of the
        effective set held. */
    void startAutoCrossfade (int referenceTrack, bool includeAll, const std::set<int>& effective);

    /** True while a crossfade runs, and its reference track (0 when none). */
    bool isAutoCrossfadeRunning() const noexcept { return crossfade != nullptr; }
    int getAutoCrossfadeReference() const noexcept { return crossfade != nullptr ? crossfadeReference : 0; }

    /** The learn targets of the face's controls. */
    const std::vector<LearnTarget>& getMidiLearnTargets() const noexcept { return learnTargets; }

    // The face's parts, for the window's own pieces and for tests --------------------------------
    juce::Component& getFrontPanel() noexcept               { return frontPanel; }
    juce::Component& getTrimmerPanel() noexcept             { return trimmerPanel; }
    HiddenToggleButton& getTrimmerToggle (int corner)       { return *trimmerToggles[(size_t) corner]; }
    DelayDisplay& getDelayDisplay() noexcept                { return *delayDisplay; }
    juce::Component& getDelayDisplayDark() noexcept         { return delayDisplayDark; }
    LevelMeterComponent& getMainMeter() noexcept            { return *mainMeter; }
    LevelMeterComponent& getDelayMeter() noexcept           { return *delayMeter; }
    LevelMeterComponent& getReverbMeter() noexcept          { return *reverbMeter; }
    THKnob& getDelayTimeKnob() noexcept                     { return *delayTimeKnob; }
    THKnob& getDelayTimeSyncedKnob() noexcept               { return *delayTimeSyncedKnob; }
    THButton& getDelaySyncButton() noexcept                 { return *delaySyncButton; }
    THButton& getAutoFadeButton() noexcept                  { return *autoFadeButton; }
    THButton& getSetButton (int n)                          { return *setButtons[(size_t) n - 1]; }
    THButton* getShowKeyboardButton() noexcept              { return showKeyboardButton.get(); }
    TapeTrackPanel& getTrackPanel (int track)               { return *trackPanels[(size_t) track - 1]; }
    TapeEditor& getTapeEditor() noexcept                    { return *tapeEditor; }
    MissingSamplesComponent& getMissingSamples() noexcept   { return missingSamples; }
    RenameSamples& getRenameSamples() noexcept              { return renameSamples; }
    CrateKitDisplay& getPackBrowser() noexcept              { return packBrowser; }
    AssignOutputsComponent& getAssignOutputs() noexcept     { return assignOutputs; }
    MidiLearnOverlay& getMidiLearnOverlay() noexcept        { return midiLearnOverlay; }
    juce::Component& getScreenLayer() noexcept              { return screenLayer; }
    juce::ImageComponent& getArtwork() noexcept             { return artwork; }
    CassetteLid& getCassetteLid() noexcept                  { return *cassetteLid; }
    TapeReel& getTapeReel() noexcept                        { return *tapeReel; }
    TapeCounter& getTapeCounter() noexcept                  { return *tapeCounter; }
    VirtualKeyboard& getKeyboard() noexcept                 { return keyboard; }
    RecordingWarningBlinker& getBlinker() noexcept          { return *blinker; }
    LocatorButton& getLocatorButton (int index)             { return *locatorButtons[(size_t) index]; }   ///< 0 return to zero, 1 to 3
    PlayButton& getPlayButton() noexcept                    { return *playButton; }
    StopButton& getStopButton() noexcept                    { return *stopButton; }
    CueButton& getCueButton() noexcept                      { return *cueButton; }
    RewindButton& getRewindButton() noexcept                { return *rewindButton; }
    FFButton& getFFButton() noexcept                        { return *ffButton; }
    ReverseButton& getReverseButton() noexcept              { return *reverseButton; }
    RecordButton& getRecordButton() noexcept                { return *recordButton; }

    // Component ------------------------------------------------------------------------------

    /** A click on the bare face closes the shown view. */
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    // Parameter callbacks (any thread) -----------------------------------------------------------
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // ReelhouseAudioProcessor::UIListener --------------------------------------------------------
    void viewStateChanged() override;
    void cassetteArtworkChanged() override;
    void virtualKeyboardVisibilityChanged() override;

    // TrackLevelFaderHandler ----------------------------------------------------------------------
    void trackLevelFaderTouched (int track, juce::ModifierKeys modifiers) override;
    void trackLevelFaderReleased (int track) override;
    void trackLevelFaderModifiersChanged (int track, juce::ModifierKeys modifiers) override;

    // THButton::Listener: the Set, auto-fade and show-keyboard buttons ---------------------------
    void buttonClicked (THButton* button) override;
    void buttonReleased (THButton* button) override;

    // VirtualKeyboard::Listener -------------------------------------------------------------------
    void noteOn (int note, float velocity) override;
    void noteOff (int note) override;

private:
    /** The parameters the face reacts to. */
    enum Reaction { delaySync, trimmers, delayOn, reverbOn, autoFade, level, numReactions };

    void react (Reaction reaction);
    void timerCallback() override;
    void updateCrossfade();
    void stopAutoCrossfade();
    void updateAutoFadeButtons();
    void releaseAutoFadeButton();
    bool isTrackAutoFadeOn (int track) const;
    float getTrackLevel (int track) const;
    void buildLearnTargets();
    juce::RangedAudioParameter& parameter (const juce::String& id) const;

    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    EditorServices& services;
    const bool isStandalone;

    PopupLookAndFeel popupLookAndFeel;
    juce::ImageComponent panel;
    Filmstrip syncImage, syncDarkImage;
    juce::Component frontPanel;
    juce::ImageComponent trimmerPanel;

    std::array<std::unique_ptr<THKnob>, 5> frontKnobs;
    std::array<std::unique_ptr<THKnob>, 10> trimmerKnobs;
    std::unique_ptr<THButton> delayOnButton, delaySyncButton, reverbOnButton;
    std::unique_ptr<THKnob> delayTimeKnob, delayTimeSyncedKnob, delayFeedbackKnob, delayTiltKnob, delayLevelKnob;
    std::array<std::unique_ptr<THKnob>, 5> reverbKnobs;
    std::unique_ptr<THButton> retrigButton, onBarButton, showKeyboardButton, autoFadeButton;
    std::unique_ptr<ParameterTHFader> barsSwitch, tapeTypeSwitch, masterFader;
    std::unique_ptr<LevelMeterComponent> mainMeter, delayMeter, reverbMeter;
    std::array<juce::ImageComponent, 2> ledShines;
    std::array<juce::ImageComponent, 2> fxShines;
    std::unique_ptr<RecordingWarningBlinker> blinker;
    std::array<std::unique_ptr<ParameterInteractionController>, 4> levelControllers;
    std::array<std::unique_ptr<TapeTrackPanel>, 4> trackPanels;
    std::unique_ptr<TapeEditor> tapeEditor;
    AssignOutputsComponent assignOutputs { processor };
    MissingSamplesComponent missingSamples { processor };
    RenameSamples renameSamples { processor };
    CrateKitDisplay packBrowser { processor };
    std::unique_ptr<TapeCounter> tapeCounter;
    std::array<std::unique_ptr<LocatorButton>, 4> locatorButtons;
    std::array<std::unique_ptr<THButton>, 3> setButtons;
    std::unique_ptr<ReverseButton> reverseButton;
    std::unique_ptr<PlayButton> playButton;
    std::unique_ptr<StopButton> stopButton;
    std::unique_ptr<CueButton> cueButton;
    std::unique_ptr<RewindButton> rewindButton;
    std::unique_ptr<FFButton> ffButton;
    std::unique_ptr<RecordButton> recordButton;
    std::unique_ptr<DelayDisplay> delayDisplay;
    juce::ImageComponent delayDisplayDark;
    juce::ImageComponent artwork;
    std::unique_ptr<CassetteLid> cassetteLid;
    std::unique_ptr<TapeReel> tapeReel;
    MidiLearnOverlay midiLearnOverlay { processor, parameterState };
    VirtualKeyboard keyboard;
    juce::ImageComponent screenLayer;
    std::array<std::unique_ptr<HiddenToggleButton>, 4> trimmerToggles;

    // The parameters the face listens to, by reaction; one flag per reaction for changes made off
    // the message thread.
    std::vector<std::pair<juce::AudioProcessorParameter*, Reaction>> listened;
    std::array<DirtyFlag, numReactions> pending;

    // The automatic crossfade: the tracks whose level fader is held, the last one touched, whether
    // Alt was down at the last touch or key change, and the running crossfade with what it was
    // started for.
    std::set<int> heldTracks;
    std::optional<int> lastTouchedTrack;
    bool altDown = false;
    std::unique_ptr<AutoCrossfadeHandler> crossfade;
    int crossfadeReference = 0;
    std::set<int> crossfadeSet;
    bool shuttingDown = false;

    std::vector<LearnTarget> learnTargets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainArea)
};
