#include "core/ReelhouseAudioProcessor.h"
#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void setParameter (ReelhouseAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The whole engine at 48 kHz in 512-sample host blocks: the tape playing with every modulation,
    // the delay and the reverb on. Reports the real-time factor: seconds of audio per second of CPU.
    void processBlock (benchmark::State& state)
    {
        ReelhouseAudioProcessor processor;
        for (auto* id : { "wow", "flutter", "drift", "wobble", "noise_level", "dropouts" })
            setParameter (processor, id, 0.8f);
        for (int track = 1; track <= 4; ++track)
        {
            setParameter (processor, ("delay_amount_" + juce::String (track)).toRawUTF8(), 0.7f);
            setParameter (processor, ("reverb_amount_" + juce::String (track)).toRawUTF8(), 0.7f);
        }
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);   // the transport's play key
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();

        for (auto _ : state)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                                benchmark::Counter::kIsRate);
    }
}

BENCHMARK (processBlock)->Unit (benchmark::kMicrosecond);
