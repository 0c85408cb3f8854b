#pragma once

#include "EndMarkerWidget.h"
#include "LocatorWidget.h"
#include "PlayHeadStrip.h"
#include "PlayHeadWidget.h"
#include "TapeTrackLane.h"
#include "ThumbnailWorkerPool.h"
#include "TimeRuler.h"
#include "TimelineGestureOwner.h"
#include "TouchGestureTracker.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/THComponent.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <atomic>
#include <memory>
#include <vector>

/**
    The content of the tape editor's viewport: as wide as the whole timeline at the current zoom,
    it holds the four lanes, the ruler, the play head with its strip, the three locator flags and
    the tape's end marker, and keeps them in step with the tape length and its mode.

    A pointer dragged on it sideways pans the view and up or down zooms about the pressed time; two
    or more touches (here or on the lanes, which hand theirs on) pan or pinch-zoom.

    Message thread, except parameterValueChanged.
*/
class TimeLinePane : public THComponent,
                     public juce::AudioProcessorParameter::Listener,
                     public ReelhouseAudioProcessor::UIListener,
                     public TimelineGestureOwner
{
public:
    TimeLinePane (ReelhouseAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState);
    ~TimeLinePane() override;

    /** The lanes' top and height: lane n (0..3) lies at y = laneTop + n x laneHeight. */
    static constexpr int laneTop = 31;
    static constexpr int laneHeight = 67;

    // Component -------------------------------------------------------------------------------
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void resized() override;

    // "tape_length" (any thread: the refresh is posted, coalesced) ----------------------------
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // ReelhouseAudioProcessor::UIListener (the reactions are posted) --------------------------
    void effectiveTapeLengthChanged() override;
    void tapeLengthModeChanged() override;

    // TimelineGestureOwner --------------------------------------------------------------------
    void gestureMouseDown (const juce::MouseEvent& e) override;
    void gestureMouseDrag (const juce::MouseEvent& e) override;
    void gestureMouseUp (const juce::MouseEvent& e) override;
    bool isGestureActive() const override;
    bool isGestureIdle() const override;

    // Further operations ----------------------------------------------------------------------

    /** Shows or hides the locator flags, the play head with its strip and the end marker (which
        also stays hidden while a first take holds the length). */
    void setMarkersEnabled (bool enabled);

    /** The end marker is visible when markers are enabled, unless a first take holds the length. */
    void updateEndMarkerVisibility();

    /** Repaints everything on the timeline after the tape length was read anew. */
    void refreshAll();

    /** Re-reads the tape length and repaints what depends on it; with refreshZoom the page's zoom
        range is recomputed first. */
    void updateTapeLength (bool refreshZoom);

    /** The play head's drawn x in pane pixels; -10000 until it has one. */
    float getPlayHeadX() const;

    // Parts ------------------------------------------------------------------------------------
    juce::AudioFormatManager& getFormatManager() noexcept   { return formatManager; }
    juce::AudioThumbnailCache& getThumbnailCache() noexcept { return thumbnailCache; }
    juce::Component& getLane (int track)                    { return *lanes[(size_t) track - 1]; }
    PlayHeadWidget& getPlayHead() noexcept                  { return playHead; }
    PlayHeadStrip& getPlayHeadStrip() noexcept              { return playHeadStrip; }
    LocatorWidget& getLocator (int number)                  { return number == 1 ? locator1 : (number == 2 ? locator2 : locator3); }
    EndMarkerWidget& getEndMarker() noexcept                { return endMarker; }
    TimeRuler& getRuler() noexcept                          { return ruler; }

private:
    // The lanes: built here, told of tape length changes, repainted with the pane.
    std::unique_ptr<juce::Component> createLane (int track);
    void laneTapeLengthChanged (juce::Component& lane, float oldLength, float newLength);
    void repaintLanes();

    void layOutPlayHeadStrip();
    void keepPointerInside();
    juce::RangedAudioParameter& parameterFor (const juce::String& id) const;
    float screenToLocalFactor (const juce::MouseEvent& e) const;

    ReelhouseAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 4 };
    ThumbnailWorkerPool thumbnailWorkers { formatManager, thumbnailCache };   // after what it hands out, before the lanes
    std::vector<std::unique_ptr<juce::Component>> lanes;
    LocatorWidget locator1, locator2, locator3;
    PlayHeadWidget playHead;
    PlayHeadStrip playHeadStrip { &playHead };
    EndMarkerWidget endMarker;
    TimeRuler ruler;

    // Single-pointer drag.
    juce::Point<float> lastScreenPosition;
    float panRemainder = 0.0f;
    juce::int64 lastDragTime = 0;
    float pressTime = 0.0f;
    bool unboundedDrag = false;
    juce::Point<float> savedMousePosition;
    int dragMode = 0;

    TouchGestureTracker touches;

    float cachedTapeLength = 0.0f;
    std::atomic<bool> refreshPending { false };
    bool markersEnabled = true;
    juce::AudioProcessorParameter* tapeLengthParameter = nullptr;
    const juce::Component::SafePointer<TimeLinePane> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeLinePane)
};
