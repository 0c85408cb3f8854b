// MIDI learn: the learnable commands, the targets' names and values, and learn mode.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "ParamIDs.h"

using namespace ReelhouseAudioProcessorInternals;

void ReelhouseAudioProcessor::setupMidiLearnCommandTargets()
{
    // Rebuilt from scratch; command names are cut to 30 characters.
    midiLearnCommandTargets.clear();
    constexpr int commandNameLength = 30;

    // A value above 0.5 presses the button and any other value releases it, so a controller at 0.6
    // holds it down and 0.5 lets go.
    midiLearnCommandTargets[ParamIDs::returnToZero] = { returnToZeroParameter->getName (commandNameLength), [this] (float value)
    {
        transport.getReturnToZeroLocator().setPressed (value > 0.5f);
    } };

    for (int index = 0; index < numLocators; ++index)
        midiLearnCommandTargets[ParamIDs::numbered (ParamIDs::locatorState, index + 1)] = {
            goToLocatorParameters[(size_t) index]->getName (commandNameLength),
            [this, index] (float value) { transport.getLocator (index).setPressed (value > 0.5f); } };

    // Setting a locator has no parameter behind it, so its name is built here.
    for (int index = 0; index < numLocators; ++index)
        midiLearnCommandTargets[ParamIDs::numbered (ParamIDs::locatorSet, index + 1)] = {
            "Set Locator " + juce::String (index + 1),
            [this, index] (float value) { handleLocatorSetMidiValue ((size_t) index, value); } };
}

void ReelhouseAudioProcessor::handleLocatorSetMidiValue (size_t index, float value)
{
    if (index >= locatorSetLatch.size())
        return;

    const auto pressed = value > 0.5f;
    // Only a rising edge acts: exchange stores the new state and returns the old one, so a repeat
    // or a release just updates the latch; values 0.8, 0.9, 0.2, 0.7 raise the request twice.
    if (std::exchange (locatorSetLatch[index], pressed) == pressed || ! pressed)
        return;

    // The undo manager and the parameter gesture belong to the message thread; this only raises a
    // flag, so the audio thread neither locks nor allocates.
    locatorSetRequests.raise ((int) index);
}

void ReelhouseAudioProcessor::setLocatorFromTapePosition (size_t index)
{
    if (index >= (size_t) numLocators)
        return;

    auto* position = parameterState.getParameter (ParamIDs::numbered (ParamIDs::locatorPos, (int) index + 1));
    if (position == nullptr)
        return;

    // The tape position is mapped through the locator's 0 to 900 s range: 450 s gives 0.5.
    const auto normalised = position->convertTo0to1 ((float) transport.getTapePosition());
    beginUndoableEdit ("Set Locator " + juce::String ((int) index + 1));
    // One gesture wraps the change, and copyState writes it into the transaction opened above.
    position->beginChangeGesture();
    position->setValueNotifyingHost (normalised);
    position->endChangeGesture();
    parameterState.copyState();
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getParameterForID (const juce::String& parameterID) const
{
    // Tree parameters are found first; the others, such as directly registered ones, by a scan of
    // all the processor's parameters.
    if (auto* parameter = parameterState.getParameter (parameterID))
        return parameter;

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == parameterID)
            return ranged;

    return nullptr;
}

bool ReelhouseAudioProcessor::isMidiLearnTarget (const juce::String& targetID)
{
    return midiLearnCommandTargets.count (targetID) != 0 || getParameterForID (targetID) != nullptr;
}

void ReelhouseAudioProcessor::applyMidiLearnValue (const juce::String& targetID, float value)
{
    // Values outside 0 to 1 are clamped first.
    value = juce::jlimit (0.0f, 1.0f, value);

    // A command takes precedence over a parameter with the same ID, as the return-to-zero and
    // go-to-locator commands have.
    if (const auto command = midiLearnCommandTargets.find (targetID); command != midiLearnCommandTargets.end())
    {
        command->second.action (value);
        return;
    }

    if (auto* parameter = getParameterForID (targetID))
        parameter->setValueNotifyingHost (value);
}

void ReelhouseAudioProcessor::midiMappingsChanged()
{
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void ReelhouseAudioProcessor::setMidiLearnMode (bool shouldBeOn)
{
    if (shouldBeOn == midiLearnEngine.isLearnModeActive())
        return;

    if (shouldBeOn)
    {
        // Learn mode cannot start while the save-cassette overlay is shown.
        if (overlayView == EditorView::saveCassette)
            return;

        // Starting learn mode closes any view and overlay and hides the virtual keyboard.
        shownView = EditorView::none;
        overlayView.reset();

        if (virtualKeyboardVisible)
        {
            virtualKeyboardVisible = false;
            callUIListeners (&UIListener::virtualKeyboardVisibilityChanged);
        }
    }

    midiLearnEngine.setLearnMode (shouldBeOn);
    callUIListeners (&UIListener::viewStateChanged);
}

juce::String ReelhouseAudioProcessor::getMidiLearnTargetName (const juce::String& targetID) const
{
    if (const auto command = midiLearnCommandTargets.find (targetID); command != midiLearnCommandTargets.end())
        return command->second.name;

    if (const auto* parameter = getParameterForID (targetID))
        return parameter->getName (64);

    // Unknown targets are shown by their bare ID.
    return targetID;
}
