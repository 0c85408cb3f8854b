/*
 * Fills the whole component with black at coverAlpha opacity; construction and destruction do
 * nothing beyond the defaults.
 */
#include "ModalMenuAreaBlocker.h"

namespace
{
    constexpr float coverAlpha = 0.5f;
}

ModalMenuAreaBlocker::ModalMenuAreaBlocker() = default;

ModalMenuAreaBlocker::~ModalMenuAreaBlocker() = default;

void ModalMenuAreaBlocker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (coverAlpha));
}
