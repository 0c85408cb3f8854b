/*
 * Names a parameter edit's undo step and hands it to the subclass's beginUndoableEdit.
 */
#include "EditHistory.h"

namespace
{
    constexpr int maximumNameLength = 30;
}

EditHistory::~EditHistory() = default;

void EditHistory::beginParameterEdit (const juce::AudioProcessorParameter& parameter)
{
    beginUndoableEdit ("Change " + parameter.getName (maximumNameLength));
}

