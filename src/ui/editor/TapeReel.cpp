#include "TapeReel.h"
#include "ui/kit/GUIAssets.h"
#include <cmath>

namespace
{
    constexpr int reelFrames = 144;
    constexpr int blurFrames = 24;
    constexpr int repaintHz = 60;
    // Turns per millisecond of the strip at normal speed.
    constexpr float turnsPerMs = 0.7f * 0.001625f;
}

TapeReel::TapeReel (TapeTransport& transportToUse)
    : transport (transportToUse),
      reels { GUIAssets::getImage ("Wheels_144frames.png"), reelFrames },
      blur { GUIAssets::getImage ("WheelsBlur_24.png"), blurFrames }
{
    setInterceptsMouseClicks (false, false);
    setSize (reels.getFrameWidth() / 2 + secondReelOffset, reels.getFrameHeight() / 2);
    startTimerHz (repaintHz);
}

TapeReel::~TapeReel()
{
    stopTimer();
}

double TapeReel::advance (double phase, juce::uint32 elapsedMs, float speed) noexcept
{
    phase += (double) ((float) elapsedMs * (turnsPerMs * speed));

    if (! std::isfinite (phase))
        return 0.0;

    phase -= std::floor (phase);
    return phase >= 1.0 ? 0.0 : phase;
}

std::pair<int, int> TapeReel::framesFor (double phase, int numFrames) noexcept
{
    const auto first = juce::jlimit (0, numFrames - 1, (int) std::round (phase * (numFrames - 1)));
    return { first, (numFrames / 2 + first) % numFrames };
}

void TapeReel::paint (juce::Graphics& g)
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto speed = (float) transport.getCurrentSpeed();

    if (lastPaintMs != 0)
        phase = advance (phase, now - lastPaintMs, speed);

    lastPaintMs = now;
    showingBlur = isBlurred (speed);

    const auto& strip = showingBlur ? blur : reels;
    const auto [left, right] = framesFor (phase, strip.numFrames);
    const auto reelWidth = (float) (strip.getFrameWidth() / 2);
    const auto reelHeight = (float) getHeight();

    strip.drawFrame (g, left, { 0.0f, 0.0f, reelWidth, reelHeight });
    strip.drawFrame (g, right, { (float) secondReelOffset, 0.0f, reelWidth, reelHeight });
}
