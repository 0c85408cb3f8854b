/*
 * Hosts the scrolling timeline in a viewport, with zoom controls, the four track strips and the
 * readout, and manages the zoom scale. The scale is pixelsPerSecond. Zoom is expressed as visible
 * seconds, kept between minVisibleSeconds and maxVisibleDuration, and updateZoomRange recomputes
 * that range from the tape length, clip ends and locators. Slider, buttons, animation and point
 * zoom all end in applyScale or setVisibleDuration plus setViewX. viewChangeInProgress and
 * lastOwnViewX separate the editor's own view moves from the user's, and user moves stop animation
 * and, during a first take, following. Parameter and patch callbacks post their work to the
 * message thread through a SafePointer.
 */
#include "TapeEditor.h"

#include "TapeTrackControls.h"
#include "TimelineMaths.h"
#include "core/ParamIDs.h"
#include "engine/TapeTrack.h"
#include "engine/TapeTransport.h"
#include "ui/editor/RecordingWarningBlinker.h"
#include "ui/kit/GUIAssets.h"
#include <cmath>

namespace
{
    using namespace TimelineMaths;

    constexpr int fallbackWidth = 950;
    constexpr int fallbackHeight = 450;
    // The zero height is replaced in resized by the editor height minus 129.
    const juce::Rectangle<int> viewportArea { 163, 59, 752, 0 };
    constexpr int viewportHeightReduction = 129;
    constexpr int timelineHeightReduction = 5;
    constexpr int trackControlsX = 10, trackControlsY = 90, trackControlsWidth = 153, trackControlsHeight = 67;
    const juce::Rectangle<int> readoutArea { 10, 59, 153, 31 };
    constexpr double animationHz = 30.0;
    // outMode animates toward a fixed view x; anchorMode keeps the tape position at a fraction of
    // the view width.
    constexpr int outMode = 0, anchorMode = 1;

    double nowMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }
}

TapeEditor::TapeEditor (ReelhouseAudioProcessor& p, juce::AudioProcessorValueTreeState& state, RecordingWarningBlinker& b)
    : processor (p),
      parameterState (state),
      blinker (b),
      timeline (p, state),
      locatorDisplay (p),
      weakThis (this)
{
    setLookAndFeel (&lookAndFeel);

    // false: the viewport does not own the timeline, which is a member here.
    viewport.setViewedComponent (&timeline, false);
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.getHorizontalScrollBar().setAutoHide (false);
    // Drag-scrolling is off so drags on the timeline reach its own components.
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    viewport.getHorizontalScrollBar().addListener (this);

    zoomLabel.setText ("ZOOM:", juce::dontSendNotification);
    zoomLabel.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    zoomLabel.setBorderSize ({});
    zoomLabel.setColour (juce::Label::textColourId, juce::Colour (0xcc000000));
    for (auto* button : { &zoomOutButton, &zoomLoopButton, &zoomInButton })
        button->addListener (this);

    const auto image = GUIAssets::getImage ("LumaframeBG.png");
    background.setImage (image, juce::RectanglePlacement::fillDestination);
    background.setInterceptsMouseClicks (false, false);
    // The editor takes half the image's pixel size, or 950 by 450 if the image is missing.
    const auto size = image.isValid() ? juce::Point<int> (image.getWidth() / 2, image.getHeight() / 2)
                                      : juce::Point<int> (fallbackWidth, fallbackHeight);
    background.setSize (size.x, size.y);

    // Track numbers 1 to 4 map to array indices 0 to 3.
    for (int track = 1; track <= 4; ++track)
        trackControls[(size_t) track - 1] = std::make_unique<TapeTrackControls> (track, processor, blinker);

    addAndMakeVisible (background);
    addAndMakeVisible (viewport);
    addAndMakeVisible (zoomLabel);
    for (auto* button : { &zoomOutButton, &zoomLoopButton, &zoomInButton })
        addAndMakeVisible (*button);
    for (auto& controls : trackControls)
        addAndMakeVisible (*controls);
    addAndMakeVisible (locatorDisplay);
    addChildComponent (hintLine);

    setSize (size.x, size.y);

    // This runs after setSize, whose resized call has already given the viewport its width.
    contentDuration = getContentDuration (0.0f);
    maxVisibleDuration = juce::jmax (minVisibleSeconds, visibleSecondsToFit (contentDuration, viewport.getWidth()));
    setVisibleDuration (maxVisibleDuration, (float) getViewX());

    zoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    zoomSlider.setRange (0.0, 1.0, 0.0);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    zoomSlider.addListener (this);
    // The first zoom fits the tape length, capped by the range. The async notification applies it
    // later through sliderValueChanged.
    const auto fit = juce::jmin (visibleSecondsToFit (processor.getTapeTransport().getTapeLength(), viewport.getWidth()),
                                 maxVisibleDuration);
    zoomSlider.setValue (visibleSecondsToSliderPosition (fit, maxVisibleDuration), juce::sendNotificationAsync);

    if ((tapeLengthParameter = parameterState.getParameter (ParamIDs::tapeLength)) != nullptr)
        tapeLengthParameter->addListener (this);
    processor.addPatchLoadingListener (this);
}

TapeEditor::~TapeEditor()
{
    // The timer is stopped first so no animation tick runs during teardown.
    stopTimer();
    if (tapeLengthParameter != nullptr)
        tapeLengthParameter->removeListener (this);
    processor.removePatchLoadingListener (this);
    for (auto* button : { &zoomOutButton, &zoomLoopButton, &zoomInButton })
        button->removeListener (this);
    zoomSlider.removeListener (this);
    viewport.getHorizontalScrollBar().removeListener (this);
    // The look and feel is detached before the lookAndFeel member is destroyed.
    setLookAndFeel (nullptr);
}

//==================================================================================================
bool TapeEditor::hitTest (int, int y)
{
    // Only the top clickableHeight pixels take clicks; anything below passes through.
    return y < clickableHeight;
}

void TapeEditor::resized()
{
    viewport.setBounds (viewportArea.withHeight (juce::jmax (0, getHeight() - viewportHeightReduction)));
    background.setBounds (getLocalBounds());
    // Reapplies the slider's zoom at the new viewport width, keeping the view position.
    setVisibleDuration (sliderPositionToVisibleSeconds (zoomSlider.getValue(), maxVisibleDuration), (float) getViewX());

    const auto y = viewport.getBottom() - 15;
    zoomLabel.setBounds (40, y, 46, 15);
    zoomOutButton.setBounds (78, y, 25, 15);
    zoomLoopButton.setBounds (zoomOutButton.getRight() + 1, y, 30, 15);
    zoomInButton.setBounds (zoomLoopButton.getRight() + 1, y, 25, 15);

    // The strips are stacked 67 pixels apart, starting at y 90.
    for (size_t i = 0; i < trackControls.size(); ++i)
        trackControls[i]->setBounds (trackControlsX, trackControlsY + (int) i * trackControlsHeight, trackControlsWidth, trackControlsHeight);

    // The hint line and the locator display share one area; setHint decides which is visible.
    hintLine.setBounds (readoutArea);
    locatorDisplay.setBounds (readoutArea);
}

//==================================================================================================
int TapeEditor::getViewX() const        { return viewport.getViewPositionX(); }
int TapeEditor::getViewWidth() const    { return viewport.getViewWidth(); }

float TapeEditor::getVisibleDuration() const
{
    // Falls back to 1 second while no scale has been set.
    return pixelsPerSecond > 0.0f ? (float) getViewWidth() / pixelsPerSecond : 1.0f;
}

float TapeEditor::getContentDuration (float atLeast) const
{
    auto& transport = processor.getTapeTransport();
    // Takes the longest of the effective tape length, each track's clip end and each locator,
    // whose normalised value is scaled by maxTapeSeconds. Example: a 60 s tape and a clip ending
    // at 75 s give 75 s.
    auto duration = juce::jmax (atLeast, (float) transport.getEffectiveTapeLength());

    for (int track = 1; track <= 4; ++track)
        if (auto* t = processor.getTrack (track))
            duration = juce::jmax (duration, t->getEnd());

    for (int locator = 1; locator <= 3; ++locator)
        if (auto* parameter = parameterState.getParameter (ParamIDs::numbered (ParamIDs::locatorPos, locator)))
            duration = juce::jmax (duration, parameter->getValue() * maxTapeSeconds);

    return duration;
}

void TapeEditor::setViewX (int x)
{
    // setViewPosition reports to scrollBarMoved at once, so lastOwnViewX is set beforehand to mark
    // the move as the editor's own. Afterwards it is set again to the position the viewport
    // actually took.
    lastOwnViewX = juce::jmax (0, x);
    viewport.setViewPosition (x, 0);
    lastOwnViewX = getViewX();
}

void TapeEditor::applyScale (float newPixelsPerSecond)
{
    pixelsPerSecond = newPixelsPerSecond;
    timeline.getPlayHead().setPixelsPerSecond (pixelsPerSecond);
    // The timeline is as wide as the content at this scale plus the margin, and 5 pixels shorter
    // than the viewport.
    timeline.setBounds (0, 0, (int) std::lround (contentDuration * pixelsPerSecond) + marginPixels,
                        juce::jmax (0, viewport.getHeight() - timelineHeightReduction));
}

void TapeEditor::setVisibleDuration (float visible, float viewX)
{
    // Example: 10 visible seconds in a 752-pixel viewport give 75.2 pixels per second.
    const auto v = visible < minVisibleSeconds ? minVisibleSeconds : juce::jmin (visible, maxVisibleDuration);
    applyScale ((float) viewport.getWidth() / v);
    // No notification, so sliderValueChanged is not entered again.
    zoomSlider.setValue (visibleSecondsToSliderPosition (v, maxVisibleDuration), juce::dontSendNotification);
    setViewX ((int) std::lround (viewX));
}

void TapeEditor::updateZoomRange (float extraSeconds)
{
    if (! (pixelsPerSecond > 0.0f))
        return;

    const auto viewX = getViewX();
    const auto viewWidth = getViewWidth();
    const auto right = (float) (viewX + viewWidth);

    // What is in view stays content, so the view does not jump when the content shrinks.
    contentDuration = juce::jmax (getContentDuration (extraSeconds),
                                  juce::jlimit (0.0f, maxTapeSeconds, (right - (float) marginPixels) / pixelsPerSecond));

    const auto m = juce::jmax (minVisibleSeconds, visibleSecondsToFit (contentDuration, viewport.getWidth()));
    auto newViewX = viewX;

    // When the range shrinks below the time at the view's right edge t, the view shifts left by t
    // - m, but never past time 0, and the range keeps covering the shifted view. Example: at 10
    // px/s with the view from 30 s to 100 s and m of 80 s, the view shifts 20 s to start at 10 s,
    // and the range becomes 80 s.
    if (m < maxVisibleDuration)
    {
        const auto t = (right - (float) originPixels) / pixelsPerSecond;

        if (m < t)
        {
            const auto l = (float) (viewX - originPixels) / pixelsPerSecond;
            newViewX = (int) (pixelsPerSecond * (l - juce::jmin (t - m, l))) + originPixels;
            maxVisibleDuration = juce::jmax (m, (float) (newViewX + viewWidth - originPixels) / pixelsPerSecond);
        }
        else
        {
            maxVisibleDuration = m;
        }
    }
    else
    {
        maxVisibleDuration = m;
    }

    // The slider position is recomputed for the current visible seconds against the new range,
    // then reapplied, which clamps the zoom to that range.
    zoomSlider.setValue (visibleSecondsToSliderPosition ((float) viewWidth / pixelsPerSecond, maxVisibleDuration),
                         juce::dontSendNotification);
    setVisibleDuration (sliderPositionToVisibleSeconds (zoomSlider.getValue(), maxVisibleDuration), (float) newViewX);
}

//==================================================================================================
void TapeEditor::userNavigation()
{
    // Any navigation cancels a running zoom animation.
    stopAnimation();

    if (viewChangeInProgress)
        return;

    auto& transport = processor.getTapeTransport();

    // Zooming or scrolling by hand during a first take ends following for the rest of that take.
    if (transport.isRecording() && transport.getPassMode() == 1)
    {
        followArmed = true;
        following = false;
        followLocked = false;
    }
}

void TapeEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &zoomSlider || viewChangeInProgress)
        return;

    userNavigation();

    // Keeps the play head at the same screen x across the zoom. Example: at 10 s, going from 20 to
    // 40 px/s moves the head from 200 to 400 pixels, so the view moves right by 200.
    const auto position = processor.getTapeTransport().getTapePosition();
    const auto oldPlayHeadX = (float) position * pixelsPerSecond;
    const auto oldViewX = getViewX();
    setVisibleDuration (sliderPositionToVisibleSeconds (zoomSlider.getValue(), maxVisibleDuration), (float) oldViewX);
    const auto newPlayHeadX = (float) position * pixelsPerSecond;
    setViewX (oldViewX - (int) std::lround (oldPlayHeadX) + (int) std::lround (newPlayHeadX));
    markForRepaint();
}

void TapeEditor::scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart)
{
    if (scrollBar != &viewport.getHorizontalScrollBar() || viewChangeInProgress)
        return;

    // Scroll reports matching the editor's own last move are not user navigation.
    if ((int) std::lround (newRangeStart) == lastOwnViewX)
        return;

    userNavigation();
}

void TapeEditor::zoomAroundPoint (int contentX, float scale)
{
    if (! (pixelsPerSecond > 0.0f) || ! std::isfinite (scale))
        return;

    userNavigation();

    const auto width = (float) viewport.getWidth();
    const auto t = (float) contentX / pixelsPerSecond;
    const auto oldViewX = getViewX();
    // The scale stays between the fully zoomed-out scale and the viewport width in pixels per
    // second, which is one visible second. The view then shifts so contentX keeps its time.
    // Example: contentX 500 at 50 px/s is 10 s; scaling by 2 moves that time to 1000, so the view
    // moves right by 500.
    applyScale (juce::jlimit (width / maxVisibleDuration, width, pixelsPerSecond * scale));
    setViewX (oldViewX - contentX + (int) std::lround (t * pixelsPerSecond));
    zoomSlider.setValue (visibleSecondsToSliderPosition ((float) getViewWidth() / pixelsPerSecond, maxVisibleDuration),
                         juce::dontSendNotification);
}

//==================================================================================================
void TapeEditor::startZoomAnimation (int mode, bool follows, float to, float newTarget)
{
    animating = true;
    animationFollows = follows;
    animationMode = mode;
    animationStart = nowMilliseconds();
    // target is a view x in outMode and a fraction of the view width in anchorMode.
    fromVisible = pixelsPerSecond > 0.0f ? (float) getViewWidth() / pixelsPerSecond : 1.0f;
    toVisible = juce::jlimit (minVisibleSeconds, maxVisibleDuration, to);
    fromX = (float) getViewX();
    target = newTarget;
    startTimerHz ((int) animationHz);
}

void TapeEditor::stopAnimation()
{
    animating = false;
    animationFollows = false;
    stopTimer();
}

void TapeEditor::timerCallback()
{
    // A tick that arrives after the animation ended only stops the timer.
    if (! animating)
    {
        stopTimer();
        return;
    }

    const auto elapsed = nowMilliseconds() - animationStart;
    const auto eased = animationProgress (elapsed);
    const auto visible = animatedVisibleSeconds (fromVisible, toVisible, eased);
    const auto viewWidth = (float) getViewWidth();
    // In anchorMode the target view x places the tape position at fraction target of the width, at
    // the final scale, and it is recomputed on every tick so a moving tape is tracked. Example:
    // position 20 s, 7 s visible in 700 pixels and target 0.5 give 2000 + origin - 350.
    const auto targetX = animationMode == anchorMode
                             ? (float) processor.getTapeTransport().getTapePosition() * (viewWidth / toVisible)
                                   + (float) originPixels - viewWidth * target
                             : target;
    const auto x = fromX + (targetX - fromX) * (float) eased;

    // Marks the move as the editor's own so the scroll bar callback does not count it as
    // navigation.
    const juce::ScopedValueSetter<bool> ownMove (viewChangeInProgress, true);
    setVisibleDuration (visible, x);

    if (elapsed >= animationMilliseconds)
    {
        animating = false;
        stopTimer();
    }
}

//==================================================================================================
int TapeEditor::autoScrollForDrag (const juce::MouseEvent& e, bool mayExtend)
{
    if (! (pixelsPerSecond > 0.0f))
        return 0;

    const auto x = e.getEventRelativeTo (&viewport).position.x;
    const auto viewWidth = getViewWidth();
    const auto depth = autoScrollDepth (x, (float) viewWidth);

    // Leaving the edge zones clears the direction and the time of the scroll.
    if (depth == 0.0f)
    {
        resetAutoScroll();
        return 0;
    }

    const auto now = nowMilliseconds();
    const auto direction = depth > 0.0f ? 1 : -1;

    // A change of direction restarts the clock from which autoScrollStep accelerates.
    if (direction != autoScrollDirection)
    {
        autoScrollDirection = direction;
        autoScrollSince = now;
    }

    const auto step = autoScrollStep (depth, now - autoScrollSince);
    const auto before = getViewX();
    const auto newX = juce::jmax (before + step, 0);

    // Scrolling right past the timeline's end extends the content to the new right edge, but only
    // when mayExtend is set.
    if (step >= 1 && mayExtend && newX > juce::jmax (0, timeline.getWidth() - viewWidth))
        updateZoomRange (juce::jlimit (0.0f, maxTapeSeconds, (float) (newX + viewWidth) / pixelsPerSecond));

    setViewX (newX);
    // Returns the pixels actually scrolled after the viewport's clamping, so the caller can adjust
    // its drag by that much.
    return getViewX() - before;
}

void TapeEditor::resetAutoScroll()
{
    autoScrollDirection = 0;
    autoScrollSince = 0.0;
}

//==================================================================================================
void TapeEditor::followRecordingPlayHead()
{
    // The end marker's visibility is refreshed on every call, that is on every play head tick.
    timeline.updateEndMarkerVisibility();

    auto& transport = processor.getTapeTransport();

    // Outside the first take all follow state is reset; only follow animations are stopped, and
    // the user's zoom animations keep running.
    if (! (transport.isRecording() && transport.getPassMode() == 1))
    {
        if (animationFollows)
            stopAnimation();

        followArmed = following = followLocked = false;
        return;
    }

    const auto speed = transport.getCurrentSpeed();
    // A near-zero speed keeps the last direction, so a pause does not count as a reversal.
    const auto direction = speed > 0.001 ? 1 : (speed < -0.001 ? -1 : followDirection);

    // The first call in a take arms following and turns it on.
    if (! followArmed)
    {
        followArmed = following = true;
        followLocked = false;
        followDirection = direction;
    }
    else if (! following)
    {
        // Armed but not following means the user took over, so nothing happens until the take
        // ends.
        return;
    }

    // A reversal unlocks following and cancels any follow animation.
    if (direction != followDirection)
    {
        followDirection = direction;
        followLocked = false;

        if (animationFollows)
            stopAnimation();
    }

    // No follow step is taken while any zoom animation runs.
    if (animating)
        return;

    const auto step = followStep (transport.getTapePosition(), pixelsPerSecond, getViewX(), getViewWidth(),
                                  followDirection, followLocked, maxVisibleDuration);

    if (step.kind == FollowStep::zoom)
    {
        startZoomAnimation (anchorMode, true, step.toVisible, step.anchor);
    }
    else if (step.kind == FollowStep::scroll)
    {
        // After a scroll, followLocked stays true and is passed to the next followStep, until a
        // reversal or the end of the take.
        followLocked = true;
        const juce::ScopedValueSetter<bool> ownMove (viewChangeInProgress, true);
        setViewX (step.viewX);
    }
}

//==================================================================================================
void TapeEditor::buttonClicked (juce::Button* button)
{
    userNavigation();

    if (button == &zoomOutButton)
    {
        if (! (pixelsPerSecond > 0.0f))
            return;

        auto& transport = processor.getTapeTransport();

        // A linear tape zooms out to the content range.
        if (transport.isLinearTape())
        {
            updateZoomRange (0.0f);
            startZoomAnimation (outMode, false, juce::jmax (maxVisibleDuration, minVisibleSeconds), 0.0f);
            return;
        }

        const auto content = getContentDuration (0.0f);
        // Otherwise the range is widened to the whole tape, and applyScale lays the timeline out
        // again at the same scale, so the zoomOutTarget result can go past the current content.
        contentDuration = juce::jmax (contentDuration, maxTapeSeconds);
        maxVisibleDuration = juce::jmax (maxVisibleDuration, visibleSecondsToFit (maxTapeSeconds, viewport.getWidth()));
        applyScale (pixelsPerSecond);
        startZoomAnimation (outMode, false,
                            zoomOutTarget (content, getViewX(), getViewWidth(), pixelsPerSecond, viewport.getWidth()), 0.0f);
    }
    else if (button == &zoomLoopButton)
    {
        zoomOnTheLoop (true);
    }
    else if (button == &zoomInButton)
    {
        updateZoomRange (0.0f);
        // Zooms in to the narrowest view, keeping the tape position at the centre.
        startZoomAnimation (anchorMode, false, minVisibleSeconds, 0.5f);
    }
}

void TapeEditor::zoomOnTheLoop (bool animate)
{
    // The fit is posted to the message queue; the SafePointer drops it if the editor is gone.
    juce::MessageManager::callAsync ([weak = weakThis, animate]
    {
        if (auto* page = weak.getComponent())
            page->fitToLoop (animate);
    });
}

float TapeEditor::getLoopVisibleDuration() const
{
    auto& transport = processor.getTapeTransport();
    auto length = transport.getTapeLength();
    const auto width = effectiveViewportWidth (viewport.getWidth());

    // Outside the first take, the fit covers the tape length. During it, the fit covers the
    // furthest preview block of any track.
    if (! (transport.isRecording() && transport.getPassMode() == 1))
        return visibleSecondsToFit (length, viewport.getWidth());

    for (int track = 1; track <= 4; ++track)
        if (auto* t = processor.getTrack (track))
            for (const auto& block : t->getRecordingPreview())
                length = juce::jmax (length, block.position);

    auto visible = visibleSecondsToFit (length, viewport.getWidth());
    const auto speed = transport.getCurrentSpeed();

    // A forward first take gets ten seconds of its own speed ahead of it.
    if (speed > 0.0 && width - originPixels > 0)
        visible = juce::jmax (visible, (float) ((length + 10.0 * speed) * width / (width - originPixels)));

    return visible;
}

void TapeEditor::fitToLoop (bool animate)
{
    // The range is refreshed first so the cap on the next line is current.
    updateZoomRange (0.0f);
    const auto t = juce::jmin (getLoopVisibleDuration(), maxVisibleDuration);

    if (animate)
    {
        startZoomAnimation (outMode, false, t, 0.0f);
    }
    else
    {
        stopAnimation();
        const juce::ScopedValueSetter<bool> ownMove (viewChangeInProgress, true);
        // The fit without animation is applied at once as the editor's own move, with the view at
        // x 0.
        setVisibleDuration (t, 0.0f);
    }

    timeline.refreshAll();
    repaint();
}

//==================================================================================================
void TapeEditor::parameterValueChanged (int, float)
{
    tapeLengthParameterChanged (false);
}

void TapeEditor::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! gestureIsStarting)
        tapeLengthParameterChanged (true);
}

void TapeEditor::tapeLengthParameterChanged (bool gestureEnded)
{
    // Host automation calls from the audio thread: only flags are touched here, and the reaction
    // runs once for a burst from the message queue.
    if (gestureEnded)
        tapeLengthGestureEnded.store (true);

    // exchange returns true when a call is already queued, and then this burst shares that call.
    if (tapeLengthChangePending.exchange (true))
        return;

    juce::MessageManager::callAsync ([weak = weakThis]
    {
        auto* page = weak.getComponent();

        if (page == nullptr)
            return;

        // The pending flag is cleared first so a change arriving during this handler posts a new
        // call.
        page->tapeLengthChangePending.store (false);
        const auto ended = page->tapeLengthGestureEnded.exchange (false);
        auto& transport = page->processor.getTapeTransport();

        if (transport.isTapeLengthHeld() || page->tapeLengthParameter == nullptr)
            return;

        // Maps the normalised value onto 0.1 s to 900 s. Example: 0.5 gives 450.05 s.
        const auto seconds = 0.1f + 899.9f * page->tapeLengthParameter->getValue();

        // A longer tape widens the range at once; a shorter one narrows it when the drag ends.
        if (ended || seconds > page->maxVisibleDuration)
        {
            page->updateZoomRange (0.0f);
            page->markForRepaint();
        }
    });
}

//==================================================================================================
void TapeEditor::patchLoadingStarted()
{
    // The markers stay disabled until loading finishes or the tape length is fitted to a sample.
    timeline.setMarkersEnabled (false);
}

void TapeEditor::patchLoadingFinished()
{
    timeline.setMarkersEnabled (true);
    // After a patch load the loop is fitted at once; a fit to a sample animates instead.
    zoomOnTheLoop (false);
}

void TapeEditor::tapeLengthFittedToSample()
{
    timeline.setMarkersEnabled (true);
    zoomOnTheLoop (true);
}

//==================================================================================================
void TapeEditor::setHint (bool show, const juce::String& label)
{
    // Showing the hint hides the locator display, and hiding it shows the display again.
    hintLine.label = show ? label.toUpperCase() : juce::String();
    hintLine.shown = show;
    hintLine.repaint();
    hintLine.setVisible (show);
    locatorDisplay.setVisible (! show);
}

void TapeEditor::setHintTime (float seconds)
{
    // Only the time changes; visibility is left to setHint.
    hintLine.seconds = seconds;
    hintLine.repaint();
}
