#pragma once

#include "engine/TapeTransport.h"
#include "ui/kit/Filmstrip.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>

/**
    Both reels of the cassette, turning with the tape: one filmstrip of a reel's turn drawn twice, 90
    pixels apart, the right reel half a turn ahead. While the tape winds (5 times normal speed or
    more) a motion-blurred strip takes over. A 60 Hz timer advances the phase by the time since its
    last tick, so the reels turn at the tape's speed however late the ticks come, and repaints only
    when a reel's frame or the strip changed: standing reels cost nothing.

    Message thread; the speed is read from the transport without a lock (a stale value only shows for
    one frame).
*/
class TapeReel : public juce::Component,
                 private juce::Timer
{
public:
    /** Speeds at or beyond this (either direction) show the blurred strip. */
    static constexpr float blurSpeed = 5.0f;

    /** The right reel's offset from the left one, in pixels. */
    static constexpr int secondReelOffset = 90;

    explicit TapeReel (TapeTransport& transport);
    ~TapeReel() override;

    /** True when a reel turning at that speed (1 normal play, negative backwards) is drawn blurred. */
    static bool isBlurred (float speed) noexcept { return std::abs (speed) >= blurSpeed; }

    /** The phase (0 to 1) after elapsedMs at that speed from the given phase. */
    static double advance (double phase, juce::uint32 elapsedMs, float speed) noexcept;

    /** The frame of the left and of the right reel for a phase in a strip of that many frames. */
    static std::pair<int, int> framesFor (double phase, int numFrames) noexcept;

    /** The strip the last paint drew. */
    bool isShowingBlur() const noexcept { return paintedBlur; }

    /** Advances the reels by the time since the last update at the tape's speed now, and repaints
        when that shows another frame or strip. The timer calls it. Message thread. */
    void update();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { update(); }

    TapeTransport& transport;
    Filmstrip reels, blur;
    double phase = 0.0;
    juce::uint32 lastUpdateMs = 0;
    bool blurred = false, paintedBlur = false;
    std::pair<int, int> frames { 0, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeReel)
};
