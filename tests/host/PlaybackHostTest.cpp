#include "PluginHost.h"
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

// The built VST3 driven as a DAW drives it: MIDI in, audio out on its seven buses, and its state
// saved from one instance and restored into another.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double toneHz = 441.0;
    constexpr juce::uint32 settleMs = 2000;

    enum Bus { mainOut = 0, track1Out = 1 };

    juce::File writeTone (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("Tone441.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> tone (1, 44100 * 4);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * i / 44100.0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        return file;
    }

    // A session as a host would store it: one looped 4 s clip of a 441 Hz tone on track 1 and a
    // clean tape (no wobble, noise, dropouts or effects), so what comes out can be measured.
    juce::MemoryBlock cleanSession (const juce::File& tone)
    {
        juce::String params;
        for (auto* id : { "wobble", "wow", "flutter", "drift", "noise_level", "dropouts", "delay_on", "reverb_on", "tape_lag" })
            params << "<PARAM id=\"" << id << "\" value=\"0\"/>";
        params << "<PARAM id=\"tape_length\" value=\"4\"/><PARAM id=\"tape_type\" value=\"0\"/>";

        // The other tracks are stated empty: whatever the instance held before goes.
        juce::String emptyTracks;
        for (int track = 2; track <= 4; ++track)
            emptyTracks << "<Track number=\"" << track << "\"><Sample location=\"\"/></Track>";

        const auto xml = juce::parseXML ("<Reelhouse stateFormatVersion=\"2\" tapeLengthMode=\"0\" Name=\"Tone\">" + params
                                         + "<Tracks><Track number=\"1\"><Sample location=\"file:/" + tone.getFullPathName()
                                         + "\" start=\"0\" end=\"4\" offset=\"0\" sourceLoopStart=\"0\" sourceLoopEnd=\"4\" pitch=\"1\"/></Track>"
                                         + emptyTracks + "</Tracks></Reelhouse>");
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return PluginHost::wrapComponentState (block);
    }

    class PlaybackHostTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("spoolwick-playback", {});
            folder.createDirectory();
            plugin = create();
            ASSERT_NE (plugin, nullptr);
        }

        void TearDown() override
        {
            plugin.reset();
            folder.deleteRecursively();
        }

        std::unique_ptr<juce::AudioPluginInstance> create()
        {
            juce::String error;
            auto instance = PluginHost::createInstance (sampleRate, blockSize, error);
            if (instance != nullptr)
                instance->prepareToPlay (sampleRate, blockSize);
            return instance;
        }

        // Renders blocks with the host's message loop running, as a DAW's would.
        static juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int numBlocks, juce::MidiBuffer midi = {})
        {
            const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
            juce::AudioBuffer<float> all (channels, numBlocks * blockSize);
            for (int block = 0; block < numBlocks; ++block)
            {
                juce::AudioBuffer<float> buffer (channels, blockSize);
                buffer.clear();
                instance.processBlock (buffer, midi);
                midi.clear();
                for (int channel = 0; channel < channels; ++channel)
                    all.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
            return all;
        }

        static float busLevel (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& audio, int bus, int from = 0)
        {
            const auto first = instance.getChannelIndexInProcessBlockBuffer (false, bus, 0);
            return juce::jmax (audio.getRMSLevel (first, from, audio.getNumSamples() - from),
                               audio.getRMSLevel (first + 1, from, audio.getNumSamples() - from));
        }

        // The tone's frequency on the main bus, from the rising zero crossings of its left channel.
        static double measureFrequency (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& audio, int from)
        {
            const auto* left = audio.getReadPointer (instance.getChannelIndexInProcessBlockBuffer (false, mainOut, 0));
            int firstCrossing = -1, lastCrossing = -1, crossings = 0;
            for (int i = from + 1; i < audio.getNumSamples(); ++i)
                if (left[i - 1] < 0.0f && left[i] >= 0.0f)
                {
                    if (firstCrossing < 0) firstCrossing = i;
                    lastCrossing = i;
                    ++crossings;
                }
            return crossings > 1 ? (crossings - 1) * sampleRate / (lastCrossing - firstCrossing) : 0.0;
        }

        void loadSession (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
        {
            instance.setStateInformation (state.getData(), (int) state.getSize());

            // Let the state apply (after the plug-in's first pack scan) and the sample load on its
            // loader thread; measured in time rather than blocks, so a slow machine gets as long.
            const auto until = juce::Time::getMillisecondCounter() + settleMs;
            do
                render (instance, 20);
            while (juce::Time::getMillisecondCounter() < until);
        }

        static juce::MidiBuffer note (int number, bool on)
        {
            juce::MidiBuffer midi;
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, number, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, number), 0);
            return midi;
        }

        juce::File folder;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST_F (PlaybackHostTest, AFreshInstanceMakesSoundWhenAKeyIsHeld)
{
    // The pack registry scans and the default patch decodes its samples on the plug-in's threads;
    // a slow machine takes longer, so wait for the sound rather than for a fixed time.
    render (*plugin, 1, note (60, true));
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (busLevel (*plugin, render (*plugin, 20), mainOut) < 0.01f && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    const auto held = render (*plugin, 800);
    EXPECT_GT (busLevel (*plugin, held, mainOut, 100 * blockSize), 0.01f);

    // Kept as a build artefact, so a person can listen to what a fresh instance plays.
    const auto first = plugin->getChannelIndexInProcessBlockBuffer (false, mainOut, 0);
    juce::AudioBuffer<float> stereo (2, held.getNumSamples());
    stereo.copyFrom (0, 0, held, first, 0, held.getNumSamples());
    stereo.copyFrom (1, 0, held, first + 1, 0, held.getNumSamples());
    const auto file = juce::File (SPOOLWICK_SNAPSHOT_FOLDER).getChildFile ("fresh-instance.wav");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0) })
        writer->writeFromAudioSampleBuffer (stereo, 0, stereo.getNumSamples());
    EXPECT_LE (stereo.getMagnitude (0, stereo.getNumSamples()), 1.0f);
}

TEST_F (PlaybackHostTest, NotesPlayTheTapeAtPitch)
{
    loadSession (*plugin, cleanSession (writeTone (folder)));

    const auto atPitch = render (*plugin, 200, note (60, true));
    EXPECT_NEAR (measureFrequency (*plugin, atPitch, 100 * blockSize), toneHz, 3.0);
    render (*plugin, 1, note (60, false));

    const auto octaveUp = render (*plugin, 200, note (72, true));
    EXPECT_NEAR (measureFrequency (*plugin, octaveUp, 100 * blockSize), 2.0 * toneHz, 6.0);
}

TEST_F (PlaybackHostTest, TransportKeysStartAndStopTheTapeAndRoutingReachesTheBuses)
{
    loadSession (*plugin, cleanSession (writeTone (folder)));
    EXPECT_LT (busLevel (*plugin, render (*plugin, 20), mainOut), 1.0e-4f);

    const auto playing = render (*plugin, 200, note (38, true));   // the play key
    EXPECT_GT (busLevel (*plugin, playing, mainOut, 100 * blockSize), 0.05f);
    EXPECT_GT (busLevel (*plugin, playing, track1Out, 100 * blockSize), 0.01f);
    for (int bus = 2; bus <= 4; ++bus)
        EXPECT_LT (busLevel (*plugin, playing, bus, 100 * blockSize), 1.0e-4f) << bus;

    render (*plugin, 1, note (38, false));
    const auto stopped = render (*plugin, 300, note (36, true));   // the stop key
    EXPECT_LT (busLevel (*plugin, stopped, mainOut, 250 * blockSize), 1.0e-3f);
}

TEST_F (PlaybackHostTest, ASavedSessionRestoresIntoAnotherInstanceAndSoundsTheSame)
{
    loadSession (*plugin, cleanSession (writeTone (folder)));
    auto* level = plugin->getParameters()[21];   // track 1 level
    level->setValueNotifyingHost (0.6f);
    render (*plugin, 20);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto second = create();
    ASSERT_NE (second, nullptr);
    loadSession (*second, saved);
    EXPECT_NEAR (second->getParameters()[21]->getValue(), 0.6f, 1.0e-4f);

    // From a fresh start on both, the same key gives the same sound.
    for (auto* instance : { plugin.get(), second.get() })
        render (*instance, 1, note (37, true));   // return to zero
    const auto first = render (*plugin, 100, note (60, true));
    const auto other = render (*second, 100, note (60, true));
    const auto firstLevel = busLevel (*plugin, first, mainOut, 50 * blockSize);
    EXPECT_GT (firstLevel, 0.01f);
    EXPECT_NEAR (busLevel (*second, other, mainOut, 50 * blockSize), firstLevel, firstLevel * 0.02f);
}
