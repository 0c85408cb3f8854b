#include "ui/tapeeditor/ClipPainting.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

namespace
{
    constexpr int laneHeight = 67;

    // A thumbnail of silence: the waveform is a hairline at the centre row, so probes above and
    // below it see the layers underneath.
    struct SilentThumbnail
    {
        explicit SilentThumbnail (double seconds)
        {
            const auto n = (int) (seconds * rate);
            juce::AudioBuffer<float> silence (1, n);
            silence.clear();
            thumbnail.reset (1, rate, n);
            thumbnail.addBlock (0, silence, 0, n);
        }

        static constexpr double rate = 1000.0;
        juce::AudioFormatManager formats;
        juce::AudioThumbnailCache cache { 4 };
        juce::AudioThumbnail thumbnail { 50, formats, cache };
    };

    ClipPainting::ClipScene scene (juce::AudioThumbnail* thumbnail, float start, float end, float pps, float tapeLength)
    {
        ClipPainting::ClipScene s;
        s.clip.start = start;
        s.clip.end = end;
        s.clip.offset = start;
        s.clip.sourceLoopEnd = 4.0f;
        s.thumbnail = thumbnail;
        s.hasSample = true;
        s.sampleLength = 4.0f;
        s.pitchedSampleLength = 4.0f;
        s.tapeLength = tapeLength;
        s.pixelsPerSecond = pps;
        s.viewWidth = 400;
        s.height = laneHeight;
        return s;
    }

    juce::Image paint (const ClipPainting::ClipScene& s)
    {
        return UiTestSupport::render (s.viewWidth, s.height, [&] (juce::Graphics& g) { ClipPainting::paintClip (g, s); });
    }

    bool isGreen (juce::Colour c)      { return c.getAlpha() > 0 && c.getGreen() > c.getRed() + 30; }
    bool isEmpty (juce::Colour c)      { return c.getAlpha() == 0; }
    bool isDarkBand (juce::Colour c)   { return c.getAlpha() > 0 && ! isGreen (c); }
}

TEST (ClipPaintingTest, NothingWithoutAThumbnail)
{
    SilentThumbnail silent (4.0);
    auto s = scene (nullptr, 1.0f, 3.0f, 100.0f, 900.0f);
    const auto image = paint (s);
    for (int y = 0; y < laneHeight; ++y)
        for (int x = 0; x < s.viewWidth; ++x)
            ASSERT_TRUE (isEmpty (image.getPixelAt (x, y))) << x << ", " << y;

    s.thumbnail = &silent.thumbnail;
    EXPECT_TRUE (isDarkBand (paint (s).getPixelAt (200, 20)));

    s.hasSample = false;
    EXPECT_TRUE (isEmpty (paint (s).getPixelAt (200, 20)));
}

TEST (ClipPaintingTest, PartPastTheTapeEndIsTintedAndWrappedFromTheTapeStart)
{
    // A 10-second tape; the clip 8 s to 13 s at 10 pixels per second: x 95 to 145, the tape end at
    // x 115; its wrapped part sounds from x 15 to 45.
    SilentThumbnail silent (4.0);
    const auto image = paint (scene (&silent.thumbnail, 8.0f, 13.0f, 10.0f, 10.0f));

    struct Probe { int x; bool (*expected) (juce::Colour); const char* what; };
    const Probe probes[] = {
        { 14,  isEmpty,    "the margin" },
        { 16,  isDarkBand, "the wrapped part starts at the tape start" },
        { 44,  isDarkBand, "the wrapped part's end" },
        { 50,  isEmpty,    "after the wrapped part" },
        { 100, isDarkBand, "the clip before the tape end" },
        { 120, isGreen,    "past the tape end" },
        { 144, isGreen,    "the clip's last column" },
        { 150, isEmpty,    "after the clip" },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (p.expected (image.getPixelAt (p.x, 20))) << p.what;
}

struct FadeProbe
{
    float curve;
    int x, y;
    bool green;
};

TEST (ClipPaintingTest, FadeAreaLiesAboveItsCurve)
{
    // A fade-in over the whole clip, x 15 to 215; the band's rows are 4 to 63.
    const FadeProbe probes[] = {
        { 0.5f, 115, 30, true },    // linear: the middle of the fade lies at y 33.5
        { 0.5f, 115, 37, false },
        { 0.5f, 65, 45, true },     // a quarter in: y 48.25
        { 0.5f, 65, 52, false },
        { 1.0f, 115, 55, true },    // bent toward u^4: the middle lies at y 59.3
        { 0.0f, 115, 10, false },   // bent the other way: at y 7.7
    };

    SilentThumbnail silent (4.0);
    for (const auto& p : probes)
    {
        auto s = scene (&silent.thumbnail, 0.0f, 2.0f, 100.0f, 900.0f);
        s.clip.fadeIn = 2.0f;
        s.clip.fadeInCurve = p.curve;
        EXPECT_EQ (isGreen (paint (s).getPixelAt (p.x, p.y)), p.green) << p.curve << " at " << p.x << ", " << p.y;
    }
}

TEST (ClipPaintingTest, HandlesShowOnlyWhenAsked)
{
    SilentThumbnail silent (4.0);
    auto s = scene (&silent.thumbnail, 1.0f, 3.0f, 100.0f, 900.0f);   // x 115 to 315
    const auto hidden = paint (s);
    s.showHandles = true;
    const auto shown = paint (s);

    // The start's resize glyph sits left of the clip in the top band, its repitch lines in the bottom one.
    EXPECT_TRUE (isEmpty (hidden.getPixelAt (105, 10)));
    EXPECT_FALSE (isEmpty (shown.getPixelAt (105, 10)));
    EXPECT_FALSE (isEmpty (shown.getPixelAt (106, 52)));
    EXPECT_FALSE (isEmpty (shown.getPixelAt (323, 52)));
}

TEST (ClipPaintingTest, RecordingPreviewShowsTheNewestPassAndNothingAheadOfTheHead)
{
    // Pass 1 (run 0) recorded loudly from 1 s to 3 s; pass 2 (run 1) quietly over 1 s to 2 s, while
    // the head is drawn at 1.55 s. 100 pixels per second: x 115 to 315 and 115 to 215.
    ClipPainting::PreviewScene s;
    s.pixelsPerSecond = 100.0f;
    s.tapeLength = 10.0f;
    s.height = laneHeight;
    for (int i = 0; i <= 200; ++i)
        s.points.push_back ({ -0.8f, 0.8f, 1.0f + (float) i * 0.01f, false, 0 });
    for (int i = 0; i <= 100; ++i)
        s.points.push_back ({ -0.1f, 0.1f, 1.0f + (float) i * 0.01f, false, 1 });
    s.headX = 15.0f + 155.0f;

    const auto image = UiTestSupport::render (400, laneHeight, [&] (juce::Graphics& g) { ClipPainting::drawRecordingPreview (g, s); });

    const auto loudRow = 20;   // inside the loud pass's wave, outside the quiet one's
    EXPECT_TRUE (isGreen (image.getPixelAt (250, loudRow)));        // only pass 1 was here
    EXPECT_TRUE (isDarkBand (image.getPixelAt (140, loudRow)));     // pass 2 took these columns
    EXPECT_TRUE (isGreen (image.getPixelAt (140, 33)));             // pass 2's own quiet wave
    EXPECT_TRUE (isEmpty (image.getPixelAt (185, loudRow)));        // ahead of the head: nothing
    EXPECT_TRUE (isEmpty (image.getPixelAt (185, 33)));

    // Without a head (the track no longer records) the newest pass shows to its end.
    s.headX = -10000.0f;
    const auto done = UiTestSupport::render (400, laneHeight, [&] (juce::Graphics& g) { ClipPainting::drawRecordingPreview (g, s); });
    EXPECT_TRUE (isDarkBand (done.getPixelAt (185, loudRow)));
    EXPECT_TRUE (isGreen (done.getPixelAt (185, 33)));
    EXPECT_TRUE (isGreen (done.getPixelAt (250, loudRow)));
}
