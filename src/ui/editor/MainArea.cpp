/*
 * Builds and runs the instrument's main face. The constructor makes every control at fixed
 * positions and adds it back to front, keeps the views hidden until the processor's current view
 * asks for them, and ties parameter listeners to a few reactions. A change on the message thread
 * reacts at once; from another thread it sets a pending flag that a 30 Hz timer drains. Track
 * fader touches, the last touched track and the Alt key decide whether an AutoCrossfadeHandler
 * runs and which auto-fade buttons are lit. resized places everything again from the same
 * constants, and buildLearnTargets lists the controls that can be learned.
 */
#include "MainArea.h"
#include "CassetteArtwork.h"
#include "EditorServices.h"
#include "FaceWidgets.h"
#include "core/ParamIDs.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    // The standalone build shows its own panel image; the choice is made once, in the constructor.
    const juce::String panelImageName { "Panel.png" };
    const juce::String standalonePanelImageName { "Panel_Standalone.png" };

    const juce::Colour plainTop { 0xff3a3833 };
    const juce::Colour plainBottom { 0xff22211e };
    const juce::Colour plainEdge { 0xff121110 };
    const juce::Colour knobPopupColour { 0xffffffe0 };
    constexpr int sliderBackgroundColourId = 0x1001200;

    constexpr int numTracks = 4;
    constexpr int reactionHz = 30;
    constexpr float screenLayerAlpha = 0.6f;
    // A track whose normalized level is below this value counts as silent for the auto-fade
    // highlight.
    constexpr float silentLevel = 0.001f;
    // Snap values are normalized positions that the knob or fader is drawn to; 0.5 is the middle
    // of the range.
    constexpr double centreSnap = 0.5;
    constexpr double minus2dB = 0.7943282127380371;
    constexpr double minus3dB = 0.7079449892044067;
    constexpr int switchTravel = 10, faderTravel = 100;
    // In the standalone build every transport key moves this many pixels to the left; see resized.
    constexpr int standaloneKeyShift = 18;
    constexpr int trimmerToggleSize = 20;
    // The virtual keyboard's top edge; the keyboard fills the face from here down.
    constexpr int keyboardTop = 554;

    // The same two texts serve as the auto-fade button's bubble and as the undo step's name,
    // chosen by whether any track's auto fade is on.
    const juce::String disableAutoFadeText { "Disable Automatic Faders" };
    const juce::String enableAutoFadeText { "Enable Automatic Faders" };

    // Positions on the face (top-left corners) ------------------------------------------------
    const juce::Point<int> delayOnPosition { 9, 561 }, delayTimePosition { 77, 581 }, delaySyncPosition { 148, 609 };
    const juce::Point<int> delayFeedbackPosition { 220, 581 }, delayTiltPosition { 296, 581 }, delayLevelPosition { 363, 581 };
    const juce::Rectangle<int> delayDisplayBounds { 131, 585, 54, 19 };
    const juce::Point<int> delayDisplayDarkPosition { 130, 578 };
    const juce::Point<int> reverbOnPosition { 483, 561 };
    // Five reverb knobs, indexed in step with reverbKnobIDs and reverbKnobImages.
    constexpr int reverbKnobX[] { 552, 621, 692, 763, 835 };
    constexpr int fxKnobY = 581;
    const juce::Point<int> autoFadePosition { 486, 361 }, masterFaderPosition { 505, 405 };
    const juce::Point<int> mainMeterPosition { 546, 422 }, delayMeterPosition { 37, 569 }, reverbMeterPosition { 511, 569 };
    // The loops over ledShines and fxShines index these arrays, so each array needs at least as
    // many entries as its member array.
    const juce::Point<int> ledShinePositions[] { { 545, 421 }, { 557, 421 } };
    const juce::Point<int> fxShinePositions[] { { 35, 567 }, { 509, 567 } };
    const juce::Point<int> platePosition { 579, 459 };
    const juce::Point<int> counterPosition { 605, 213 };
    // Entry 0 is the return-to-zero button and entries 1 to 3 are the locators; setPositions lines
    // up with locators 1 to 3.
    const juce::Point<int> locatorPositions[] { { 768, 208 }, { 850, 209 }, { 875, 209 }, { 898, 209 } };
    const juce::Point<int> setPositions[] { { 850, 231 }, { 875, 231 }, { 898, 231 } };
    constexpr int cueX = 592, stopX = 631, playX = 666, rewindX = 701, ffX = 736, reverseX = 771, recordX = 806, transportY = 417;
    const juce::Point<int> retrigPosition { 851, 271 }, onBarPosition { 887, 271 };
    const juce::Point<int> barsPosition { 856, 320 }, tapeTypePosition { 856, 370 };
    const juce::Point<int> artworkPosition { 607, 258 }, lidPosition { 595, 255 }, reelPosition { 630, 280 };
    const juce::Point<int> screenLayerPosition { -2, 0 };
    // The left edge of each track panel, indexed by track number minus one.
    constexpr int trackPanelX[] { 20, 132, 244, 356 };

    // One knob of a plate; id is a reference to the ParamIDs string, not a copy.
    struct PlateKnob
    {
        const juce::String& id;
        const char* image;
        juce::Point<int> position;
    };

    // Entry 0 is the tape speed knob; the constructor and buildLearnTargets rely on that index for
    // its centre snap and its larger learn numbers.
    const PlateKnob frontKnobLayout[] {
        { ParamIDs::tapeSpeed,  "BigKnob_127frames.png",   { 268, 13 } },
        { ParamIDs::tapeLag,    "SmallKnob_127frames.png", { 209, 29 } },
        { ParamIDs::wobble,     "SmallKnob_127frames.png", { 152, 29 } },
        { ParamIDs::noiseLevel, "SmallKnob_127frames.png", { 32, 29 } },
        { ParamIDs::dropouts,   "SmallKnob_127frames.png", { 89, 29 } },
    };

    // Entry 0 is again tape speed and gets the centre snap. The five parameters shared with the
    // front layout use potentiometer images here, followed by five parameters that only the
    // trimmer plate shows.
    const PlateKnob trimmerKnobLayout[] {
        { ParamIDs::tapeSpeed,        "Potentiometer.png", { 287, 31 } },
        { ParamIDs::tapeLag,          "Potentiometer.png", { 217, 38 } },
        { ParamIDs::wobble,           "Potentiometer.png", { 160, 38 } },
        { ParamIDs::noiseLevel,       "Potentiometer.png", { 39, 38 } },
        { ParamIDs::dropouts,         "Potentiometer.png", { 97, 38 } },
        { ParamIDs::wow,              "Trimmer.png",       { 190, 18 } },
        { ParamIDs::flutter,          "Trimmer.png",       { 132, 18 } },
        { ParamIDs::drift,            "Trimmer.png",       { 132, 64 } },
        { ParamIDs::wowFrequency,     "Trimmer.png",       { 190, 41 } },
        { ParamIDs::flutterFrequency, "Trimmer.png",       { 132, 41 } },
    };

    const juce::String* const reverbKnobIDs[] { &ParamIDs::reverbPredelay, &ParamIDs::reverbDecay, &ParamIDs::reverbCutoff,
                                                &ParamIDs::reverbTilt, &ParamIDs::reverbLevel };
    const char* const reverbKnobImages[] { "YellowFXKnob_127frames.png", "OrangeFXKnob_127frames.png", "GreenFXKnob_127frames.png",
                                           "GreenFXKnob_127frames.png", "BlueFXKnob_127frames.png" };

    // A parameter counts as on only above half of its normalized range, so 0.5 itself is off.
    bool isOn (const juce::AudioProcessorParameter& p) { return p.getValue() > 0.5f; }

    void setPopups (THKnob& knob, bool shouldShow)
    {
        // The click and hover bubbles are switched together, and always with the face's timeout.
        knob.showPopupOnClick = knob.showPopupOnHover = shouldShow;
        knob.popupTimeoutMs = FaceWidgets::popupTimeoutMs;
    }

    void setPopupOptions (ParameterTHFader& fader, juce::LookAndFeel& look)
    {
        // The bubble options and the look are set on the inner fader, not on the wrapper.
        auto& inner = fader.getFader();
        inner.showPopupOnClick = inner.showPopupOnHover = true;
        inner.popupTimeoutMs = FaceWidgets::popupTimeoutMs;
        inner.setLookAndFeel (&look);
    }

}

//==================================================================================================
MainArea::MainArea (ReelhouseAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& parameterStateToUse,
                    EditorServices& servicesToUse)
    : processor (processorToUse),
      parameterState (parameterStateToUse),
      services (servicesToUse),
      isStandalone (processorToUse.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    // Marked opaque because paint fills the whole area, so what lies behind the face need not be
    // painted.
    setOpaque (true);
    // Every bubble drawn through look gets this background colour, since the controls below share
    // popupLookAndFeel.
    popupLookAndFeel.setColour (sliderBackgroundColourId, knobPopupColour);
    auto& look = popupLookAndFeel;
    // The services object is the edit history of controls that record undo steps; a control given
    // null records none.
    auto* history = &services;
    auto& transport = processor.getTapeTransport();

    // Knobs may go into any parent, so the plate knobs can live in frontPanel or trimmerPanel;
    // buttons always go into the face, with three frames.
    const auto knob = [&] (juce::Component& parent, const juce::String& image, const juce::String& id, juce::Point<int> at)
    {
        return FaceWidgets::makeKnob (parent, image, parameter (id), at, history, look);
    };
    const auto button = [&] (const juce::String& image, juce::AudioProcessorParameter* p, juce::Point<int> at, EditHistory* h)
    {
        return FaceWidgets::makeButton (*this, image, 3, p, at, h, look);
    };

    // The panel, then every control in its stacking order, back to front.
    panel.setImage (GUIAssets::getImage (isStandalone ? standalonePanelImageName : panelImageName), juce::RectanglePlacement::fillDestination);
    // The panel only draws, so its clicks reach the face, whose mouseDown dismisses the current
    // view.
    panel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (panel);

    // Both sync filmstrips are kept, so the delayOn reaction can swap them when delay is switched
    // on or off.
    syncImage = FaceWidgets::filmstrip ("SyncButton.png", 3);
    syncDarkImage = FaceWidgets::filmstrip ("SyncButtonDark.png", 3);

    delayOnButton = button ("OnOffFX.png", &parameter (ParamIDs::delayOn), delayOnPosition, history);
    // Made from the stored filmstrip rather than an image name, so its image can later be swapped
    // for the dark one; the settings makeButton gives the others are set by hand below.
    delaySyncButton = std::make_unique<THButton> (syncImage, &parameter (ParamIDs::delaySync), history);
    delaySyncButton->setLookAndFeel (&look);
    delaySyncButton->showPopupOnClick = delaySyncButton->showPopupOnHover = true;
    delaySyncButton->popupTimeoutMs = FaceWidgets::popupTimeoutMs;
    addAndMakeVisible (*delaySyncButton);
    for (auto* b : { delayOnButton.get(), delaySyncButton.get() })
        b->popupPlacement = Tooltip::right;

    delayTimeKnob = knob (*this, "YellowFXKnob_127frames.png", ParamIDs::delayTime, delayTimePosition);
    // Both delay time knobs sit at the same point, and the delaySync reaction keeps just one of
    // them visible.
    delayTimeSyncedKnob = knob (*this, "YellowFXKnob_127frames.png", ParamIDs::delayTimeSynced, delayTimePosition);
    delayFeedbackKnob = knob (*this, "OrangeFXKnob_127frames.png", ParamIDs::delayFeedback, delayFeedbackPosition);
    delayTiltKnob = knob (*this, "GreenFXKnob_127frames.png", ParamIDs::delayTilt, delayTiltPosition);
    delayLevelKnob = knob (*this, "BlueFXKnob_127frames.png", ParamIDs::delayLevel, delayLevelPosition);
    delayTiltKnob->addSnapValue (centreSnap);
    delayLevelKnob->addSnapValue (minus2dB);
    // The delay display shows the time, so the time knobs start without bubbles.
    for (auto* k : { delayTimeKnob.get(), delayTimeSyncedKnob.get() })
        setPopups (*k, false);

    // No parameter and no history: its press is handled in buttonReleased, and with
    // clickTogglesState off its lit state comes only from the autoFade reaction.
    autoFadeButton = button ("AutoFade.png", nullptr, autoFadePosition, nullptr);
    autoFadeButton->clickTogglesState = false;
    autoFadeButton->addListener (this);

    masterFader = std::make_unique<ParameterTHFader> (THFader::Cap { GUIAssets::getImage ("RedFaderCap.png"), 1, 33 },
                                                      parameter (ParamIDs::masterLevel), faderTravel, history);
    // The snap is added to the inner fader, which is the part that gets dragged.
    masterFader->getFader().addSnapValue (minus3dB);
    setPopupOptions (*masterFader, look);
    addAndMakeVisible (*masterFader);

    mainMeter = std::make_unique<LevelMeterComponent> (processor.getMainLevelMeter());
    // Stereo, with the right column 12 pixels right of the left one.
    mainMeter->setMono (false);
    mainMeter->setRightColumnX (12);
    addAndMakeVisible (*mainMeter);
    // The shine images are added after the meter, so they draw over its LEDs.
    for (size_t i = 0; i < ledShines.size(); ++i)
    {
        FaceWidgets::placeImage (ledShines[i], "LEDShine.png", ledShinePositions[i]);
        addAndMakeVisible (ledShines[i]);
    }

    delayMeter = std::make_unique<LevelMeterComponent> (processor.getDelayLevelMeter());
    reverbMeter = std::make_unique<LevelMeterComponent> (processor.getReverbLevelMeter());
    // The delay and reverb meters share one smaller setup: 6 LEDs, amber from LED 4 and red from
    // LED 5. With a 12 dB offset at 0.1 LED per dB, full scale gives 1.2 + 4, rounded to 5 LEDs,
    // and a level 12 dB below full scale gives 4.
    for (auto* meter : { delayMeter.get(), reverbMeter.get() })
    {
        meter->setNumLeds (6);
        meter->setThresholds (5, 4);
        meter->setLedPitch (7);
        meter->setLedWidth (8);
        meter->setLedHeight (4);
        meter->setScaling (12.0f, 0.1f);
        addAndMakeVisible (*meter);
    }
    for (size_t i = 0; i < fxShines.size(); ++i)
    {
        FaceWidgets::placeImage (fxShines[i], "FXLEDShine.png", fxShinePositions[i]);
        addAndMakeVisible (fxShines[i]);
    }

    delayDisplay = std::make_unique<DelayDisplay> (parameterState);
    addAndMakeVisible (*delayDisplay);
    // The dark image covers the display's spot; the two are never visible together, since delay on
    // decides which one shows.
    FaceWidgets::placeImage (delayDisplayDark, "DelayDisplayDark.png", delayDisplayDarkPosition);
    addAndMakeVisible (delayDisplayDark);

    reverbOnButton = button ("OnOffFX.png", &parameter (ParamIDs::reverbOn), reverbOnPosition, history);
    reverbOnButton->popupPlacement = Tooltip::right;
    for (size_t i = 0; i < reverbKnobs.size(); ++i)
        reverbKnobs[i] = knob (*this, reverbKnobImages[i], *reverbKnobIDs[i], { reverbKnobX[i], fxKnobY });
    // Indices 3 and 4 are tilt and level in reverbKnobIDs, and they get the same snaps as the
    // delay's tilt and level knobs.
    reverbKnobs[3]->addSnapValue (centreSnap);
    reverbKnobs[4]->addSnapValue (minus2dB);

    tapeCounter = std::make_unique<TapeCounter> (transport);
    addAndMakeVisible (*tapeCounter);

    locatorButtons[0] = std::make_unique<LocatorButton> (transport.getReturnToZeroLocator(), "RTZ.png",
                                                         processor.getReturnToZeroParameter(), "Return To Zero (C#1)");
    const char* const locatorNotes[] { "F#1", "G#1", "A#1" };
    // Transport locators 0 to 2 go into buttons 1 to 3; the note names appear only in the bubble
    // text.
    for (int i = 0; i < 3; ++i)
        locatorButtons[(size_t) i + 1] = std::make_unique<LocatorButton> (
            transport.getLocator (i), "L" + juce::String (i + 1) + ".png", processor.getGoToLocatorParameter (i),
            "Go To Locator " + juce::String (i + 1) + " (" + locatorNotes[i] + ")");
    for (auto& l : locatorButtons)
        addAndMakeVisible (*l);

    reverseButton = std::make_unique<ReverseButton> (parameter (ParamIDs::reverse), transport, history);
    addAndMakeVisible (*reverseButton);

    for (size_t i = 0; i < setButtons.size(); ++i)
    {
        // The set buttons are momentary and do not toggle; each press reaches buttonClicked, which
        // sets locator i from the tape position.
        auto& set = *(setButtons[i] = button ("Set" + juce::String ((int) i + 1) + ".png", nullptr, setPositions[i], nullptr));
        set.isMomentary = true;
        set.clickTogglesState = false;
        set.tooltipText = "Set Locator " + juce::String ((int) i + 1);
        set.addListener (this);
    }

    // The same blinker is given to the play key, the track panels and the tape editor, so it is
    // made before any of them.
    blinker = std::make_unique<RecordingWarningBlinker> (processor, transport);
    auto& synchroStart = parameter (ParamIDs::synchroStart);
    playButton = std::make_unique<PlayButton> (synchroStart, transport, history, *blinker);
    stopButton = std::make_unique<StopButton> (synchroStart, processor.getReturnToZeroParameter(), transport, history);
    cueButton = std::make_unique<CueButton> (synchroStart, transport, history);
    rewindButton = std::make_unique<RewindButton> (transport, *processor.getRewindParameter());
    ffButton = std::make_unique<FFButton> (transport, *processor.getFastForwardParameter());
    recordButton = std::make_unique<RecordButton> (transport);
    // The casts give one initializer list for the different key types.
    for (juce::Component* key : { (juce::Component*) playButton.get(), (juce::Component*) stopButton.get(), (juce::Component*) cueButton.get(),
                                  (juce::Component*) rewindButton.get(), (juce::Component*) ffButton.get(), (juce::Component*) recordButton.get() })
        addAndMakeVisible (*key);
    // The cue key is made in every build but shown only outside standalone, as is the onBar button
    // below.
    cueButton->setVisible (! isStandalone);

    retrigButton = button ("RTZon_Key.png", &parameter (ParamIDs::retrig), retrigPosition, history);
    onBarButton = button ("RTZonBar.png", &parameter (ParamIDs::onBar), onBarPosition, history);
    onBarButton->setVisible (! isStandalone);

    if (isStandalone)
    {
        // In standalone the show-keyboard button takes the place of the hidden onBar button;
        // resized copies onBar's bounds to it.
        showKeyboardButton = button ("ShowKeyboard.png", nullptr, onBarPosition, nullptr);
        showKeyboardButton->clickTogglesState = false;
        showKeyboardButton->addListener (this);
    }

    tapeReel = std::make_unique<TapeReel> (transport);
    addAndMakeVisible (*tapeReel);
    artwork.setInterceptsMouseClicks (false, false);
    // The artwork is added after the reel and before the lid, so the lid's shine image draws over
    // it.
    addAndMakeVisible (artwork);
    cassetteLid = std::make_unique<CassetteLid> (processor, services);
    FaceWidgets::placeImage (*cassetteLid, "TapeShine.png", lidPosition);
    // The lid takes clicks itself, but its children do not.
    cassetteLid->setInterceptsMouseClicks (true, false);
    addAndMakeVisible (*cassetteLid);

    const auto makeSwitch = [&] (const juce::String& id)
    {
        auto fader = std::make_unique<ParameterTHFader> (THFader::Cap { GUIAssets::getImage ("SwitchCap.png"), 2, 13 }, parameter (id),
                                                         switchTravel, history);
        setPopupOptions (*fader, look);
        return fader;
    };
    // Both switches are made in every build; the bars switch is shown, and can be learned, only
    // outside standalone.
    barsSwitch = makeSwitch (ParamIDs::bars);
    tapeTypeSwitch = makeSwitch (ParamIDs::tapeType);
    if (! isStandalone)
        addAndMakeVisible (*barsSwitch);
    addAndMakeVisible (*tapeTypeSwitch);

    keyboard.addListener (this);
    // Added hidden; virtualKeyboardVisibilityChanged below sets whether it shows.
    addChildComponent (keyboard);

    for (int track = 1; track <= numTracks; ++track)
    {
        auto& controller = levelControllers[(size_t) track - 1];
        // Each track's level parameter gets an interaction controller; the track's panel receives
        // it, and the crossfade handler finds it by track number in startAutoCrossfade.
        controller = std::make_unique<ParameterInteractionController> (parameter (ParamIDs::numbered (ParamIDs::level, track)));
        trackPanels[(size_t) track - 1] = std::make_unique<TapeTrackPanel> (processor, parameterState, track, history, this, controller.get(), *blinker);
        addAndMakeVisible (*trackPanels[(size_t) track - 1]);
    }

    // The plates: the front panel's knobs, or the trimmers under their cover.
    FaceWidgets::placeImage (trimmerPanel, "TrimmerPanel.png", platePosition);
    // The front plate takes the trimmer image's size, so both plates cover the same area at
    // platePosition.
    frontPanel.setSize (trimmerPanel.getWidth(), trimmerPanel.getHeight());
    for (size_t i = 0; i < frontKnobs.size(); ++i)
        frontKnobs[i] = knob (frontPanel, frontKnobLayout[i].image, frontKnobLayout[i].id, frontKnobLayout[i].position);
    for (size_t i = 0; i < trimmerKnobs.size(); ++i)
        trimmerKnobs[i] = knob (trimmerPanel, trimmerKnobLayout[i].image, trimmerKnobLayout[i].id, trimmerKnobLayout[i].position);
    frontKnobs[0]->addSnapValue (centreSnap);
    trimmerKnobs[0]->addSnapValue (centreSnap);
    // The plates pass clicks on to their knobs but take none themselves.
    frontPanel.setInterceptsMouseClicks (false, true);
    trimmerPanel.setInterceptsMouseClicks (false, true);
    // Both plates start hidden, and the trimmers reaction shows one of them.
    addChildComponent (frontPanel);
    addChildComponent (trimmerPanel);

    tapeEditor = std::make_unique<TapeEditor> (processor, parameterState, *blinker);
    addChildComponent (*tapeEditor);
    // The views are added hidden, and viewStateChanged shows the one the processor names.
    for (auto* view : std::initializer_list<juce::Component*> { &missingSamples, &renameSamples, &packBrowser, &assignOutputs })
        addChildComponent (*view);

    // The learn overlay is added after the views, so it lies above them; viewStateChanged also
    // brings it to the front.
    addChildComponent (midiLearnOverlay);

    // The screen layer dims the face at 60 % alpha whenever a view is open.
    FaceWidgets::placeImage (screenLayer, "LumaframeBG_Pixels.png", screenLayerPosition);
    screenLayer.setAlpha (screenLayerAlpha);
    addChildComponent (screenLayer);

    auto& trimmersParameter = parameter (ParamIDs::trimmers);
    // Every corner toggle drives the trimmers parameter; only the last one carries a bubble and
    // the popup look.
    for (auto& toggle : trimmerToggles)
    {
        toggle = std::make_unique<HiddenToggleButton>();
        toggle->parameter = &trimmersParameter;
        toggle->setSize (trimmerToggleSize, trimmerToggleSize);
        addAndMakeVisible (*toggle);
    }
    trimmerToggles.back()->tooltipText = "Show Trimmer Panel";
    trimmerToggles.back()->setLookAndFeel (&look);

    // The size is set only once every child exists, since resized touches them all.
    setSize (width, height);

    // The reactions, once, in their construction state: only the visibility follows "delay_on"
    // here; the delay time knobs keep their bubbles off.
    viewStateChanged();
    // These run the reactions once so the controls match the parameters before any listener is
    // added.
    react (delaySync);
    react (trimmers);
    react (reverbOn);
    {
        const auto delayIsOn = isOn (parameter (ParamIDs::delayOn));
        delayMeter->setVisible (delayIsOn);
        delayDisplay->setVisible (delayIsOn);
        delayDisplayDark.setVisible (! delayIsOn);
        delaySyncButton->setImage (delayIsOn ? syncImage : syncDarkImage);
    }

    // Each listened parameter is stored with its reaction, and parameterValueChanged finds it by
    // parameter index.
    const auto listen = [this] (const juce::String& id, Reaction reaction)
    {
        auto& p = parameter (id);
        p.addListener (this);
        listened.emplace_back (&p, reaction);
    };
    listen (ParamIDs::delaySync, delaySync);
    listen (ParamIDs::trimmers, trimmers);
    listen (ParamIDs::delayOn, delayOn);
    listen (ParamIDs::reverbOn, reverbOn);
    // The auto-fade and level parameters of all tracks share one reaction each, so those reactions
    // look at every track.
    for (int track = 1; track <= numTracks; ++track)
    {
        listen (ParamIDs::numbered (ParamIDs::autoFader, track), autoFade);
        listen (ParamIDs::numbered (ParamIDs::level, track), level);
    }

    processor.addUIListener (this);
    // Targets are built once, after every control exists, and handed to the overlay.
    buildLearnTargets();
    midiLearnOverlay.setTargets (learnTargets);
    refreshMidiLearnOverlayAsync();
    // Sets the auto-fade button's state and bubble from the processor, now that the track panels
    // it updates exist.
    react (autoFade);
    virtualKeyboardVisibilityChanged();
    cassetteArtworkChanged();

    // The timer only drains reactions flagged from other threads.
    startTimerHz (reactionHz);
}

MainArea::~MainArea()
{
    // shuttingDown keeps updateCrossfade from starting anything while the face is being torn down.
    shuttingDown = true;
    // The timer and all listeners stop first, so no reaction or callback reaches controls that are
    // being destroyed.
    stopTimer();
    processor.removeUIListener (this);

    for (auto& [p, reaction] : listened)
        p->removeListener (this);

    // The crossfade handler is dropped before the members, including the level controllers that
    // its lookup returns.
    crossfade.reset();
    // Notes still held on the virtual keyboard are released.
    keyboard.releaseAllNotes();

    for (auto& b : setButtons)
        b->removeListener (this);
    autoFadeButton->removeListener (this);
    if (showKeyboardButton != nullptr)
        showKeyboardButton->removeListener (this);
}

juce::RangedAudioParameter& MainArea::parameter (const juce::String& id) const
{
    // Every id passed here must exist in the parameter state; the assertion checks this in debug
    // builds.
    auto* p = parameterState.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

//==================================================================================================
void MainArea::paint (juce::Graphics& g)
{
    // Without the artwork: a plain, softly lit panel.
    g.setGradientFill (juce::ColourGradient::vertical (plainTop, 0.0f, plainBottom, (float) getHeight()));
    g.fillAll();
    g.setColour (plainEdge);
    // A one-pixel edge in plainEdge goes round the whole face.
    g.drawRect (getLocalBounds(), 1);
}

void MainArea::resized()
{
    // Standalone moves every transport key left: the play key, for example, goes to 666 - 18 =
    // 648.
    const auto shift = isStandalone ? standaloneKeyShift : 0;

    panel.setBounds (getLocalBounds());
    midiLearnOverlay.setBounds (getLocalBounds());
    tapeEditor->setTopLeftPosition (0, 0);
    for (auto* view : std::initializer_list<juce::Component*> { &missingSamples, &renameSamples, &packBrowser, &assignOutputs })
        view->setTopLeftPosition (0, 0);
    screenLayer.setTopLeftPosition (screenLayerPosition);

    for (size_t i = 0; i < trackPanels.size(); ++i)
        trackPanels[i]->setTopLeftPosition (trackPanelX[i], 0);

    delayOnButton->setTopLeftPosition (delayOnPosition);
    delayTimeKnob->setTopLeftPosition (delayTimePosition);
    delayTimeSyncedKnob->setTopLeftPosition (delayTimePosition);
    delaySyncButton->setTopLeftPosition (delaySyncPosition);
    delayFeedbackKnob->setTopLeftPosition (delayFeedbackPosition);
    delayTiltKnob->setTopLeftPosition (delayTiltPosition);
    delayLevelKnob->setTopLeftPosition (delayLevelPosition);
    delayDisplay->setBounds (delayDisplayBounds);
    delayDisplayDark.setTopLeftPosition (delayDisplayDarkPosition);
    reverbOnButton->setTopLeftPosition (reverbOnPosition);
    for (size_t i = 0; i < reverbKnobs.size(); ++i)
        reverbKnobs[i]->setTopLeftPosition (reverbKnobX[i], fxKnobY);

    autoFadeButton->setTopLeftPosition (autoFadePosition);
    masterFader->setTopLeftPosition (masterFaderPosition);
    mainMeter->setTopLeftPosition (mainMeterPosition);
    delayMeter->setTopLeftPosition (delayMeterPosition);
    reverbMeter->setTopLeftPosition (reverbMeterPosition);

    frontPanel.setTopLeftPosition (platePosition);
    trimmerPanel.setTopLeftPosition (platePosition);
    const auto plate = trimmerPanel.getBounds();
    // The toggles are squares of trimmerToggleSize set inside the plate's four corners: with the
    // plate at x 579 and width W, the right-hand pair's left edge is 579 + W - 20.
    const juce::Point<int> corners[] { { plate.getX(), plate.getY() },
                                       { plate.getX() + plate.getWidth() - trimmerToggleSize, plate.getY() },
                                       { plate.getX(), plate.getY() + plate.getHeight() - trimmerToggleSize },
                                       { plate.getX() + plate.getWidth() - trimmerToggleSize, plate.getY() + plate.getHeight() - trimmerToggleSize } };
    for (size_t i = 0; i < trimmerToggles.size(); ++i)
        trimmerToggles[i]->setTopLeftPosition (corners[i]);

    tapeCounter->setTopLeftPosition (counterPosition);
    for (size_t i = 0; i < locatorButtons.size(); ++i)
        locatorButtons[i]->setTopLeftPosition (locatorPositions[i]);
    for (size_t i = 0; i < setButtons.size(); ++i)
        setButtons[i]->setTopLeftPosition (setPositions[i]);

    cueButton->setTopLeftPosition (cueX - shift, transportY);
    stopButton->setTopLeftPosition (stopX - shift, transportY);
    playButton->setTopLeftPosition (playX - shift, transportY);
    rewindButton->setTopLeftPosition (rewindX - shift, transportY);
    ffButton->setTopLeftPosition (ffX - shift, transportY);
    reverseButton->setTopLeftPosition (reverseX - shift, transportY);
    recordButton->setTopLeftPosition (recordX - shift, transportY);

    retrigButton->setTopLeftPosition (retrigPosition);
    onBarButton->setTopLeftPosition (onBarPosition);
    if (showKeyboardButton != nullptr)
        showKeyboardButton->setBounds (onBarButton->getBounds());

    barsSwitch->setTopLeftPosition (barsPosition);
    tapeTypeSwitch->setTopLeftPosition (tapeTypePosition);

    // The artwork is shown at half its pixel size, like the images placed by placeImage.
    artwork.setBounds (artworkPosition.x, artworkPosition.y, CassetteArtwork::width / 2, CassetteArtwork::height / 2);
    cassetteLid->setTopLeftPosition (lidPosition);
    tapeReel->setTopLeftPosition (reelPosition);

    // The keyboard runs from keyboardTop to the bottom; a face shorter than that gives it zero
    // height, never a negative one.
    keyboard.setBounds (0, keyboardTop, getWidth(), juce::jmax (0, getHeight() - keyboardTop));

    // Target bounds move when the face is resized, so the overlay is refreshed while learning.
    if (services.isMidiLearnModeActive())
        refreshMidiLearnOverlayAsync();
}

//==================================================================================================
void MainArea::mouseDown (const juce::MouseEvent&)
{
    // A click on the face itself, not on a control, closes the current view.
    processor.dismissCurrentView();
}

void MainArea::viewStateChanged()
{
    const auto v = processor.getCurrentView();

    packBrowser.setVisible (v == EditorView::crateKitFolders || v == EditorView::crateKitInstalled || v == EditorView::crateKitDownloads);
    // Every view is passed to showView, not only the three that make the pack browser visible.
    packBrowser.showView (v);
    tapeEditor->setVisible (v == EditorView::tapeEditor);
    renameSamples.setVisible (v == EditorView::saveCassette);
    // The rename view is refreshed each time the save view is shown.
    if (v == EditorView::saveCassette)
        renameSamples.refresh();
    missingSamples.setVisible (v == EditorView::missingSamples);
    assignOutputs.setVisible (v == EditorView::assignOutputs);

    // The screen layer is shown whenever any view is.
    screenLayer.setVisible (packBrowser.isVisible() || tapeEditor->isVisible() || renameSamples.isVisible()
                            || missingSamples.isVisible() || assignOutputs.isVisible());

    const auto learning = services.isMidiLearnModeActive();
    midiLearnOverlay.setVisible (learning);

    if (learning)
    {
        // The overlay is raised without taking keyboard focus.
        midiLearnOverlay.toFront (false);
        refreshMidiLearnOverlayAsync();
    }
}

void MainArea::refreshMidiLearnOverlayAsync()
{
    // Deferred until after the current layout and visibility changes; the SafePointer skips the
    // call once the face is gone, and learn mode is checked again when it runs.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<MainArea> (this)]
    {
        if (auto* face = weak.getComponent(); face != nullptr && face->services.isMidiLearnModeActive())
        {
            face->midiLearnOverlay.updateTargetBounds();
            face->midiLearnOverlay.refreshTargetMappings();
            face->midiLearnOverlay.cancelTargetIfHidden();
            face->midiLearnOverlay.repaint();
        }
    });
}

bool MainArea::handleEscapeKey()
{
    return midiLearnOverlay.handleEscapeKey();
}

void MainArea::cassetteArtworkChanged()
{
    // The artwork is resolved again on each call, from the location the services keep and the
    // processor's crate kit registry.
    artwork.setImage (CassetteArtwork::resolve (services.getCassetteArtworkLocation(), processor.getCrateKitRegistry()),
                      juce::RectanglePlacement::fillDestination);
}

void MainArea::virtualKeyboardVisibilityChanged()
{
    const auto shown = processor.isVirtualKeyboardVisible();
    keyboard.setVisible (shown);

    if (showKeyboardButton != nullptr)
    {
        showKeyboardButton->setToggleState (shown);
        // The bubble names what the next press will do, the reverse of the current state.
        FaceWidgets::setTooltip (*showKeyboardButton, shown ? "Hide Virtual Keyboard" : "Show Virtual Keyboard");
    }

    // Hiding the keyboard releases its keys and sends all notes off, so no note is left sounding
    // once the keys are gone.
    if (! shown)
    {
        keyboard.releaseAllNotes();
        processor.virtualKeyboardAllNotesOff();
    }
}

void MainArea::noteOn (int note, float velocity) { processor.virtualKeyboardNoteOn (note, velocity); }
void MainArea::noteOff (int note)                { processor.virtualKeyboardNoteOff (note); }

//==================================================================================================
void MainArea::parameterValueChanged (int parameterIndex, float)
{
    for (auto& [p, reaction] : listened)
    {
        // Only the first listened entry with that index reacts; the return ends the search.
        if (p->getParameterIndex() != parameterIndex)
            continue;

        // Off the message thread only a flag is set, and the timer calls react later; several
        // changes before a tick lead to one react, because the flag is only set.
        if (juce::MessageManager::existsAndIsCurrentThread())
            react (reaction);
        else
            pending[(size_t) reaction].set();

        return;
    }
}

void MainArea::timerCallback()
{
    // The flags are drained in the enum's order on each tick.
    for (int r = 0; r < numReactions; ++r)
        if (pending[(size_t) r].take())
            react ((Reaction) r);
}

void MainArea::react (Reaction reaction)
{
    switch (reaction)
    {
        case delaySync:
        {
            const auto synced = isOn (parameter (ParamIDs::delaySync));
            // Exactly one of the two time knobs is visible: the synced one when sync is on.
            delayTimeKnob->setVisible (! synced);
            delayTimeSyncedKnob->setVisible (synced);
            break;
        }
        case trimmers:
        {
            const auto trimmersShown = isOn (parameter (ParamIDs::trimmers));
            frontPanel.setVisible (! trimmersShown);
            trimmerPanel.setVisible (trimmersShown);
            // The plate swap changes which knobs can be learned and where they are, so the overlay
            // is refreshed.
            refreshMidiLearnOverlayAsync();
            break;
        }
        case delayOn:
        {
            const auto delayIsOn = isOn (parameter (ParamIDs::delayOn));
            delayMeter->setVisible (delayIsOn);
            delayDisplay->setVisible (delayIsOn);
            delayDisplayDark.setVisible (! delayIsOn);
            delaySyncButton->setImage (delayIsOn ? syncImage : syncDarkImage);
            // With the display dark, the time knobs show their value themselves.
            for (auto* k : { delayTimeKnob.get(), delayTimeSyncedKnob.get() })
                setPopups (*k, ! delayIsOn);
            // With the display lit, the time knobs turn their bubbles off again.
            break;
        }
        case reverbOn:
            reverbMeter->setVisible (isOn (parameter (ParamIDs::reverbOn)));
            break;
        case autoFade:
        {
            // The button lights when any track's auto fade is on, and a press then turns all of
            // them off.
            const auto any = processor.isAnyAutoFadeOn();
            autoFadeButton->setToggleState (any);
            FaceWidgets::setTooltip (*autoFadeButton, any ? disableAutoFadeText : enableAutoFadeText);
            updateCrossfade();
            updateAutoFadeButtons();
            break;
        }
        case level:
            updateAutoFadeButtons();
            break;
        // The count of reactions, never a reaction itself; nothing happens.
        case numReactions:
            break;
    }
}

//==================================================================================================
bool MainArea::isTrackAutoFadeOn (int track) const
{
    auto* p = processor.getAutoFadeParameter (track);
    // A track without an auto-fade parameter counts as off.
    return p != nullptr && isOn (*p);
}

float MainArea::getTrackLevel (int track) const
{
    // The normalized value, 0 to 1, compared with silentLevel.
    return parameter (ParamIDs::numbered (ParamIDs::level, track)).getValue();
}

void MainArea::trackLevelFaderTouched (int track, juce::ModifierKeys modifiers)
{
    // Several faders may be held at once; the latest touch becomes the reference, and its Alt
    // state applies to all of them.
    heldTracks.insert (track);
    lastTouchedTrack = track;
    altDown = modifiers.isAltDown();
    updateCrossfade();
    updateAutoFadeButtons();
}

void MainArea::trackLevelFaderReleased (int track)
{
    heldTracks.erase (track);

    if (lastTouchedTrack == track)
        lastTouchedTrack = heldTracks.empty() ? std::nullopt : std::optional<int> (*heldTracks.rbegin());

    if (heldTracks.empty())
        altDown = false;

    updateCrossfade();
    updateAutoFadeButtons();
}

void MainArea::trackLevelFaderModifiersChanged (int, juce::ModifierKeys modifiers)
{
    // The Alt state of whichever held fader reported last applies to all of them.
    altDown = modifiers.isAltDown();
    updateCrossfade();
    updateAutoFadeButtons();
}

void MainArea::updateCrossfade()
{
    if (shuttingDown)
        return;

    std::set<int> effective;
    // Only the held tracks whose auto fade is on take part.
    for (auto track : heldTracks)
        if (isTrackAutoFadeOn (track))
            effective.insert (track);

    // With no such track, or with Alt held, any running crossfade stops and none starts.
    if (effective.empty() || altDown)
    {
        stopAutoCrossfade();
        return;
    }

    // The reference is the last touched track if it takes part, otherwise the highest-numbered
    // one: held tracks 2 (auto fade off) and 4 (on) with 2 touched last give the set {4} and
    // reference 4.
    const auto reference = lastTouchedTrack.has_value() && effective.count (*lastTouchedTrack) != 0 ? *lastTouchedTrack
                                                                                                      : *effective.rbegin();

    // With the same reference and the same set, the running handler is kept, so repeated touch and
    // modifier events do not restart it.
    if (crossfade != nullptr && crossfadeReference == reference && crossfadeSet == effective)
        return;

    stopAutoCrossfade();
    startAutoCrossfade (reference, false, effective);
}

void MainArea::startAutoCrossfade (int referenceTrack, bool includeAll, const std::set<int>& effective)
{
    // No handler starts when the reference track has no level parameter, and the previous one is
    // already stopped.
    if (parameterState.getParameter (ParamIDs::numbered (ParamIDs::level, referenceTrack)) == nullptr)
        return;

    // includeAll is false from updateCrossfade; the lookup gives tracks 1 to 4 their level
    // controllers and any other number null.
    crossfade = std::make_unique<AutoCrossfadeHandler> (parameterState, includeAll, effective, [this] (int track)
    {
        return track >= 1 && track <= numTracks ? levelControllers[(size_t) track - 1].get() : nullptr;
    });
    crossfadeReference = referenceTrack;
    crossfadeSet = effective;

    // Only the panels of fading tracks are marked here; stopping marks every panel, since the set
    // is cleared first.
    for (auto& trackPanel : trackPanels)
        if (crossfade->isFadingTrack (trackPanel->getTrack()))
            trackPanel->markForRepaint();
}

void MainArea::stopAutoCrossfade()
{
    if (crossfade == nullptr)
        return;

    crossfade.reset();
    crossfadeReference = 0;
    crossfadeSet.clear();

    for (auto& trackPanel : trackPanels)
        trackPanel->markForRepaint();
}

void MainArea::updateAutoFadeButtons()
{
    const auto held = ! heldTracks.empty();
    const auto any = processor.isAnyAutoFadeOn();

    // setLook changes the toggle state only when given one, and repaints only when the highlight
    // actually changes.
    const auto setLook = [] (THButton& b, std::optional<bool> on, bool highlighted)
    {
        if (on.has_value())
            b.setToggleState (*on);

        if (b.isHighlighted != highlighted)
        {
            b.isHighlighted = highlighted;
            b.repaintLook();
        }
    };

    // Alt held on a touch while auto fade is on: the crossfade is suspended, nothing is lit.
    if (held && altDown && any)
    {
        setLook (*autoFadeButton, false, false);
        for (auto& trackPanel : trackPanels)
            setLook (trackPanel->getAutoFadeButton(), std::nullopt, false);
        return;
    }

    // Preview is Alt held on a touch while no track's auto fade is on: the master button then
    // lights as if it were on, and silent tracks are highlighted.
    const auto preview = held && altDown;
    setLook (*autoFadeButton, preview || any, false);

    for (auto& trackPanel : trackPanels)
    {
        const auto track = trackPanel->getTrack();
        const auto faded = crossfade != nullptr && crossfade->isFadingTrack (track);
        // A track is highlighted when it is not held, is not being faded, has auto fade on (or the
        // face is previewing) and its level is below silentLevel: an untouched track with auto
        // fade on at level 0.0005 is highlighted.
        const auto highlighted = heldTracks.count (track) == 0 && ! faded && (preview || isTrackAutoFadeOn (track))
                                 && getTrackLevel (track) < silentLevel;
        // A track's button shows its own parameter; only its highlight is the face's.
        setLook (trackPanel->getAutoFadeButton(), std::nullopt, highlighted);
    }
}

//==================================================================================================
void MainArea::buttonClicked (THButton* b)
{
    for (size_t i = 0; i < setButtons.size(); ++i)
        if (b == setButtons[i].get())
            processor.setLocatorFromTapePosition (i);
}

void MainArea::buttonReleased (THButton* b)
{
    // The auto-fade and keyboard buttons act on release; the null check keeps a null b from
    // matching a keyboard button that does not exist.
    if (b == autoFadeButton.get())
        releaseAutoFadeButton();
    else if (b != nullptr && b == showKeyboardButton.get())
        processor.setVirtualKeyboardVisible (! processor.isVirtualKeyboardVisible());
}

void MainArea::releaseAutoFadeButton()
{
    const auto any = processor.isAnyAutoFadeOn();
    // The undo step is named after what the press does: every track off when any is on, otherwise
    // every track on.
    services.beginUndoableEdit (any ? disableAutoFadeText : enableAutoFadeText);

    for (int track = 1; track <= numTracks; ++track)
    {
        if (auto* p = processor.getAutoFadeParameter (track))
        {
            // Each change is wrapped in a gesture, so the host sees one change per track.
            p->beginChangeGesture();
            p->setValueNotifyingHost (any ? 0.0f : 1.0f);
            p->endChangeGesture();
        }
    }

    // The crossfade is worked out again at once; the master button's state follows through the
    // autoFade reaction.
    updateCrossfade();
}

//==================================================================================================
void MainArea::buildLearnTargets()
{
    const auto add = [this] (const juce::String& id, juce::Component* control, int w, int h)
    {
        // add skips null controls, so a control that was never made adds no target.
        if (control != nullptr)
            learnTargets.push_back ({ id, control, w, h });
    };

    // Tape speed, entry 0 of the front layout, is added on its own with its own numbers; the loop
    // starts at 1.
    add (ParamIDs::tapeSpeed, frontKnobs[0].get(), 6, 4);
    for (size_t i = 1; i < frontKnobs.size(); ++i)
        add (frontKnobLayout[i].id, frontKnobs[i].get(), 5, 4);
    for (size_t i = 0; i < trimmerKnobs.size(); ++i)
        add (trimmerKnobLayout[i].id, trimmerKnobs[i].get(), 0, 0);

    add (ParamIDs::delayOn, delayOnButton.get(), 3, 0);
    add (ParamIDs::reverbOn, reverbOnButton.get(), 3, 0);
    add (ParamIDs::delaySync, delaySyncButton.get(), 0, 0);
    add (ParamIDs::delayTime, delayTimeKnob.get(), 9, 9);
    add (ParamIDs::delayTimeSynced, delayTimeSyncedKnob.get(), 9, 9);
    add (ParamIDs::delayFeedback, delayFeedbackKnob.get(), 9, 9);
    add (ParamIDs::delayTilt, delayTiltKnob.get(), 9, 9);
    add (ParamIDs::delayLevel, delayLevelKnob.get(), 9, 9);
    for (size_t i = 0; i < reverbKnobs.size(); ++i)
        add (*reverbKnobIDs[i], reverbKnobs[i].get(), 9, 9);

    add (ParamIDs::masterLevel, masterFader.get(), 0, 0);
    add (ParamIDs::retrig, retrigButton.get(), 0, 4);
    // onBar and bars are learnable only outside standalone, which matches when they are visible.
    if (! isStandalone)
    {
        add (ParamIDs::onBar, onBarButton.get(), 1, 4);
        add (ParamIDs::bars, barsSwitch.get(), 6, 6);
    }
    add (ParamIDs::tapeType, tapeTypeSwitch.get(), 6, 6);
    add (ParamIDs::returnToZero, locatorButtons[0].get(), 0, 5);

    // Only the third pair, locator 3 and its set button, gets a first number of 2.
    const int lastWidthReduction[] { 0, 0, 2 };
    for (int i = 0; i < 3; ++i)
    {
        add (ParamIDs::numbered (ParamIDs::locatorState, i + 1), locatorButtons[(size_t) i + 1].get(), lastWidthReduction[i], -1);
        add (ParamIDs::numbered (ParamIDs::locatorSet, i + 1), setButtons[(size_t) i].get(), lastWidthReduction[i], 6);
    }

    // The order of these prefixes follows the row index passed to getKnob below.
    const juce::String* const knobPrefixes[] { &ParamIDs::drive, &ParamIDs::highEq, &ParamIDs::lowEq,
                                               &ParamIDs::delayAmount, &ParamIDs::reverbAmount, &ParamIDs::pan };
    for (auto& trackPanel : trackPanels)
    {
        const auto track = trackPanel->getTrack();
        add (ParamIDs::numbered (ParamIDs::level, track), &trackPanel->getLevelFader(), 0, 0);
        for (int row = 0; row < 6; ++row)
            add (ParamIDs::numbered (*knobPrefixes[row], track), &trackPanel->getKnob (row), 8, 8);
        add (ParamIDs::numbered (ParamIDs::mute, track), &trackPanel->getMuteButton(), 3, 4);
        add (ParamIDs::numbered (ParamIDs::solo, track), &trackPanel->getSoloButton(), 3, 4);
    }
}
