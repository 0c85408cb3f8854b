// A long random soak of the whole processor, offline, as hosts drive it at their worst:
//
//     spoolwick_soak [--minutes N] [--seed S]
//
// An audio thread plays random host blocks (1 to 4096 samples) at random sample rates (44.1 to
// 192 kHz, released and prepared again between rates) with random automation of every parameter
// and random MIDI (notes, transport keys, controllers, pitch bend); a state thread saves and
// restores the session at random; the message thread loads and removes samples on random tracks.
// It fails on an output sample that is not finite or above 16 in magnitude, and on any allocation
// on the audio thread; built with a sanitizer, the sanitizer stops it on any report. It prints the
// minutes run, the blocks processed and the events sent.
#include "core/ReelhouseAudioProcessor.h"
#include "platform/PlatformPaths.h"
#include "support/AllocationCounter.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int maxBlockSize = 4096;
    constexpr float maxOutputMagnitude = 16.0f;
    constexpr double sampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    struct Options
    {
        double minutes = 1.0;
        juce::int64 seed = juce::Time::currentTimeMillis();
    };

    Options parseOptions (int argc, char** argv)
    {
        Options options;
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const juce::String name (argv[i]), value (argv[i + 1]);
            if (name == "--minutes")
                options.minutes = juce::jmax (0.0, value.getDoubleValue());
            else if (name == "--seed")
                options.seed = value.getLargeIntValue();
        }
        return options;
    }

    class Soak
    {
    public:
        Soak (ReelhouseAudioProcessor& processorToUse, const Options& options, juce::Array<juce::File> samplesToUse)
            : processor (processorToUse), samples (std::move (samplesToUse)), seed (options.seed),
              deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds ((juce::int64) (options.minutes * 60000.0)))
        {
        }

        // Runs the three threads until the time is up or something failed; true when clean.
        bool run()
        {
            started = std::chrono::steady_clock::now();
            std::thread audio ([this] { runAudio(); });
            std::thread state ([this] { runState(); });

            juce::Random random (seed + 3);
            while (! shouldStop())
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10 + random.nextInt (300));
                changeSamples (random);
            }

            stopped = true;
            wakeState.notify_all();
            audio.join();
            state.join();

            const auto minutes = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count() / 60.0;
            std::printf ("Soak %s: %.2f minutes, %lld blocks processed, %lld events sent (seed %lld)\n",
                         failure.isEmpty() ? "clean" : "FAILED", minutes, (long long) blocks.load(), (long long) events.load(),
                         (long long) seed);
            if (failure.isNotEmpty())
                std::printf ("%s\n", failure.toRawUTF8());
            std::fflush (stdout);
            return failure.isEmpty();
        }

    private:
        bool shouldStop() const
        {
            return stopped.load() || failed.load() || std::chrono::steady_clock::now() >= deadline;
        }

        void fail (const juce::String& what)
        {
            const std::lock_guard<std::mutex> lock (failureMutex);
            if (failure.isEmpty())
                failure = what;
            failed = true;
        }

        // The audio thread: the host's activation and its blocks, one sample rate at a time.
        void runAudio()
        {
            juce::Random random (seed + 1);
            auto& parameters = processor.getParameters();
            juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                                             maxBlockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            while (! shouldStop())
            {
                const auto rate = sampleRates[random.nextInt ((int) std::size (sampleRates))];
                processor.setRateAndBufferSizeDetails (rate, maxBlockSize);
                processor.prepareToPlay (rate, maxBlockSize);

                for (int block = 0, count = 50 + random.nextInt (2000); block < count && ! shouldStop(); ++block)
                {
                    const auto numSamples = 1 + random.nextInt (maxBlockSize);
                    midi.clear();
                    const auto sent = automate (random, parameters) + addMidi (random, midi, numSamples);

                    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                        for (int i = 0; i < numSamples; ++i)
                            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
                    const AllocationCounter allocations;
                    processor.processBlock (view, midi);
                    const auto allocated = allocations.getCount();

                    if (allocated > 0)
                        fail ("processBlock allocated " + juce::String ((juce::int64) allocated) + " times at "
                              + juce::String (rate) + " Hz in a block of " + juce::String (numSamples));
                    checkOutput (view);

                    ++blocks;
                    events += sent;
                }

                processor.releaseResources();
            }
        }

        // Up to eight parameters move, as a host's automation hands them over before a block.
        int automate (juce::Random& random, const juce::Array<juce::AudioProcessorParameter*>& parameters)
        {
            const auto count = random.nextInt (9);
            for (int i = 0; i < count; ++i)
            {
                auto* parameter = parameters[random.nextInt (parameters.size())];
                const auto value = random.nextInt (8) == 0 ? (float) random.nextInt (2) : random.nextFloat();
                parameter->setValue (value);
                parameter->sendValueChangedMessageToListeners (value);
            }
            return count;
        }

        // Notes over the keyboard and the transport keys, controllers and the pitch wheel.
        static int addMidi (juce::Random& random, juce::MidiBuffer& midi, int numSamples)
        {
            const auto count = random.nextInt (7);
            for (int i = 0; i < count; ++i)
            {
                const auto position = random.nextInt (numSamples);
                const auto channel = 1 + random.nextInt (16);
                const auto note = 36 + random.nextInt (49);

                switch (random.nextInt (5))
                {
                    case 0:  midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), position); break;
                    case 1:  midi.addEvent (juce::MidiMessage::noteOff (channel, note), position); break;
                    case 2:  midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)), position); break;
                    case 3:  midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), position); break;
                    default: midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (11), (juce::uint8) 100), position); break;
                }
            }
            return count;
        }

        void checkOutput (const juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (const auto value = buffer.getSample (channel, i); ! std::isfinite (value) || std::abs (value) > maxOutputMagnitude)
                    {
                        fail ("output sample " + juce::String (value) + " on channel " + juce::String (channel));
                        return;
                    }
        }

        // The state thread: saves, and restores one of the last few saves, as hosts do on their own
        // threads (undo, presets, project switches).
        void runState()
        {
            juce::Random random (seed + 2);
            std::vector<juce::MemoryBlock> saved;

            while (! shouldStop())
            {
                {
                    std::unique_lock<std::mutex> lock (stateMutex);
                    wakeState.wait_for (lock, std::chrono::milliseconds (20 + random.nextInt (400)), [this] { return stopped.load(); });
                }
                if (shouldStop())
                    break;

                if (saved.empty() || random.nextBool())
                {
                    juce::MemoryBlock block;
                    processor.getStateInformation (block);
                    if (saved.size() >= 4)
                        saved.erase (saved.begin());
                    saved.push_back (std::move (block));
                }
                else
                {
                    const auto& block = saved[(size_t) random.nextInt ((int) saved.size())];
                    processor.setStateInformation (block.getData(), (int) block.getSize());
                }
                ++events;
            }
        }

        // The message thread: a sample loaded into, or removed from, a random track.
        void changeSamples (juce::Random& random)
        {
            const auto track = 1 + random.nextInt (4);
            if (random.nextInt (3) == 0)
                processor.removeSample (track);
            else
                processor.loadSample (track, SampleLocation::fromFile (samples[random.nextInt (samples.size())]));
            ++events;
        }

        ReelhouseAudioProcessor& processor;
        const juce::Array<juce::File> samples;
        const juce::int64 seed;
        const std::chrono::steady_clock::time_point deadline;
        std::chrono::steady_clock::time_point started;

        std::atomic<bool> stopped { false }, failed { false };
        std::atomic<juce::int64> blocks { 0 }, events { 0 };
        std::mutex failureMutex, stateMutex;
        std::condition_variable wakeState;
        juce::String failure;
    };

    // Short samples in every format the loader reads, mono and stereo, at several rates.
    juce::Array<juce::File> writeSamples()
    {
        using AudioFixtures::Format;
        juce::Array<juce::File> files;
        int index = 0;
        for (const auto format : { Format::wav, Format::aiff, Format::flac, Format::ogg, Format::mp3 })
            for (const auto rate : { 22050.0, 44100.0, 96000.0 })
            {
                const auto channels = 1 + index % 2;
                const auto audio = AudioFixtures::sine (channels, (int) (rate * (0.05 + 0.4 * (index % 3))), rate, 110.0 * (1 + index % 5), 0.9f);
                files.add (AudioFixtures::write (format, "sample-" + juce::String (index++), audio, rate));
            }
        return files;
    }
}

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);

    // The user folders live in a temporary root of this run, never in the real home folder.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("spoolwick-soak-" + juce::String ((int) getpid()) + "-"
                                         + juce::String::toHexString (juce::Random().nextInt64()));
    root.createDirectory();
    setenv (PlatformPaths::rootVariable, root.getFullPathName().toRawUTF8(), 1);

    bool clean = false;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        auto processor = std::make_unique<ReelhouseAudioProcessor>();
        TestSupport::pumpMessagesUntil ([&processor]
        {
            auto* registry = processor->getCrateKitRegistry();
            return registry->isReady() && ! registry->isScanning();
        }, 60000);

        Soak soak (*processor, options, writeSamples());
        clean = soak.run();
        processor.reset();
    }

    root.deleteRecursively();
    return clean ? 0 : 1;
}
