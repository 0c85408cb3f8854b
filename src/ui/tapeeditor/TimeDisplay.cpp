/*
 * Paints the hint: the label and a colon in small type across the top 10 pixels, and the formatted
 * time in larger type below, both centred. Nothing is drawn unless shown is set, and the component
 * takes no clicks.
 */
#include "TimeDisplay.h"

#include "TimelineMaths.h"

namespace
{
    const juce::Colour inkColour { 0xcc000000 };
    constexpr float labelFontHeight = 10.0f, timeFontHeight = 15.0f;
    // The time's area starts 9 pixels down, below the label band.
    constexpr int timeDrop = 9;
}

TimeDisplay::TimeDisplay()
{
    setInterceptsMouseClicks (false, false);
}

TimeDisplay::~TimeDisplay() = default;

void TimeDisplay::paint (juce::Graphics& g)
{
    if (! shown)
        return;

    g.setColour (inkColour);
    g.setFont (juce::Font ("Arial", labelFontHeight, juce::Font::plain));
    g.drawText (label + ":", 0, 1, getWidth(), 10, juce::Justification::centred, true);

    g.setFont (juce::Font ("Arial", timeFontHeight, juce::Font::plain));
    const auto area = getLocalBounds().withTrimmedTop (timeDrop);
    g.drawText (TimelineMaths::formatTime (seconds), area, juce::Justification::centred, true);
}
