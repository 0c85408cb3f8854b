// TapeTrackLane: the clip view and the recording preview, which read their lane at paint time.
#include "TapeTrackLane.h"
#include "ClipPainting.h"
#include "TapeEditor.h"
#include "TimeLinePane.h"
#include "core/ReelhouseAudioProcessor.h"

TapeTrackLane::ClipView::ClipView (TapeTrackLane& owner) : lane (owner) {}

// The busy indicator is given the clip view's size, placed at the origin of its own parent.
void TapeTrackLane::ClipView::resized()
{
    lane.progressBar.setBounds (getLocalBounds());
}

// The scene is a snapshot taken at paint time. viewX and viewWidth let the painter map tape time
// into this view, which need not start at the lane's left edge.
void TapeTrackLane::ClipView::paint (juce::Graphics& g)
{
    const auto& track = *lane.track;

    // The copy keeps the thumbnail alive while it is drawn, whatever a build delivers meanwhile.
    const auto thumbnail = lane.getThumbnail();

    ClipPainting::ClipScene scene;
    scene.clip = lane.readClipSettings();
    scene.thumbnail = thumbnail.get();
    scene.hasSample = track.getSampleName().isNotEmpty();
    scene.sampleLength = track.getSampleLength();
    scene.pitchedSampleLength = track.getPitchedSampleLength();
    scene.reversed = track.isReversed();
    scene.singleLoopPass = lane.isSingleLoopPass();
    scene.showHandles = lane.shouldShowHandles();
    scene.busy = lane.isThumbnailBusy();
    scene.dragMode = lane.getDragMode();
    scene.tapeLength = lane.getTapeLength();
    scene.pixelsPerSecond = lane.getPixelsPerSecond();
    scene.viewX = getX();
    scene.viewWidth = getWidth();
    scene.height = getHeight();

    ClipPainting::paintClip (g, scene);
}

TapeTrackLane::RecordingPreviewView::RecordingPreviewView (TapeTrackLane& owner) : lane (owner) {}

void TapeTrackLane::RecordingPreviewView::paint (juce::Graphics& g)
{
    // Without a viewport there is no scroll offset to draw against, so nothing is painted.
    auto* viewport = findParentComponentOfClass<THViewport>();
    if (viewport == nullptr)
        return;

    const auto viewX = viewport->getViewArea().getX();

    ClipPainting::PreviewScene scene;
    scene.points = lane.track->getRecordingPreview();
    scene.tapeLength = lane.getTapeLength();
    scene.pixelsPerSecond = lane.getPixelsPerSecond();
    scene.viewX = viewX;
    scene.height = getHeight();

    // The head is placed only while recording, converted from pane to view coordinates: a head at
    // 615 with the view scrolled to 500 gives 115.
    if (lane.track->isRecording())
        if (auto* pane = lane.findPane())
            scene.headX = pane->getPlayHeadX() - (float) viewX;

    ClipPainting::drawRecordingPreview (g, scene);
}
