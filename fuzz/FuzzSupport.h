#pragma once

#include "core/ReelhouseAudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/**
    What every fuzz target shares: a sandbox that every user folder (and the temporary folder) of
    the process lives in, the framework's message thread on the fuzzer's thread, seed corpora
    written from the test fixtures, and the checks that must hold after any input.

    A target names its seed maker with SPOOLWICK_FUZZ_SEEDS (which defines LLVMFuzzerInitialize to
    call initialise()) and calls checkAfterInput() at the end of each input. A failed check prints
    what failed and aborts, which libFuzzer reports as a crash.
*/
namespace FuzzSupport
{
    using SeedMaker = std::function<std::vector<juce::MemoryBlock>()>;

    /** Builds the sandbox, points SPOOLWICK_ROOT, HOME and TMPDIR into it and starts the framework.
        When SPOOLWICK_FUZZ_WRITE_SEEDS names a folder, writes the target's seeds there and exits. */
    void initialise (const SeedMaker& makeSeeds);

    /** The target's seeds, from the maker given to initialise(). */
    std::vector<juce::MemoryBlock> makeSeeds();

    /** The sandbox's root: the user folders and the temporary folder are below it. */
    juce::File getRoot();

    /** Aborts with the message unless the condition holds. */
    void require (bool condition, const char* what);

    /** Aborts unless nothing was written outside the root (the sandbox's outer folders must hold
        exactly the one folder that leads to the root, so an entry name that climbs out of it is
        caught), then empties the root's scratch folder. */
    void checkAfterInput();

    /** A scratch folder below the root for the input's files; emptied by checkAfterInput(). */
    juce::File getScratchFolder();

    /** The whole processor, prepared at 44.1 kHz, its pack registry's first scan finished. Made once. */
    ReelhouseAudioProcessor& getProcessor();

    /** Runs the message loop until the processor's tracks have finished loading (at most the time). */
    void waitForTrackLoads (ReelhouseAudioProcessor& processor, int timeoutMs = 5000);

    /** Plays the processor for a few blocks (transport started, a note held) and aborts unless every
        output sample is finite. */
    void renderAndCheck (ReelhouseAudioProcessor& processor, int numBlocks = 4);

    /** After an input reached the processor: forgets the undo history (so memory stays flat over
        millions of inputs), waits for the tracks' loads, renders and checks, then checkAfterInput(). */
    void playAndCheck (ReelhouseAudioProcessor& processor);

    /** The state XML of a processor as host state text, as tests write it. */
    juce::MemoryBlock hostStateBlock (const juce::XmlElement& xml);

    /** The bytes of a string, without a terminating zero. */
    juce::MemoryBlock bytesOf (const juce::String& text);
}

/** Defines the target's LLVMFuzzerInitialize: the sandbox, the framework and the seeds of the maker. */
#define SPOOLWICK_FUZZ_SEEDS(seedMaker) \
    extern "C" int LLVMFuzzerInitialize (int*, char***) \
    { \
        FuzzSupport::initialise (seedMaker); \
        return 0; \
    }
