#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    The scrambling of pack samples, shared by the pack writer and the track loader.

    A scrambled sample is a 16-byte header, the magic text "SpwkScr" with a version byte and a
    64-bit seed, followed by the audio file's bytes combined with a keyed stream from a small
    seeded generator. The loader reads a pack sample through createUnscramblingStream, which
    recognises the header and turns the bytes back into the audio file as they are read; a sample
    without the header is an audio file as it stands.

    This keeps the factory samples from being lifted out of a pack with an unzip tool; it is not
    encryption. Every function is pure and may be called from any thread.
*/
class SampleScrambler
{
public:
    /** The size of the header in front of the scrambled bytes. */
    static constexpr size_t headerBytes = 16;

    /** True when the bytes begin with the scrambled-sample header. Any thread. */
    static bool isScrambled (const void* data, size_t numBytes) noexcept;

    /** The scrambled form of an audio file's bytes: the header, then the bytes combined with the
        stream of the seed. Equal input and seed give equal output. Any thread. */
    static juce::MemoryBlock scramble (const void* data, size_t numBytes, juce::uint64 seed);

    /** Turns scrambled bytes back into the audio file, in place (the block shrinks by the header)
        and returns true; leaves anything else untouched and returns false. Any thread (the track
        loader's thread in practice). */
    static bool unscrambleInPlace (juce::MemoryBlock& data);

    /** A stream of the audio file that a pack sample holds, from the source's start: a
        scrambled sample's bytes come back unscrambled as they are read (the header is skipped, and
        the stream can seek), anything else is the source as it stands. Null when the source cannot
        go back to its start after its first bytes were looked at. Any thread. */
    static std::unique_ptr<juce::InputStream> createUnscramblingStream (std::unique_ptr<juce::InputStream> source);
};
