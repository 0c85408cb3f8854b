#pragma once

#include <juce_graphics/juce_graphics.h>
#include <memory>
#include <unordered_map>

/**
    The process-wide cache of the interface's images, shared by every editor of every instance.

    Each image is a PNG entry of the resource archive (PlatformPaths::getResourceArchive), read by
    its exact name on first use and kept for as long as the cache lives. The archive holds its art
    at twice the size at which the interface shows it; a name with "_" and a number before "frames"
    holds that many frames stacked from top to bottom.

    Every processor keeps the cache alive from its constructor to its destructor, so it lives from
    the first instance of the process to the last. The image map has no lock: images are asked for
    on the message thread only.
*/
class GUIAssets
{
public:
    /** An empty cache. Prefer getInstance(). */
    GUIAssets();

    /** The process-wide cache: created on first use, destroyed with the last holder. Any thread. */
    static std::shared_ptr<GUIAssets> getInstance();

    /** The image of that exact name (letter case counts) from the process-wide cache, read from
        the archive on a miss; a null image when the archive or the entry is missing or does not
        decode. Copies share the cached pixels. Message thread. */
    static juce::Image getImage (const juce::String& name);

    /** The cached look-up behind getImage, on this cache. A miss is not remembered: the next
        request for a missing name reads the archive again. Message thread. */
    juce::Image loadImage (const juce::String& name);

private:
    std::unordered_map<juce::String, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE (GUIAssets)
};
