/*
 * Paints one clip of a tape editor lane and the live recording preview, in lane pixels shifted
 * left by viewX. paintClip draws in numbered layers: the band, the band of the part wrapped past
 * the tape end, the waveform cut at each pass through the source loop, the tint past the tape end,
 * fades, the wrapped copies, the busy veil, whole-loop markers, loop-boundary ticks and finally
 * the handle glyphs. drawRecordingPreview keeps at most one point per pixel column, newest first,
 * chains kept points into runs and draws each run as a band with a min/max outline.
 */
#include "ClipPainting.h"
#include "ClipHitTesting.h"
#include <cmath>
#include <unordered_set>

namespace ClipPainting
{
namespace
{
    constexpr float bandAlpha = 0.15f;
    constexpr float waveformAlpha = 0.6f;
    constexpr float tintAlpha = 0.5f;
    constexpr float fadeLineAlpha = 0.55f;
    constexpr float busyAlpha = 0.06f;
    constexpr float wholeLoopLineAlpha = 0.67f;
    constexpr float wrappedEndLineAlpha = 0.17f;
    constexpr float glyphCoreAlpha = 0.7f;
    // Slack in pixels around the view's edges when the bands are limited to the view.
    constexpr int viewMargin = 2;
    constexpr int fadeCurvePoints = 25;
    // Clip width in pixels below which no fade handles are drawn.
    constexpr int minimumWidthForFadeHandles = 9;
    // Widths in pixels of a fade handle's and an edge glyph's span, tested against the start
    // guard.
    constexpr int fadeHandleGuardWidth = 12;
    constexpr int edgeGlyphWidth = 15;
    // The start guard spans clipStartX - 19 to clipStartX + 4, where the start edge's glyphs sit.
    constexpr int startGuardLeft = 19, startGuardWidth = 23;
    // A segment starting this close to a pass boundary reads its source from sourceStart, so fmod
    // rounding cannot put the read near the loop's end.
    constexpr double onBoundarySeconds = 0.0001;
    constexpr double tinySeconds = 0.000001;
    // A headX at or below this means there is no recording head to clip at.
    constexpr float noHead = -9999.0f;
    // Kept preview points join when within max(pps x 0.1, 8) pixels: 10 pixels at 100 pps, 8 at 20
    // pps.
    constexpr float minimumJoinGapPixels = 8.0f, joinGapSeconds = 0.1f;
    constexpr float clipReach = 1.0e6f;   // height of a clip region that limits x only

    const float origin = (float) laneTimeOrigin;

    // The rows of the band and of the waveform inside it.
    struct Rows
    {
        // Band inset 4 pixels top and bottom, waveform 4 more; height 100 gives top 4, innerH 92,
        // waveTop 8, waveH 84.
        explicit Rows (int height)
            : top (height / 2 - (height - 8) / 2), innerH (height - 8), waveTop (top + 4), waveH (height - 16) {}

        int top, innerH, waveTop, waveH;
    };

    // fmod keeps the offset's sign, so a negative phase is moved up into the period: offset -1,
    // period 4 gives 3.
    double wrapPhase (double offset, double period)
    {
        auto phase = std::fmod (offset, period);
        return phase < 0.0 ? phase + period : phase;
    }

    // Limits drawing to a span of x only, for as long as the saved state lasts.
    void clipToColumns (juce::Graphics& g, float from, float to)
    {
        // A rectangle 2e6 pixels tall limits only x; getSmallestIntegerContainer rounds the
        // columns outward.
        g.reduceClipRegion (juce::Rectangle<float> (from, -clipReach, to - from, 2.0f * clipReach).getSmallestIntegerContainer());
    }

    // period is tape seconds per pass through the source loop, sourceStart the source second each
    // pass begins at, pitch converts tape seconds within a pass to source seconds.
    struct WaveformSource
    {
        juce::AudioThumbnail& thumbnail;
        double period, sourceStart, pitch;
    };

    // Walks tape time from..to in segments cut at pass boundaries phase + k x period, maps each to
    // source range sourceStart + (position in pass) x pitch and draws channel 0 there. Offset 1,
    // period 4, from 6: phase 1, k 1, first boundary 9, so 6..9 reads from sourceStart + 1 x
    // pitch.
    void drawClipWaveform (juce::Graphics& g, const WaveformSource& src, int y, int h, double from, double to,
                           double offset, double pps, int viewX, int viewWidth)
    {
        // Needs at least one channel because channel 0 is drawn.
        if (! std::isfinite (from) || ! std::isfinite (to) || ! std::isfinite (offset) || ! (to > from)
            || ! (src.period > tinySeconds) || h < 1 || src.thumbnail.getNumChannels() < 1)
            return;

        g.setColour (juce::Colours::black.withAlpha (waveformAlpha));

        const auto p = src.period;
        const auto phase = wrapPhase (offset, p);
        const auto length = src.thumbnail.getTotalLength();
        // k is the index of the pass that contains from.
        auto k = std::floor ((from - phase) / p);
        auto s = from;

        // Passes narrower than a pixel still advance by one pixel per step, so the walk is bounded
        // by the view's width.
        const auto maxSegments = 4 * (viewWidth + 16);
        for (int i = 0; i < maxSegments && s < to; ++i)
        {
            auto next = phase + (k + 1.0) * p;
            // When rounding keeps the boundary from advancing, the walk steps one pixel of time
            // instead; if even that does not move s, it stops.
            if (! (next > s))
                next = s + 1.0 / pps;
            if (! (next > s))
                break;

            const auto segmentEnd = std::min (next, to);
            if (segmentEnd - s > tinySeconds)
            {
                // Each end is rounded on its own so neighbouring segments share an edge pixel with
                // no gap or overlap.
                const auto x0 = roundAwayFromZero (s * pps);
                const juce::Rectangle<int> area (x0 - viewX + laneTimeOrigin, y, roundAwayFromZero (segmentEnd * pps) - x0, h);
                if (area.getWidth() >= 1)
                {
                    const auto inPass = std::abs (s - (phase + (k + 1.0) * p)) <= onBoundarySeconds
                                     || std::abs (s - (phase + k * p)) <= onBoundarySeconds
                                         ? 0.0
                                         : std::fmod (wrapPhase (s - phase, p), p) * src.pitch;
                    // Both ends are clamped to the thumbnail; a negative pitch makes b less than
                    // a, which the swap reorders.
                    auto a = juce::jlimit (0.0, length, src.sourceStart + inPass);
                    auto b = juce::jlimit (0.0, length, src.sourceStart + inPass + (segmentEnd - s) * src.pitch);
                    if (b < a)
                        std::swap (a, b);
                    if (b - a > tinySeconds)
                        src.thumbnail.drawChannel (g, area, a, b, 0, 1.0f);
                }
            }

            s = segmentEnd;
            k += 1.0;
        }
    }

    // from and to are the fade's tape seconds; curve is the shape passed to getFadeCurveGain.
    struct FadeArea
    {
        bool fadeIn;
        double from, to;
        float curve;
        juce::Range<float> areaColumns, curveColumns;   // x limits in view pixels; empty curve: no line
    };

    // Builds the tinted area along the top edge from xA to xB, then back along 25 curve points
    // from right to left, so it covers the gain the fade takes away; the line reuses the same
    // points. A fade-out uses 1 - t, so its gain runs from full at xA to zero at xB.
    void drawFadeArea (juce::Graphics& g, const FadeArea& fade, const Rows& rows, double pps, int viewX)
    {
        if (! (fade.to > fade.from))
            return;

        const auto xA = (float) (fade.from * pps) + origin - (float) viewX;
        const auto xB = (float) (fade.to * pps) + origin - (float) viewX;
        const auto y = (float) rows.top, h = (float) rows.innerH;

        juce::Path area, line;
        area.startNewSubPath (xA, y);
        area.lineTo (xB, y);
        for (int i = fadeCurvePoints - 1; i >= 0; --i)
        {
            const auto t = (float) i / (float) (fadeCurvePoints - 1);
            const juce::Point<float> point (xA + (xB - xA) * t, y + h - getFadeCurveGain (fade.fadeIn ? t : 1.0f - t, fade.curve) * h);
            area.lineTo (point);
            if (i == fadeCurvePoints - 1)
                line.startNewSubPath (point);
            else
                line.lineTo (point);
        }
        area.closeSubPath();

        if (! fade.areaColumns.isEmpty())
        {
            juce::Graphics::ScopedSaveState state (g);
            clipToColumns (g, fade.areaColumns.getStart(), fade.areaColumns.getEnd());
            g.setColour (green.withAlpha (tintAlpha));
            g.fillPath (area);
        }

        if (! fade.curveColumns.isEmpty())
        {
            juce::Graphics::ScopedSaveState state (g);
            clipToColumns (g, fade.curveColumns.getStart(), fade.curveColumns.getEnd());
            g.setColour (juce::Colours::black.withAlpha (fadeLineAlpha));
            g.strokePath (line, juce::PathStrokeType (1.0f));
        }
    }

    // Draws a pair of triangles, pointing into the waveform from above and below, at each pass
    // boundary from..to. Phase 1, period 4, from 6: ceil(1.25) = 2, so the first tick is at 9. The
    // count is bounded by the view's width plus 16.
    void drawLoopBoundaryTicks (juce::Graphics& g, const Rows& rows, double from, double to, double offset,
                                double period, double pps, int viewX, int viewWidth)
    {
        if (! (from < to) || ! (period > tinySeconds) || ! std::isfinite (offset))
            return;

        const auto phase = wrapPhase (offset, period);
        // The tinySeconds slack keeps a boundary lying exactly on from.
        auto b = phase + period * std::ceil ((from - tinySeconds - phase) / period);
        const auto y = (float) rows.waveTop, h = (float) rows.waveH;

        juce::Path ticks;
        for (int i = 0; i < viewWidth + 16 && b <= to + tinySeconds; ++i, b += period)
        {
            // Clamping keeps a tick that rounding pushed just past an end on the segment's edge.
            const auto x = (float) (juce::jlimit (from, to, b) * pps) + origin - (float) viewX;
            ticks.addTriangle (x, y + 1.0f, x - 3.0f, y - 4.0f, x + 3.0f, y - 4.0f);
            ticks.addTriangle (x, y + h - 1.0f, x - 3.0f, y + h + 4.0f, x + 3.0f, y + h + 4.0f);
        }

        g.setColour (green);
        g.fillPath (ticks);
    }

    // True when the open span from..to meets the start guard.
    bool overlapsStartGuard (float from, float to, float clipStartX)
    {
        const auto guardFrom = clipStartX - (float) startGuardLeft;
        return from < guardFrom + (float) startGuardWidth && to > guardFrom;
    }
}

//==================================================================================================
void drawFadeHandle (juce::Graphics& g, bool fadeIn, float x)
{
    // Triangle at y 4 to 12 with its vertical side at x: a fade-in extends right of x, a fade-out
    // left; dark fill, then a green outline.
    juce::Path triangle;
    if (fadeIn)
        triangle.addTriangle (x, 4.0f, x + 9.0f, 4.0f, x, 12.0f);
    else
        triangle.addTriangle (x - 9.0f, 4.0f, x, 4.0f, x, 12.0f);

    g.setColour (juce::Colours::black.withAlpha (glyphCoreAlpha));
    g.fillPath (triangle);
    g.setColour (green);
    g.strokePath (triangle, juce::PathStrokeType (1.0f));
}

void drawResizeGlyph (juce::Graphics& g, float d, float x)
{
    juce::Path bracket;
    bracket.startNewSubPath (x + 5 * d, 14);
    bracket.lineTo (x + 5 * d, 12);
    bracket.cubicTo (x + 5 * d, 10.9f, x + 5.9f * d, 10, x + 7 * d, 10);
    bracket.lineTo (x + 12 * d, 10);
    bracket.cubicTo (x + 13.1f * d, 10, x + 14 * d, 10.9f, x + 14 * d, 12);
    bracket.lineTo (x + 14 * d, 14);
    bracket.cubicTo (x + 14 * d, 15.1f, x + 13.1f * d, 16, x + 12 * d, 16);
    bracket.lineTo (x + 11 * d, 16);

    juce::Path head;
    head.addTriangle (x + 5.5f * d, 16, x + 11 * d, 13, x + 11 * d, 19);

    // Turns a path into its stroked outline so outlines can be combined into one path and filled.
    const auto stroke = [] (const juce::Path& path, float width)
    {
        juce::Path out;
        juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (out, path);
        return out;
    };

    auto outline = stroke (bracket, 3.4f);
    outline.addPath (head);
    outline.addPath (stroke (head, 2.0f));
    g.setColour (green);
    g.fillPath (outline);

    auto core = stroke (bracket, 1.4f);
    core.addPath (head);
    g.setColour (juce::Colours::black.withAlpha (glyphCoreAlpha));
    g.fillPath (core);
}

// Marker at y 26 to 40: a triangle pointing toward a vertical bar at x + 4.5d, green underneath
// with a dark core.
void drawLoopTrimGlyph (juce::Graphics& g, float d, float x)
{
    const auto m = x + 4.5f * d;
    juce::Path triangle;
    triangle.addTriangle (x + 12 * d, 29, x + 12 * d, 37, m, 33);

    g.setColour (green);
    g.fillPath (triangle);
    g.strokePath (triangle, juce::PathStrokeType (2.0f));
    g.drawLine (m, 26, m, 40, 3.0f);

    g.setColour (juce::Colours::black.withAlpha (glyphCoreAlpha));
    g.fillPath (triangle);
    g.drawLine (m, 27, m, 39, 1.0f);
}

void drawRepitchGlyph (juce::Graphics& g, float d, float x)
{
    // Mirrored by moving the start x, not the steps: d 1 draws lines at x + 6, 9, 12; d -1 at x -
    // 12, -9, -6.
    const auto x0 = d > 0 ? x + 3.0f : x - 15.0f;
    for (const auto step : { 3.0f, 6.0f, 9.0f })
    {
        const auto lineX = x0 + step;
        g.setColour (green);
        g.drawLine (lineX, 46, lineX, 58, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (glyphCoreAlpha));
        // The 1 pixel dark core is floored onto a whole pixel column inside the 3 pixel green
        // line.
        g.fillRect (std::floor (lineX) , 47.0f, 1.0f, 10.0f);
    }
}

//==================================================================================================
void paintClip (juce::Graphics& g, const ClipScene& scene)
{
    const auto& c = scene.clip;
    auto* thumbnail = scene.thumbnail;
    const auto pps = (double) scene.pixelsPerSecond;
    const auto H = scene.height;

    if (! scene.hasSample || scene.pitchedSampleLength == 0.0f || thumbnail == nullptr
        || ! (thumbnail->getTotalLength() > 0.0) || thumbnail->getNumChannels() < 1
        || H <= 8 || ! (pps > 0.0) || ! (c.start < c.end))
        return;

    const Rows rows (H);
    const auto viewX = scene.viewX, viewW = scene.viewWidth;
    const auto start = (double) c.start, end = (double) c.end, L = (double) scene.tapeLength;
    // w comes from rounding both ends separately and is at least 1, so a short clip stays visible:
    // pps 10, start 0.04, end 0.06 gives 0 and 1, so w 1.
    const auto xs = roundAwayFromZero (start * pps) + laneTimeOrigin;
    const auto w = std::max (roundAwayFromZero (end * pps) - roundAwayFromZero (start * pps), 1);
    const auto xe = xs + w;
    const auto xL = roundAwayFromZero (L * pps) + laneTimeOrigin;
    const auto vl = std::max (viewX - viewMargin, xs);
    const auto vr = std::min (viewX + viewW + viewMargin, xe);
    // The clip starts before the tape end and ends after it, so its tail sounds from the tape
    // start.
    const auto wraps = start < L && L < end;

    // 1. The clip band.
    if (vr > vl)
    {
        g.setColour (juce::Colours::black.withAlpha (bandAlpha));
        g.fillRect (vl - viewX, rows.top, vr - vl, rows.innerH);
    }

    // 2. The band of the wrapped part, from the tape start.
    juce::Range<int> wrappedBand;
    if (wraps)
    {
        // The wrapped band ends at end - L in pixels but no later than the clip's start, so a clip
        // longer than the tape does not paint over itself.
        const auto e = (int) std::min ((double) xs - laneTimeOrigin, (double) xe - L * pps - laneTimeOrigin) + laneTimeOrigin;
        if (viewX < e)
        {
            wrappedBand = { std::max (laneTimeOrigin, viewX), std::min (e, viewX + viewW - viewMargin) };
            if (! wrappedBand.isEmpty())
            {
                g.setColour (juce::Colours::black.withAlpha (bandAlpha));
                g.fillRect (wrappedBand.getStart() - viewX, rows.top, wrappedBand.getLength(), rows.innerH);
            }
        }
    }

    // 3. The waveform, pass by pass through the source loop.
    const auto loop = (double) c.sourceLoopEnd - c.sourceLoopStart;
    // Tape seconds per pass: a 2 second loop at pitch 2 passes in 1 second. Without a loop or a
    // positive pitch, the whole pitched sample is one pass.
    const auto period = loop > 0.0 && c.pitch > 0.0f ? loop / c.pitch : (double) scene.pitchedSampleLength;
    // A reversed sample mirrors the loop: a loop ending at 3 s of a 10 s sample begins at 7 s.
    const auto sourceStart = scene.reversed ? std::max ((double) scene.sampleLength - c.sourceLoopEnd, 0.0) : (double) c.sourceLoopStart;
    const WaveformSource source { *thumbnail, period, sourceStart, (double) c.pitch };
    // Tape times just beyond the view's edges; waveform and ticks are only worked out between
    // them.
    const auto t0 = (viewX - 17) / pps;
    const auto t1 = (viewX + viewW - 13) / pps;

    if (std::max (t0, start) <= std::min (t1, end))
        drawClipWaveform (g, source, rows.waveTop, rows.waveH, std::max (t0, start), std::min (t1, end), c.offset, pps, viewX, viewW);

    // 4. The part past the tape end, which sounds from the tape start.
    if (L < end)
    {
        // The tint starts at the tape end, or at the clip start when that lies past it.
        const auto x = roundAwayFromZero (std::max (start, L) * pps) + laneTimeOrigin;
        if (xe > x)
        {
            g.setColour (green.withAlpha (tintAlpha));
            g.fillRect (x - viewX, rows.top, xe - x, rows.innerH);
        }
    }

    // 5. Fades: areas up to the tape end, curve lines over the whole clip while handles show.
    const auto toView = [viewX] (int x) { return (float) (x - viewX); };
    // Fade tints stop at the tape end so the part past it keeps only its own tint; fade lines span
    // the whole clip only while handles show.
    const juce::Range<float> areaColumns (toView (xs), toView (std::min (xL, xe)));
    const auto curveColumns = scene.showHandles ? juce::Range<float> (toView (xs), toView (xe)) : juce::Range<float>();
    drawFadeArea (g, { true, start, std::min (start + c.fadeIn, end), c.fadeInCurve, areaColumns, curveColumns }, rows, pps, viewX);
    drawFadeArea (g, { false, std::max (end - c.fadeOut, start), end, c.fadeOutCurve, areaColumns, curveColumns }, rows, pps, viewX);

    // 6. The wrapped part: its waveform and both fades shifted back by one tape length.
    const auto wrappedEnd = std::min (start, end - L);
    if (wraps)
    {
        const auto from = std::max (t0, 0.0), to = std::min (t1, wrappedEnd);
        if (from <= to)
            drawClipWaveform (g, source, rows.waveTop, rows.waveH, from, to, c.offset - L, pps, viewX, viewW);

        if (! wrappedBand.isEmpty())
        {
            const juce::Range<float> band (toView (wrappedBand.getStart()), toView (wrappedBand.getEnd()));
            const auto bandCurve = scene.showHandles ? band : juce::Range<float>();
            drawFadeArea (g, { true, start - L, std::min (start + c.fadeIn, end) - L, c.fadeInCurve, band, bandCurve }, rows, pps, viewX);
            drawFadeArea (g, { false, std::max (end - c.fadeOut, start) - L, end - L, c.fadeOutCurve, band, bandCurve }, rows, pps, viewX);
        }
    }

    // 7. The veil over an old waveform while a new one is built.
    if (scene.busy)
    {
        g.setColour (juce::Colours::black.withAlpha (busyAlpha));
        g.fillRect (xs - viewX, rows.top, w, rows.innerH);
    }

    // 8. A clip that covers the whole tape loop marks its start (and, during edge edits, its wrapped end).
    if (start < L && roundAwayFromZero (pps * wrappedEnd) > 0 && end - start >= L - 0.0001)
    {
        g.setColour (juce::Colours::black.withAlpha (wholeLoopLineAlpha));
        g.fillRect (xs - viewX, rows.top, 1, rows.innerH);

        if (isEdgeEditMode (scene.dragMode))
        {
            g.setColour (juce::Colours::black.withAlpha (wrappedEndLineAlpha));
            g.fillRect (roundAwayFromZero ((end - L) * pps) + laneTimeOrigin - viewX, rows.top, 1, rows.innerH);
        }
    }

    // 9. Ticks at every loop pass boundary.
    drawLoopBoundaryTicks (g, rows, std::max (t0, start), std::min (t1, end), c.offset, period, pps, viewX, viewW);
    if (wraps)
        drawLoopBoundaryTicks (g, rows, std::max (t0, 0.0), std::min (t1, wrappedEnd), c.offset - L, period, pps, viewX, viewW);

    // 10. Handles, the ones the lane's hit zones take.
    if (! scene.showHandles)
        return;

    const auto clipStartX = (float) (xs - viewX);
    const auto timeX = [&] (double t) { return (float) (t * pps) + origin - (float) viewX; };

    if (w >= minimumWidthForFadeHandles)
    {
        drawFadeHandle (g, true, timeX (start + c.fadeIn));
        drawFadeHandle (g, false, timeX (end - c.fadeOut));

        // A wrapped handle is drawn only when its fade crosses the tape end, its wrapped position
        // lies within the wrapped part and right of the tape start, and it stays clear of the
        // start guard.
        const auto wrappedLimit = std::min (end - L, start);
        const auto inX = timeX (start + c.fadeIn - L);
        if (start < L && L < start + c.fadeIn && start + c.fadeIn - L <= wrappedLimit && inX + (float) viewX >= origin
            && ! overlapsStartGuard (inX, inX + fadeHandleGuardWidth, clipStartX))
            drawFadeHandle (g, true, inX);

        const auto outX = timeX (end - c.fadeOut - L);
        // The extra 9 pixels allow for the fade-out triangle reaching left of x.
        if (start < L && L < end - c.fadeOut && end - c.fadeOut - L <= wrappedLimit && outX + (float) viewX - 9.0f >= origin
            && ! overlapsStartGuard (outX - fadeHandleGuardWidth, outX, clipStartX))
            drawFadeHandle (g, false, outX);
    }

    const auto drawEdge = [&] (float d, float x)
    {
        drawResizeGlyph (g, d, x);
        if (scene.singleLoopPass)
            drawLoopTrimGlyph (g, d, x);
        drawRepitchGlyph (g, d, x);
    };

    const auto tapePixels = roundAwayFromZero (L * pps);
    const auto wrappedEndX = (float) (xe - tapePixels - viewX);
    // The end glyph at the wrapped end is drawn only for a clip that crosses the tape end and is
    // narrower than one tape length.
    if (xs < xL && w < tapePixels && xe > xL && ! overlapsStartGuard (wrappedEndX, wrappedEndX + edgeGlyphWidth, clipStartX))
        drawEdge (1.0f, wrappedEndX);

    // Start glyphs only when the clip's start is not left of the view; end glyphs below only when
    // its end is not right of it.
    if (xs >= viewX)
        drawEdge (-1.0f, clipStartX);

    if (xe <= viewX + viewW)
        drawEdge (1.0f, (float) (xe - viewX));
}

//==================================================================================================
namespace
{
    struct PreviewRows
    {
        // Values are clamped to -1..1 and drawn around the band's centre, half the inner height
        // per unit.
        PreviewRows (int height, double pps, int viewX)
            : rows (height), centre ((float) height / 2.0f), half ((float) rows.innerH / 2.0f), pps (pps), viewX (viewX) {}

        float xOf (const PreviewBlock& p) const { return (float) (p.position * pps) + origin - (float) viewX; }
        float yOf (float value) const { return centre - juce::jlimit (-1.0f, 1.0f, value) * half; }

        Rows rows;
        float centre, half;
        double pps;
        int viewX;
    };

    // A lone point is a 2 pixel dark column over the band, with a green min-to-max bar when that
    // is at least a pixel tall.
    void drawPreviewColumn (juce::Graphics& g, const PreviewRows& r, const PreviewBlock& point)
    {
        const auto x = r.xOf (point);
        g.setColour (darkGreen);
        g.fillRect (x - 1.0f, (float) r.rows.top, 2.0f, (float) r.rows.innerH);

        const auto top = r.yOf (point.maximum);
        const auto extent = r.yOf (point.minimum) - top;
        if (extent >= 1.0f)
        {
            g.setColour (green);
            g.fillRect (x - 1.0f, top, 2.0f, extent);
        }
    }

    void drawPreviewRun (juce::Graphics& g, const PreviewRows& r, const std::vector<PreviewBlock>& run,
                         bool endsWithNewest, float headX)
    {
        // The saved state confines the head clipping to this run.
        juce::Graphics::ScopedSaveState state (g);

        // Nothing shows ahead of the recording head.
        if (headX > noHead && endsWithNewest)
        {
            // A forward run hides everything right of the head, a reversed run everything left of
            // it; only the run that holds the newest point is clipped.
            if (run.back().reversed)
                clipToColumns (g, std::floor (headX), clipReach);
            else
                clipToColumns (g, -clipReach, std::ceil (headX));
        }

        if (run.size() == 1)
        {
            drawPreviewColumn (g, r, run.front());
            return;
        }

        const auto top = (float) r.rows.top, bottom = (float) (r.rows.top + r.rows.innerH);
        juce::Path band;
        band.startNewSubPath (r.xOf (run.front()), top);
        band.lineTo (r.xOf (run.back()), top);
        band.lineTo (r.xOf (run.back()), bottom);
        band.lineTo (r.xOf (run.front()), bottom);
        band.closeSubPath();
        g.setColour (darkGreen);
        g.fillPath (band);

        // The outline runs forward along the maxima and back along the minima, closing a filled
        // envelope.
        juce::Path wave;
        wave.startNewSubPath (r.xOf (run.front()), r.yOf (run.front().maximum));
        for (size_t i = 1; i < run.size(); ++i)
            wave.lineTo (r.xOf (run[i]), r.yOf (run[i].maximum));
        for (auto i = run.size(); i-- > 0;)
            wave.lineTo (r.xOf (run[i]), r.yOf (run[i].minimum));
        wave.closeSubPath();
        g.setColour (green);
        g.fillPath (wave);

        drawPreviewColumn (g, r, run.front());
        drawPreviewColumn (g, r, run.back());
    }
}

void drawRecordingPreview (juce::Graphics& g, const PreviewScene& scene)
{
    const auto& points = scene.points;
    const auto pps = (double) scene.pixelsPerSecond;
    const PreviewRows r (scene.height, pps, scene.viewX);

    if (points.empty() || ! (pps > 0.0) || r.rows.innerH <= 0)
        return;

    // Points whose column falls outside c0..c1 are dropped; c1 lies 2 pixels past the rounded-up
    // tape end.
    const auto c0 = 13 - scene.viewX;
    const auto c1 = (int) std::ceil (scene.tapeLength * pps + origin - scene.viewX) + 2;
    const auto n = points.size();

    // Ends of a run are kept even on a taken column, so no run loses its first or last point.
    const auto isRunEnd = [&] (size_t i)
    {
        return i == 0 || i == n - 1 || points[i].run != points[i - 1].run || points[i].run != points[i + 1].run;
    };

    // Newest first, so that where a looping take passes a position again only its newest pass keeps
    // the column.
    std::vector<bool> kept (n, false);
    std::unordered_set<int> takenColumns;
    for (auto i = n; i-- > 0;)
    {
        const auto x = roundAwayFromZero (points[i].position * pps + origin - scene.viewX);
        if (x < c0 || x > c1)
            continue;

        // insert reports false for a column a newer point already holds.
        if (takenColumns.insert (x).second || isRunEnd (i))
            kept[i] = true;
    }

    const auto joinGap = std::max ((float) pps * joinGapSeconds, minimumJoinGapPixels);
    const auto joins = [&] (const PreviewBlock& a, const PreviewBlock& b)
    {
        if (a.run != b.run || a.reversed != b.reversed)
            return false;

        const auto step = r.xOf (b) - r.xOf (a);
        // A forward run must step right and a reversed run left, within joinGap; a jump such as a
        // loop wrap starts a new run.
        return std::abs (step) <= joinGap && (a.reversed ? step <= 0.0f : step >= 0.0f);
    };

    std::vector<PreviewBlock> run;
    for (size_t i = 0; i < n; ++i)
    {
        if (! kept[i])
            continue;

        if (! run.empty() && ! joins (run.back(), points[i]))
        {
            drawPreviewRun (g, r, run, false, scene.headX);
            run.clear();
        }

        run.push_back (points[i]);
    }

    // The last run counts as ending with the newest point only if that point was kept.
    if (! run.empty())
        drawPreviewRun (g, r, run, kept[n - 1], scene.headX);
}
}
