/*
 * Works out each of the program's folders from the environment. When the root variable holds an
 * absolute path, every user folder becomes a fixed child of it; otherwise the XDG variables or
 * JUCE's special locations are used. The factory content folder comes from the resources variable,
 * or else from where the running module sits. Nothing is created, and each call reads the
 * environment again, so a variable changed later takes effect on the next call.
 */
#include "PlatformPaths.h"

namespace
{
    const juce::String companyFolder { "Tin Heron" };
    const juce::String productFolder { "Spoolwick" };

    juce::File fromEnvironment (const char* name)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        // An empty or relative value counts as unset and yields the default File, which every
        // caller tests against juce::File().
        return juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();
    }

    juce::File testRoot()
    {
        return fromEnvironment (PlatformPaths::rootVariable);
    }

    // XDG base folders, with their documented fall-backs when the variable is unset or relative.
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        const auto fromVariable = fromEnvironment (variable);
        if (fromVariable != juce::File())
            return fromVariable;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
    }
}

juce::File PlatformPaths::getPreferencesFile()
{
    const auto root = testRoot();
    // With the root "/tmp/t", this gives "/tmp/t/config", then the company and product folders,
    // then the prefs file.
    const auto base = root != juce::File() ? root.getChildFile ("config") : xdgFolder ("XDG_CONFIG_HOME", ".config");
    return base.getChildFile (companyFolder).getChildFile (productFolder).getChildFile ("Spoolwick.prefs");
}

juce::File PlatformPaths::getUserDataFolder()
{
    const auto root = testRoot();
    const auto base = root != juce::File() ? root.getChildFile ("data") : xdgFolder ("XDG_DATA_HOME", ".local/share");
    return base.getChildFile (companyFolder).getChildFile (productFolder);
}

juce::File PlatformPaths::getUserMusicFolder()
{
    const auto root = testRoot();
    return root != juce::File() ? root.getChildFile ("music")
                                : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

juce::File PlatformPaths::getTemporaryRecordingFolder()
{
    const auto root = testRoot();
    const auto base = root != juce::File() ? root.getChildFile ("cache") : xdgFolder ("XDG_CACHE_HOME", ".cache");
    return base.getChildFile (companyFolder).getChildFile (productFolder).getChildFile ("Recording");
}

juce::File PlatformPaths::getTrashFolder()
{
    const auto root = testRoot();
    // The trash takes the data base without the company and product folders, because it is the
    // desktop's shared trash, not a private one.
    const auto base = root != juce::File() ? root.getChildFile ("data") : xdgFolder ("XDG_DATA_HOME", ".local/share");
    return base.getChildFile ("Trash");
}

juce::File PlatformPaths::getUserHomeFolder()
{
    const auto root = testRoot();
    return root != juce::File() ? root.getChildFile ("home")
                                : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File PlatformPaths::getModuleFile()
{
    // On Linux JUCE finds this through dladdr, so inside a plug-in it is the plug-in's own .so.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File PlatformPaths::getFactoryContentFolder()
{
    const auto overridden = fromEnvironment (resourcesVariable);
    if (overridden != juce::File())
        return overridden;

    // A VST3 bundle on Linux: Spoolwick.vst3/Contents/<architecture>-linux/Spoolwick.so
    const auto module = getModuleFile();
    // Two levels up from the module: for "X.vst3/Contents/x86_64-linux/X.so", this is "Contents".
    const auto contents = module.getParentDirectory().getParentDirectory();
    if (contents.getFileName() == "Contents" && contents.getParentDirectory().hasFileExtension (".vst3"))
        return contents.getChildFile ("Resources");

    // This covers a Standalone executable or a module outside a bundle, whose resources sit beside
    // it.
    return module.getParentDirectory().getChildFile ("Resources");
}

juce::File PlatformPaths::getResourceArchive()
{
    // Only the path is built; whether the archive exists is left to the caller.
    return getFactoryContentFolder().getChildFile ("Resources.dat");
}
