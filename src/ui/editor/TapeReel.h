#pragma once

#include "engine/TapeTransport.h"
#include "ui/kit/Filmstrip.h"
#include <juce_gui_basics/juce_gui_basics.h>

/**
    Both reels of the cassette, turning with the tape: one filmstrip of a reel's turn drawn twice, 90
    pixels apart, the right reel half a turn ahead. While the tape winds (5 times normal speed or
    more) a motion-blurred strip takes over. The phase advances by the time between paints, so the
    reels turn at the tape's speed however often they are painted; a 60 Hz timer repaints.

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
    bool isShowingBlur() const noexcept { return showingBlur; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { repaint(); }

    TapeTransport& transport;
    Filmstrip reels, blur;
    double phase = 0.0;
    juce::uint32 lastPaintMs = 0;
    bool showingBlur = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeReel)
};
