/*
 * Checks the processor's host-facing shape and process-wide behaviour: which bus layouts it
 * accepts, its name, MIDI and bus declarations, and that processing before prepare leaves the
 * buffer alone. Instances share Preferences and GUIAssets, which live only while some instance
 * exists and are rebuilt by the next one. A preference change must reach only living instances,
 * and the prepared flag, once set, stays set after releaseResources.
 */
#include "base/SharedInstance.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        const char* name;
        std::vector<Set> inputs, outputs;
        bool supported;
    };

    std::vector<Set> stereo (int count) { return std::vector<Set> ((size_t) count, Set::stereo()); }

    // Takes the vector by value and returns the copy with one bus replaced, so each case gets its
    // own layout.
    std::vector<Set> with (std::vector<Set> buses, size_t index, Set set)
    {
        buses[index] = set;
        return buses;
    }

    class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};
}

TEST_P (LayoutTest, FollowsTheStereoRules)
{
    ReelhouseAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    for (auto& set : GetParam().inputs)  layout.inputBuses.add (set);
    for (auto& set : GetParam().outputs) layout.outputBuses.add (set);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().supported);
}

// The rules shown: inputs may be stereo or disabled; the main output must be stereo; the other
// outputs may be stereo or disabled; a mono or surround bus anywhere is refused.
INSTANTIATE_TEST_SUITE_P (Processor, LayoutTest, ::testing::Values (
    LayoutCase { "AllStereo", stereo (4), stereo (7), true },
    LayoutCase { "InputMono", with (stereo (4), 2, Set::mono()), stereo (7), false },
    LayoutCase { "InputDisabled", with (stereo (4), 2, Set::disabled()), stereo (7), true },
    LayoutCase { "MainDisabled", stereo (4), with (stereo (7), 0, Set::disabled()), false },
    LayoutCase { "MainMono", stereo (4), with (stereo (7), 0, Set::mono()), false },
    LayoutCase { "TrackOutSurround", stereo (4), with (stereo (7), 3, Set::create5point1()), false },
    LayoutCase { "TrackOutDisabled", stereo (4), with (stereo (7), 3, Set::disabled()), true },
    LayoutCase { "AllInputsDisabled", std::vector<Set> (4, Set::disabled()), stereo (7), true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Processor, DescribesItselfToTheHost)
{
    ReelhouseAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Spoolwick");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // An out-of-range index still gives the single program's name.
    EXPECT_EQ (processor.getProgramName (5), processor.getProgramName (0));

    ASSERT_EQ (processor.getBusCount (true), 4);
    ASSERT_EQ (processor.getBusCount (false), 7);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (processor.getBus (true, i)->getName(), "Input Channel " + juce::String (i + 1));
        // Inputs start disabled while outputs start enabled, so a host gets only outputs unless it
        // turns inputs on.
        EXPECT_FALSE (processor.getBus (true, i)->isEnabledByDefault());
    }
    const char* outputs[] = { "Main Out", "Track 1 Out", "Track 2 Out", "Track 3 Out", "Track 4 Out", "Delay Out", "Reverb Out" };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (processor.getBus (false, i)->getName(), outputs[i]);
        EXPECT_TRUE (processor.getBus (false, i)->isEnabledByDefault());
        EXPECT_EQ (processor.getBus (false, i)->getDefaultLayout(), Set::stereo());
    }
}

TEST (Processor, BlockBeforePrepareLeavesTheBufferAlone)
{
    ReelhouseAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.applyGain (0.0f);
    buffer.setSample (1, 10, 0.5f);
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.isPrepared());
    // Before prepare, processBlock must leave the buffer exactly as it was; the lone 0.5 sample
    // would show any clearing or any sound written in.
    EXPECT_EQ (buffer.getSample (1, 10), 0.5f);
}

TEST (Processor, InstancesShareTheProcessWideObjects)
{
    TestSupport::clearTestRoot();
    std::weak_ptr<Preferences> firstPreferences;
    std::weak_ptr<GUIAssets> firstAssets;
    {
        auto first = std::make_unique<ReelhouseAudioProcessor>();
        auto second = std::make_unique<ReelhouseAudioProcessor>();
        firstPreferences = Preferences::getInstance();
        firstAssets = GUIAssets::getInstance();
        EXPECT_EQ (&first->getPreferences(), &second->getPreferences());

        first.reset();
        // The weak pointers expire only when the last owner goes, so they show whether the shared
        // objects still exist.
        EXPECT_FALSE (firstPreferences.expired());   // the second instance keeps them alive
        EXPECT_FALSE (firstAssets.expired());
    }

    EXPECT_TRUE (firstPreferences.expired());
    EXPECT_TRUE (firstAssets.expired());

    ReelhouseAudioProcessor third;
    // A new instance after the last one is gone builds the shared objects again.
    EXPECT_TRUE (SharedInstance<Preferences>::exists());
}

TEST (Processor, PreferenceChangeReachesOnlyLivingInstances)
{
    TestSupport::clearTestRoot();
    auto first = std::make_unique<ReelhouseAudioProcessor>();
    auto second = std::make_unique<ReelhouseAudioProcessor>();
    auto& preferences = second->getPreferences();

    first.reset();
    preferences.setScale (1.75f);
    TestSupport::pumpMessages (50);   // would crash here if the destroyed instance were still called

    EXPECT_FLOAT_EQ (preferences.getScale(), 1.75f);
}

TEST (Processor, PrepareSetsTheFlagAndIsNeverUndone)
{
    ReelhouseAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.isPrepared());

    processor.releaseResources();
    // releaseResources does not clear the prepared flag.
    EXPECT_TRUE (processor.isPrepared());
}
