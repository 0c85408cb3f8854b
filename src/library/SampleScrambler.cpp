#include "SampleScrambler.h"
#include <cstring>

namespace
{
    constexpr char magic[8] = { 'S', 'p', 'w', 'k', 'S', 'c', 'r', 1 };
    constexpr size_t magicBytes = sizeof (magic);

    // Mixed into every seed, so that the stream is ours and not a plain generator's.
    constexpr juce::uint64 streamKey = 0x5370776b54696e48ull;

    constexpr juce::uint64 generatorIncrement = 0x9e3779b97f4a7c15ull;
    constexpr juce::uint64 generatorMultiplierA = 0xbf58476d1ce4e5b9ull;
    constexpr juce::uint64 generatorMultiplierB = 0x94d049bb133111ebull;

    // A small, well-mixed 64-bit generator (the "split-mix" construction).
    juce::uint64 nextWord (juce::uint64& state) noexcept
    {
        state += generatorIncrement;
        auto z = state;
        z = (z ^ (z >> 30)) * generatorMultiplierA;
        z = (z ^ (z >> 27)) * generatorMultiplierB;
        return z ^ (z >> 31);
    }
}

bool SampleScrambler::isScrambled (const void* data, size_t numBytes) noexcept
{
    return data != nullptr && numBytes >= headerBytes && std::memcmp (data, magic, magicBytes) == 0;
}

void SampleScrambler::combine (juce::uint8* bytes, size_t numBytes, juce::uint64 seed) noexcept
{
    auto state = seed ^ streamKey;

    for (size_t i = 0; i < numBytes; i += 8)
    {
        auto word = nextWord (state);

        for (size_t j = i; j < juce::jmin (numBytes, i + 8); ++j, word >>= 8)
            bytes[j] ^= (juce::uint8) (word & 0xff);
    }
}

juce::MemoryBlock SampleScrambler::scramble (const void* data, size_t numBytes, juce::uint64 seed)
{
    juce::MemoryBlock result (headerBytes + numBytes);
    auto* bytes = static_cast<juce::uint8*> (result.getData());

    std::memcpy (bytes, magic, magicBytes);

    for (size_t i = 0; i < sizeof (seed); ++i)
        bytes[magicBytes + i] = (juce::uint8) ((seed >> (8 * i)) & 0xff);

    if (numBytes > 0)
    {
        std::memcpy (bytes + headerBytes, data, numBytes);
        combine (bytes + headerBytes, numBytes, seed);
    }

    return result;
}

bool SampleScrambler::unscrambleInPlace (juce::MemoryBlock& data)
{
    if (! isScrambled (data.getData(), data.getSize()))
        return false;

    auto* bytes = static_cast<juce::uint8*> (data.getData());
    juce::uint64 seed = 0;

    for (size_t i = 0; i < sizeof (seed); ++i)
        seed |= (juce::uint64) bytes[magicBytes + i] << (8 * i);

    const auto payloadBytes = data.getSize() - headerBytes;
    combine (bytes + headerBytes, payloadBytes, seed);
    data.removeSection (0, headerBytes);
    return true;
}
