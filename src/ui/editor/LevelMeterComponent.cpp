#include "LevelMeterComponent.h"
#include <cmath>

namespace
{
    constexpr int repaintHz = 30;
    const juce::Colour green (100, 214, 74);
    const juce::Colour amber (255, 181, 22);
    const juce::Colour red (255, 37, 15);
}

LevelMeterComponent::LevelMeterComponent (const LevelMeterSource& sourceToUse) : source (sourceToUse)
{
    setInterceptsMouseClicks (false, false);
    updateSize();
    startTimerHz (repaintHz);
}

LevelMeterComponent::~LevelMeterComponent()
{
    stopTimer();
}

void LevelMeterComponent::updateSize()
{
    setSize (ledWidth + (mono ? 0 : columnX), juce::jmax (0, (numLeds - 1) * ledPitch + ledHeight));
}

int LevelMeterComponent::countLitLeds (float level) const noexcept
{
    // log10 of 0 is minus infinity, and rounding that is undefined.
    if (! std::isfinite (level) || level <= 0.0f)
        return 0;

    const auto v = (20.0f * std::log10 (level) + referenceOffsetDb) * ledsPerDb + (float) amberFrom;
    if (! std::isfinite (v) || v <= 0.0f)
        return 0;

    return juce::jmin (numLeds, (int) std::round (v));
}

juce::Colour LevelMeterComponent::getLedColour (int led) const noexcept
{
    return led >= redFrom ? red : led >= amberFrom ? amber : green;
}

std::pair<float, float> LevelMeterComponent::getColumnLevels() const noexcept
{
    const auto left = source.leftLevel, right = source.rightLevel;
    return mono ? std::pair { 0.5f * (left + right), 0.0f } : std::pair { left, right };
}

void LevelMeterComponent::paintColumn (juce::Graphics& g, int x, float level) const
{
    const auto lit = countLitLeds (level);
    auto y = getHeight() - ledHeight;

    for (int i = 0; i < lit; ++i, y -= ledPitch)
    {
        g.setColour (getLedColour (i));
        g.fillRect (x, y, ledWidth, ledHeight);
    }
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto [first, second] = getColumnLevels();
    paintColumn (g, 0, first);

    if (! mono)
        paintColumn (g, columnX, second);
}
