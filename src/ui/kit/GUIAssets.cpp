#include "GUIAssets.h"
#include "platform/PlatformPaths.h"
#include "base/SharedInstance.h"

namespace
{
    constexpr float maxLoadFactor = 1.0f;

    // Reads one entry of the archive by its exact name. The entry is copied into memory first:
    // format detection rewinds the stream for every format it tries, which a deflated zip entry
    // can only do by decompressing again from the start.
    juce::Image readImageFromArchive (const juce::String& name)
    {
        const auto archiveFile = PlatformPaths::getResourceArchive();
        if (! archiveFile.existsAsFile())
            return {};

        juce::ZipFile archive (archiveFile);
        const auto index = archive.getIndexOfFileName (name, false);
        if (index < 0)
            return {};

        const std::unique_ptr<juce::InputStream> entry (archive.createStreamForEntry (index));
        if (entry == nullptr)
            return {};

        juce::MemoryBlock data;
        entry->readIntoMemoryBlock (data);
        if (data.isEmpty())
            return {};

        return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    }
}

GUIAssets::GUIAssets()
{
    images.max_load_factor (maxLoadFactor);
}

std::shared_ptr<GUIAssets> GUIAssets::getInstance()
{
    return SharedInstance<GUIAssets>::get();
}

juce::Image GUIAssets::getImage (const juce::String& name)
{
    const auto cache = getInstance();
    return cache->loadImage (name);
}

juce::Image GUIAssets::loadImage (const juce::String& name)
{
    if (const auto found = images.find (name); found != images.end())
        return found->second;

    auto image = readImageFromArchive (name);
    if (image.isValid())
        images.emplace (name, image);

    return image;
}
