#pragma once

/** The view panels of the editor, by number: the processor keeps which is shown and which overlay
    covers it, so a re-opened editor shows what the user left. */
namespace EditorView
{
    enum : int
    {
        none = 0,                ///< the instrument face alone
        tapeEditor = 1,
        crateKitFolders = 2,     ///< pack browser, user-folders page
        assignOutputs = 3,
        crateKitInstalled = 5,   ///< pack browser, installed page
        crateKitDownloads = 6,   ///< pack browser, downloads page
        saveCassette = 7,        ///< an overlay
        missingSamples = 8       ///< an overlay
    };
}
