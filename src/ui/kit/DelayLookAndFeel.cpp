/*
 * Recolours the popup look for the delay sync menu; every text state, highlighted included, shares
 * one colour, so only the fill marks the hovered item.
 */
#include "DelayLookAndFeel.h"

namespace
{
    const juce::Colour menuBackground { 0xffa1bb3d };
    const juce::Colour menuHighlight { 0xff7c902e };
    const juce::Colour menuText { 0xff212709 };
}

DelayLookAndFeel::DelayLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    setColour (juce::PopupMenu::textColourId, menuText);
    setColour (juce::PopupMenu::headerTextColourId, menuText);
    setColour (juce::PopupMenu::highlightedTextColourId, menuText);
}

DelayLookAndFeel::~DelayLookAndFeel() = default;
