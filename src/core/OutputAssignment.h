#pragma once

#include <juce_core/juce_core.h>

/**
    Where a logical output goes: host output bus 0 to 6 and a type. Logical outputs are 0 the main
    mix, 1 to 4 the tracks, 5 the delay and 6 the reverb.
*/
struct OutputAssignment
{
    enum Type : juce::int32 { none = 0, stereoPair = 1, leftChannel = 2, rightChannel = 3 };

    juce::int32 index = 0;
    juce::int32 type = none;

    /** Both fields in one value: the index in the low 32 bits, the type in the high 32 bits. */
    juce::uint64 pack() const noexcept
    {
        return (juce::uint64) (juce::uint32) index | ((juce::uint64) (juce::uint32) type << 32);
    }

    static OutputAssignment unpack (juce::uint64 packed) noexcept
    {
        return { (juce::int32) (juce::uint32) (packed & 0xffffffffu), (juce::int32) (juce::uint32) (packed >> 32) };
    }

    bool operator== (const OutputAssignment& other) const noexcept { return index == other.index && type == other.type; }
};
