/*
 * Draws the drop highlight only while the flag is set. Repaints go through a posted call guarded
 * by a weak pointer, so any thread may ask for one.
 */
#include "SampleDropOverlay.h"

namespace
{
    const juce::Colour highlight { (juce::uint8) 100, (juce::uint8) 100, (juce::uint8) 200, (juce::uint8) 255 };
    constexpr float tintAlpha = 0.2f;
    constexpr int frameThickness = 2;
}

SampleDropOverlay::SampleDropOverlay() : weakThis (this)
{
    setInterceptsMouseClicks (false, false);
}

SampleDropOverlay::~SampleDropOverlay() = default;

void SampleDropOverlay::markForRepaint()
{
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* overlay = weak.getComponent())
            overlay->repaint();
    });
}

void SampleDropOverlay::paint (juce::Graphics& g)
{
    // With the flag clear nothing is drawn, and the owner shows through.
    if (! dragOver)
        return;

    g.fillAll (highlight.withAlpha (tintAlpha));
    g.setColour (highlight);
    g.drawRect (getLocalBounds(), frameThickness);
}
