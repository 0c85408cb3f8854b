// Runs a fuzz target over its seeds and over the files (or folders of files) named on the command
// line, without libFuzzer: for builds with any compiler, and for replaying a finding under a
// debugger. Exits non-zero (through the target's checks or a sanitizer) on the first failure.
#include "FuzzSupport.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
    void replay (const juce::MemoryBlock& input)
    {
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }
}

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    int count = 0;
    for (const auto& seed : FuzzSupport::makeSeeds())
    {
        replay (seed);
        ++count;
    }

    for (int i = 1; i < argc; ++i)
    {
        const auto named = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]);
        auto files = named.isDirectory() ? named.findChildFiles (juce::File::findFiles, true) : juce::Array<juce::File> { named };
        files.sort();

        for (const auto& file : files)
        {
            juce::MemoryBlock input;
            FuzzSupport::require (file.loadFileAsData (input), "an input file could not be read");
            replay (input);
            ++count;
        }
    }

    std::printf ("%d inputs replayed\n", count);
    return 0;
}
