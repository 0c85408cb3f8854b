#pragma once

#include <juce_core/juce_core.h>

/**
    The one place that knows where Spoolwick's folders are on this system.

    On Linux the factory content (the resource archive and the built-in pack) lives inside the
    plug-in's own bundle, "Spoolwick.vst3/Contents/Resources" (the Standalone app: a "Resources"
    folder beside its executable), so that copying the bundle installs everything. The user's
    folders follow the XDG layout:

    | folder              | location                                       |
    |---------------------|------------------------------------------------|
    | preferences         | ~/.config/Tin Heron/Spoolwick/Spoolwick.prefs  |
    | application data    | ~/.local/share/Tin Heron/Spoolwick             |
    | recordings          | the user's music folder, then Spoolwick/Recordings |
    | recording scratch   | ~/.cache/Tin Heron/Spoolwick/Recording         |
    | trash               | ~/.local/share/Trash                           |

    Two environment variables move the folders, so that tests never touch the real home folder:
    - SPOOLWICK_ROOT: every user folder above (and the home folder used as the file choosers'
      start) moves under this folder: "config", "data", "music", "cache" and "home".
    - SPOOLWICK_RESOURCES: the factory content folder.

    All functions may be called from any thread; none creates a folder.
*/
struct PlatformPaths
{
    /** The environment variable that moves every user folder under one root. */
    static constexpr const char* rootVariable = "SPOOLWICK_ROOT";

    /** The environment variable that names the factory content folder. */
    static constexpr const char* resourcesVariable = "SPOOLWICK_RESOURCES";

    /** The user's preferences file. */
    static juce::File getPreferencesFile();

    /** The user's application-data folder ("Cratekits" and downloads live inside). */
    static juce::File getUserDataFolder();

    /** The user's music folder, under which take files are written. */
    static juce::File getUserMusicFolder();

    /** The user's own folder for the temporary files of recording passes (not shared with other
        users, unlike the system's temporary folder). */
    static juce::File getTemporaryRecordingFolder();

    /** The user's freedesktop trash ("Trash" in the XDG data folder; under SPOOLWICK_ROOT, in
        its "data" folder). */
    static juce::File getTrashFolder();

    /** The user's home folder, the first start folder of the file choosers. */
    static juce::File getUserHomeFolder();

    /** The folder of the factory content, scanned for the built-in pack. */
    static juce::File getFactoryContentFolder();

    /** The interface's resource archive, "Resources.dat" in the factory content folder. */
    static juce::File getResourceArchive();

    /** The folder of the module that holds this code: the plug-in's .so or the executable. */
    static juce::File getModuleFile();
};
