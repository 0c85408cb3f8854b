// TapeTrackLane: construction, hit zones, cursors, notices, thumbnails, the popup menu and drops.
#include "TapeTrackLane.h"
#include "ClipPainting.h"
#include "TapeEditor.h"
#include "TimeLinePane.h"
#include "TimelineHelpers.h"
#include "TimelineGestureOwner.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"
#include "ui/kit/GUIHelpers.h"

namespace
{
    // Opacity of the progress bar's green, drawn over the waveform while a sample loads or a
    // recording renders.
    constexpr float busyBarAlpha = 0.22f;
    // The curve cursor is drawn at 32 by 16 units and scaled by cursorScale into a 64 by 32 image;
    // the hot spot (16, 8) is the centre of that drawing, where the wave passes between the two
    // arrows.
    constexpr int cursorImageWidth = 64, cursorImageHeight = 32;
    constexpr int cursorHotSpotX = 16, cursorHotSpotY = 8;
    constexpr float cursorScale = 2.0f;

    // The sample files a lane takes, by extension.
    const char* const droppableExtensions[] = { ".wav", ".mp3", ".ogg", ".flac", ".aif", ".aiff" };
}

//==================================================================================================
TapeTrackLane::TapeTrackLane (int number, ReelhouseAudioProcessor& owner, ThumbnailWorkerPool& thumbnailWorkers,
                              TimelineGestureOwner& gestures)
    : trackNumber (number),
      processor (owner),
      track (owner.getTrack (number)),
      gestureOwner (gestures),
      repitchCursor (makeRepitchCursor()),
      curveCursor (makeCurveCursor()),
      thumbnail (thumbnailWorkers,
                 [t = track]
                 {
                     // The audio source captures the track pointer, not the lane; with a null
                     // track it returns a default Audio with no samples.
                     LaneThumbnail::Audio audio;
                     if (t != nullptr)
                     {
                         audio.samples = t->getMonoSampleBuffer();
                         audio.sampleRate = t->getSourceSampleRate();
                     }
                     return audio;
                 },
                 [this] (bool replaced, bool hide) { thumbnailDelivered (replaced, hide); })
{
    // Every other member dereferences track without a check, so the processor must have a track
    // for this number; jassert only checks in debug builds.
    jassert (track != nullptr);
    track->addListener (this);

    // The overlay, clip view and preview draw over the lane but let clicks through, so the lane's
    // own mouse handlers get every press and move.
    dropOverlay.setInterceptsMouseClicks (false, false);
    clipView.setInterceptsMouseClicks (false, false);
    recordingPreview.setInterceptsMouseClicks (false, false);
    // The clip view is cached as an image, so repaints of its parents reuse the drawn waveform.
    clipView.setBufferedToImage (true);

    progressBar.setPercentageDisplay (false);
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::transparentBlack);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, ClipPainting::green.withAlpha (busyBarAlpha));

    addAndMakeVisible (clipView);
    addAndMakeVisible (recordingPreview);
    addAndMakeVisible (dropOverlay);
    // The busy bar is a hidden child of the clip view and is shown only while a sample loads or a
    // recording renders.
    clipView.addChildComponent (progressBar);

    // A track that already names a sample when the lane is built gets its thumbnail requested at
    // once, with the busy bar up until a delivery asks to hide it.
    if (track->getSampleName().isNotEmpty())
    {
        progressBar.setVisible (true);
        refreshThumbnailAsync();
    }
}

TapeTrackLane::~TapeTrackLane()
{
    // The viewport listener is added lazily in parentHierarchyChanged, so it is removed only if a
    // viewport was found.
    track->removeListener (this);
    if (viewport != nullptr)
        viewport->removeListener (this);
}

//==================================================================================================
TapeEditor* TapeTrackLane::findEditor() const      { return TimelineHelpers::findTapeEditor (*this); }
TimeLinePane* TapeTrackLane::findPane() const      { return findParentComponentOfClass<TimeLinePane>(); }

float TapeTrackLane::getPixelsPerSecond() const
{
    return TimelineHelpers::getPixelsPerSecond (*this);
}

float TapeTrackLane::getTapeLength() const
{
    return (float) processor.getTapeTransport().getEffectiveTapeLength();
}

bool TapeTrackLane::isRecording() const
{
    // The processor also counts a finished pass that waits for its take: an edit made then would
    // be overwritten by the pass's own undo step.
    return processor.isTrackRecording (trackNumber);
}

// Bundles the clip settings, tape length and scale read at call time; touch comes from the event's
// input source.
ClipLayout TapeTrackLane::getLayout (bool touch) const
{
    ClipLayout layout;
    layout.clip = readClipSettings();
    layout.tapeLength = getTapeLength();
    layout.pixelsPerSecond = getPixelsPerSecond();
    layout.touch = touch;
    return layout;
}

ClipHitState TapeTrackLane::getHitState() const
{
    // The three flags, in order: the track names a sample, it is recording, and its clip is a
    // single loop pass.
    return { track->getSampleName().isNotEmpty(), isRecording(), isSingleLoopPass() };
}

ClipDrag::Context TapeTrackLane::getDragContext() const
{
    const auto& transport = processor.getTapeTransport();
    ClipDrag::Context c;
    c.pixelsPerSecond = getPixelsPerSecond();
    c.tapeLength = getTapeLength();
    c.sampleLength = track->getSampleLength();
    c.pitchedSampleLength = track->getPitchedSampleLength();
    c.reversed = track->isReversed();
    c.tapePosition = (float) transport.getTapePosition();
    c.tapeRunning = transport.isTapeRunning();
    return c;
}

ClipHitRects TapeTrackLane::getClipHitRects (const juce::MouseEvent& e) const
{
    return ::getClipHitRects (getLayout (e.source.isTouch()));
}

ClipHitZone TapeTrackLane::getHitZone (const juce::MouseEvent& e) const
{
    // Before the first layout the scale is 0, and the negated comparison also rejects NaN. In
    // either case no zone is hit and no geometry is computed with that scale.
    if (! (getPixelsPerSecond() > 0.0f))
        return ClipHitZone::none;

    return ::getHitZone (getLayout (e.source.isTouch()), getHitState(), e.position);
}

bool TapeTrackLane::hitTestFadeCurve (const juce::MouseEvent& e, bool fadeIn, bool wrapped) const
{
    return ::hitTestFadeCurve (getLayout (e.source.isTouch()), e.position, fadeIn, wrapped);
}

ClipDragMode TapeTrackLane::getDragModeForZone (const juce::MouseEvent& e) const
{
    // Holding Alt changes which drag mode a zone gives.
    return ::getDragModeForZone (getHitZone (e), e.mods.isAltDown());
}

bool TapeTrackLane::isSingleLoopPass() const
{
    return ::isSingleLoopPass (readClipSettings(), track->getSampleLength());
}

ClipSettings TapeTrackLane::readClipSettings() const                       { return ::readClipSettings (*track); }
void TapeTrackLane::applyClipSettings (const ClipSettings& settings)      { ::applyClipSettings (*track, settings); }
void TapeTrackLane::setFadesClamped (float fadeIn, float fadeOut, float length) { ::setFadesClamped (*track, fadeIn, fadeOut, length); }

//==================================================================================================
juce::MouseCursor TapeTrackLane::makeRepitchCursor()
{
    // Falls back to a standard resize cursor if the asset cannot be loaded.
    const auto image = GUIAssets::getImage ("clockicon2_32x16_x2.png");
    if (! image.isValid())
        return juce::MouseCursor::LeftRightResizeCursor;

    return { image, cursorHotSpotX, cursorHotSpotY, cursorScale };
}

juce::MouseCursor TapeTrackLane::makeCurveCursor()
{
    // The image starts cleared to transparent; the inner scope ends the Graphics context before
    // the image is handed to the cursor.
    juce::Image image (juce::Image::ARGB, cursorImageWidth, cursorImageHeight, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (cursorScale));

        juce::Path wave;
        wave.startNewSubPath (3, 8);
        wave.cubicTo (8, 4.5f, 11, 11.5f, 16, 8);
        wave.cubicTo (21, 4.5f, 24, 11.5f, 29, 8);

        juce::Path arrows;
        arrows.addTriangle (16, 1, 12.5f, 5.5f, 19.5f, 5.5f);
        arrows.addTriangle (16, 15, 12.5f, 10.5f, 19.5f, 10.5f);

        const auto stroke = [] (float width) { return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt); };

        // Each shape is first stroked wide in near-white and then drawn thin in black on top,
        // giving a black figure with a light outline.
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.strokePath (wave, stroke (3.0f));
        g.strokePath (arrows, stroke (3.0f));
        g.setColour (juce::Colour (0xff000000));
        g.strokePath (wave, stroke (1.25f));
        g.fillPath (arrows);
    }

    return { image, cursorHotSpotX, cursorHotSpotY, cursorScale };
}

void TapeTrackLane::updateMouseCursor (const juce::MouseEvent& e)
{
    switch (getCursorForZone (getHitZone (e), e.mods.isAltDown()))
    {
        case LaneCursor::draggingHand:     setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case LaneCursor::leftEdgeResize:   setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case LaneCursor::rightEdgeResize:  setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case LaneCursor::leftRightResize:  setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case LaneCursor::repitch:          setMouseCursor (repitchCursor); break;
        case LaneCursor::curve:            setMouseCursor (curveCursor); break;
        case LaneCursor::normal:
        default:                           setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }

    // Makes the new cursor show at once instead of at the next mouse move.
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void TapeTrackLane::mouseMove (const juce::MouseEvent& e)
{
    updateMouseCursor (e);
}

void TapeTrackLane::mouseEnter (const juce::MouseEvent& e)
{
    updateMouseCursor (e);
    // Handles show while the mouse hovers (see shouldShowHandles), so entering and leaving redraw
    // the clip.
    clipView.markForRepaint();
}

void TapeTrackLane::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    clipView.markForRepaint();
}

bool TapeTrackLane::shouldShowHandles() const
{
    // No handles while recording, even under the mouse. Otherwise handles show while the mouse is
    // over the lane or one of its children, or during any clip drag other than a timeline drag.
    if (isRecording())
        return false;

    if (isMouseOverOrDragging (true))
        return true;

    const auto mode = drag.getMode();
    return mode != ClipDragMode::none && mode != ClipDragMode::timeline;
}

//==================================================================================================
void TapeTrackLane::tapeLengthChanged (float oldLength, float newLength)
{
    if (isRecording())
        recordingPreview.repaint();

    // Redraws the clip only when it holds a sample with a positive pitched length and the span
    // between the old and new lengths overlaps it. For example, a clip from 10 to 20 s redraws for
    // a change from 15 to 30 s (30 > 10 and 20 > 15) but not from 25 to 30 s (20 > 25 fails).
    const auto start = track->getStart(), end = track->getEnd();
    if (track->getSampleName().isNotEmpty() && track->getPitchedSampleLength() > 0.0f && end > start
        && std::max (oldLength, newLength) > start && end > std::min (oldLength, newLength))
        clipView.markForRepaint();
}

void TapeTrackLane::repaintAll()
{
    clipView.repaint();
    recordingPreview.repaint();
    progressBar.repaint();
    dropOverlay.repaint();
    repaint();
}

void TapeTrackLane::markForRepaint()
{
    // The redraw is posted, so this can be called off the message thread; the SafePointer skips it
    // if the lane was deleted first.
    juce::MessageManager::callAsync ([weak = weakThis]
    {
        if (auto* lane = weak.getComponent())
        {
            lane->clipView.markForRepaint();
            lane->recordingPreview.repaint();
        }
    });
}

void TapeTrackLane::setProgressBarVisible (bool shouldBeVisible)
{
    // Posted like markForRepaint: the bar's visibility changes only on the message thread, and
    // only if the lane still exists.
    juce::MessageManager::callAsync ([weak = weakThis, shouldBeVisible]
    {
        if (auto* lane = weak.getComponent())
        {
            lane->progressBar.setVisible (shouldBeVisible);
            lane->progressBar.repaint();
            lane->recordingPreview.repaint();
        }
    });
}

//==================================================================================================
void TapeTrackLane::setViewBounds (juce::Rectangle<int> area)
{
    // The clip view and preview are sized to the visible span given by area, at the lane's full
    // height, not to the whole lane.
    clipView.setBounds (area.getX(), 0, area.getWidth(), getHeight());
    recordingPreview.setBounds (area.getX(), 0, area.getWidth(), getHeight());
}

// Called as the viewport scrolls, so the views follow the visible span.
void TapeTrackLane::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    setViewBounds (area);
    clipView.markForRepaint();
    recordingPreview.repaint();
}

void TapeTrackLane::resized()
{
    dropOverlay.setBounds (getLocalBounds());
    // Keeps the drop overlay above the clip view and the preview.
    dropOverlay.toFront (false);

    // Without an enclosing viewport, the whole lane counts as visible.
    if (auto* enclosing = findParentComponentOfClass<juce::Viewport>())
        setViewBounds (enclosing->getViewArea());
    else
        setViewBounds (getLocalBounds());

    clipView.markForRepaint();
}

void TapeTrackLane::parentHierarchyChanged()
{
    // Registers once, with the first THViewport found above the lane; later hierarchy changes keep
    // that one.
    if (viewport != nullptr)
        return;

    viewport = findParentComponentOfClass<THViewport>();
    if (viewport != nullptr)
        viewport->addListener (this);
}

//==================================================================================================
void TapeTrackLane::sampleLoadingStarted (TapeTrack&, const juce::String&)   { setProgressBarVisible (true); }
void TapeTrackLane::sampleLoadingFailed (TapeTrack&, const juce::String&)    { refreshThumbnailAsync(); }
void TapeTrackLane::clipReversedChanged (TapeTrack&, bool)                   { refreshThumbnailAsync(); }
void TapeTrackLane::clipDataChanged (TapeTrack&)                             { markForRepaint(); }
void TapeTrackLane::recordingRenderStarted (TapeTrack&)                      { setProgressBarVisible (true); }
void TapeTrackLane::recordingRenderFinished (TapeTrack&)                     { setProgressBarVisible (false); }

// Only a clip load that installed a new sample asks for a new waveform.
void TapeTrackLane::clipLoaded (TapeTrack&, bool, bool sampleInstalled)
{
    if (sampleInstalled)
        refreshThumbnailAsync();
}

void TapeTrackLane::refreshThumbnailAsync()
{
    thumbnail.refreshAsync();
    clipView.markForRepaint();   // the veil over the old waveform
}

void TapeTrackLane::thumbnailDelivered (bool replaced, bool hideBusyIndicator)
{
    // The busy bar is hidden only when the delivery asks for it; otherwise it stays up.
    if (hideBusyIndicator)
    {
        progressBar.setVisible (false);
        progressBar.repaint();
    }

    juce::ignoreUnused (replaced);
    clipView.markForRepaint();
}

//==================================================================================================
juce::PopupMenu TapeTrackLane::createPopupMenu()
{
    // A sample counts as present when its location has any kind other than none; resetting also
    // needs the load to be finished and not failed.
    const auto hasSample = track->getSampleLocation().kind != SampleLocation::none;
    const auto canReset = hasSample && ! track->isLoadingSample() && ! track->hasSampleLoadingFailed();

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // Each item checks again when it is chosen: the track may have started recording or loading
    // while the menu was open.
    menu.addItem ("Remove Sample", hasSample, false, [weak = weakThis]
    {
        if (auto* lane = weak.getComponent(); lane != nullptr && ! lane->isRecording())
            lane->processor.removeSample (lane->trackNumber);
    });

    menu.addItem ("Reset Sample Settings", canReset, false, [weak = weakThis]
    {
        // Resetting also refuses while a load is running, matching the check made when the menu
        // was built.
        if (auto* lane = weak.getComponent(); lane != nullptr && ! lane->isRecording() && ! lane->track->isLoadingSample())
            lane->processor.resetSampleSettings (lane->trackNumber);
    });

    return menu;
}

void TapeTrackLane::handlePopupMenu()
{
    // No menu at all while the track records or waits for its take.
    if (isRecording())
        return;

    showPopupMenu (createPopupMenu(), *this);
}

//==================================================================================================
bool TapeTrackLane::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Accepts exactly one file whose name ends with a listed extension, matched ignoring case, and
    // nothing while recording.
    if (isRecording() || files.size() != 1)
        return false;

    for (const auto* extension : droppableExtensions)
        if (files[0].endsWithIgnoreCase (extension))
            return true;

    return false;
}

void TapeTrackLane::fileDragEnter (const juce::StringArray&, int, int)
{
    dropOverlay.setDragOver (true);
    dropOverlay.markForRepaint();
}

void TapeTrackLane::fileDragExit (const juce::StringArray&)
{
    dropOverlay.setDragOver (false);
    dropOverlay.markForRepaint();
}

void TapeTrackLane::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop names a full path; anything else is not a file this lane can load.
    if (! isRecording() && files.size() == 1 && juce::File::isAbsolutePath (files[0]))
    {
        const juce::File file (files[0]);
        // A path that is not an existing file gets a modification time of 0, and the load request
        // still goes to the processor.
        const auto modified = file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0;
        processor.loadSample (trackNumber, SampleLocation (SampleLocation::file, {}, files[0], modified));
    }

    // The overlay is cleared on every drop, whether the file was loaded or not.
    dropOverlay.setDragOver (false);
    dropOverlay.markForRepaint();
    markForRepaint();
}
