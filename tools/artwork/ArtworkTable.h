#pragma once

#include <array>
#include <string_view>

/**
    Every image of the resource archive "Resources.dat": its entry name, its size as the interface
    shows it (logical pixels, one frame) and its number of frames.

    The archive stores each image at artworkScale times this size; a filmstrip stacks its frames
    from top to bottom, so its pixel height is frames x height x artworkScale. The sizes follow
    the places where the interface draws each image (the editor's base frame is 950 x 679 with a
    29-pixel menu bar); widgets take their size from their image, halving its pixels.
*/
struct ArtworkEntry
{
    std::string_view name;  // the archive entry, exactly as the interface asks for it
    int width;              // logical pixels of one frame
    int height;             // logical pixels of one frame
    int frames;             // frames stacked top to bottom, 1 for a still image
};

/** Pixels per logical pixel of every stored image. */
inline constexpr int artworkScale = 2;

/** The largest side of a stored image, in pixels (the usual OpenGL texture limit). */
inline constexpr int maxArtworkSidePixels = 16384;

inline constexpr std::array<ArtworkEntry, 88> artworkTable {{
    // On-screen keyboard
    { "KeyShadow.png",               950,  12,   1 },

    // Instrument face: backgrounds, panels and glass
    { "Panel.png",                   950, 650,   1 },
    { "Panel_Standalone.png",        950, 650,   1 },
    { "TrimmerPanel.png",            350,  96,   1 },
    { "LumaframeBG_Pixels.png",      954, 450,   1 },
    { "DelayDisplayDark.png",         56,  28,   1 },
    { "LEDShine.png",                 11, 104,   1 },
    { "FXLEDShine.png",               12,  43,   1 },
    { "TapeShine.png",               245, 148,   1 },

    // Instrument face: knobs
    { "BigKnob_127frames.png",        64,  64, 127 },
    { "SmallKnob_127frames.png",      48,  48, 127 },
    { "YellowFXKnob_127frames.png",   52,  52, 127 },
    { "OrangeFXKnob_127frames.png",   52,  52, 127 },
    { "GreenFXKnob_127frames.png",    52,  52, 127 },
    { "BlueFXKnob_127frames.png",     52,  52, 127 },
    { "Potentiometer.png",            28,  28, 127 },
    { "Trimmer.png",                  20,  20, 127 },

    // Instrument face: buttons, switch and fader caps
    { "OnOffFX.png",                  26,  22,   3 },
    { "SyncButton.png",               20,  16,   3 },
    { "SyncButtonDark.png",           20,  16,   3 },
    { "AutoFade.png",                 30,  30,   3 },
    { "RTZ.png",                      40,  22,   3 },
    { "L1.png",                       23,  21,   3 },
    { "L2.png",                       23,  21,   3 },
    { "L3.png",                       23,  21,   3 },
    { "Set1.png",                     23,  20,   3 },
    { "Set2.png",                     23,  20,   3 },
    { "Set3.png",                     23,  20,   3 },
    { "RTZon_Key.png",                34,  24,   3 },
    { "RTZonBar.png",                 34,  24,   3 },
    { "ShowKeyboard.png",             34,  24,   3 },
    { "SwitchCap.png",                28,  17,   1 },
    { "RedFaderCap.png",              36,  35,   1 },

    // Cassette artwork: fifteen label designs of exactly 442 x 282 stored pixels
    { "Tape01.png",                  221, 141,   1 },
    { "Tape02.png",                  221, 141,   1 },
    { "Tape03.png",                  221, 141,   1 },
    { "Tape04.png",                  221, 141,   1 },
    { "Tape05.png",                  221, 141,   1 },
    { "Tape06.png",                  221, 141,   1 },
    { "Tape07.png",                  221, 141,   1 },
    { "Tape08.png",                  221, 141,   1 },
    { "Tape09.png",                  221, 141,   1 },
    { "Tape10.png",                  221, 141,   1 },
    { "Tape11.png",                  221, 141,   1 },
    { "Tape12.png",                  221, 141,   1 },
    { "Tape13.png",                  221, 141,   1 },
    { "Tape14.png",                  221, 141,   1 },
    { "Tape15.png",                  221, 141,   1 },

    // Menu bar
    { "MenuBG_NoLogo.png",           950,  29,   1 },
    { "MidiLearnBG.png",             950,  29,   1 },
    { "Hamburger_2frames.png",        24,  16,   2 },
    { "Undo_2frames.png",             40,  21,   2 },
    { "Redo_2frames.png",             40,  21,   2 },
    { "Library_2frames.png",          78,  21,   2 },
    { "NavPrev_2frames.png",          12,  21,   2 },
    { "NavNext_2frames.png",          12,  21,   2 },
    { "Load_2frames.png",             58,  21,   2 },
    { "Save_2frames.png",             58,  21,   2 },
    { "Monitor_2frames.png",          90,  16,   2 },
    { "TapeEditor_2frames.png",       90,  16,   2 },

    // Transport keys
    { "TransportAuto.png",            33,  34,   3 },
    { "TransportStop.png",            33,  34,   3 },
    { "TransportPlay.png",            33,  34,   3 },
    { "TransportRW.png",              33,  34,   3 },
    { "TransportFFW.png",             33,  34,   3 },
    { "TransportRev.png",             33,  34,   3 },
    { "TransportRec.png",             33,  34,   3 },

    // Cassette window: counter and reels
    { "Display_Numbers.png",          20,  30,  11 },
    { "SmallDisplay_Numbers.png",     18,  30,  11 },
    { "DisplayDot.png",                6,   6,   1 },
    { "DisplayDots.png",               6,  16,   1 },
    { "Wheels_144frames.png",         86,  56, 144 },
    { "WheelsBlur_24.png",            86,  56,  24 },

    // Track panel
    { "ARM_4frames.png",              34,  24,   4 },
    { "SoloButton_3frames.png",       30,  30,   3 },
    { "MuteButton_3frames.png",       30,  30,   3 },
    { "AF_Grey2_4frames.png",         30,  30,   4 },
    { "RedKnob_127frames.png",        46,  46, 127 },
    { "WhiteKnob_127frames.png",      46,  46, 127 },
    { "BlueKnob_127frames.png",       46,  46, 127 },
    { "BlackFaderCap.png",            36,  35,   1 },
    { "DriveShine.png",                8,   8,   1 },

    // Display pages
    { "LumaframeBG.png",             950, 450,   1 },
    { "MissingSamples_BG.png",       906, 300,   1 },
    { "Find_2frames.png",             72,  24,   2 },
    { "Remove_2frames.png",           72,  24,   2 },
    { "Close_2frames.png",            72,  24,   2 },

    // Tape editor: the repitch cursor, drawn for a scale factor of 2
    { "clockicon2_32x16_x2.png",      32,  16,   1 },
}};

/** The entry of that exact name, or nullptr. */
constexpr const ArtworkEntry* findArtwork (std::string_view name)
{
    for (const auto& entry : artworkTable)
        if (entry.name == name)
            return &entry;

    return nullptr;
}

/** The stored pixel size of an entry: the whole strip, all frames included. */
constexpr int artworkPixelWidth (const ArtworkEntry& entry)  { return entry.width * artworkScale; }
constexpr int artworkPixelHeight (const ArtworkEntry& entry) { return entry.height * entry.frames * artworkScale; }

static_assert ([] {
    for (const auto& entry : artworkTable)
        if (artworkPixelWidth (entry) > maxArtworkSidePixels || artworkPixelHeight (entry) > maxArtworkSidePixels)
            return false;
    return true;
}(), "every stored image must stay within the texture limit");

static_assert ([] {
    for (size_t i = 0; i < artworkTable.size(); ++i)
        for (size_t j = i + 1; j < artworkTable.size(); ++j)
            if (artworkTable[i].name == artworkTable[j].name)
                return false;
    return true;
}(), "entry names are unique");
