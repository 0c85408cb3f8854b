#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The engine's benchmarks register themselves from their own files; this main gives them a message
// thread, as the plug-in has.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::benchmark::Initialize (&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
