// Draws the interface's artwork and writes the resource archive.
//
//     spoolwick_artwork_tool <Resources.dat> [--preview <folder>]
//
// --preview also writes every image as a PNG file and a contact sheet into the folder.

#include "ArtworkArchive.h"
#include <iostream>

int main (int argc, char* argv[])
{
    const juce::StringArray arguments (argv + 1, argc - 1);

    if (arguments.isEmpty() || arguments[0].startsWith ("-"))
    {
        std::cerr << "usage: spoolwick_artwork_tool <Resources.dat> [--preview <folder>]\n";
        return 2;
    }

    auto result = [&]
    {
        std::vector<ArtworkArchive::Drawn> drawn;
        const auto drawing = ArtworkArchive::drawAll (drawn);
        const auto previewIndex = arguments.indexOf ("--preview");

        // The preview shows whatever was drawn, even when some image failed.
        if (previewIndex >= 0)
            if (const auto preview = ArtworkArchive::writePreview (drawn, juce::File::getCurrentWorkingDirectory()
                                                                              .getChildFile (arguments[previewIndex + 1]));
                preview.failed())
                return preview;

        if (drawing.failed())
            return drawing;

        return ArtworkArchive::writeArchive (drawn, juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]));
    }();

    // Typefaces and the font engine are released before the process ends.
    juce::DeletedAtShutdown::deleteAll();

    if (result.failed())
    {
        std::cerr << "spoolwick_artwork_tool: " << result.getErrorMessage() << "\n";
        return 1;
    }

    return 0;
}
