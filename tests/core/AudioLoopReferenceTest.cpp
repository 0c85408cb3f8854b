#include "core/ReelhouseAudioProcessor.h"
#include "support/AudioFixtures.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

// The engine's sound, pinned: the benchmark's scene (four playing tracks, every tape modulation,
// hiss and dropouts, delay and reverb sends) rendered with fixed seeds, against a render of the same
// scene that is kept beside this file. Speed work may round differently, never sound different.
// Setting SPOOLWICK_WRITE_AUDIO_REFERENCE=1 writes the reference instead of comparing with it.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int renderBlocks = 96;            // about a second: the first echoes and the reverb's build-up
    constexpr float largestDifference = 1.0e-4f;
    constexpr juce::int64 transportSeed = 20261214;

    const juce::File referenceFile { SPOOLWICK_AUDIO_REFERENCE_FILE };

    void setParameter (ReelhouseAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The main output of the scene, left and right.
    juce::AudioBuffer<float> renderScene()
    {
        TestSupport::clearTestRoot();
        ReelhouseAudioProcessor processor;
        for (auto* id : { "wow", "flutter", "drift", "wobble", "noise_level", "dropouts" })
            setParameter (processor, id, 0.8f);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.getTapeTransport().setSeed (transportSeed);

        for (int number = 1; number <= 4; ++number)
        {
            setParameter (processor, "delay_amount_" + juce::String (number), 0.7f);
            setParameter (processor, "reverb_amount_" + juce::String (number), 0.7f);

            // Handed straight to the track, so the first block installs every clip (a loader thread
            // would install them after a number of blocks that depends on the machine's load).
            auto& track = *processor.getTrack (number);
            track.setNoiseSeed (number);
            track.setLoadInitiatedByUser (true);
            const auto hz = 110.0 * std::pow (2.0, (number * 4) / 12.0);
            track.deliverDecodedSample (AudioFixtures::sine (2, (int) sampleRate * 4, sampleRate, hz, 0.3f), sampleRate);
        }

        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
        juce::AudioBuffer<float> rendered (2, renderBlocks * blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);   // the transport's play key

        for (int block = 0; block < renderBlocks; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            for (int channel = 0; channel < 2; ++channel)
                rendered.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
        }

        return rendered;
    }

    void writeReference (const juce::AudioBuffer<float>& rendered)
    {
        referenceFile.getParentDirectory().createDirectory();
        referenceFile.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (referenceFile),
                                                                              sampleRate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (rendered, 0, rendered.getNumSamples()));
    }

    juce::AudioBuffer<float> readReference()
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (referenceFile), true));
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> reference ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&reference, 0, reference.getNumSamples(), 0, true, true);
        return reference;
    }
}

TEST (AudioLoopReferenceTest, TheSceneSoundsAsItsReferenceRender)
{
    const auto rendered = renderScene();

    if (juce::SystemStats::getEnvironmentVariable ("SPOOLWICK_WRITE_AUDIO_REFERENCE", {}) == "1")
    {
        writeReference (rendered);
        GTEST_SKIP() << "wrote " << referenceFile.getFullPathName();
    }

    const auto reference = readReference();
    ASSERT_EQ (reference.getNumChannels(), 2) << referenceFile.getFullPathName();
    ASSERT_EQ (reference.getNumSamples(), rendered.getNumSamples());
    ASSERT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.05f);   // a scene that is heard

    float worst = 0.0f;
    int worstAt = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            if (const auto difference = std::abs (rendered.getSample (channel, i) - reference.getSample (channel, i)); ! (difference <= worst))
            {
                worst = difference;
                worstAt = i;
            }

    EXPECT_LE (worst, largestDifference) << "at sample " << worstAt;
}
