/*
 * Builds and runs one track's control strip. The constructor styles and adds the parts, then
 * registers with the track, the processor's UI notifications and the recording-warning blinker;
 * the destructor removes those registrations in reverse order. The arm key's lit state is set in
 * one place, updateArmState, which reads the processor's record-enable flag and the blinker's
 * phase. Blink callbacks call it directly, and the track's arm callback posts it to the message
 * thread. Pressing ARM only asks the processor to toggle, and the key then follows the later
 * notification.
 */
#include "TapeTrackControls.h"

namespace
{
    const juce::Colour displayGreen { 0xff64a45b };
    const juce::Colour shade { 0x80000000 };
}

TapeTrackControls::TapeTrackControls (int track, ReelhouseAudioProcessor& p, RecordingWarningBlinker& b)
    : trackNumber (track),
      processor (p),
      blinker (b),
      sampleName (p, track),
      reverseButton (p, track),
      pitchWidget (p, p.getTrack (track)),
      inputSelector (p, lookAndFeel, lookAndFeel, InputSelector::buttonStyle, track, false),
      recInputSelector (p, lookAndFeel, lookAndFeel, track),
      weakThis (this)
{
    lookAndFeel.setColour (juce::TextButton::textColourOnId, displayGreen);

    sampleName.textColour = displayGreen;
    sampleName.showArrows = true;

    armButton.setColour (juce::TextButton::textColourOnId, displayGreen);
    // The key never toggles itself on click: its state changes only through updateArmState, so it
    // always shows the processor's flag.
    armButton.setClickingTogglesState (false);
    armButton.setTriggeredOnMouseDown (true);
    armButton.addListener (this);

    addAndMakeVisible (reverseButton);
    addAndMakeVisible (pitchWidget);
    addAndMakeVisible (sampleName);
    addAndMakeVisible (armButton);
    addAndMakeVisible (inputSelector);

    updateArmState();
    if (auto* t = processor.getTrack (trackNumber))
        t->addListener (this);
    processor.addUIListener (this);
    blinker.addListener (this);
    updateArmState();
    // Sets pitch and reverse from the current recording state, because no callback reports a state
    // that already holds.
    trackRecordingStateChanged();
}

TapeTrackControls::~TapeTrackControls()
{
    blinker.removeListener (this);
    processor.removeUIListener (this);
    if (auto* t = processor.getTrack (trackNumber))
        t->removeListener (this);
    armButton.removeListener (this);
}

void TapeTrackControls::resized()
{
    // numberArea is rebuilt on each layout because removeFromBottom below cuts it: the 47-pixel
    // column gives 13 pixels to the input selector and 15 to the arm key, leaving the top 19
    // pixels (y 18 to 37) for the number that paint draws.
    numberArea = { 15, 18, 33, 47 };
    sampleName.setBounds (15, 2, 136, 14);
    pitchWidget.setBounds (50, 18, 74, 47);
    reverseButton.setBounds (126, 18, 25, 47);
    inputSelector.setBounds (numberArea.removeFromBottom (13));
    armButton.setBounds (numberArea.removeFromBottom (15));
}

void TapeTrackControls::paint (juce::Graphics& g)
{
    g.setColour (shade);
    g.fillRect (numberArea);
    g.setColour (displayGreen);
    g.setFont (juce::Font ("Arial", 16.0f, juce::Font::bold));
    g.drawText (juce::String (trackNumber), numberArea, juce::Justification::centred, true);
    g.setColour (shade);
    g.fillRect (sampleName.getBounds());
}

void TapeTrackControls::updateArmState()
{
    // The key is lit while the track is armed, or during the blinker's lit phase while it warns
    // that no track is armed.
    const auto lit = processor.isRecordEnabled (trackNumber) || (blinker.hasNoArmedTrackWarning() && blinker.isLitPhase());
    armButton.setToggleState (lit, juce::dontSendNotification);
}

void TapeTrackControls::buttonClicked (juce::Button* button)
{
    if (button == &armButton)
        processor.toggleRecordEnabled (trackNumber);
}

void TapeTrackControls::recordArmedChanged (TapeTrack&, bool)
{
    // The track may call from another thread. Posting moves the update to the message thread, and
    // the SafePointer drops it if the strip was deleted first.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* controls = weak.getComponent())
            controls->updateArmState();
    });
}

void TapeTrackControls::blinkStateChanged()
{
    updateArmState();
}

void TapeTrackControls::trackRecordingStateChanged()
{
    // Pitch and reverse can be edited only while the processor reports that the track is not
    // recording; the repaints show the changed enabled state at once.
    const auto enabled = ! processor.isTrackRecording (trackNumber);
    pitchWidget.setEnabled (enabled);
    reverseButton.setEnabled (enabled);
    pitchWidget.repaint();
    reverseButton.repaint();
}
