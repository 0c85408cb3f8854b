#include "core/ReelhouseAudioProcessor.h"
#include <benchmark/benchmark.h>
#include <thread>

namespace
{
    constexpr size_t oversizedStateBytes = 50 * 1024 * 1024;

    // A 50 MB state in the framework's binary wrapping of XML, far over the size of a session.
    juce::MemoryBlock makeOversizedState()
    {
        const auto text = juce::String ("<Reelhouse stateFormatVersion=\"2\">")
                        + juce::String::repeatedString ("<Track number=\"1\"/>", (int) (oversizedStateBytes / 19))
                        + "</Reelhouse>";
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), state);
        return state;
    }

    // How long a host's call that hands over a 50 MB state is held before the state is refused.
    // With Arg 1 the call comes from a host thread while the message thread is busy (here, waiting
    // for that call), as when a host restores a session while the editor draws.
    void refuseOversizedHostState (benchmark::State& state)
    {
        const auto bytes = makeOversizedState();
        ReelhouseAudioProcessor processor;
        const auto fromHostThread = state.range (0) != 0;

        for (auto _ : state)
        {
            if (fromHostThread)
                std::thread ([&] { processor.setStateInformation (bytes.getData(), (int) bytes.getSize()); }).join();
            else
                processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        }

        state.SetLabel (fromHostThread ? "host thread, message thread busy" : "message thread");
    }
}

BENCHMARK (refuseOversizedHostState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
