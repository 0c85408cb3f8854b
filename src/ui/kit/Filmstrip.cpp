/*
 * Crops one frame's rows from the stacked strip and scales them into the area.
 */
#include "Filmstrip.h"

void Filmstrip::drawFrame (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity) const
{
    if (! image.isValid() || area.isEmpty())
        return;

    const auto frameHeight = getFrameHeight();
    // With 4 frames of 100 pixels, frame 7 clamps to 3 and reads from row 300; numFrames 0 clamps
    // every frame to 0.
    const auto sourceY = juce::jlimit (0, juce::jmax (0, numFrames - 1), frame) * frameHeight;
    const auto target = area.toNearestInt();

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 0, sourceY, getFrameWidth(), frameHeight);
}
