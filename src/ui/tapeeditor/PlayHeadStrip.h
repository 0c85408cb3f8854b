#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PlayHeadWidget;

/**
    A thin strip under the ruler spanning the tape: a handle for the play head. Its presses, drags
    and releases go to the play head, so a press anywhere on it drags the head from the pressed time,
    also while the tape runs. Message thread.
*/
class PlayHeadStrip : public juce::Component
{
public:
    explicit PlayHeadStrip (PlayHeadWidget* playHead);
    ~PlayHeadStrip() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    PlayHeadWidget* playHead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHeadStrip)
};
