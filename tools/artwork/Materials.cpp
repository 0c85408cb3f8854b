/*
 * Implements the artwork's shared drawing helpers: fixed colours, per-frame painting contexts,
 * text outlines and legends, soft shadows, bevels and wells, metal and wood textures, screws, LEDs
 * and knob scales. The painting helpers draw in logical pixels on a context scaled by
 * artworkScale. The per-pixel helpers instead snap their logical bounds outward to whole stored
 * pixels, render into a cleared software image at stored resolution, and draw it back through a
 * 1/scale transform so each texel lands on one stored pixel. All grain comes from juce::Random
 * seeded by the caller, so a given seed and size always give the same texture. The only state
 * shared between threads is the mutex that serialises glyph layout.
 */
#include "Materials.h"
#include "base/SharedConstants.h"
#include "ui/kit/Fonts.h"
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
    // The factor between logical pixels and stored pixels; every conversion in this file
    // multiplies or divides by it.
    constexpr float scale = (float) artworkScale;
    constexpr float pi = juce::MathConstants<float>::pi;

    // Light falls from the top left, as on a desk lamp over the instrument.
    constexpr float lightAngleRadians = -2.36f;

    // Brushed metal: how far a streak moves the brightness at full grain, and how much of it
    // is fine per-pixel noise rather than the streak itself.
    constexpr float brushedStreakDepth = 0.16f;
    // At a brushedPixelNoise of 0.35, the noise term adds at most ±0.175 to a streak value that
    // lies between -2.2 and 2.2 before smoothing.
    constexpr float brushedPixelNoise = 0.35f;
    // With grain 1, each speckle pixel is shaded by a random amount within ±0.07.
    constexpr float speckleDepth = 0.07f;

    // Spun metal: the bow-tie highlight's sharpness, strength and the concentric grain's depth.
    constexpr float spunHighlightPower = 6.0f;
    // At the highlight's peak the disc is shaded 0.42 towards white, before the -0.12 base
    // darkening is added.
    constexpr float spunHighlightGain = 0.42f;
    // Each whole-pixel ring of radius shifts the shade by up to ±0.07.
    constexpr float spunRingDepth = 0.07f;

    // Legends: the offset of the dark drop under printed text and of the lit edge under engraved
    // text, in logical pixels.
    constexpr float legendDropOffset = 0.5f;
    // The lit edge sits 0.6 logical pixels below the engraved letters and shows only where the
    // letters do not cover it.
    constexpr float engravedEdgeOffset = 0.6f;

    // Glyph layout touches shared typefaces that load glyphs on first use.
    std::mutex& glyphLayoutLock()
    {
        // A function-local static is initialised once, even when several threads make the first
        // call, so every caller of textPath locks the same mutex.
        static std::mutex lock;
        return lock;
    }

    // Three box passes approximate a Gaussian; the radius is in stored pixels.
    void blurSingleChannel (juce::Image& mask, int radius)
    {
        // A radius below one stored pixel leaves the mask untouched.
        if (radius < 1)
            return;

        const int width = mask.getWidth(), height = mask.getHeight();
        juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
        // The blur uses three box passes, each 2 * boxRadius + 1 wide. For example, radius 6 gives
        // boxRadius 3 and a 7-pixel window, so the blur reaches about 3 * 3 = 9 pixels in total,
        // which is 1.5 times the radius.
        const int boxRadius = juce::jmax (1, radius / 2);
        // One buffer sized for the longer side is reused for every row and every column. `out`
        // holds each pass's result until it is copied back.
        std::vector<float> line ((size_t) juce::jmax (width, height)), out (line.size());

        // Blurs the first `length` entries of `line` in place.
        auto blurLine = [&] (int length)
        {
            for (int pass = 0; pass < 3; ++pass)
            {
                float sum = 0.0f;
                const float norm = 1.0f / (float) (2 * boxRadius + 1);

                // Primes the window for position 0. Indices outside the line are clamped, so the
                // edge value repeats past both ends instead of fading to zero.
                for (int i = -boxRadius; i <= boxRadius; ++i)
                    sum += line[(size_t) juce::jlimit (0, length - 1, i)];

                // A running sum: each step writes the current window's average, then slides the
                // window by adding the entry that enters and subtracting the one that leaves. Each
                // pass therefore costs the same whatever the radius.
                for (int i = 0; i < length; ++i)
                {
                    out[(size_t) i] = sum * norm;
                    sum += line[(size_t) juce::jlimit (0, length - 1, i + boxRadius + 1)];
                    sum -= line[(size_t) juce::jlimit (0, length - 1, i - boxRadius)];
                }

                // The next pass must read this pass's output, not its input.
                std::copy (out.begin(), out.begin() + length, line.begin());
            }
        };

        // The blur is separable, so every row is blurred and then every column. Values are rounded
        // to bytes between the two directions.
        for (int y = 0; y < height; ++y)
        {
            // For a SingleChannel image the first byte of each pixel is its only value, the
            // coverage.
            for (int x = 0; x < width; ++x)
                line[(size_t) x] = *data.getPixelPointer (x, y);

            blurLine (width);

            for (int x = 0; x < width; ++x)
                *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (line[(size_t) x]));
        }

        for (int x = 0; x < width; ++x)
        {
            for (int y = 0; y < height; ++y)
                line[(size_t) y] = *data.getPixelPointer (x, y);

            blurLine (height);

            for (int y = 0; y < height; ++y)
                *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (line[(size_t) y]));
        }
    }

    // The stored-pixel box that covers a logical area, snapped so that images drawn into it map
    // one to one onto the frame's pixels.
    juce::Rectangle<float> snapToPixels (juce::Rectangle<float> area)
    {
        // Left and top are floored and right and bottom are ceiled, so the box always contains the
        // area. For example, if scale were 2, an x of 1.3 becomes floor(2.6) / 2 = 1.0 and a right
        // edge of 4.1 becomes ceil(8.2) / 2 = 4.5.
        const auto left = std::floor (area.getX() * scale) / scale;
        const auto top = std::floor (area.getY() * scale) / scale;
        const auto right = std::ceil (area.getRight() * scale) / scale;
        const auto bottom = std::ceil (area.getBottom() * scale) / scale;
        return { left, top, right - left, bottom - top };
    }

    juce::Image makeImage (juce::Rectangle<float> snapped, juce::Image::PixelFormat format)
    {
        // The image is at least 1 x 1 even for an empty area. It is created cleared, so anything
        // left unpainted stays transparent.
        return juce::Image (format, juce::jmax (1, juce::roundToInt (snapped.getWidth() * scale)),
                            juce::jmax (1, juce::roundToInt (snapped.getHeight() * scale)), true,
                            juce::SoftwareImageType());
    }

    juce::uint8 shadeChannel (juce::uint8 value, float amount)
    {
        const float v = (float) value;
        // A positive amount moves the channel that fraction of the way to 255; a negative one
        // scales it towards 0. For example, value 100 with 0.5 gives 100 + 155 * 0.5 = 177.5,
        // rounded to 178, and with -0.5 gives 50.
        const float shaded = amount >= 0.0f ? v + (255.0f - v) * amount : v * (1.0f + amount);
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (shaded));
    }

    void setPixel (juce::Image::BitmapData& data, int x, int y, juce::Colour colour)
    {
        // Writes through a PixelARGB pointer, so it is only used on ARGB images. getPixelARGB
        // supplies the premultiplied form JUCE stores, so partially transparent colours such as
        // the disc's anti-aliased edge are written correctly.
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
        pixel->set (colour.getPixelARGB());
    }
}

//==================================================================================================
juce::Colour Materials::green()       { return SharedColours::green; }
juce::Colour Materials::darkGreen()   { return SharedColours::darkGreen; }
juce::Colour Materials::cream()       { return juce::Colour (236, 228, 206); }
juce::Colour Materials::panelDark()   { return juce::Colour (40, 40, 39); }
juce::Colour Materials::aluminium()   { return juce::Colour (192, 191, 186); }
juce::Colour Materials::ledGreen()    { return juce::Colour (118, 226, 98); }
juce::Colour Materials::ledRed()      { return juce::Colour (255, 52, 30); }
juce::Colour Materials::ledAmber()    { return juce::Colour (255, 181, 22); }

juce::Colour Materials::shade (juce::Colour colour, float amount)
{
    // Clamping keeps both branches of shadeChannel within 0 to 255 and leaves alpha unchanged.
    amount = juce::jlimit (-1.0f, 1.0f, amount);
    return juce::Colour (shadeChannel (colour.getRed(), amount), shadeChannel (colour.getGreen(), amount),
                         shadeChannel (colour.getBlue(), amount), colour.getAlpha());
}

//==================================================================================================
void Materials::paintFrames (juce::Image& strip, const ArtworkEntry& entry,
                             const std::function<void (juce::Graphics&, int)>& paintFrame)
{
    // Frames are stacked vertically, one frameHeight of stored rows each, so the strip must be at
    // least frames * frameHeight tall.
    const int frameWidth = entry.width * artworkScale;
    const int frameHeight = entry.height * artworkScale;

    for (int frame = 0; frame < entry.frames; ++frame)
    {
        // A fresh context per frame keeps the previous frame's clip and transform from
        // accumulating.
        juce::Graphics g (strip);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The clip is set in stored pixels before the transform, so painting past the logical
        // frame cannot spill into a neighbouring frame.
        g.reduceClipRegion (0, frame * frameHeight, frameWidth, frameHeight);
        // Maps a logical point (x, y) to (x * scale, y * scale + frame * frameHeight). For
        // example, frame 2 starts at stored row 2 * frameHeight.
        g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, (float) (frame * frameHeight)));
        paintFrame (g, frame);
    }
}

// Unlike paintFrames there is no clip; the whole image is the canvas.
void Materials::paintStill (juce::Image& image, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
}

//==================================================================================================
juce::Font Materials::font (float height, bool bold)
{
    return juce::Font (bold ? Fonts::getSansBold() : Fonts::getSansRegular()).withHeight (height);
}

juce::Path Materials::textPath (const juce::String& text, const juce::Font& font,
                                juce::Rectangle<float> area, juce::Justification justification,
                                float tracking)
{
    juce::Path path;
    // The lock covers both layout and path creation and is released when the function returns.
    const std::lock_guard<std::mutex> lock (glyphLayoutLock());
    juce::GlyphArrangement glyphs;
    // Tracking becomes extra kerning. Text is limited to one line and, when too long for the area,
    // is squeezed horizontally to no less than 70% of its normal width.
    glyphs.addFittedText (font.withExtraKerningFactor (tracking), text, area.getX(), area.getY(),
                          area.getWidth(), area.getHeight(), justification, 1, 0.7f);
    glyphs.createPath (path);
    return path;
}

void Materials::drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                          juce::Rectangle<float> area, juce::Justification justification, float tracking)
{
    // Fills with whatever colour or gradient the caller has set on the context.
    g.fillPath (textPath (text, font, area, justification, tracking));
}

void Materials::drawLegend (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                            juce::Rectangle<float> area, juce::Justification justification,
                            juce::Colour colour, float tracking)
{
    // The outline is laid out once and filled twice: first the dark drop, 0.5 px lower, then the
    // text over it, so only a thin dark edge shows beneath the letters.
    const auto path = textPath (text, font, area, justification, tracking);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, legendDropOffset));
    g.setColour (colour);
    g.fillPath (path);
}

void Materials::drawEngraved (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                              juce::Rectangle<float> area, juce::Justification justification,
                              juce::Colour colour, float tracking)
{
    // Same order as drawLegend, but the under-layer is white, so the letters read as cut into the
    // metal with a lit lower edge.
    const auto path = textPath (text, font, area, justification, tracking);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, engravedEdgeOffset));
    g.setColour (colour);
    g.fillPath (path);
}

//==================================================================================================
void Materials::drawShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                            float blurRadius, juce::Point<float> offset)
{
    // An empty shape has no bounds to build a mask from, so nothing is drawn.
    if (shape.isEmpty())
        return;

    // The margin of 1.5 * blurRadius + 1 matches the reach of the three box passes (about 1.5
    // times the radius), so the blurred edge is not cut off at the mask's border. For example, a
    // blur of 2 gives a margin of 4 logical pixels.
    const auto area = snapToPixels (shape.getBounds().translated (offset.x, offset.y).expanded (blurRadius * 1.5f + 1.0f));
    auto mask = makeImage (area, juce::Image::SingleChannel);

    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        // The shape is moved into the mask's own coordinates (offset included) and then scaled to
        // stored pixels.
        mg.fillPath (shape, juce::AffineTransform::translation (offset.x - area.getX(), offset.y - area.getY())
                                .scaled (scale));
    }

    // The blur radius is converted to stored pixels to match the mask.
    blurSingleChannel (mask, juce::roundToInt (blurRadius * scale));
    g.setColour (colour);
    // The true flag makes the single-channel mask act as alpha for the current colour. The
    // transform maps stored pixels back to logical ones at the area's corner.
    g.drawImageTransformed (mask, juce::AffineTransform::scale (1.0f / scale).translated (area.getX(), area.getY()), true);
}

void Materials::drawInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour,
                                 float blurRadius, juce::Point<float> offset)
{
    // Builds a large rectangle with the shape inside it. Even-odd filling turns this into
    // everything around the shape, whose blurred shadow bleeds inward. The expansion keeps the
    // rectangle's outer edge far enough away that its own shadow never reaches the shape.
    juce::Path surround;
    surround.addRectangle (shape.getBounds().expanded (blurRadius * 3.0f + std::abs (offset.x) + std::abs (offset.y) + 2.0f));
    surround.addPath (shape);
    surround.setUsingNonZeroWinding (false);

    // The clip restricts the shadow to the inside of the shape; the saved state restores the
    // caller's clip afterwards.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    drawShadow (g, surround, colour, blurRadius, offset);
}

void Materials::drawBevel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                           float lightAlpha, float darkAlpha, bool sunken, float width)
{
    const auto light = juce::Colours::white.withAlpha (lightAlpha);
    const auto dark = juce::Colours::black.withAlpha (darkAlpha);
    // Both x coordinates are 0, so the gradient is purely vertical, from the area's top to its
    // bottom. Raised bevels are light at the top; sunken ones are dark at the top.
    juce::ColourGradient gradient (sunken ? dark : light, 0.0f, area.getY(),
                                   sunken ? light : dark, 0.0f, area.getBottom(), false);
    // The transparent band between 45% and 55% leaves the sides of the rim unlit.
    gradient.addColour (0.45, juce::Colours::transparentBlack);
    gradient.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (gradient);
    // The stroke is inset by half its width so it stays inside the area, and the corner radius
    // shrinks by the same amount without going below 0.
    g.drawRoundedRectangle (area.reduced (width * 0.5f), juce::jmax (0.0f, cornerRadius - width * 0.5f), width);
}

void Materials::drawWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                          juce::Colour fill, float depth)
{
    juce::Path well;
    well.addRoundedRectangle (area, cornerRadius);
    g.setColour (fill);
    g.fillPath (well);
    // Depth scales both the blur and the downward shift. For example, depth 1 gives a blur of 1.6
    // and an offset of 1.2 logical pixels.
    drawInnerShadow (g, well, juce::Colours::black.withAlpha (0.85f), 1.6f * depth, { 0.0f, 1.2f * depth });
    // A sunken bevel just outside the well is dark at the top and light at the bottom, giving the
    // lit lower lip.
    drawBevel (g, area.expanded (0.5f), cornerRadius + 0.5f, 0.16f, 0.5f, true, 0.8f);
}

//==================================================================================================
void Materials::fillBrushed (juce::Graphics& g, const juce::Path& shape, juce::Colour base,
                             float grain, juce::uint32 seed, bool vertical)
{
    const auto area = snapToPixels (shape.getBounds());
    auto texture = makeImage (area, juce::Image::ARGB);
    const int width = texture.getWidth(), height = texture.getHeight();
    // There is one streak per row for horizontal grain, or one per column for vertical grain.
    const int across = vertical ? width : height;
    juce::Random random ((juce::int64) seed);

    // Each streak line gets its own strength, plus a phase and rate for the slow waviness along
    // its length.
    std::vector<float> streak ((size_t) across), phase ((size_t) across), rate ((size_t) across);

    for (int i = 0; i < across; ++i)
    {
        // Now and then a deeper scratch, as real brushing leaves.
        const float scratch = random.nextFloat() < 0.04f ? 2.2f : 1.0f;
        streak[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * scratch;
        phase[(size_t) i] = random.nextFloat() * 2.0f * pi;
        // Between 0.002 and 0.022 radians per stored pixel, so each streak's brightness drifts
        // over hundreds of pixels.
        rate[(size_t) i] = 0.002f + 0.02f * random.nextFloat();
    }

    std::vector<float> smoothed (streak);

    // A [1/4, 1/2, 1/4] smoothing blends neighbouring streaks. The first and last keep their raw
    // values, and with fewer than three lines nothing is smoothed.
    for (int i = 1; i + 1 < across; ++i)
        smoothed[(size_t) i] = 0.25f * streak[(size_t) i - 1] + 0.5f * streak[(size_t) i] + 0.25f * streak[(size_t) i + 1];

    {
        juce::Image::BitmapData data (texture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // c selects the streak line and a is the position along it.
                const int c = vertical ? x : y;
                const int a = vertical ? y : x;
                // The wave keeps each streak between 30% and 100% of its strength along its
                // length.
                const float wave = 0.65f + 0.35f * std::sin ((float) a * rate[(size_t) c] + phase[(size_t) c]);
                // For example, with a smoothed streak of 0.5, a full wave and no noise, the value
                // is 0.5; at grain 1 that shades the pixel 0.16 * 0.5 = 0.08 towards white. The
                // random generator is advanced per pixel, so the texture depends on the seed and
                // on the image size.
                const float value = smoothed[(size_t) c] * wave + (random.nextFloat() - 0.5f) * brushedPixelNoise;
                setPixel (data, x, y, shade (base, grain * brushedStreakDepth * value));
            }
        }
    }

    // The texture fills the snapped bounding box, so it is clipped to the shape before drawing.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    drawPixelImage (g, texture, area.getPosition());
}

void Materials::fillSpeckled (juce::Graphics& g, const juce::Path& shape, juce::Colour base,
                              float grain, juce::uint32 seed)
{
    const auto area = snapToPixels (shape.getBounds());
    auto texture = makeImage (area, juce::Image::ARGB);
    juce::Random random ((juce::int64) seed);

    {
        juce::Image::BitmapData data (texture, juce::Image::BitmapData::writeOnly);

        // Each pixel is independent noise, with no streaks or smoothing.
        for (int y = 0; y < texture.getHeight(); ++y)
            for (int x = 0; x < texture.getWidth(); ++x)
                setPixel (data, x, y, shade (base, grain * speckleDepth * (random.nextFloat() * 2.0f - 1.0f)));
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    drawPixelImage (g, texture, area.getPosition());
}

juce::Image Materials::spunDisc (float diameter, juce::Colour base, juce::uint32 seed)
{
    // The side length is at least 2 stored pixels, rounded up to hold the whole diameter.
    const int size = juce::jmax (2, (int) std::ceil (diameter * scale));
    juce::Image disc (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    const float radius = diameter * scale * 0.5f;
    const float centre = (float) size * 0.5f;
    juce::Random random ((juce::int64) seed);

    // There is one random grain value per whole-pixel distance from the centre, which gives the
    // concentric rings. The index is clamped to size, so corner pixels beyond the table reuse its
    // last usable entry.
    std::vector<float> rings ((size_t) size + 2);

    for (auto& ring : rings)
        ring = random.nextFloat() * 2.0f - 1.0f;

    juce::Image::BitmapData data (disc, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float dx = (float) x + 0.5f - centre;
            const float dy = (float) y + 0.5f - centre;
            const float r = std::sqrt (dx * dx + dy * dy);
            // The edge is anti-aliased over one pixel: coverage is 1 inside radius - 0.5 and falls
            // linearly to 0 at radius + 0.5.
            const float coverage = juce::jlimit (0.0f, 1.0f, radius + 0.5f - r);

            if (coverage <= 0.0f)
                continue;

            const float angle = std::atan2 (dy, dx);
            // |cos| peaks both towards the light and directly opposite it, which forms the two
            // lobes of the bow tie. Raising it to the sixth power narrows them; 90 degrees off the
            // light the highlight is 0.
            const float highlight = std::pow (std::abs (std::cos (angle - lightAngleRadians)), spunHighlightPower);
            const float ring = rings[(size_t) juce::jlimit (0, size, (int) r)];
            // dy / radius runs from -1 at the top to 1 at the bottom, so the top is lifted by 0.12
            // and the bottom darkened by 0.12.
            const float falloff = -0.12f * dy / radius;
            // For example, at the centre on a highlight lobe with zero ring grain the shade is
            // 0.42 - 0.12 = 0.30 towards white; between the lobes it is 0.12 darker.
            const auto colour = shade (base, spunHighlightGain * highlight - 0.12f + spunRingDepth * ring + falloff);
            setPixel (data, x, y, colour.withMultipliedAlpha (coverage));
        }
    }

    return disc;
}

void Materials::drawPixelImage (juce::Graphics& g, const juce::Image& image, juce::Point<float> topLeft, float opacity)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    // The false flag draws the image's own colours. Scaling by 1/scale maps stored texels back to
    // logical size, so an image placed at a snapped corner lines up with the stored grid.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (topLeft.x, topLeft.y), false);
}

void Materials::drawPixelImageCentred (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre)
{
    // Half the image's size in logical pixels is its stored size divided by 2 * scale.
    drawPixelImage (g, image, centre - juce::Point<float> ((float) image.getWidth(), (float) image.getHeight()) / (2.0f * scale));
}

void Materials::fillWood (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 seed)
{
    const auto snapped = snapToPixels (area);
    auto texture = makeImage (snapped, juce::Image::ARGB);
    const int width = texture.getWidth(), height = texture.getHeight();
    juce::Random random ((juce::int64) seed);
    const juce::Colour wood (112, 66, 36);

    // One random fibre value per column draws streaks running down the strip.
    std::vector<float> fibre ((size_t) width);

    for (auto& f : fibre)
        f = random.nextFloat() * 2.0f - 1.0f;

    // A random phase gives each seed a different pattern of rings.
    const float ringPhase = random.nextFloat() * 10.0f;

    {
        juce::Image::BitmapData data (texture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const float across = (float) x / (float) juce::jmax (1, width - 1);
                // Growth rings drift slowly across the strip as the board's grain wanders.
                const float rings = std::sin (((float) x + 4.0f * std::sin ((float) y * 0.013f + ringPhase)) * 1.3f
                                              + (float) y * 0.004f);
                // The edges are darkened with a cubic curve to suggest a rounded board. For
                // example, across 0 or 1 gives -0.35, across 0.25 gives -0.35 * 0.125 ≈ -0.044,
                // and the middle gives 0.
                const float roundEdge = -0.35f * std::pow (std::abs (across * 2.0f - 1.0f), 3.0f);
                const float value = 0.10f * rings + 0.07f * fibre[(size_t) x] + roundEdge
                                  + (random.nextFloat() - 0.5f) * 0.05f;
                setPixel (data, x, y, shade (wood, value));
            }
        }
    }

    // The texture is drawn without a clip, so it can extend up to one stored pixel beyond `area`
    // where snapping enlarged it.
    drawPixelImage (g, texture, snapped.getPosition());

    // A varnished sheen along the rounded edge.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), area.getX(), 0.0f,
                                juce::Colours::white.withAlpha (0.0f), area.getRight(), 0.0f, false);
    // The sheen is transparent at both sides and peaks at 16% white 35% of the way across.
    sheen.addColour (0.35, juce::Colours::white.withAlpha (0.16f));
    g.setGradientFill (sheen);
    g.fillRect (area);
}

//==================================================================================================
void Materials::drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    // The countersink's dark ring.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A slightly larger dark ellipse beneath the head forms the countersink.
    g.fillEllipse (head.expanded (0.7f));

    // The metal gradient runs diagonally, light at the top left and dark at the bottom right,
    // matching the lighting elsewhere.
    juce::ColourGradient metal (juce::Colour (226, 225, 220), head.getX(), head.getY(),
                                juce::Colour (92, 92, 90), head.getRight(), head.getBottom(), false);
    g.setGradientFill (metal);
    g.fillEllipse (head);

    juce::Path slot;
    // The slot is built around the origin, 1.7 radii long and 0.32 thick, so the rotation turns it
    // about its own middle before it is moved to the centre.
    slot.addRectangle (-radius * 0.85f, -radius * 0.16f, radius * 1.7f, radius * 0.32f);
    const auto placement = juce::AffineTransform::rotation (slotAngle).translated (centre.x, centre.y);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // A pale copy 0.35 lower is drawn first, so a lit edge shows under the dark slot.
    g.fillPath (slot, placement.translated (0.0f, 0.35f));
    g.setColour (juce::Colour (30, 30, 30));
    g.fillPath (slot, placement);
}

void Materials::drawLed (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit)
{
    const auto lens = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (lens.expanded (0.6f));

    if (lit)
    {
        juce::Path halo;
        halo.addEllipse (lens);
        // The halo is a zero-offset blurred shadow in the LED colour. It is drawn before the dome,
        // so only the glow outside the lens stays visible.
        drawShadow (g, halo, colour.withAlpha (0.85f), radius * 1.6f);

        // A radial gradient with its hot spot up and to the left of the centre, where the colour
        // is 75% towards white, reaching the plain colour at the lens's lower-right corner.
        juce::ColourGradient dome (shade (colour, 0.75f), centre.x - radius * 0.25f, centre.y - radius * 0.3f,
                                   colour, lens.getRight(), lens.getBottom(), true);
        g.setGradientFill (dome);
        g.fillEllipse (lens);
    }
    else
    {
        // The unlit glass is desaturated by 40% and runs from 55% darker at the top to 82% darker
        // at the bottom.
        juce::ColourGradient glass (shade (colour.withSaturation (colour.getSaturation() * 0.6f), -0.55f),
                                    centre.x, centre.y - radius, shade (colour, -0.82f), centre.x, centre.y + radius, false);
        g.setGradientFill (glass);
        g.fillEllipse (lens);
    }

    // A specular highlight in the upper left, stronger when the LED is lit.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.3f));
    g.fillEllipse (juce::Rectangle<float> (radius * 0.8f, radius * 0.55f)
                       .withCentre (centre.translated (-radius * 0.25f, -radius * 0.45f)));
}

void Materials::drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius,
                               float outerRadius, int ticks, bool bipolar, juce::Colour colour)
{
    constexpr float startDegrees = -135.0f, spanDegrees = 270.0f;
    const float longer = (outerRadius - innerRadius) * 0.6f;

    for (int i = 0; i < ticks; ++i)
    {
        // Ticks are spread evenly over 270 degrees. For example, 11 ticks sit 27 degrees apart,
        // and for a bipolar scale index 11 / 2 = 5 falls at 0 degrees, straight up.
        const float angle = juce::degreesToRadians (startDegrees + spanDegrees * (float) i / (float) (ticks - 1));
        const bool major = i == 0 || i == ticks - 1 || (bipolar && i == ticks / 2);
        // Major ticks extend past outerRadius by 60% of the gap between the inner and outer
        // radius.
        const float outer = outerRadius + (major ? longer : 0.0f);
        // Angles run clockwise from the top in y-down coordinates: 0 points to (0, -1), upward,
        // and 90 degrees to (1, 0), rightward.
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        juce::Path tick;
        tick.startNewSubPath (centre + direction * innerRadius);
        tick.lineTo (centre + direction * outer);
        // Minor ticks are drawn at 75% alpha and thinner than major ones.
        g.setColour (colour.withMultipliedAlpha (major ? 1.0f : 0.75f));
        g.strokePath (tick, juce::PathStrokeType (major ? 0.9f : 0.7f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
}
