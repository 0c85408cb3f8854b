#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ReelhouseAudioProcessor;

/**
    The play head: a line over the lanes with a triangular head under the ruler, at the tape
    position. While the tape stands its head can be dragged (with snapping); the release asks the
    transport to jump there, and the head stays at the released place until the transport has
    moved. Its 30 Hz timer also drives the page's play-head following, and moves the head (and
    repaints) only when it reaches another pixel of the screen. Message thread.
*/
class PlayHeadWidget : public juce::Component,
                       private juce::Timer
{
public:
    explicit PlayHeadWidget (ReelhouseAudioProcessor& processor);
    ~PlayHeadWidget() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** Recomputes the drawn x at a new scale and repaints the columns it leaves and enters. */
    void setPixelsPerSecond (float pixelsPerSecond);

    /** The drawn x in pane pixels (within a screen pixel of the tape position); -10000 until one
        was computed. */
    float getX() const noexcept { return x; }

    /** The position a drag is at, in seconds; and whether a drag runs. */
    float getDragSeconds() const noexcept { return dragSeconds; }
    bool isDragging() const noexcept { return dragging; }

    /** One tick of the timer, for tests that do not wait for it. */
    void tick() { timerCallback(); }

private:
    void timerCallback() override;
    void updateX (float pixelsPerSecond);
    void repaintColumn (float columnX);
    bool isOnHead (juce::Point<float> point, float headX) const;

    ReelhouseAudioProcessor& processor;
    bool dragging = false;
    bool snap = true;
    float dragSeconds = 0.0f;
    float pressSeconds = 0.0f;
    int pressX = 0;
    float x = -10000.0f;
    bool jumpPending = false;
    float positionAtRelease = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayHeadWidget)
};
