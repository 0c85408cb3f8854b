#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/**
    The tape's end on the timeline: a line with a small triangular flag at the loop length. Dragging
    it changes "tape_length" (0.1..900 s, with snapping) and leaves linear mode, together one undo
    step "Change Tape Length". It cannot be grabbed while a recording pass holds the length, and it
    is drawn faint on a linear tape. Message thread.
*/
class EndMarkerWidget : public juce::Component
{
public:
    /** A marker for the "tape_length" parameter (normalised; seconds = 0.1 + value x 899.9). */
    EndMarkerWidget (ReelhouseAudioProcessor& processor, juce::RangedAudioParameter& tapeLength);
    ~EndMarkerWidget() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** Repaints the marker's area at both lengths, in seconds. */
    void tapeLengthChanged (float oldLength, float newLength);

    /** The marker's x in pane pixels. */
    float getMarkerX() const;

private:
    void repaintAt (float seconds);
    static float toSeconds (float normalised);

    ReelhouseAudioProcessor& processor;
    juce::RangedAudioParameter& tapeLength;
    juce::Path flag;
    float startLength = 0.0f;
    int pressX = 0;
    bool snap = true;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EndMarkerWidget)
};
