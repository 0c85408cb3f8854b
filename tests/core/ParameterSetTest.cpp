/*
 * Checks the processor's parameter set as a host sees it: ids, names, ranges, defaults, flags,
 * version hints, which parameters live in the state tree, and how preferences seed routing
 * defaults. It also checks the initial session tree, that one edit makes one undo step, and the
 * text conversions of each parameter family. ParameterTable::expected() supplies the rows the
 * first test compares in host order, so adding, removing or moving a parameter needs a matching
 * row there and new counts here. SetUp clears the test root before each test, so preferences
 * written by one test never reach the next.
 */
#include "core/ParamIDs.h"
#include "core/ParameterTexts.h"
#include "core/ReelhouseAudioProcessor.h"
#include "platform/PlatformPaths.h"
#include "support/ParameterTable.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    class ParameterSetTest : public ::testing::Test
    {
    protected:
        // Clearing the test root first gives each processor built below an empty preferences file
        // and empty folders.
        void SetUp() override { TestSupport::clearTestRoot(); }
    };

    // The index follows the host's parameter order; the cast gives null for a parameter that is
    // not ranged, which the caller asserts against.
    juce::RangedAudioParameter* ranged (juce::AudioProcessor& processor, int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }
}

TEST_F (ParameterSetTest, HostSeesEveryParameterAsListed)
{
    ReelhouseAudioProcessor processor;
    const auto rows = ParameterTable::expected();
    // Both counts are fixed at 107, so the table and the processor must change together.
    ASSERT_EQ (rows.size(), 107u);
    ASSERT_EQ (processor.getParameters().size(), 107);

    for (int i = 0; i < 107; ++i)
    {
        const auto& row = rows[(size_t) i];
        SCOPED_TRACE (row.id.toStdString());
        auto* parameter = ranged (processor, i);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (256), row.name);
        EXPECT_EQ (parameter->getNormalisableRange().start, row.start);
        EXPECT_EQ (parameter->getNormalisableRange().end, row.end);
        EXPECT_EQ (parameter->getNormalisableRange().interval, row.step);
        // A skew of 1 means every range here is linear; any non-linear display mapping must come
        // from the parameter's own text functions.
        EXPECT_EQ (parameter->getNormalisableRange().skew, 1.0f);
        // The default is compared in real units by converting the normalised default back through
        // the range.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue, 1.0e-5f);
        EXPECT_EQ (parameter->isAutomatable(), row.automatable);
        EXPECT_EQ (parameter->isDiscrete(), row.discrete);
        EXPECT_EQ (parameter->isBoolean(), row.boolean);
        EXPECT_EQ (parameter->getLabel(), juce::String());

        // Directly registered parameters must be absent from the value tree, while both tree
        // classes, including non-patch ones, must be present in it.
        const bool inTree = processor.getParameterState().getParameter (row.id) != nullptr;
        EXPECT_EQ (inTree, row.registration != ParameterTable::Class::direct);
        // Only rows marked nonPatch may appear in the processor's non-patch set, and each of them
        // must appear exactly once.
        EXPECT_EQ (processor.getNonPatchParameterIDs().count (row.id) == 1, row.registration == ParameterTable::Class::nonPatch);
    }
}

TEST_F (ParameterSetTest, VersionHintsMarkTheLaterParameters)
{
    ReelhouseAudioProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withID, nullptr);
        const auto& id = withID->getParameterID();
        // The prefix test also covers the rec_input_mode_ ids and both the output_bus_ and
        // output_mode_ ids; every other id must carry hint 1.
        const bool later = id.startsWith ("rec_enabled_") || id.startsWith ("rec_input_") || id.startsWith ("output_");
        EXPECT_EQ (withID->getVersionHint(), later ? 2 : 1) << id;
    }
}

TEST_F (ParameterSetTest, KeptParametersAndTheirRanges)
{
    ReelhouseAudioProcessor processor;
    // The transport buttons each have their own getter, so their ids must stay as written here.
    EXPECT_EQ (processor.getReturnToZeroParameter()->getParameterID(), "return_to_zero");
    EXPECT_EQ (processor.getFastForwardParameter()->getParameterID(), "fast_forward");
    EXPECT_EQ (processor.getRewindParameter()->getParameterID(), "rewind");
    // The locator getter takes a 0-based index: 2 gives locator_state_3, and 3 is out of range and
    // gives null.
    EXPECT_EQ (processor.getGoToLocatorParameter (2)->getParameterID(), "locator_state_3");
    EXPECT_EQ (processor.getRecordEnabledParameter (4)->getParameterID(), "rec_enabled_4");
    EXPECT_EQ (processor.getAutoFadeParameter (1)->getParameterID(), "auto_fader_1");
    EXPECT_EQ (processor.getGoToLocatorParameter (3), nullptr);
    // The record-arm getter is 1-based, so 0 gives null while 4 gives rec_enabled_4.
    EXPECT_EQ (processor.getRecordEnabledParameter (0), nullptr);
    EXPECT_EQ (processor.getAutoFadeParameter (5), nullptr);
}

TEST_F (ParameterSetTest, RoutingAndInputDefaultsComeFromThePreferences)
{
    {
        // The file is written and closed inside its own scope before the processor is built, so
        // the processor reads it from disk.
        juce::PropertiesFile file (PlatformPaths::getPreferencesFile(), juce::PropertiesFile::Options());
        file.setValue ("output_bus_1", 9);  file.setValue ("output_mode_1", 5);
        file.setValue ("output_bus_2", 0);  file.setValue ("output_mode_2", -2);
        file.setValue ("output_bus_3", 4);   // no mode: not an assignment
        file.setValue ("input_2", 3);       file.setValue ("input_mode_2", 2);
        ASSERT_TRUE (file.save());
    }

    ReelhouseAudioProcessor processor;
    const auto defaultOf = [&] (const char* id)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };

    // Stored values outside a range are expected to land on its nearest end: bus 9 gives 7, mode 5
    // gives 3, bus 0 gives 1 and mode -2 gives 0.
    EXPECT_EQ (defaultOf ("output_bus_1"), 7.0f);
    EXPECT_EQ (defaultOf ("output_mode_1"), 3.0f);
    EXPECT_EQ (defaultOf ("output_bus_2"), 1.0f);
    EXPECT_EQ (defaultOf ("output_mode_2"), 0.0f);
    // A bus stored with no mode is ignored, so track 3 keeps its own bus 3 and mode 1.
    EXPECT_EQ (defaultOf ("output_bus_3"), 3.0f);
    EXPECT_EQ (defaultOf ("output_mode_3"), 1.0f);
    // The preference keys input_2 and input_mode_2 feed the rec_input_2 and rec_input_mode_2
    // parameters; track 4, which has no stored keys, keeps input 4.
    EXPECT_EQ (defaultOf ("rec_input_2"), 3.0f);
    EXPECT_EQ (defaultOf ("rec_input_mode_2"), 2.0f);
    EXPECT_EQ (defaultOf ("rec_input_4"), 4.0f);
}

TEST_F (ParameterSetTest, InitialTreeHoldsTheSession)
{
    ReelhouseAudioProcessor processor;
    // copyState returns a copy of the tree, so reading it here changes nothing in the processor.
    const auto state = processor.getParameterState().copyState();

    EXPECT_TRUE (state.hasType ("Reelhouse"));
    EXPECT_EQ (state["Name"].toString(), "");
    EXPECT_EQ ((int) state["PatchLocationType"], 0);
    EXPECT_EQ (state["PatchLocationBase"].toString(), "");
    EXPECT_EQ (state["PatchLocationPath"].toString(), "");
    EXPECT_EQ ((int) state["stateFormatVersion"], 2);
    EXPECT_EQ ((int) state["tapeLengthMode"], 1);
    EXPECT_EQ (state.getChildWithName ("Artwork")["location"].toString(), "preset://1");

    int params = 0;
    // The count covers only PARAM children, so the Artwork and Tracks children are skipped.
    for (const auto& child : state)
    {
        if (! child.hasType ("PARAM"))
            continue;
        ++params;
        const auto id = child["id"].toString();
        EXPECT_FALSE (id == "return_to_zero" || id == "fast_forward" || id == "rewind"
                      || id.startsWith ("locator_state_") || id.startsWith ("rec_enabled_")) << id;
    }
    // 97 is the 107 host parameters less those the first test finds registered directly, which the
    // check above keeps out of the tree.
    EXPECT_EQ (params, 97);

    const auto tracks = state.getChildWithName ("Tracks");
    ASSERT_EQ (tracks.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto track = tracks.getChild (i);
        EXPECT_EQ ((int) track["number"], i + 1);
        const auto sample = track.getChildWithName ("Sample");
        EXPECT_EQ (sample["location"].toString(), "");
        EXPECT_EQ ((double) sample["end"], 0.0);
        EXPECT_EQ ((double) sample["fadeInCurve"], 0.5);
        EXPECT_EQ ((double) sample["pitch"], 1.0);
        EXPECT_FALSE ((bool) sample["reversed"]);
    }

    // Building the session must leave no undo step behind, so a fresh instance starts with nothing
    // to undo.
    EXPECT_FALSE (processor.getUndoManager().canUndo());
    EXPECT_EQ (processor.getProgramName (0), "Untitled");
}

TEST_F (ParameterSetTest, OneEditIsOneNamedUndoStep)
{
    ReelhouseAudioProcessor processor;
    auto& undo = processor.getUndoManager();
    auto* level = processor.getParameterState().getParameter ("level_2");
    auto* wow = processor.getParameterState().getParameter ("wow");

    // A change left pending in the parameter state must not join the next edit.
    wow->setValueNotifyingHost (0.9f);

    // beginParameterEdit names the coming change so that its undo step gets the channel's label.
    processor.beginParameterEdit ("level_2");
    level->setValueNotifyingHost (1.0f);
    // copyState flushes pending parameter values into the tree, which is when the undo manager
    // records both changes.
    processor.getParameterState().copyState();

    EXPECT_EQ (undo.getUndoDescription(), "Change Channel 2 Level");
    ASSERT_TRUE (undo.undo());
    // Undo puts level_2 back to its default of 0.707945, which the text tests show reads as 0.00
    // dB, while wow keeps 0.9 because it never became part of this step.
    EXPECT_NEAR (level->getValue(), level->convertTo0to1 (0.707945f), 1.0e-6f);
    EXPECT_NEAR (wow->getValue(), 0.9f, 1.0e-6f);
}

//==================================================================================================
namespace
{
    // Each case pairs a parameter id with a value in real units and its display text, written as
    // UTF-8 bytes.
    struct TextCase
    {
        const char* id;
        float value;
        const char* text;
    };

    class ValueToText : public ::testing::TestWithParam<TextCase> {};
    class TextToValue : public ::testing::TestWithParam<TextCase> {};

    // Searches by id across the host list; the first parameter whose id matches is returned, and
    // null comes back if none matches.
    juce::RangedAudioParameter* find (ReelhouseAudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withID = dynamic_cast<juce::RangedAudioParameter*> (parameter); withID->getParameterID() == id)
                return withID;
        return nullptr;
    }
}

TEST_P (ValueToText, ShowsTheFamilyText)
{
    ReelhouseAudioProcessor processor;
    auto* parameter = find (processor, GetParam().id);
    ASSERT_NE (parameter, nullptr);
    // The value is normalised before getText, so each case is written in the parameter's own
    // units; 1024 allows text of any length.
    EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (GetParam().value), 1024),
               juce::String (juce::CharPointer_UTF8 (GetParam().text)));
}

// The cases cover rounding edges: tape_length 59.999 rounds up and carries into the minutes,
// low_eq_2 -0.001 shows no sign, delay_time gives 99.9ms at 0.0999 but 100ms at 0.1, and
// tape_speed maps 0.5 to 100% but 0.75 to 125%.
INSTANTIATE_TEST_SUITE_P (Families, ValueToText, ::testing::Values (
    TextCase { "synchro_start", 0.0f, "Off" }, TextCase { "reverse", 1.0f, "On" },
    TextCase { "return_to_zero", 1.0f, "1" }, TextCase { "rewind", 0.0f, "0" },
    TextCase { "wobble", 0.5f, "50%" }, TextCase { "noise_level", 0.123f, "12%" },
    TextCase { "pan_1", 0.25f, "+25%" }, TextCase { "pan_2", -1.0f, "-100%" }, TextCase { "delay_tilt", 0.0f, "0%" },
    TextCase { "level_1", 0.0f, "-\xe2\x88\x9e dB" }, TextCase { "level_2", 0.707945f, "0.00 dB" },
    TextCase { "master_level", 1.0f, "+6.00 dB" }, TextCase { "level_3", 0.5f, "-6.04 dB" },
    TextCase { "delay_level", 0.7943282f, "0.00 dB" }, TextCase { "reverb_amount_1", 1.0f, "+6.00 dB" },
    TextCase { "delay_amount_1", 0.0f, "-\xe2\x88\x9e dB" },
    TextCase { "wow_frequency", 3.0f, "3.0Hz" }, TextCase { "flutter_frequency", 47.25f, "47.2Hz" },
    TextCase { "high_eq_1", 3.5f, "+3.5dB" }, TextCase { "low_eq_1", -12.0f, "-12dB" }, TextCase { "high_eq_2", 0.0f, "0dB" },
    TextCase { "low_eq_2", -0.001f, "0dB" },
    TextCase { "tape_speed", 0.0f, "0%" }, TextCase { "tape_speed", 0.5f, "100%" },
    TextCase { "tape_speed", 0.75f, "125%" }, TextCase { "tape_speed", 1.0f, "200%" },
    TextCase { "locator_pos_1", 75.5f, "1:15.50" }, TextCase { "locator_pos_2", 5.25f, "0:05.25" },
    TextCase { "locator_pos_3", 900.0f, "15:00.00" }, TextCase { "tape_length", 59.999f, "1:00.00" },
    TextCase { "tape_length", 9.999f, "0:10.00" },
    TextCase { "delay_time", 0.0452f, "45.2ms" }, TextCase { "delay_time", 0.5f, "500ms" },
    TextCase { "delay_time", 0.0999f, "99.9ms" }, TextCase { "delay_time", 0.1f, "100ms" },
    TextCase { "reverb_predelay", 0.283f, "20.0ms" },
    TextCase { "delay_time_synced", 2.0f, "1/8T" }, TextCase { "delay_time_synced", 7.0f, "2/4" },
    TextCase { "bars", 0.0f, "4" }, TextCase { "bars", 1.0f, "2" }, TextCase { "bars", 2.0f, "1" },
    TextCase { "tape_type", 0.0f, "Chrome" }, TextCase { "tape_type", 1.0f, "Normal" },
    TextCase { "rec_input_1", 1.0f, "Input Bus 1" }, TextCase { "rec_input_mode_1", 0.0f, "Stereo" },
    TextCase { "rec_input_mode_2", 2.0f, "Mono Right" },
    TextCase { "output_bus_3", 3.0f, "Output 3" }, TextCase { "output_mode_1", 0.0f, "None" },
    TextCase { "output_mode_2", 1.0f, "Stereo" }, TextCase { "output_mode_3", 3.0f, "Mono Right" }));

TEST_P (TextToValue, ReadsTheFamilyText)
{
    ReelhouseAudioProcessor processor;
    auto* parameter = find (processor, GetParam().id);
    ASSERT_NE (parameter, nullptr);
    const auto normalised = parameter->getValueForText (juce::String (juce::CharPointer_UTF8 (GetParam().text)));
    // The 2e-5 tolerance allows for the round trip through the normalised range.
    EXPECT_NEAR (parameter->convertFrom0to1 (normalised), GetParam().value, 2.0e-5f);
}

// Parsing accepts forms that display never produces, such as 1:30 and a bare 2 for tape_length,
// and lowercase 1/8t for delay_time_synced.
INSTANTIATE_TEST_SUITE_P (Families, TextToValue, ::testing::Values (
    TextCase { "synchro_start", 0.0f, "Off" }, TextCase { "synchro_start", 1.0f, "off" },
    TextCase { "return_to_zero", 1.0f, "1" },
    TextCase { "wobble", 0.5f, "50%" }, TextCase { "wobble", 0.05f, "50" },
    TextCase { "pan_1", -0.25f, "-25%" },
    TextCase { "level_1", 0.0f, "-\xe2\x88\x9e dB" }, TextCase { "level_2", 0.707945f, "0.00 dB" },
    TextCase { "master_level", 1.0f, "+6.00 dB" }, TextCase { "delay_level", 1.0f, "+6.00 dB" },
    TextCase { "wow_frequency", 3.0f, "3.0Hz" }, TextCase { "low_eq_1", -12.0f, "-12dB" },
    TextCase { "tape_speed", 0.8535534f, "150%" }, TextCase { "tape_speed", 0.1464466f, "50%" },
    TextCase { "tape_length", 90.0f, "1:30" }, TextCase { "tape_length", 120.0f, "2" },
    TextCase { "delay_time", 0.5f, "500ms" }, TextCase { "reverb_predelay", 0.2828427f, "20.0ms" },
    TextCase { "delay_time_synced", 2.0f, "1/8T" }, TextCase { "delay_time_synced", 0.0f, "1/8t" },
    TextCase { "bars", 1.0f, "2" }, TextCase { "bars", 2.0f, "1" }, TextCase { "bars", 0.0f, "3" },
    TextCase { "tape_type", 0.0f, "Chrome" }, TextCase { "tape_type", 1.0f, "Metal" },
    TextCase { "rec_input_3", 3.0f, "Input Bus 3" }, TextCase { "rec_input_mode_1", 1.0f, "Mono Left" },
    TextCase { "output_bus_1", 5.0f, "Output 5" }, TextCase { "output_mode_1", 2.0f, "Mono Left" },
    TextCase { "output_mode_2", 0.0f, "Stereo Wide" },
    // Text that parses as no number at all, or as one that is not finite, never yields NaN.
    TextCase { "wobble", 0.5f, "nan%" }, TextCase { "level_1", 0.707945f, "inf dB" },
    TextCase { "tape_speed", 0.5f, "nan%" }, TextCase { "tape_length", 10.0f, "inf" },
    TextCase { "reverb_predelay", 0.0f, "-5ms" }, TextCase { "delay_time", 0.5f, "nanms" }));
