#include "EditorServices.h"
#include "core/ReelhouseAudioProcessor.h"

EditorServices::EditorServices (ReelhouseAudioProcessor& processorToUse) : processor (processorToUse) {}

EditorServices::~EditorServices() = default;

bool EditorServices::isPluginStateUnsupported() const      { return processor.isPluginStateUnsupported(); }
int EditorServices::getUnsupportedStateFormatVersion() const { return processor.getUnsupportedStateFormatVersion(); }

bool EditorServices::isAnyTrackRecording() const   { return processor.isAnyTrackRecording(); }
bool EditorServices::isMidiLearnModeActive() const { return processor.isMidiLearnModeActive(); }
void EditorServices::setMidiLearnMode (bool shouldBeOn) { processor.setMidiLearnMode (shouldBeOn); }

StateFormatResult EditorServices::loadCassette (const juce::File& file)
{
    return processor.loadCassette (file);
}

void EditorServices::beginUndoableEdit (const juce::String& transactionName)
{
    processor.beginUndoableEdit (transactionName);
}
