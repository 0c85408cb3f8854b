/*
 * Passes the strip's presses, drags and releases to the play head in the play head's own
 * coordinates, and paints a faint band over the tape area.
 */
#include "PlayHeadStrip.h"

#include "PlayHeadWidget.h"
#include "TimelineMaths.h"

PlayHeadStrip::PlayHeadStrip (PlayHeadWidget* head) : playHead (head) {}

PlayHeadStrip::~PlayHeadStrip() = default;

void PlayHeadStrip::mouseDown (const juce::MouseEvent& e)   { playHead->mouseDown (e.getEventRelativeTo (playHead)); }
void PlayHeadStrip::mouseDrag (const juce::MouseEvent& e)   { playHead->mouseDrag (e.getEventRelativeTo (playHead)); }
void PlayHeadStrip::mouseUp (const juce::MouseEvent& e)     { playHead->mouseUp (e.getEventRelativeTo (playHead)); }

void PlayHeadStrip::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x12000000));
    // The band starts at the timeline origin; jmax stops the width going negative when the strip
    // is narrower than the origin.
    g.fillRect (TimelineMaths::originPixels, 0, juce::jmax (getWidth() - TimelineMaths::originPixels, 0), getHeight());
}
