#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A picture of several equal frames stacked from top to bottom, as the resource archive holds the
    buttons and knobs at twice the size they are shown. A plain value: copies share the pixels.
*/
struct Filmstrip
{
    /** The strip; a null image draws nothing. */
    juce::Image image;

    /** Frames in the strip, at least 1. */
    int numFrames = 1;

    /** Pixels of one frame in the image. */
    int getFrameWidth() const noexcept  { return image.getWidth(); }
    int getFrameHeight() const noexcept { return image.getHeight() / juce::jmax (1, numFrames); }

    /** The size a widget shows one frame at: half the frame's pixels, in whole pixels. */
    juce::Rectangle<int> getDisplayBounds() const noexcept { return { getFrameWidth() / 2, getFrameHeight() / 2 }; }

    /** Draws frame 0 to numFrames - 1 (clamped) scaled into the area at that opacity; nothing for
        a null image. */
    void drawFrame (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity = 1.0f) const;
};
