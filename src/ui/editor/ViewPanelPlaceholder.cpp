/*
 * Stands in for a page by stretching the background image over the whole panel and taking clicks
 * only above the clickable line.
 */
#include "ViewPanelPlaceholder.h"
#include "ui/kit/GUIAssets.h"

ViewPanelPlaceholder::ViewPanelPlaceholder (const juce::String& name)
    : juce::Component (name),
      background (GUIAssets::getImage ("LumaframeBG.png"))
{
    setSize (width, height);
}

bool ViewPanelPlaceholder::hitTest (int, int y)
{
    // Failing the hit test lets the click reach the face's controls behind.
    return y < clickableHeight;
}

void ViewPanelPlaceholder::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}
