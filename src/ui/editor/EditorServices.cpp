#include "EditorServices.h"
#include "core/ReelhouseAudioProcessor.h"

namespace
{
    const juce::String patchExtension { ".spool" };

    bool holdsExactlyOnePatch (const juce::File& file)
    {
        if (! file.existsAsFile() || file.getSize() == 0)
            return false;

        juce::ZipFile archive (file);
        int patches = 0;

        for (int i = 0; i < archive.getNumEntries(); ++i)
            if (const auto* entry = archive.getEntry (i); entry != nullptr && entry->filename.endsWithIgnoreCase (patchExtension))
                ++patches;

        return patches == 1;
    }
}

EditorServices::EditorServices (ReelhouseAudioProcessor& processorToUse) : processor (processorToUse) {}

EditorServices::~EditorServices() = default;

bool EditorServices::isPluginStateUnsupported() const      { return processor.isPluginStateUnsupported(); }
int EditorServices::getUnsupportedStateFormatVersion() const { return processor.getUnsupportedStateFormatVersion(); }

bool EditorServices::isAnyTrackRecording() const   { return false; }
bool EditorServices::isMidiLearnModeActive() const { return false; }
void EditorServices::setMidiLearnMode (bool)       {}

StateFormatResult EditorServices::loadCassette (const juce::File& file)
{
    // The processor cannot open cassettes yet: an unreadable one is still reported as such, and a
    // readable one leaves the session as it is.
    if (! holdsExactlyOnePatch (file))
        return { StateFormatResult::invalid, 1 };

    return { StateFormatResult::applicable, 1 };
}
