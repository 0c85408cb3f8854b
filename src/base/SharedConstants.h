#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

/** Names, extensions, identifiers and colours that the whole program shares. */
namespace SharedConstants
{
    /** The built-in pack of factory patches; the first start loads the default patch from it. */
    inline const juce::String builtInPackName { "Spoolwick Presets" };

    /** Cratekit pack archives. */
    inline const juce::String crateKitFileExtension { ".cratekit" };

    /** Patch files. */
    inline const juce::String patchFileExtension { ".spool" };

    /** The patch loaded from the built-in pack when the host never set a state. */
    inline const juce::String defaultPatchName { "Humvale" };

    /** The folder of the factory content: scanned for packs and the default "path" preference.
        On Linux it lives inside the plug-in's bundle (see PlatformPaths). Any thread. */
    juce::String systemPresetFolderPath();

    /** The texts of the ten "delay_time_synced" values, index 0 to 9. */
    inline const std::array<juce::String, 10> delaySyncNoteNames {
        "1/32", "1/16", "1/8T", "1/8", "3/16", "1/4", "3/8", "2/4", "3/4", "4/4"
    };
}

/** Identifiers of the pack registry's patch and sample trees and of the windows that browse them. */
namespace IDs
{
    inline const juce::Identifier Patches { "Patches" };
    inline const juce::Identifier Samples { "Samples" };
    inline const juce::Identifier Folder { "Folder" };
    inline const juce::Identifier Patch { "Patch" };
    inline const juce::Identifier Sample { "Sample" };
    inline const juce::Identifier id { "id" };
    inline const juce::Identifier folderName { "folderName" };
    inline const juce::Identifier name { "name" };
    inline const juce::Identifier filename { "filename" };
    inline const juce::Identifier path { "path" };
    inline const juce::Identifier entry { "entry" };
    inline const juce::Identifier packID { "packID" };
    inline const juce::Identifier formatVersion { "formatVersion" };
    inline const juce::Identifier isFormatSupported { "isFormatSupported" };
}

/** The four colours of the look-and-feels and drawing. */
namespace SharedColours
{
    inline const juce::Colour green { (juce::uint8) 100, (juce::uint8) 164, (juce::uint8) 91, (juce::uint8) 255 };
    inline const juce::Colour darkGreen { (juce::uint8) 34, (juce::uint8) 54, (juce::uint8) 30, (juce::uint8) 255 };
    inline const juce::Colour translucentWhite { (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 204 };
    inline const juce::Colour black { (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 255 };
}
