/*
 * Builds one track strip: the constructor places each widget at a fixed spot, binds the knobs,
 * fader and keys to the track's numbered parameters, sets the arm key's first light and only then
 * listens to the track and the blinker. The arm key's light and tooltip are always recomputed from
 * the processor's arm state and the blinker's phase, and a change arriving off the message thread
 * is posted there through a SafePointer. A file drop is checked again when it lands, and the drag
 * highlight is cleared whether or not it loaded.
 */
#include "TapeTrackPanel.h"
#include "FaceWidgets.h"
#include "core/ParamIDs.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"
#include <optional>

namespace
{
    constexpr double centreSnap = 0.5;
    constexpr double minus2dB = 0.7943282127380371;
    constexpr double minus3dB = 0.7079449892044067;
    constexpr int faderTravel = 100;
    constexpr int capGrabOffset = 1, capGrabHeight = 33;

    struct KnobLayout
    {
        // A reference, so each table row holds no copy of the parameter ID prefix it is built
        // from.
        const juce::String& prefix;
        const char* image;
        juce::Point<int> position;
        std::optional<double> snap;
    };

    // In the order of TapeTrackPanel::KnobRow.
    const KnobLayout knobLayout[] {
        { ParamIDs::drive,        "RedKnob_127frames.png",   { 33, 63 },  std::nullopt },
        { ParamIDs::highEq,       "WhiteKnob_127frames.png", { 33, 125 }, centreSnap },
        { ParamIDs::lowEq,        "WhiteKnob_127frames.png", { 33, 180 }, centreSnap },
        { ParamIDs::delayAmount,  "BlueKnob_127frames.png",  { 33, 240 }, minus2dB },
        { ParamIDs::reverbAmount, "BlueKnob_127frames.png",  { 33, 295 }, minus2dB },
        { ParamIDs::pan,          "WhiteKnob_127frames.png", { 33, 355 }, centreSnap },
    };

    const juce::Point<int> armPosition { 70, 10 };
    const juce::Rectangle<int> inputSelectorBounds { 2, 10, 34, 22 };
    const juce::Rectangle<int> sampleNameBounds { 7, 36, 91, 14 };
    const juce::Point<int> driveMeterPosition { 88, 60 };
    const juce::Point<int> faderPosition { 37, 405 };
    const juce::Point<int> soloPosition { 76, 422 }, mutePosition { 76, 457 }, autoFadePosition { 76, 495 };
    const juce::Point<int> levelMeterPosition { 21, 422 };
    const juce::Point<int> ledShinePosition { 20, 421 };
}

TapeTrackPanel::TapeTrackPanel (ReelhouseAudioProcessor& p, juce::AudioProcessorValueTreeState& state, int number,
                                EditHistory* history, TrackLevelFaderHandler* handler, ParameterInteractionController* levelController,
                                RecordingWarningBlinker& blinkerToUse)
    : trackNumber (number),
      processor (p),
      parameterState (state),
      blinker (blinkerToUse),
      track (*p.getTrack (number)),
      driveMeter (track.getDriveMeter()),
      levelMeter (track.getLevelMeter()),
      // Arming is no edit of the session: the key records no undo step, and the panel switches it.
      armButton (FaceWidgets::filmstrip ("ARM_4frames.png", 4), nullptr, nullptr),
      inputSelector (p, popupLookAndFeel, menuLookAndFeel, InputSelector::compactStyle, number, true),
      sampleNameDisplay (p, number),
      weakThis (this)
{
    // Looks up the parameter named by the prefix and this strip's track number; the assertion
    // catches a missing one only in debug builds.
    const auto trackParameter = [this] (const juce::String& prefix) -> juce::AudioProcessorParameter&
    {
        auto* parameter = parameterState.getParameter (ParamIDs::numbered (prefix, trackNumber));
        jassert (parameter != nullptr);
        return *parameter;
    };

    // The key never flips its own light: a click only asks the processor to toggle the arm, and
    // updateArmButton sets the light from the result.
    armButton.clickTogglesState = false;
    armButton.showPopupOnClick = armButton.showPopupOnHover = true;
    armButton.popupTimeoutMs = FaceWidgets::popupTimeoutMs;
    armButton.setLookAndFeel (&popupLookAndFeel);
    armButton.setTopLeftPosition (armPosition);
    armButton.addListener (this);
    addAndMakeVisible (armButton);

    inputSelector.setBounds (inputSelectorBounds);
    addAndMakeVisible (inputSelector);

    sampleNameDisplay.setLookAndFeel (&popupLookAndFeel);
    sampleNameDisplay.setBounds (sampleNameBounds);
    addAndMakeVisible (sampleNameDisplay);

    // The table has one row per KnobRow, so the knob's index here is the index getKnob uses.
    for (size_t row = 0; row < knobs.size(); ++row)
    {
        const auto& layout = knobLayout[row];
        knobs[row] = FaceWidgets::makeKnob (*this, layout.image, trackParameter (layout.prefix), layout.position, history, popupLookAndFeel);
        // Drive has no snap point; the EQs and pan snap at 0.5, the sends at minus2dB.
        if (layout.snap.has_value())
            knobs[row]->addSnapValue (*layout.snap);
    }

    driveMeter.setTopLeftPosition (driveMeterPosition);
    addAndMakeVisible (driveMeter);

    levelFader = std::make_unique<TrackLevelFader> (trackNumber, THFader::Cap { GUIAssets::getImage ("BlackFaderCap.png"), capGrabOffset, capGrabHeight },
                                                    trackParameter (ParamIDs::level), faderTravel, history, handler, levelController);
    levelFader->addSnapValue (minus3dB);
    levelFader->setPopupOptions (true, true, FaceWidgets::popupTimeoutMs);
    levelFader->setFaderLookAndFeel (&popupLookAndFeel);
    levelFader->setTopLeftPosition (faderPosition);
    addAndMakeVisible (*levelFader);

    soloButton = FaceWidgets::makeButton (*this, "SoloButton_3frames.png", 3, &trackParameter (ParamIDs::solo), soloPosition,
                                          history, popupLookAndFeel);
    muteButton = FaceWidgets::makeButton (*this, "MuteButton_3frames.png", 3, &trackParameter (ParamIDs::mute), mutePosition,
                                          history, popupLookAndFeel);
    // The auto-fade parameter comes from the processor as a pointer, not from the parameter state
    // by ID.
    autoFadeButton = FaceWidgets::makeButton (*this, "AF_Grey2_4frames.png", 4, processor.getAutoFadeParameter (trackNumber),
                                              autoFadePosition, history, popupLookAndFeel);

    levelMeter.setTopLeftPosition (levelMeterPosition);
    addAndMakeVisible (levelMeter);
    FaceWidgets::placeImage (ledShine, "LEDShine.png", ledShinePosition);
    addAndMakeVisible (ledShine);

    // The drag highlight lies over everything and never takes the mouse.
    addAndMakeVisible (dropOverlay);

    // The first size change runs resized, which stretches the drop highlight over the whole strip.
    setSize (width, height);
    // Sets the arm key's light and tooltip before any listener can call back.
    updateArmButton();
    // Registered last, after every widget exists, so no callback meets a half-built strip.
    track.addListener (this);
    blinker.addListener (this);
}

TapeTrackPanel::~TapeTrackPanel()
{
    sampleNameDisplay.setLookAndFeel (nullptr);
    // Listeners go before the widgets, so no track, blinker or key callback reaches a strip being
    // torn down.
    blinker.removeListener (this);
    track.removeListener (this);
    armButton.removeListener (this);
    armButton.setLookAndFeel (nullptr);

    // The fader goes first, so the handler hears a press under way released while the rest lives.
    levelFader.reset();
}

void TapeTrackPanel::resized()
{
    dropOverlay.setBounds (getLocalBounds());
}

void TapeTrackPanel::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks that no child widget took land here; they are passed on with coordinates
    // converted to the parent's.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void TapeTrackPanel::markForRepaint()
{
    // Posts the repaint from any thread; the copied SafePointer is empty if the strip is deleted
    // before the message runs, and then nothing happens.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* panel = weak.getComponent())
            panel->repaint();
    });
}

//==================================================================================================
void TapeTrackPanel::updateArmButton()
{
    const auto armed = processor.isRecordEnabled (trackNumber);
    // Lit while armed; while unarmed it blinks only when the blinker warns that no track is armed,
    // lit in the blinker's lit phase.
    const auto lit = armed || (blinker.hasNoArmedTrackWarning() && blinker.isLitPhase());

    // The toggle state is set only when it differs from the light wanted.
    if (lit != armButton.getToggleState())
        armButton.setToggleState (lit);
    armButton.repaintLook();

    armButton.tooltipText = armed ? "Disarm Track " + juce::String (trackNumber)
                                  : "Arm Track " + juce::String (trackNumber) + " for Recording";
    // A bubble already on screen takes the new text at once.
    if (auto* bubble = armButton.getPopupDisplay())
        bubble->setText (armButton.tooltipText);
}

void TapeTrackPanel::buttonClicked (THButton* button)
{
    if (button == &armButton)
        processor.toggleRecordEnabled (trackNumber);
}

void TapeTrackPanel::recordArmedChanged (TapeTrack&, bool)
{
    // On the message thread the key is updated at once; from any other thread the update is posted
    // and dropped if the strip has gone by then.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateArmButton();
        return;
    }

    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* panel = weak.getComponent())
            panel->updateArmButton();
    });
}

void TapeTrackPanel::blinkStateChanged()
{
    updateArmButton();
}

//==================================================================================================
bool TapeTrackPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The recording's own check, not the track's flag: a finished pass still waiting for its
    // "Record Audio" step would otherwise swallow the load into its undo step.
    if (processor.isTrackRecording (trackNumber) || files.size() != 1 || ! AudioFileNameDisplay::isSampleFile (files[0]))
        return false;

    // Refuses a relative path and a folder whose name looks like a sample file.
    return juce::File::isAbsolutePath (files[0]) && ! juce::File (files[0]).isDirectory();
}

void TapeTrackPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // The same checks again, because the track may have begun recording between the drag's start
    // and the drop.
    if (isInterestedInFileDrag (files))
    {
        const juce::File file (files[0]);
        processor.loadSample (trackNumber, SampleLocation (SampleLocation::file, {}, file.getFullPathName(),
                                                           file.getLastModificationTime().toMilliseconds()));
    }

    // Cleared on every drop, loaded or refused, so the highlight never stays on.
    setDragOver (false);
    markForRepaint();
}

void TapeTrackPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    setDragOver (true);
}

void TapeTrackPanel::fileDragExit (const juce::StringArray&)
{
    setDragOver (false);
}

void TapeTrackPanel::setDragOver (bool isOver)
{
    dropOverlay.setDragOver (isOver);
    dropOverlay.markForRepaint();
}
