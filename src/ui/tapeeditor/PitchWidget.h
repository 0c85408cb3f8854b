#pragma once

#include "engine/TapeTrack.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

class ReelhouseAudioProcessor;

/**
    A track's pitch as semitones and cents. Dragging the left box up or down changes whole
    semitones (4 pixels each), the right box cents (20 pixels a semitone); Shift is finer. The track
    follows live and the clip keeps its place on the tape; the release makes the whole drag one
    undo step "Repitch Track". A command-click or double click resets the box. Disabled while the
    track records. Message thread, except clipDataChanged.
*/
class PitchWidget : public juce::Component,
                    public TapeTrack::Listener
{
public:
    PitchWidget (ReelhouseAudioProcessor& processor, TapeTrack* track);
    ~PitchWidget() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Posts a fresh read of the track's pitch and a repaint. Any thread. */
    void clipDataChanged (TapeTrack& track) override;

    /** The pitch shown, in semitones (with a drag's change). */
    float getShownSemitones() const noexcept { return semitones + dragOffset; }

    /** The value text, "Track 1 Pitch: +1.00". */
    juce::String getValueText() const;

private:
    void readPitch();
    void applyPitch (float ratio);

    ReelhouseAudioProcessor& processor;
    TapeTrack* track;
    float semitones = 0.0f;
    float dragOffset = 0.0f;
    float accumulator = 0.0f;
    float lastY = 0.0f;
    float pitchAtPress = 1.0f;
    float offsetAtPress = 0.0f;
    int dragMode = 0;
    const juce::Component::SafePointer<PitchWidget> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchWidget)
};
