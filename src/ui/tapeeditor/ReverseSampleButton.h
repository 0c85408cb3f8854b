#pragma once

#include "engine/TapeTrack.h"
#include "ui/kit/THComponent.h"

class ReelhouseAudioProcessor;

/**
    The "REV" key of a track strip: lit (filled) while the track's clip plays backwards; a click
    reverses the clip as the undo step "Reverse Clip". Disabled while the track records. Message
    thread; the track's callbacks only mark it for repaint.
*/
class ReverseSampleButton : public THComponent,
                            public TapeTrack::Listener
{
public:
    ReverseSampleButton (ReelhouseAudioProcessor& processor, int trackNumber);
    ~ReverseSampleButton() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    void clipLoaded (TapeTrack& track, bool initiatedByUser, bool sampleInstalled) override;
    void clipReversedChanged (TapeTrack& track, bool reversed) override;
    void clipDataChanged (TapeTrack& track) override;

private:
    ReelhouseAudioProcessor& processor;
    const int trackNumber;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseSampleButton)
};
