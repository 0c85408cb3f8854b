/*
 * Draws the time ruler: a baseline along the bottom, then tick times from 0 in steps of
 * majorSeconds / subdivisions, with every subdivisions-th step a full-height line with a label and
 * the others short ticks at the bottom. The walk stops at whichever comes first: the drawn length
 * or the right edge of the viewport's visible area.
 */
#include "TimeRuler.h"

#include "TimelineHelpers.h"
#include "TimelineMaths.h"
#include <cmath>

namespace
{
    const juce::Colour inkColour { 0xcc000000 };
    constexpr float labelFontHeight = 10.0f;
    constexpr int labelWidth = 70, labelHeight = 10;
    constexpr float minorTickHeight = 5.0f;
    // Sits just above 900 s so that a tick at 900 s whose computed time i x step carries rounding
    // error still passes the t > drawnLength test.
    constexpr double drawnLimitSeconds = 900.01;
}

TimeRuler::TimeRuler()
{
    setInterceptsMouseClicks (false, false);
}

TimeRuler::~TimeRuler() = default;

void TimeRuler::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (inkColour);
    g.drawLine (0.0f, h, w, h);

    const auto pps = TimelineHelpers::getPixelsPerSecond (*this);

    // The negated test also turns away NaN; with no page or no layout only the baseline is drawn.
    if (! (pps > 0.0f))
        return;

    auto visible = getLocalBounds();
    // The viewport's view area is in the viewed component's coordinates, so it is mapped into the
    // ruler's; without a viewport the whole ruler counts as visible.
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        visible = getLocalArea (viewport->getViewedComponent(), viewport->getViewArea());

    const auto scale = TimelineMaths::rulerScaleFor (pps);
    const auto step = (double) scale.majorSeconds / scale.subdivisions;
    const auto drawnLength = juce::jmin (drawnLimitSeconds, (double) (w - TimelineMaths::originPixels) / pps);
    g.setFont (juce::Font ("Arial", labelFontHeight, juce::Font::plain));

    for (int i = 0;; ++i)
    {
        const auto t = i * step;

        if (t > drawnLength)
            break;

        const auto x = (float) (t * pps) + (float) TimelineMaths::originPixels;

        if (x > (float) visible.getRight())
            break;

        const bool onScreen = x >= (float) visible.getX();

        if (i % scale.subdivisions == 0)
        {
            if (onScreen)
                g.drawLine (x, 0.0f, x, h);

            // The label box starts 2 px right of its tick, and it is drawn while any of its 70 px
            // reaches the visible area, so a label whose tick is scrolled just off the left edge
            // keeps its tail on screen.
            const juce::Rectangle<int> box ((int) std::lround (x + 2.0f), 0, labelWidth, labelHeight);

            if (box.getRight() >= visible.getX())
                g.drawText (TimelineMaths::rulerLabel (t, scale), box, juce::Justification::topLeft, true);
        }
        else if (onScreen)
        {
            g.drawLine (x, h - minorTickHeight, x, h);
        }
    }
}
