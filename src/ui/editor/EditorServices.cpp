/*
 * Forwards editor requests to the processor and keeps the cassette artwork location as a property
 * of an "Artwork" child in the parameter state's tree, so it is stored with the session and goes
 * through the same undo manager as the rest of the state.
 */
#include "EditorServices.h"
#include "core/ReelhouseAudioProcessor.h"

namespace
{
    const juce::Identifier artworkType { "Artwork" };
    const juce::Identifier locationProperty { "location" };
    const juce::String defaultArtworkLocation { "preset://1" };
    const juce::String artworkEditName { "Change Cassette Artwork" };
}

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

juce::String EditorServices::getCassetteArtworkLocation() const
{
    const auto artwork = processor.getParameterState().state.getChildWithName (artworkType);
    return artwork.hasProperty (locationProperty) ? artwork[locationProperty].toString() : defaultArtworkLocation;
}

void EditorServices::setCassetteArtworkLocation (const juce::String& location, bool undoable)
{
    // With a null undo manager, the tree changes bypass the undo history entirely.
    auto* undoManager = undoable ? &processor.getUndoManager() : nullptr;
    // The named step is opened before anything is written, so both creating the child and setting
    // the property fall into it.
    if (undoable)
        processor.beginUndoableEdit (artworkEditName);

    auto& state = processor.getParameterState().state;
    auto artwork = state.getChildWithName (artworkType);
    if (! artwork.isValid())
    {
        artwork = juce::ValueTree (artworkType);
        // Because the child is added with the same undo manager, undoing the first artwork change
        // also removes the child.
        state.appendChild (artwork, undoManager);
    }

    artwork.setProperty (locationProperty, location, undoManager);
}
