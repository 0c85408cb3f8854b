#pragma once

#include "PitchWidget.h"
#include "ReverseSampleButton.h"
#include "core/ReelhouseAudioProcessor.h"
#include "engine/TapeTrack.h"
#include "ui/editor/AudioFileNameDisplay.h"
#include "ui/editor/InputSelector.h"
#include "ui/editor/RecInputSelector.h"
#include "ui/editor/RecordingWarningBlinker.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include "ui/kit/THComponent.h"

/**
    The control strip of one track left of the timeline: the track number, the sample name, the
    record-arm key "ARM" (lit while armed, blinking with the recording warning), the record input
    selector, the clip's pitch and the reverse key. Pitch and reverse are disabled while the track
    records or its take waits to be committed. Message thread; the arm callback of the track may
    come from another thread and is posted.
*/
class TapeTrackControls : public THComponent,
                          public juce::Button::Listener,
                          public TapeTrack::Listener,
                          public ReelhouseAudioProcessor::UIListener,
                          public RecordingWarningBlinker::Listener
{
public:
    TapeTrackControls (int trackNumber, ReelhouseAudioProcessor& processor, RecordingWarningBlinker& blinker);
    ~TapeTrackControls() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Posts the arm key's update. Any thread. */
    void recordArmedChanged (TapeTrack& track, bool armed) override;

    /** Enables or disables pitch and reverse. */
    void trackRecordingStateChanged() override;

    /** Lights the arm key with the warning's blink. */
    void blinkStateChanged() override;

    // Parts, for tests ---------------------------------------------------------------------------
    juce::Button& getArmButton() noexcept                   { return armButton; }
    PitchWidget& getPitchWidget() noexcept                  { return pitchWidget; }
    ReverseSampleButton& getReverseButton() noexcept        { return reverseButton; }
    AudioFileNameDisplay& getSampleName() noexcept          { return sampleName; }
    InputSelector& getInputSelector() noexcept              { return inputSelector; }

private:
    void updateArmState();

    const int trackNumber;
    ReelhouseAudioProcessor& processor;
    RecordingWarningBlinker& blinker;
    DisplayLookAndFeel lookAndFeel;
    AudioFileNameDisplay sampleName;
    ReverseSampleButton reverseButton;
    PitchWidget pitchWidget;
    NonFocusableTextButton armButton { "ARM" };
    InputSelector inputSelector;
    RecInputSelector recInputSelector;
    juce::Rectangle<int> numberArea;
    const juce::Component::SafePointer<TapeTrackControls> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeTrackControls)
};
