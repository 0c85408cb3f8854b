/*
 * Turns the cassette's two reels: a 60 Hz timer adds to a phase the turns made since its last tick
 * at the transport's speed, maps that phase to a frame pair of the plain or blurred strip, and
 * repaints only when the pair or the strip changed; paint draws the stored pair.
 */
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
    frames = framesFor (phase, reels.numFrames);
    startTimerHz (repaintHz);
}

TapeReel::~TapeReel()
{
    stopTimer();
}

double TapeReel::advance (double phase, juce::uint32 elapsedMs, float speed) noexcept
{
    // At speed 1, 1000 ms adds 1000 × 0.0011375 = 1.1375 turns; a negative speed turns the phase
    // back.
    phase += (double) ((float) elapsedMs * (turnsPerMs * speed));

    if (! std::isfinite (phase))
        return 0.0;

    // Keeps only the fraction, for negative phases too (−0.2 becomes 0.8); a tiny negative phase
    // can round up to exactly 1.0, which the next line folds to 0.
    phase -= std::floor (phase);
    return phase >= 1.0 ? 0.0 : phase;
}

std::pair<int, int> TapeReel::framesFor (double phase, int numFrames) noexcept
{
    // Phase 0.5 in 144 frames gives round(71.5) = 72 for the left reel and (72 + 72) % 144 = 0 for
    // the right.
    const auto first = juce::jlimit (0, numFrames - 1, (int) std::round (phase * (numFrames - 1)));
    return { first, (numFrames / 2 + first) % numFrames };
}

void TapeReel::update()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto speed = (float) transport.getCurrentSpeed();

    // The first tick only records the time, so the reels do not jump by the counter's whole value.
    if (lastUpdateMs != 0)
        phase = advance (phase, now - lastUpdateMs, speed);

    lastUpdateMs = now;

    const auto nowBlurred = isBlurred (speed);
    const auto nowFrames = framesFor (phase, (nowBlurred ? blur : reels).numFrames);

    // Every repaint renders the window again through the OpenGL context: a reel that shows the
    // same picture is not painted again.
    if (nowBlurred == blurred && nowFrames == frames)
        return;

    blurred = nowBlurred;
    frames = nowFrames;
    repaint();
}

void TapeReel::paint (juce::Graphics& g)
{
    paintedBlur = blurred;

    const auto& strip = blurred ? blur : reels;
    const auto reelWidth = (float) (strip.getFrameWidth() / 2);
    const auto reelHeight = (float) getHeight();

    strip.drawFrame (g, frames.first, { 0.0f, 0.0f, reelWidth, reelHeight });
    strip.drawFrame (g, frames.second, { (float) secondReelOffset, 0.0f, reelWidth, reelHeight });
}
