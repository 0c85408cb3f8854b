#pragma once

#include <juce_core/juce_core.h>

/** The kinds of MIDI source that a mapping can name; the state tree spells them "cc", "note" and
    "pitchBend". Only controllers drive targets; the other two are kept and described. */
namespace MidiSourceType
{
    constexpr int cc = 0;
    constexpr int note = 1;
    constexpr int pitchBend = 2;
}

/**
    One MIDI source bound to one target: a parameter ID or a command-target ID. A plain value type;
    any thread.
*/
struct MidiMapping
{
    /** Lowest and highest MIDI channel, as messages number them. */
    static constexpr int firstChannel = 1, lastChannel = 16;

    /** Highest controller or note number. */
    static constexpr int lastNumber = 127;

    /** The target ID: a parameter ID or a command-target ID such as "locator_set_1". */
    juce::String parameterID;

    /** One of MidiSourceType. */
    int sourceType = MidiSourceType::cc;

    /** The MIDI channel, 1 to 16. */
    int channel = firstChannel;

    /** The controller or note number, 0 to 127; unused for pitch bend. */
    int number = 0;

    /** True when channel and number lie in their MIDI ranges, so the source can be matched. */
    bool hasValidSource() const noexcept
    {
        return channel >= firstChannel && channel <= lastChannel && number >= 0 && number <= lastNumber;
    }

    bool operator== (const MidiMapping& other) const
    {
        return parameterID == other.parameterID && sourceType == other.sourceType
            && channel == other.channel && number == other.number;
    }

    bool operator!= (const MidiMapping& other) const { return ! operator== (other); }
};
