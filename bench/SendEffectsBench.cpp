#include "engine/PlateReverb.h"
#include "engine/TapeDelayLine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <random>
#include <vector>

// Each benchmark iteration runs one second of 48 kHz stereo audio through an effect in the audio
// loop's 32-sample steps, so the time per iteration is the effect's cost per second of audio, and
// "audio_seconds_per_second" says how many times faster than real time it runs on one core.

namespace
{
    constexpr float sampleRateHz = 48000.0f;
    constexpr std::size_t stepSamples = 32;
    constexpr std::size_t samplesPerSecond = 48000;

    std::vector<float> noise (unsigned seed)
    {
        std::minstd_rand generator (seed);
        std::uniform_real_distribution<float> level (-0.5f, 0.5f);
        std::vector<float> signal (samplesPerSecond);
        for (auto& sample : signal)
            sample = level (generator);
        return signal;
    }

    template <typename Effect>
    void runOneSecondPerIteration (benchmark::State& state, Effect& effect)
    {
        const juce::ScopedNoDenormals noDenormals; // as in the audio loop
        const auto inputLeft = noise (1);
        const auto inputRight = noise (2);
        std::vector<float> left (stepSamples), right (stepSamples);

        for (auto _ : state)
        {
            for (std::size_t start = 0; start < samplesPerSecond; start += stepSamples)
            {
                std::copy_n (inputLeft.begin() + static_cast<std::ptrdiff_t> (start), stepSamples, left.begin());
                std::copy_n (inputRight.begin() + static_cast<std::ptrdiff_t> (start), stepSamples, right.begin());
                effect.process (left.data(), right.data(), stepSamples);
            }
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }

        state.counters["audio_seconds_per_second"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
    }
}

// Argument: 1 runs the tilt filter in the loop, 0 leaves it out.
static void TapeDelayLineOneSecondStereo48k (benchmark::State& state)
{
    TapeDelayLine delay;
    delay.prepare (sampleRateHz);
    delay.setSpread (1.0f);
    delay.setFeedback (0.6f);
    delay.setTilt (state.range (0) != 0 ? -0.5f : 0.0f);
    delay.setDelayTime (0.3f * sampleRateHz);
    runOneSecondPerIteration (state, delay);
}
BENCHMARK (TapeDelayLineOneSecondStereo48k)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Argument: 1 runs the tilt filter after the tank, 0 leaves it out.
static void PlateReverbOneSecondStereo48k (benchmark::State& state)
{
    PlateReverb reverb;
    reverb.prepare (sampleRateHz);
    reverb.setSpread (1.0f);
    reverb.setDecay (0.5f);
    reverb.setCutoff (0.8f);
    reverb.setTilt (state.range (0) != 0 ? 0.5f : 0.0f);
    reverb.setPreDelay (0.02f * sampleRateHz);
    runOneSecondPerIteration (state, reverb);
}
BENCHMARK (PlateReverbOneSecondStereo48k)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
