#pragma once

#include "ClipDragMode.h"
#include "ClipSettings.h"
#include "engine/PreviewBlock.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <vector>

/*
    The drawing of a tape editor lane's views: the clip with its waveform per loop pass, the part
    past the tape end, fades, loop marks and handles, and the waveform of a take being recorded.
    View coordinates: tape time t lies at x = t x pixelsPerSecond + 15 - viewX; the clip band spans
    the rows from top = H / 2 - (H - 8) / 2 for H - 8 rows. Each function draws into the given
    graphics from its arguments alone. Message thread (any thread that owns the graphics).
*/
namespace ClipPainting
{
    /** The lane's palette. */
    inline const juce::Colour green { 0xff64a45b };
    inline const juce::Colour darkGreen { 0xff22361e };

    /** Everything the clip view reads at paint time. */
    struct ClipScene
    {
        ClipSettings clip;
        juce::AudioThumbnail* thumbnail = nullptr;         ///< null: nothing is drawn
        bool hasSample = false;                            ///< the sample name is not empty
        float sampleLength = 0.0f;                         ///< seconds of source
        float pitchedSampleLength = 0.0f;
        bool reversed = false;
        bool singleLoopPass = false;
        bool showHandles = false;
        bool busy = false;                                 ///< a thumbnail worker runs
        ClipDragMode dragMode = ClipDragMode::none;
        float tapeLength = 900.0f;                         ///< L
        float pixelsPerSecond = 1.0f;
        int viewX = 0, viewWidth = 0, height = 0;
    };

    /** Draws the clip's ten layers. */
    void paintClip (juce::Graphics& g, const ClipScene& scene);

    /** Everything the recording preview reads at paint time. */
    struct PreviewScene
    {
        std::vector<PreviewBlock> points;                  ///< oldest first
        float tapeLength = 900.0f;
        float pixelsPerSecond = 1.0f;
        float headX = -10000.0f;                           ///< the recording head in view x; -10000: none
        int viewX = 0, height = 0;
    };

    /** Draws the newest pass of the take at each pixel column, nothing ahead of the head. */
    void drawRecordingPreview (juce::Graphics& g, const PreviewScene& scene);

    /** The glyphs of an edge (d = -1 for a start edge, +1 for an end edge) at view x. */
    void drawResizeGlyph (juce::Graphics& g, float d, float x);
    void drawLoopTrimGlyph (juce::Graphics& g, float d, float x);
    void drawRepitchGlyph (juce::Graphics& g, float d, float x);

    /** A fade handle's triangle at view x. */
    void drawFadeHandle (juce::Graphics& g, bool fadeIn, float x);
}
