/*
 * Host-level tests that load the built plug-in through PluginHost and check what a VST3 host would
 * see. They cover the scan's description, the bus arrangement and layout rules, one processed
 * block, every parameter's name, default, step count and text, and the program list that names the
 * session. HostedPluginTest creates a fresh instance at 48 kHz with 512-sample blocks before each
 * test and releases it afterwards. Expected parameter rows come from ParameterTable.
 */
#include "PluginHost.h"
#include "support/ParameterTable.h"
#include <gtest/gtest.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    class HostedPluginTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::String error;
            plugin = PluginHost::createInstance (sampleRate, blockSize, error);
            // A failed ASSERT in SetUp skips the test body but TearDown still runs, which is why
            // TearDown checks for null.
            ASSERT_NE (plugin, nullptr) << error;
        }

        void TearDown() override
        {
            if (plugin != nullptr)
                plugin->releaseResources();
            plugin.reset();
        }

        // The layout a fresh instance reports: four disabled input buses and seven stereo outputs,
        // as HasTheBusesAndMidiInput expects.
        juce::AudioProcessor::BusesLayout defaultLayout() const
        {
            juce::AudioProcessor::BusesLayout layout;
            for (int i = 0; i < 4; ++i) layout.inputBuses.add (juce::AudioChannelSet::disabled());
            for (int i = 0; i < 7; ++i) layout.outputBuses.add (juce::AudioChannelSet::stereo());
            return layout;
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST (Host, ScanFindsTheInstrument)
{
    const auto description = PluginHost::describePlugin();

    // Checks the fields a host's plug-in list shows after a scan.
    EXPECT_EQ (description.name, "Spoolwick");
    EXPECT_EQ (description.manufacturerName, "Tin Heron");
    EXPECT_EQ (description.version, "2.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Synth");
}

TEST_F (HostedPluginTest, HasTheBusesAndMidiInput)
{
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // These are ASSERTs so the loops below only index buses that exist.
    ASSERT_EQ (plugin->getBusCount (true), 4);
    ASSERT_EQ (plugin->getBusCount (false), 7);
    for (int i = 0; i < 4; ++i)
    {
        auto* bus = plugin->getBus (true, i);
        EXPECT_EQ (bus->getName(), "Input Channel " + juce::String (i + 1));
        EXPECT_FALSE (bus->isEnabled());
        // A disabled input still reports stereo as its default, which is the layout it takes when
        // a host switches it on.
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }

    const char* outputs[] = { "Main Out", "Track 1 Out", "Track 2 Out", "Track 3 Out", "Track 4 Out", "Delay Out", "Reverb Out" };
    for (int i = 0; i < 7; ++i)
    {
        auto* bus = plugin->getBus (false, i);
        EXPECT_EQ (bus->getName(), outputs[i]);
        EXPECT_TRUE (bus->isEnabled());
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
    }
}

TEST_F (HostedPluginTest, LayoutRulesHold)
{
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (defaultLayout()));

    auto allInputs = defaultLayout();
    for (auto& set : allInputs.inputBuses) set = juce::AudioChannelSet::stereo();
    // Every input enabled as stereo is accepted.
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (allInputs));

    auto monoInput = allInputs;
    monoInput.inputBuses.getReference (2) = juce::AudioChannelSet::mono();
    // A single mono input makes the whole layout unsupported.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoInput));

    auto monoMain = defaultLayout();
    monoMain.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // The main output accepts only stereo.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoMain));

    auto surroundTrack = defaultLayout();
    surroundTrack.outputBuses.getReference (2) = juce::AudioChannelSet::create5point1();
    // A track output given 5.1 is refused just like a mono one.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (surroundTrack));

    // Switching buses on and off is the host's right in VST3 (the wrapper accepts any set of active
    // buses), so the rule that the main output stays on is checked on the processor itself.
    auto trackOff = defaultLayout();
    trackOff.outputBuses.getReference (4) = juce::AudioChannelSet::disabled();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (trackOff));
}

TEST_F (HostedPluginTest, ProcessesABlock)
{
    plugin->prepareToPlay (sampleRate, blockSize);

    // The inputs are off, so the outputs decide the width: seven stereo buses give 14 channels.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    // A note-on at sample 0 gives the block something to render.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);

    plugin->processBlock (buffer, midi);

    EXPECT_EQ (buffer.getNumChannels(), 14);
    // Only that every sample is finite is checked, not what it sounds like.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}

TEST_F (HostedPluginTest, ShowsEveryParameterWithItsNameDefaultAndText)
{
    const auto rows = ParameterTable::expected();
    const auto& parameters = plugin->getParameters();
    // The framework may add parameters after the plug-in's own, so this is a lower bound rather
    // than equality.
    ASSERT_GE (parameters.size(), (int) rows.size());

    // Past our own parameters a VST3 host sees only what the framework adds for every plug-in: the
    // bypass switch and the hidden parameters that carry MIDI controllers and pitch bend.
    for (int i = (int) rows.size(); i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (64);
        EXPECT_TRUE (name.startsWith ("MIDI CC ") || name == "Bypass") << name;
        EXPECT_TRUE (name == "Bypass" || ! parameters[i]->isAutomatable()) << name;
    }

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& row = rows[(size_t) i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (row.id.toStdString());

        EXPECT_EQ (parameter->getName (256), row.name);
        // The host sees defaults normalised to 0..1. For example, a default of 0 on a range of -10
        // to 10 expects 0.5.
        EXPECT_NEAR (parameter->getDefaultValue(), (row.defaultValue - row.start) / (row.end - row.start), 1.0e-5f);
        EXPECT_EQ (parameter->isAutomatable(), row.automatable);
        if (row.step > 0.0f)
            EXPECT_EQ (parameter->getNumSteps(), (int) std::round ((row.end - row.start) / row.step) + 1);
    }

    // Texts travel through the host both ways.
    auto* level = parameters[21];
    // The indices follow ParameterTable's order. A normalised 1.0 must come back from the plug-in
    // as its formatted text.
    EXPECT_EQ (level->getText (1.0f, 64), "+6.00 dB");
    auto* tapeSpeed = parameters[0];
    // Text goes the other way too: the plug-in parses the typed text and the host receives the
    // normalised value.
    EXPECT_NEAR (tapeSpeed->getValueForText ("150%"), 0.8535534f, 1.0e-5f);
    auto* synced = parameters[85];
    EXPECT_EQ (synced->getText (2.0f / 9.0f, 64), "1/8T");
}

TEST_F (HostedPluginTest, TheProgramListNamesTheSession)
{
    // A fresh instance, before its default patch is in, still names its one program.
    EXPECT_EQ (PluginHost::getProgramNames (*plugin), juce::StringArray { "Untitled" });

    // The default patch arrives once the pack registry has scanned, on the plug-in's own threads,
    // which a busy machine (or a sanitizer build) makes slow.
    plugin->prepareToPlay (sampleRate, blockSize);
    // Polls for up to 180 seconds, running the message loop in 20 ms slices between checks,
    // because the default patch arrives asynchronously.
    const juce::StringArray humvale { "Humvale" };
    const auto deadline = juce::Time::getMillisecondCounter() + 180000;
    while (PluginHost::getProgramNames (*plugin) != humvale && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (PluginHost::getProgramNames (*plugin), humvale);

    // A restored session that has no name.
    juce::MemoryBlock unnamed;
    // A state holding only its format version, with no session name in it.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (R"(<Reelhouse stateFormatVersion="2"/>)"), unnamed);
    const auto state = PluginHost::wrapComponentState (unnamed);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    // Restoring a state without a name brings the program's name back to the placeholder.
    EXPECT_EQ (PluginHost::getProgramNames (*plugin), juce::StringArray { "Untitled" });
}
