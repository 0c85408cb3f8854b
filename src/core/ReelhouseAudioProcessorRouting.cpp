// Routing: the seven logical outputs onto the host's output buses, and the record inputs from its input buses.
#include "ReelhouseAudioProcessor.h"
#include "ReelhouseAudioProcessorInternals.h"
#include "ParamIDs.h"

using namespace ReelhouseAudioProcessorInternals;

namespace
{
    // The parameter state's node of one parameter: "PARAM" with its "id" and "value".
    const juce::Identifier parameterIDProperty { "id" };
    const juce::Identifier parameterValueProperty { "value" };

    // A bus counts only if it exists, is enabled and has exactly two channels; mono and wider
    // buses are refused.
    bool isStereoBusAvailable (const juce::AudioProcessor& processor, bool isInput, int index)
    {
        if (! juce::isPositiveAndBelow (index, processor.getBusCount (isInput)))
            return false;

        const auto* bus = processor.getBus (isInput, index);
        return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() == 2;
    }
}

// Output numbers map as follows: 0 is the main output, 1 to numTracks are tracks, 5 is Delay and 6
// is Reverb. A case label is checked before the default, so 5 and 6 keep their names even if
// numTracks reaches them. Any other number gives an empty string.
juce::String ReelhouseAudioProcessor::getLogicalOutputName (int output)
{
    switch (output)
    {
        case 0:  return "Main Output";
        case 5:  return "Delay";
        case 6:  return "Reverb";
        default: return output >= 1 && output <= numTracks ? "Track " + juce::String (output) : juce::String();
    }
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getOutputBusParameter (int output) const
{
    // Parameter IDs are numbered from 1, so logical output 0 uses outputBus 1. Out-of-range
    // outputs give null.
    return juce::isPositiveAndBelow (output, numLogicalOutputs)
               ? parameterState.getParameter (ParamIDs::numbered (ParamIDs::outputBus, output + 1)) : nullptr;
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getOutputModeParameter (int output) const
{
    return juce::isPositiveAndBelow (output, numLogicalOutputs)
               ? parameterState.getParameter (ParamIDs::numbered (ParamIDs::outputMode, output + 1)) : nullptr;
}

juce::uint64 ReelhouseAudioProcessor::getOutputAssignment (int output) const
{
    // This reads the packed value that updateOutputAssignment stores atomically, so it can be read
    // from any thread. Out-of-range outputs give 0.
    return juce::isPositiveAndBelow (output, numLogicalOutputs) ? outputAssignments[(size_t) output].load() : 0;
}

juce::String ReelhouseAudioProcessor::getOutputAssignmentText (int output) const
{
    if (! juce::isPositiveAndBelow (output, numLogicalOutputs))
        return "None";

    const auto assignment = OutputAssignment::unpack (getOutputAssignment (output));
    // Bus indices are zero-based but are shown from 1: index 0 with a stereo pair reads "Output 1
    // L/R".
    const auto bus = "Output " + juce::String (assignment.index + 1);

    switch (assignment.type)
    {
        case OutputAssignment::none:         return "None";
        case OutputAssignment::stereoPair:   return bus + " L/R";
        case OutputAssignment::leftChannel:  return bus + " Left";
        case OutputAssignment::rightChannel: return bus + " Right";
        default:                             return {};
    }
}

void ReelhouseAudioProcessor::storeOutputAssignmentsAsDefaults()
{
    for (int output = 0; output < numLogicalOutputs; ++output)
    {
        const auto assignment = OutputAssignment::unpack (getOutputAssignment (output));
        // The bus is stored 1-based, like the outputBus parameter's own value.
        preferences->setDefaultOutputAssignment (output, assignment.index + 1, assignment.type);
    }
}

void ReelhouseAudioProcessor::setRoutingParameter (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();

    // The state's own later write of this value then finds it in place and records no undo action.
    auto node = parameterState.state.getChildWithProperty (parameterIDProperty, parameter.getParameterID());
    // The value written back is converted from the parameter's normalized value, so it is the
    // snapped, in-range value the parameter actually holds.
    if (node.isValid())
        node.setProperty (parameterValueProperty, parameter.convertFrom0to1 (parameter.getValue()), nullptr);
}

bool ReelhouseAudioProcessor::isOutputBusAvailable (int busIndex) const
{
    // Output buses are indexed from 0; negative indices fail inside isStereoBusAvailable.
    return busIndex < numOutputBuses && isStereoBusAvailable (*this, false, busIndex);
}

bool ReelhouseAudioProcessor::isInputBusAvailable (int busNumber) const
{
    // Input buses are numbered from 1 here but indexed from 0 on the processor.
    return busNumber >= 1 && busNumber <= numInputBuses && isStereoBusAvailable (*this, true, busNumber - 1);
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getRecordInputParameter (int track) const
{
    return parameterState.getParameter (ParamIDs::numbered (ParamIDs::recInput, track));
}

juce::RangedAudioParameter* ReelhouseAudioProcessor::getRecordInputModeParameter (int track) const
{
    return parameterState.getParameter (ParamIDs::numbered (ParamIDs::recInputMode, track));
}

int ReelhouseAudioProcessor::getRecordInputBus (int track) const
{
    // The audio loop asks every step, so the values come from pointers kept at creation rather
    // than from a lookup by ID text.
    if (track < 1 || track > numTracks || recordInputValues[(size_t) track - 1] == nullptr)
        return 0;
    // The parameter holds a 1-based bus number, so this returns a zero-based index. A value of 0
    // gives -1, which copyRecordInput treats as no input.
    return (int) recordInputValues[(size_t) track - 1]->load() - 1;
}

int ReelhouseAudioProcessor::getRecordInputMode (int track) const
{
    if (track < 1 || track > numTracks || recordInputModeValues[(size_t) track - 1] == nullptr)
        return 0;
    // Only modes 0 to 2 exist; copyRecordInput gives 1 and 2 their meaning.
    return juce::jlimit (0, 2, (int) recordInputModeValues[(size_t) track - 1]->load());
}

void ReelhouseAudioProcessor::updateOutputAssignment()
{
    for (int output = 0; output < numLogicalOutputs; ++output)
    {
        const auto* bus = parameterState.getRawParameterValue (ParamIDs::numbered (ParamIDs::outputBus, output + 1));
        const auto* mode = parameterState.getRawParameterValue (ParamIDs::numbered (ParamIDs::outputMode, output + 1));

        OutputAssignment assignment;
        if (bus != nullptr && mode != nullptr)
        {
            // The bus number is capped at numOutputBuses, and values of 0 or below fall to index
            // 0. For example, 3 gives index 2, and 0 gives index 0. The type is clamped to 0 to 3.
            const auto busNumber = juce::jmin (numOutputBuses, (int) bus->load());
            assignment.index = busNumber <= 0 ? 0 : busNumber - 1;
            assignment.type = juce::jmax (0, juce::jmin (3, (int) mode->load()));
        }

        // The packed value is stored atomically so routeLogicalOutput on the audio thread never
        // reads a half-written assignment.
        outputAssignments[(size_t) output].store (assignment.pack());
    }
}

void ReelhouseAudioProcessor::routeLogicalOutput (juce::AudioBuffer<float>& destination, int output,
                                                  const juce::AudioBuffer<float>& source, int numSamples) const
{
    if (! juce::isPositiveAndBelow (output, numLogicalOutputs))
        return;

    const auto assignment = OutputAssignment::unpack (outputAssignments[(size_t) output].load());
    // The output is skipped when it is unassigned or its bus index lies beyond either the
    // configured count or the host's current layout.
    if (assignment.type == OutputAssignment::none || assignment.index >= numOutputBuses
        || assignment.index >= getBusCount (false))
        return;

    const auto* bus = getBus (false, assignment.index);
    const auto channels = bus != nullptr ? bus->getNumberOfChannels() : 0;
    if (channels == 0 || source.getNumChannels() == 0)
        return;

    const auto first = getChannelIndexInProcessBlockBuffer (false, assignment.index, 0);
    // This guards against a host buffer with fewer channels than the bus layout claims.
    if (first + channels > destination.getNumChannels())
        return;

    const auto left = source.getReadPointer (0);
    // A mono source reads channel 0 for both sides.
    const auto right = source.getReadPointer (juce::jmin (1, source.getNumChannels() - 1));

    switch (assignment.type)
    {
        case OutputAssignment::stereoPair:
            // addFrom sums rather than copies, so several logical outputs routed to the same bus
            // mix together. A cleared source would add only silence.
            if (channels >= 2 && ! source.hasBeenCleared())
            {
                destination.addFrom (first, 0, left, numSamples);
                destination.addFrom (first + 1, 0, right, numSamples);
            }
            break;

        case OutputAssignment::leftChannel:
        case OutputAssignment::rightChannel:
        {
            const auto target = assignment.type == OutputAssignment::leftChannel ? 0 : 1;
            if (target >= channels || source.hasBeenCleared())
                break;

            // Single-channel targets get a mono fold-down: (L + R) / 2 goes into the chosen
            // channel of the bus.
            destination.addFrom (first + target, 0, left, numSamples, 0.5f);
            destination.addFrom (first + target, 0, right, numSamples, 0.5f);
            break;
        }

        default:
            break;
    }
}

void ReelhouseAudioProcessor::copyRecordInput (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& hostBuffer,
                                               int inputBus, int inputMode, int startSample, int numSamples) const
{
    // The destination is always cleared first, so a rejected bus below leaves silence rather than
    // old samples.
    if (! destination.hasBeenCleared())
    {
        destination.clear (0, startSample, numSamples);
        destination.clear (1, startSample, numSamples);
    }

    // The unsigned cast makes a negative bus, such as -1 from getRecordInputBus, fail the same
    // bound check as one that is too large.
    if ((unsigned int) inputBus >= (unsigned int) juce::jmin (numInputBuses, getBusCount (true)) || numSamples < 1)
        return;

    const auto* bus = getBus (true, inputBus);
    if (bus == nullptr || bus->getNumberOfChannels() < 2)
        return;

    const auto first = getChannelIndexInProcessBlockBuffer (true, inputBus, 0);
    if (first + 2 > hostBuffer.getNumChannels())
        return;

    // Mode 0 copies left to left and right to right, mode 1 copies the left input to both
    // channels, and mode 2 copies the right input to both.
    const auto leftSource = inputMode == 2 ? first + 1 : first;
    const auto rightSource = inputMode == 1 ? first : first + 1;
    destination.copyFrom (0, startSample, hostBuffer, leftSource, startSample, numSamples);
    destination.copyFrom (1, startSample, hostBuffer, rightSource, startSample, numSamples);
}
