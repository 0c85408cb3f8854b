#pragma once

#include <juce_graphics/juce_graphics.h>
#include <memory>
#include <unordered_map>

/**
    The process-wide cache of the interface's images, shared by every editor of every instance.
*/
class GUIAssets
{
public:
    GUIAssets();

    /** The process-wide cache: created on first use, destroyed with the last holder. Any thread. */
    static std::shared_ptr<GUIAssets> getInstance();

private:
    std::unordered_map<juce::String, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE (GUIAssets)
};
