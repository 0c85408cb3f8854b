/*
 * Builds one track strip at fixed positions: six knobs from the knobRows table, the level fader
 * over the interaction controller's parameter, the arm, solo, mute and auto-fade buttons, the
 * output meter and two shine overlays. Each knob and the solo and mute buttons are bound through
 * trackParameter to this track's numbered parameter, while arm and auto-fade come from the
 * processor's own getters. Children are added in paint order, so later ones lie over earlier ones.
 * The destructor frees the fader before the other members.
 */
#include "BasicTrackPanel.h"
#include "FaceWidgets.h"
#include "core/ParamIDs.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    // One knob: its parameter's ID prefix, its frame-strip image and its top edge; all knobs share
    // the left edge knobX.
    struct KnobRow
    {
        const juce::String& prefix;
        const char* image;
        int top;
    };

    // Row i fills knobs[i], so this order is the order that getKnob's rows promise; the
    // constructor reads knobs.size() rows from this table.
    const KnobRow knobRows[] {
        { ParamIDs::drive,        "RedKnob_127frames.png",   63 },
        { ParamIDs::highEq,       "WhiteKnob_127frames.png", 125 },
        { ParamIDs::lowEq,        "WhiteKnob_127frames.png", 180 },
        { ParamIDs::delayAmount,  "BlueKnob_127frames.png",  240 },
        { ParamIDs::reverbAmount, "BlueKnob_127frames.png",  295 },
        { ParamIDs::pan,          "WhiteKnob_127frames.png", 355 },
    };

    constexpr int knobX = 33;
    constexpr double panCentre = 0.5;
    constexpr double minus3dB = 0.7079449892044067;
    constexpr int faderTravel = 100;
    const juce::Point<int> faderPosition { 37, 405 };
    const juce::Point<int> armPosition { 70, 10 };
    const juce::Point<int> soloPosition { 76, 422 };
    const juce::Point<int> mutePosition { 76, 457 };
    const juce::Point<int> autoFadePosition { 76, 495 };
    const juce::Point<int> meterPosition { 21, 422 };
    const juce::Point<int> meterShinePosition { 20, 421 };
    const juce::Point<int> driveShinePosition { 88, 60 };

    // Resolves the prefix to this track's numbered parameter; the jassert reports an unknown ID
    // only in debug builds.
    juce::RangedAudioParameter& trackParameter (ReelhouseAudioProcessor& processor, const juce::String& prefix, int track)
    {
        auto* parameter = processor.getParameterState().getParameter (ParamIDs::numbered (prefix, track));
        jassert (parameter != nullptr);
        return *parameter;
    }
}

BasicTrackPanel::BasicTrackPanel (int trackNumber, ReelhouseAudioProcessor& processor, EditHistory* history,
                                  TrackLevelFaderHandler* handler, ParameterInteractionController& levelController,
                                  juce::LookAndFeel& look)
    : track (trackNumber)
{
    // Bare parts of the strip let clicks through to what lies beneath, while the child controls
    // still receive their own clicks.
    setInterceptsMouseClicks (false, true);

    for (size_t row = 0; row < knobs.size(); ++row)
    {
        const auto& layout = knobRows[row];
        knobs[row] = FaceWidgets::makeKnob (*this, layout.image, trackParameter (processor, layout.prefix, track),
                                            { knobX, layout.top }, history, look);
        // Only the pan knob snaps, to panCentre.
        if (layout.prefix == ParamIDs::pan)
            knobs[row]->addSnapValue (panCentre);
    }

    FaceWidgets::placeImage (driveShine, "DriveShine.png", driveShinePosition);
    addAndMakeVisible (driveShine);

    // Gestures go through levelController, whose parameter the fader drives; history and handler
    // may be null.
    levelFader = std::make_unique<TrackLevelFader> (track, THFader::Cap { GUIAssets::getImage ("BlackFaderCap.png"), 0, 0 },
                                                    levelController.getParameter(), faderTravel, history, handler, &levelController);
    levelFader->addSnapValue (minus3dB);
    levelFader->setPopupOptions (true, true, FaceWidgets::popupTimeoutMs);
    levelFader->setFaderLookAndFeel (&look);
    levelFader->setTopLeftPosition (faderPosition);
    addAndMakeVisible (*levelFader);

    // Arming is no edit of the session: it records no undo step.
    armButton = FaceWidgets::makeButton (*this, "ARM_4frames.png", 4, processor.getRecordEnabledParameter (track), armPosition, nullptr, look);
    soloButton = FaceWidgets::makeButton (*this, "SoloButton_3frames.png", 3, &trackParameter (processor, ParamIDs::solo, track),
                                          soloPosition, history, look);
    muteButton = FaceWidgets::makeButton (*this, "MuteButton_3frames.png", 3, &trackParameter (processor, ParamIDs::mute, track),
                                          mutePosition, history, look);
    autoFadeButton = FaceWidgets::makeButton (*this, "AF_Grey2_4frames.png", 4, processor.getAutoFadeParameter (track),
                                              autoFadePosition, history, look);

    // With no track of this number the strip has no meter, but the shine image is still placed.
    if (auto* tapeTrack = processor.getTrack (track))
    {
        meter = std::make_unique<LevelMeterComponent> (tapeTrack->getLevelMeter());
        meter->setTopLeftPosition (meterPosition);
        addAndMakeVisible (*meter);
    }

    // Added after the meter and one pixel up and left of it, so it paints over the meter.
    FaceWidgets::placeImage (meterShine, "LEDShine.png", meterShinePosition);
    addAndMakeVisible (meterShine);

    setSize (width, height);
}

BasicTrackPanel::~BasicTrackPanel()
{
    // The fader goes first, so the handler hears a press under way released while the rest lives.
    levelFader.reset();
}
