#include "core/ReelhouseAudioProcessor.h"
#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void setParameter (ReelhouseAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A few seconds of a chord tone for each track, written where the benchmark can load it.
    juce::File writeClip (const juce::File& folder, int track)
    {
        const auto file = folder.getChildFile ("Clip" + juce::String (track) + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0));
        juce::AudioBuffer<float> clip (2, (int) sampleRate * 4);
        const auto hz = 110.0 * std::pow (2.0, (track * 4) / 12.0);
        for (int i = 0; i < clip.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                clip.setSample (channel, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate + channel));
        writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples());
        return file;
    }

    // The whole engine at 48 kHz in 512-sample host blocks: four tracks playing their clips with
    // every tape modulation, noise and dropouts, the delay and the reverb on. Reports the
    // real-time factor: seconds of audio per second of CPU.
    void processBlock (benchmark::State& state)
    {
        const auto folder = juce::File::createTempFile ("spoolwick-bench");
        folder.createDirectory();

        ReelhouseAudioProcessor processor;
        for (auto* id : { "wow", "flutter", "drift", "wobble", "noise_level", "dropouts" })
            setParameter (processor, id, 0.8f);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int track = 1; track <= 4; ++track)
        {
            setParameter (processor, "delay_amount_" + juce::String (track), 0.7f);
            setParameter (processor, "reverb_amount_" + juce::String (track), 0.7f);
            processor.loadSample (track, SampleLocation::fromFile (writeClip (folder, track)));
        }

        // The clips arrive through the loader threads and the audio steps.
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            processor.processBlock (buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            bool loading = false;
            for (int track = 1; track <= 4; ++track)
                loading = loading || processor.getTrack (track)->isLoadingSample();
            if (! loading)
                break;
        }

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
        folder.deleteRecursively();
    }
}

BENCHMARK (processBlock)->Unit (benchmark::kMicrosecond);
