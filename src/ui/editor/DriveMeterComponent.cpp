#include "DriveMeterComponent.h"
#include "ui/kit/GUIAssets.h"

namespace
{
    constexpr int refreshHz = 30;
    constexpr float darkUpTo = 0.5f;
    const juce::Colour glow { (juce::uint8) 255, (juce::uint8) 37, (juce::uint8) 15 };
}

DriveMeterComponent::DriveMeterComponent (const LevelMeterSource& meterSource)
    : source (meterSource),
      shine (GUIAssets::getImage ("DriveShine.png")),
      shownGlow (glow.withAlpha (0.0f))
{
    setInterceptsMouseClicks (false, false);
    setSize (size, size);
    startTimerHz (refreshHz);
}

DriveMeterComponent::~DriveMeterComponent() = default;

float DriveMeterComponent::getBrightness (float level) noexcept
{
    // A level that is not a number lights nothing rather than poisoning the colour.
    if (! (level > darkUpTo))
        return 0.0f;
    return juce::jmin ((level - darkUpTo) * 2.0f, 1.0f);
}

float DriveMeterComponent::getCurrentBrightness() const noexcept
{
    return getBrightness ((source.leftLevel + source.rightLevel) * 0.5f);
}

juce::Colour DriveMeterComponent::getCurrentGlow() const noexcept
{
    return glow.withAlpha (getCurrentBrightness());
}

void DriveMeterComponent::update()
{
    // Each repaint renders the window again through the OpenGL context; a lamp that keeps its
    // shade (a dark one above all) is not painted again.
    if (const auto now = getCurrentGlow(); now != shownGlow)
    {
        shownGlow = now;
        repaint();
    }
}

void DriveMeterComponent::paint (juce::Graphics& g)
{
    // A neighbour's repaint paints the part of the lamp it covers, in the glow asked for last.
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (shownGlow);
    g.fillEllipse (bounds);

    if (shine.isValid())
        g.drawImage (shine, bounds, juce::RectanglePlacement::stretchToFit);
}
