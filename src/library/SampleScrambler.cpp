/*
 * Scrambles sample bytes by XOR with a keystream drawn from a 64-bit seed, and undoes it. A
 * scrambled block holds a fixed magic, then the seed in little-endian order, then the scrambled
 * payload. Because XOR is its own inverse, combine both scrambles and unscrambles, and it can
 * start at any payload offset. unscrambleInPlace handles whole blocks, while UnscramblingStream
 * applies combine at the stream's current position on each read, so seeks stay correct.
 */
#include "SampleScrambler.h"
#include <cstring>

namespace
{
    // isScrambled compares only these bytes, not the seed.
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
        // The state grows by the same step on every call, so after n words it is the start plus n
        // steps.
        state += generatorIncrement;
        auto z = state;
        z = (z ^ (z >> 30)) * generatorMultiplierA;
        z = (z ^ (z >> 27)) * generatorMultiplierB;
        return z ^ (z >> 31);
    }

    // Combines the bytes with the stream of the seed, starting at the stream's byte offset: the
    // generator's state after n words is a plain sum, so any offset is reached at once.
    void combine (juce::uint8* bytes, size_t numBytes, juce::uint64 seed, juce::uint64 offset) noexcept
    {
        // Offset 13 starts one word in (state plus one step) and skips 5 bytes, so the first three
        // output bytes come from that word's bytes 5 to 7.
        auto state = (seed ^ streamKey) + (offset / 8) * generatorIncrement;
        auto skip = (int) (offset % 8);

        for (size_t i = 0; i < numBytes; skip = 0)
        {
            // Bytes are taken from the low end first; the loop's step resets skip, so every later
            // word starts at its byte 0.
            auto word = nextWord (state) >> (8 * skip);

            for (int j = skip; j < 8 && i < numBytes; ++j, ++i, word >>= 8)
                bytes[i] ^= (juce::uint8) (word & 0xff);
        }
    }

    // Reads the seed in the little-endian order that scramble writes it.
    juce::uint64 readSeed (const juce::uint8* header) noexcept
    {
        juce::uint64 seed = 0;

        for (size_t i = 0; i < sizeof (seed); ++i)
            seed |= (juce::uint64) header[magicBytes + i] << (8 * i);

        return seed;
    }

    // The audio file inside a scrambled sample, unscrambled as it is read.
    class UnscramblingStream final : public juce::InputStream
    {
    public:
        UnscramblingStream (std::unique_ptr<juce::InputStream> sourceToRead, juce::uint64 seedToUse)
            : source (std::move (sourceToRead)), seed (seedToUse) {}

        juce::int64 getTotalLength() override
        {
            const auto total = source->getTotalLength();
            // Reports the payload's length alone; an unknown length stays -1.
            return total < 0 ? -1 : juce::jmax ((juce::int64) 0, total - (juce::int64) SampleScrambler::headerBytes);
        }

        juce::int64 getPosition() override   { return source->getPosition() - (juce::int64) SampleScrambler::headerBytes; }
        bool isExhausted() override          { return source->isExhausted(); }

        bool setPosition (juce::int64 newPosition) override
        {
            // Negative positions clamp to the start of the payload.
            return source->setPosition (juce::jmax ((juce::int64) 0, newPosition) + (juce::int64) SampleScrambler::headerBytes);
        }

        int read (void* destination, int maxBytes) override
        {
            // Taken before reading, so each byte is combined with the keystream byte for its place
            // in the payload.
            const auto offset = getPosition();
            const auto count = source->read (destination, maxBytes);

            if (count > 0 && offset >= 0)
                combine (static_cast<juce::uint8*> (destination), (size_t) count, seed, (juce::uint64) offset);

            return count;
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        const juce::uint64 seed;
    };
}

bool SampleScrambler::isScrambled (const void* data, size_t numBytes) noexcept
{
    return data != nullptr && numBytes >= headerBytes && std::memcmp (data, magic, magicBytes) == 0;
}

juce::MemoryBlock SampleScrambler::scramble (const void* data, size_t numBytes, juce::uint64 seed)
{
    // An empty input yields a header and no payload.
    juce::MemoryBlock result (headerBytes + numBytes);
    auto* bytes = static_cast<juce::uint8*> (result.getData());

    std::memcpy (bytes, magic, magicBytes);

    for (size_t i = 0; i < sizeof (seed); ++i)
        bytes[magicBytes + i] = (juce::uint8) ((seed >> (8 * i)) & 0xff);

    if (numBytes > 0)
    {
        std::memcpy (bytes + headerBytes, data, numBytes);
        combine (bytes + headerBytes, numBytes, seed, 0);
    }

    return result;
}

bool SampleScrambler::unscrambleInPlace (juce::MemoryBlock& data)
{
    if (! isScrambled (data.getData(), data.getSize()))
        return false;

    auto* bytes = static_cast<juce::uint8*> (data.getData());
    // Combining again with the stored seed from offset 0 restores the audio; the header is then
    // dropped.
    combine (bytes + headerBytes, data.getSize() - headerBytes, readSeed (bytes), 0);
    data.removeSection (0, headerBytes);
    return true;
}

std::unique_ptr<juce::InputStream> SampleScrambler::createUnscramblingStream (std::unique_ptr<juce::InputStream> source)
{
    if (source == nullptr)
        return nullptr;

    juce::uint8 header[headerBytes] {};

    // The header is always read from byte 0, whatever the source's current position.
    if (! source->setPosition (0))
        return nullptr;

    if (source->read (header, (int) headerBytes) == (int) headerBytes && isScrambled (header, headerBytes))
        return std::make_unique<UnscramblingStream> (std::move (source), readSeed (header));

    // Rewinds so an unscrambled source is handed back from its first byte; null when it cannot
    // seek back.
    if (! source->setPosition (0))
        return nullptr;

    return source;
}
