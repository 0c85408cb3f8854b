#pragma once

#include "ui/kit/DirtyFlag.h"
#include "ui/kit/Filmstrip.h"
#include "ui/kit/PressableWidget.h"
#include <optional>

/**
    The base of the cassette deck's keys: a three-frame filmstrip (0 idle, 1 pressed, 2 lit) drawn
    at half its pixel size, a hover bubble below the key, and a press that belongs to the mouse
    source that began it. Hiding or disabling the key in the middle of a press releases it.

    Each key lights from the transport's own state, whoever changed it (a MIDI note, the host, the
    key itself). That state is written by the audio thread, so the keys never hear of it directly:
    a 30 Hz timer reads the frame and repaints the whole key when it differs from the frame it last
    asked to be painted, and markForRepaint, which any thread may call, only sets a flag for that
    timer. paint draws the asked-for frame, so a paint that a neighbour's repaint clips to part of
    the key never shows another. Everything else runs on the message thread.
*/
class TransportButton : public PressableWidget,
                        private juce::Timer
{
public:
    /** A key showing that three-frame image (sized to half a frame) with that bubble text; an
        empty image name makes an invisible key that its owner sizes. */
    TransportButton (const juce::String& imageName, const juce::String& tooltip);
    ~TransportButton() override;

    /** The frame to draw now: 0 idle, 1 pressed, 2 lit. */
    virtual int getCurrentFrame() const = 0;

    /** Releases a press in progress as the key's release would (subclasses say where they differ)
        and removes the bubble. */
    virtual void resetInteraction();

    /** Asks for a repaint at the next tick. Any thread; never blocks. */
    void markForRepaint() noexcept { dirty.set(); }

    /** How long a short click keeps the Stop and locator keys lit, in milliseconds. */
    static constexpr int holdMs = 200;

    /** True while a mouse source holds the key. */
    bool isHeld() const noexcept { return activeSourceIndex != -1; }

    /** The bubble's text; empty shows none. */
    juce::String tooltipText;

    // PressableWidget ------------------------------------------------------------------------
    void cancelPress() override { resetInteraction(); }

    // Component ------------------------------------------------------------------------------
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Draws the frame the timer last asked for (the frame now, before its first tick). */
    void paint (juce::Graphics&) override;

protected:
    /** The key's own press and release steps; the base has checked the mouse source. */
    virtual void press() = 0;
    virtual void release() = 0;

    /** Drops the press's ownership without the release steps. */
    void forgetPress() noexcept { activeSourceIndex = -1; }

    juce::String getPopupText() override { return tooltipText; }
    bool acceptsHoverPopup() const override { return tooltipText.isNotEmpty(); }
    bool wantsPopupNow() const override { return isMouseOver (false); }

private:
    void timerCallback() override;

    Filmstrip filmstrip;
    DirtyFlag dirty;
    int activeSourceIndex = -1;
    // The frame last asked to be painted over the whole key, and so the frame that every paint,
    // whole or clipped, draws; empty until the first tick. Message thread (paint runs there or
    // under its lock).
    std::optional<int> shownFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportButton)
};
