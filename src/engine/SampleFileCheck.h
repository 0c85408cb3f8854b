#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    Looks at an audio file's header before the framework's readers do, and hands them only what
    they read safely.

    The framework's WAV and AIFF readers trust the lengths in the file: a chunk that claims more
    than the file holds makes them allocate gigabytes or walk a list of cue labels for ever, a
    format with thousands of channels sends the WAV reader into an endless loop, and WAV metadata
    chunks (iXML, axml) go to the framework's XML parser, which a deeply nested document crashes.
    So a WAV (RIFF or RF64) or AIFF header is walked here as the readers walk it:
    - every chunk must end inside the file, otherwise the file is damaged;
    - the format must name 1 to maxChannels channels and at most 64 bits per sample;
    - chunks other than the format and the audio data are renamed "JUNK" on their way to the
      readers, so no metadata is ever parsed (Spoolwick uses none).
    Content that is neither WAV nor AIFF passes unchanged; the other readers keep their own checks,
    and the loader bounds what they claim.

    Every function may be called from any thread (the track loaders in practice).
*/
class SampleFileCheck
{
public:
    /** What the walk found wrong with the file, if anything. */
    enum class Problem
    {
        none,              ///< nothing: decode the returned stream
        tooManyChannels,   ///< the format names more than maxChannels channels
        damaged            ///< a chunk claims more than the file holds, or the format is impossible
    };

    /** The outcome of a check: the stream for the readers (positioned at its start), or a problem
        and no stream. */
    struct Result
    {
        std::unique_ptr<juce::InputStream> stream;
        Problem problem = Problem::none;
    };

    /** Walks the header of the stream's content from its start. Any thread. */
    static Result check (std::unique_ptr<juce::InputStream> stream);

    /** The most channels a sample may have. */
    static constexpr int maxChannels = 32;

    /** The most bits a sample value may take in a WAV or AIFF file. */
    static constexpr int maxBitsPerSample = 64;
};
