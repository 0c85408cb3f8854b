#pragma once

#include "ClipDrag.h"
#include "ClipHitTesting.h"
#include "LaneThumbnail.h"
#include "engine/TapeTrack.h"
#include "ui/editor/SampleDropOverlay.h"
#include "ui/kit/THComponent.h"
#include "ui/kit/THViewport.h"

class ReelhouseAudioProcessor;
class TapeEditor;
class TimeLinePane;
class TimelineGestureOwner;

/**
    One horizontal lane of the tape editor's timeline, for one track: it shows the track's clip
    (ClipView) and the waveform of a take being recorded (RecordingPreviewView), a busy indicator
    while the track loads, renders or the lane rebuilds its waveform, and the drop highlight while a
    file is dragged over it. A press on the clip takes one of its handles and edits the clip live;
    the release commits one undo step named after the edit. Presses that take no handle belong to
    the timeline pane.

    Lane coordinates: tape time t lies at x = 15 + t x pixels per second of the enclosing TapeEditor.
    The definitions are files by concern: TapeTrackLane.cpp (construction, hit zones, cursors,
    notices, thumbnails, the popup menu and drops), TapeTrackLaneGestures.cpp (the clip drags),
    TapeTrackLaneViews.cpp (the two views). Message thread, except where a line says otherwise.
*/
class TapeTrackLane : public THComponent,
                      public TapeTrack::Listener,
                      public juce::FileDragAndDropTarget,
                      public THViewport::Listener
{
public:
    //==============================================================================================
    /** Draws the track's clip; buffered to an image, it repaints only when marked. Takes no clicks. */
    class ClipView : public THComponent
    {
    public:
        explicit ClipView (TapeTrackLane& owner);
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        TapeTrackLane& lane;
    };

    /** Draws the take being recorded, newest pass on top, nothing ahead of the head. Takes no clicks. */
    class RecordingPreviewView : public THComponent
    {
    public:
        explicit RecordingPreviewView (TapeTrackLane& owner);
        void paint (juce::Graphics& g) override;

    private:
        TapeTrackLane& lane;
    };

    //==============================================================================================
    /** A lane for track 1 to 4; the pane's worker pool builds its thumbnails (and carries the
        format manager and cache they are made with); the pane tracks its touches. */
    TapeTrackLane (int trackNumber, ReelhouseAudioProcessor& processor, ThumbnailWorkerPool& thumbnailWorkers,
                   TimelineGestureOwner& gestureOwner);
    ~TapeTrackLane() override;

    /** 1 to 4. */
    int getTrackNumber() const noexcept              { return trackNumber; }

    // Where a press lands ------------------------------------------------------------------------

    /** The handle rectangles for the event's input kind (touch handles are larger). */
    ClipHitRects getClipHitRects (const juce::MouseEvent& e) const;

    /** The handle under the event. */
    ClipHitZone getHitZone (const juce::MouseEvent& e) const;

    /** Whether the event lies on the fade-in's (or fade-out's) curve, or on its wrapped part. */
    bool hitTestFadeCurve (const juce::MouseEvent& e, bool fadeIn, bool wrapped) const;

    /** The drag mode a press with the event would select. */
    ClipDragMode getDragModeForZone (const juce::MouseEvent& e) const;

    /** Whether the clip plays at most one pass of its loop (the loop-trim handles exist). */
    bool isSingleLoopPass() const;

    /** The mode of the current press. */
    ClipDragMode getDragMode() const noexcept       { return drag.getMode(); }

    // The clip's values --------------------------------------------------------------------------

    ClipSettings readClipSettings() const;
    void applyClipSettings (const ClipSettings& settings);
    void setFadesClamped (float fadeIn, float fadeOut, float length);

    // Repaints -----------------------------------------------------------------------------------

    /** Sets the cursor for the zone under the event. */
    void updateMouseCursor (const juce::MouseEvent& e);

    /** The pane's notice of a new tape length: repaints what the moved tape end touches. */
    void tapeLengthChanged (float oldLength, float newLength);

    /** Repaints both views, the busy indicator, the drop highlight and the lane. */
    void repaintAll();

    /** Posts a repaint of the clip view and the recording preview; a post that finds the lane gone
        does nothing. Any thread. */
    void markForRepaint() override;

    /** Posts showing or hiding the busy indicator; a post that finds the lane gone does nothing.
        Any thread. */
    void setProgressBarVisible (bool shouldBeVisible);

    // Thumbnails, popup menu -----------------------------------------------------------------------

    /** Starts rebuilding the waveform thumbnail, or marks a rebuild pending while one runs. */
    void refreshThumbnailAsync();

    /** The waveform thumbnail as last built (null before the first); the copy keeps it alive. Any thread. */
    std::shared_ptr<juce::AudioThumbnail> getThumbnail() const  { return thumbnail.getThumbnail(); }

    /** A thumbnail is being rebuilt. Any thread. */
    bool isThumbnailBusy() const noexcept           { return thumbnail.isBusy(); }

    /** Whether the clip shows its handles: not while the track records; while the mouse is over the
        lane or drags on it, or while a press on a handle lasts. */
    bool shouldShowHandles() const;

    /** The lane's menu: "Remove Sample" and "Reset Sample Settings", each enabled while it can act. */
    juce::PopupMenu createPopupMenu();

    /** Shows the lane's menu, unless the track records. */
    void handlePopupMenu();

    // The two views, the busy indicator and the drop highlight, for the pane and the tests.
    ClipView& getClipView() noexcept                { return clipView; }
    RecordingPreviewView& getRecordingPreview() noexcept { return recordingPreview; }
    juce::ProgressBar& getProgressBar() noexcept    { return progressBar; }
    SampleDropOverlay& getDropOverlay() noexcept    { return dropOverlay; }

    //==============================================================================================
    // juce::Component
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void resized() override;

    // THViewport::Listener
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    // TapeTrack::Listener
    void sampleLoadingStarted (TapeTrack& track, const juce::String& name) override;
    void clipLoaded (TapeTrack& track, bool initiatedByUser, bool sampleInstalled) override;
    void sampleLoadingFailed (TapeTrack& track, const juce::String& name) override;
    void clipReversedChanged (TapeTrack& track, bool reversed) override;
    void clipDataChanged (TapeTrack& track) override;
    void recordingRenderStarted (TapeTrack& track) override;
    void recordingRenderFinished (TapeTrack& track) override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    ClipLayout getLayout (bool touch) const;
    ClipHitState getHitState() const;
    ClipDrag::Context getDragContext() const;
    TapeEditor* findEditor() const;
    TimeLinePane* findPane() const;
    float getPixelsPerSecond() const;
    float getTapeLength() const;
    bool isRecording() const;
    void resetDragState();
    void setViewBounds (juce::Rectangle<int> visibleArea);
    void thumbnailDelivered (bool replaced, bool hideBusyIndicator);
    static juce::MouseCursor makeRepitchCursor();
    static juce::MouseCursor makeCurveCursor();

    const int trackNumber;
    ClipDrag drag;
    double progress = -1.0;
    juce::ProgressBar progressBar { progress };
    ReelhouseAudioProcessor& processor;
    TapeTrack* const track;
    TimelineGestureOwner& gestureOwner;
    SampleDropOverlay dropOverlay;
    ClipView clipView { *this };
    RecordingPreviewView recordingPreview { *this };
    // Weak: the page destroys its viewport before the pane that holds the lanes.
    juce::Component::SafePointer<THViewport> viewport;
    const juce::MouseCursor repitchCursor, curveCursor;
    LaneThumbnail thumbnail;
    const juce::Component::SafePointer<TapeTrackLane> weakThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeTrackLane)
};
