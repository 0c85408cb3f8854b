#include "EditorServices.h"
#include "core/ReelhouseAudioProcessor.h"

EditorServices::EditorServices (ReelhouseAudioProcessor& processorToUse) : processor (processorToUse) {}

EditorServices::~EditorServices() = default;

bool EditorServices::isPluginStateUnsupported() const      { return processor.isPluginStateUnsupported(); }
int EditorServices::getUnsupportedStateFormatVersion() const { return processor.getUnsupportedStateFormatVersion(); }

bool EditorServices::isAnyTrackRecording() const   { return false; }
bool EditorServices::isMidiLearnModeActive() const { return false; }
void EditorServices::setMidiLearnMode (bool)       {}

StateFormatResult EditorServices::loadCassette (const juce::File& file)
{
    return processor.loadCassette (file);
}
