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

std::pair<int, int> LevelMeterComponent::getLitLeds() const noexcept
{
    const auto [first, second] = getColumnLevels();
    return { countLitLeds (first), mono ? 0 : countLitLeds (second) };
}

void LevelMeterComponent::update()
{
    // Each repaint renders the window again through the OpenGL context; a meter showing the same
    // LEDs (a silent one above all) is not painted again.
    if (const auto lit = getLitLeds(); lit != shownLeds)
    {
        shownLeds = lit;
        repaint();
    }
}

void LevelMeterComponent::paintColumn (juce::Graphics& g, int x, int lit) const
{
    auto y = getHeight() - ledHeight;

    for (int i = 0; i < lit; ++i, y -= ledPitch)
    {
        g.setColour (getLedColour (i));
        g.fillRect (x, y, ledWidth, ledHeight);
    }
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    // A neighbour's repaint paints the part of the meter it covers: that part shows the LEDs asked
    // for last, like the rest of the meter, never newer ones update has not yet asked to paint
    // over the whole meter.
    paintColumn (g, 0, shownLeds.first);

    if (! mono)
        paintColumn (g, columnX, shownLeds.second);
}
