/*
 * Resolves the factory content folder's full path through PlatformPaths.
 */
#include "SharedConstants.h"
#include "platform/PlatformPaths.h"

juce::String SharedConstants::systemPresetFolderPath()
{
    return PlatformPaths::getFactoryContentFolder().getFullPathName();
}
