#pragma once

#include "LocatorDisplay.h"
#include "TimeDisplay.h"
#include "TimeLinePane.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/DisplayLookAndFeel.h"
#include "ui/kit/NonFocusableTextButton.h"
#include "ui/kit/THComponent.h"
#include "ui/kit/THViewport.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class RecordingWarningBlinker;
class TapeTrackControls;

/**
    The tape editor page: the four tracks on one zoomable, horizontally scrolling timeline, a control
    strip per track on its left, the zoom keys OUT, LOOP and IN, and a readout that shows the locator
    keys or, while something is dragged, the dragged time.

    The page owns the zoom model of the whole tape editor: the visible seconds (held by a hidden
    slider, position 0 showing the most and 1 showing one second), the pixels per second every
    timeline component draws with, how far the content reaches, animated zoom changes, play-head
    following during the first take on a linear tape, and the scrolling of drags near the edges.
    Timeline components find the page by walking up their parents.

    Message thread, except where a member says otherwise.
*/
class TapeEditor : public THComponent,
                   public juce::AudioProcessorParameter::Listener,
                   public juce::Slider::Listener,
                   public juce::ScrollBar::Listener,
                   public juce::Button::Listener,
                   public ReelhouseAudioProcessor::PatchLoadingListener,
                   private juce::Timer
{
public:
    TapeEditor (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState,
                RecordingWarningBlinker& blinker);
    ~TapeEditor() override;

    /** The lower part of the page lets the mouse through to what lies beneath. */
    static constexpr int clickableHeight = 405;

    // Component -------------------------------------------------------------------------------
    bool hitTest (int x, int y) override;
    void resized() override;

    // Parameter callbacks: "tape_length" (any thread; the reaction is posted) -----------------
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // The zoom slider, the scroll bar and the zoom keys ----------------------------------------
    void sliderValueChanged (juce::Slider* slider) override;
    void scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart) override;
    void buttonClicked (juce::Button* button) override;

    // ReelhouseAudioProcessor::PatchLoadingListener --------------------------------------------
    void patchLoadingStarted() override;
    void patchLoadingFinished() override;
    void tapeLengthFittedToSample() override;

    // For the timeline's components -----------------------------------------------------------

    /** The scale every timeline component draws with; 0 until the viewport is first laid out. */
    float getPixelsPerSecond() const noexcept { return pixelsPerSecond; }

    /** The seconds the viewport shows (1 while the scale is 0). */
    float getVisibleDuration() const;

    /** The viewport that shows the timeline. */
    THViewport& getViewport() noexcept { return viewport; }

    /** Recomputes how far the content reaches and the zoom-out limit after the content changed,
        keeping what is in view; extraSeconds is a time the content must reach at least. */
    void updateZoomRange (float extraSeconds);

    /** Scrolls while a drag is within 40 pixels of a viewport edge, faster the deeper and the
        longer; with mayExtend the content grows up to 900 s. Returns the pixels scrolled. */
    int autoScrollForDrag (const juce::MouseEvent& e, bool mayExtend);

    /** Forgets the auto-scroll direction and its start. */
    void resetAutoScroll();

    /** Multiplies the scale by that factor about a timeline x, keeping the time under it in place. */
    void zoomAroundPoint (int contentX, float scale);

    /** One step of play-head following; the play head calls it on each of its ticks. */
    void followRecordingPlayHead();

    /** Shows the hint line with that label (upper case) instead of the locator keys, or hides it. */
    void setHint (bool show, const juce::String& label);

    /** The time the hint line shows, in seconds. */
    void setHintTime (float seconds);

    /** Posts a fit of the view to the loop (or the growing first take); the fit runs from the
        message queue and does nothing when the page is gone by then. Any thread. */
    void zoomOnTheLoop (bool animate);

    // The page's parts, for tests --------------------------------------------------------------
    TimeLinePane& getTimeLine() noexcept                { return timeline; }
    juce::Slider& getZoomSlider() noexcept              { return zoomSlider; }
    juce::Button& getZoomOutButton() noexcept           { return zoomOutButton; }
    juce::Button& getZoomLoopButton() noexcept          { return zoomLoopButton; }
    juce::Button& getZoomInButton() noexcept            { return zoomInButton; }
    TimeDisplay& getHintLine() noexcept                 { return hintLine; }
    LocatorDisplay& getLocatorDisplay() noexcept        { return locatorDisplay; }
    TapeTrackControls& getTrackControls (int track)     { return *trackControls[(size_t) track - 1]; }
    float getContentDuration() const noexcept           { return contentDuration; }
    float getMaxVisibleDuration() const noexcept        { return maxVisibleDuration; }
    bool isAnimating() const noexcept                   { return animating; }
    bool isFollowing() const noexcept                   { return following; }

private:
    float getContentDuration (float atLeast) const;
    void setVisibleDuration (float visible, float viewX);
    void applyScale (float newPixelsPerSecond);
    void setViewX (int x);
    void userNavigation();
    void startZoomAnimation (int mode, bool follows, float toVisible, float target);
    void stopAnimation();
    void timerCallback() override;
    float getLoopVisibleDuration() const;
    void fitToLoop (bool animate);
    void tapeLengthParameterChanged (bool gestureEnded);
    int getViewX() const;
    int getViewWidth() const;

    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    RecordingWarningBlinker& blinker;

    TimeLinePane timeline;
    THViewport viewport;
    juce::Slider zoomSlider;
    juce::Label zoomLabel;
    NonFocusableTextButton zoomOutButton { "OUT" }, zoomLoopButton { "LOOP" }, zoomInButton { "IN" };
    juce::ImageComponent background;
    TimeDisplay hintLine;
    LocatorDisplay locatorDisplay;

    float contentDuration = 900.0f;
    float maxVisibleDuration = 900.0f;
    float pixelsPerSecond = 1.0f;
    int autoScrollDirection = 0;
    double autoScrollSince = 0.0;
    bool viewChangeInProgress = false;
    bool followArmed = false, following = false, followLocked = false;
    int followDirection = 1;
    bool animating = false, animationFollows = false;
    int animationMode = 0;
    double animationStart = 0.0;
    float fromVisible = 1.0f, toVisible = 1.0f;
    float fromX = 0.0f;
    float target = 0.0f;

    // The view x the page last set itself: the scroll bar reports every move later, from the
    // message queue, and a report of this position is the page's own move, not the user's.
    int lastOwnViewX = -1;

    DisplayLookAndFeel lookAndFeel;
    std::array<std::unique_ptr<TapeTrackControls>, 4> trackControls;

    juce::AudioProcessorParameter* tapeLengthParameter = nullptr;
    // Set by "tape_length" callbacks on any thread, taken by the posted reaction: a burst of
    // changes costs one reaction; the gesture's end is remembered until then.
    std::atomic<bool> tapeLengthChangePending { false };
    std::atomic<bool> tapeLengthGestureEnded { false };
    const juce::Component::SafePointer<TapeEditor> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeEditor)
};
