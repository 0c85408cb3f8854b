#include "core/ReelhouseAudioProcessor.h"
#include "platform/PlatformPaths.h"
#include <cstdlib>
#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // How long the effects' tails fade after the stop before the quiet case is timed.
    constexpr double quietFadeSeconds = 6.0;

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
    // every tape modulation, noise and dropouts, the delay and the reverb on. With quietTail the
    // tape is stopped first and the effects' tails have died down to a whisper, the level where
    // numbers too small for the processor's fast path would appear were they not flushed to zero:
    // that case must cost no more than the loud one. With recording, all four tracks are armed
    // and record over their clips. Reports the real-time factor: seconds of audio per second of CPU.
    enum class Scenario { playing, quietTail, recording };

    void runAudioLoop (benchmark::State& state, Scenario scenario)
    {
        const auto folder = juce::File::createTempFile ("spoolwick-bench");
        folder.createDirectory();
        const bool record = scenario == Scenario::recording;

        // Takes and their temporary files stay inside the benchmark's own folder.
        if (record)
            setenv (PlatformPaths::rootVariable, folder.getFullPathName().toRawUTF8(), 1);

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

        if (record)
        {
            for (int track = 1; track <= 4; ++track)
                processor.setRecordEnabled (track, true);
            processor.getTapeTransport().toggleRecord (true);
        }

        midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);   // the transport's play key
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();

        if (scenario == Scenario::quietTail)
        {
            // Two seconds of playing fill the effects, then the stop key and a long fade.
            constexpr int fillBlocks = (int) (2.0 * sampleRate) / blockSize;
            constexpr int fadeBlocks = (int) (quietFadeSeconds * sampleRate) / blockSize;
            for (int block = 0; block < fillBlocks; ++block)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
            }

            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);   // the stop key
            for (int block = 0; block < fadeBlocks; ++block)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                midi.clear();
            }
        }

        // The message thread keeps the passes' logs supplied with room, as the host's would.
        int iteration = 0;
        for (auto _ : state)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));

            if (record && ++iteration % 64 == 0)
            {
                state.PauseTiming();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                state.ResumeTiming();
            }
        }

        state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                                benchmark::Counter::kIsRate);
        state.counters["output_peak"] = buffer.getMagnitude (0, 0, blockSize);
        folder.deleteRecursively();
        if (record)
            unsetenv (PlatformPaths::rootVariable);
    }

    void processBlock (benchmark::State& state)             { runAudioLoop (state, Scenario::playing); }
    void processBlockQuietTail (benchmark::State& state)    { runAudioLoop (state, Scenario::quietTail); }
    void processBlockRecording (benchmark::State& state)    { runAudioLoop (state, Scenario::recording); }
}

BENCHMARK (processBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockQuietTail)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockRecording)->Unit (benchmark::kMicrosecond);
