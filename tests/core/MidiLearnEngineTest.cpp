/*
 * Tests MidiLearnEngine with a fake host and a real MidiMappingStore backed by a ValueTree and an
 * UndoManager. With a target selected, the engine captures the controller that moves into a
 * pending mapping. assignPendingMapping or overwriteConflictingMapping then writes that mapping to
 * the store as undoable steps. With no target selected, the engine looks up learned controllers
 * and calls applyMidiLearnValue with value / 127. The tests check listener events, undo
 * descriptions, refresh after a state swap, the allocation-free audio path and lookup replacement
 * under concurrent reads.
 */
#include "core/MidiLearnEngine.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <array>
#include <thread>

namespace
{
    // Records what the engine asks of the processor. applyMidiLearnValue runs on the audio thread, so
    // it writes into fixed storage and allocates nothing.
    class FakeHost : public MidiLearnEngineHost
    {
    public:
        bool isMidiLearnTarget (const juce::String& targetID) override
        {
            // Only the four ids in targets are learnable, so selectTarget with any other id is
            // expected to be refused.
            return targets.contains (targetID);
        }

        void applyMidiLearnValue (const juce::String& targetID, float value) override
        {
            // After 64 values, later ones are dropped rather than growing storage.
            if (numApplied < applied.size())
                applied[numApplied++] = { targetID, value };
        }

        void midiMappingsChanged() override { ++mappingsChanged; }

        struct Applied
        {
            juce::String targetID;
            float value = -1.0f;
        };

        juce::StringArray targets { "tape_speed", "master", "dropouts", "locator_set_1" };
        std::array<Applied, 64> applied;
        size_t numApplied = 0;
        int mappingsChanged = 0;
    };

    class RecordingListener : public MidiLearnEngine::Listener
    {
    public:
        void learnModeChanged (bool isActive) override       { events.add ("learnModeChanged " + juce::String (isActive ? "on" : "off")); }
        void targetSelected (const juce::String& id) override { events.add ("targetSelected " + id); }
        void targetCleared() override                        { events.add ("targetCleared"); }
        void mappingAssigned (const MidiMapping& m) override { events.add ("mappingAssigned " + m.parameterID + " " + getMidiMappingDescription (m)); }
        void allMappingsCleared() override                   { events.add ("allMappingsCleared"); }

        juce::StringArray events;
    };

    MidiMapping cc (const juce::String& target, int channel, int number)
    {
        return { target, MidiSourceType::cc, channel, number };
    }

    juce::MidiMessage controller (int channel, int number, int value)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    juce::ValueTree makeRoot()
    {
        // The root holds one PARAM child and no MidiMappings node.
        juce::ValueTree root ("Spoolwick");
        root.appendChild (juce::ValueTree ("PARAM", { { "id", "tape_speed" }, { "value", 0.5 } }), nullptr);
        return root;
    }

    class MidiLearnEngineTest : public ::testing::Test
    {
    protected:
        juce::UndoManager undo;
        MidiMappingStore store { &undo };
        FakeHost host;
        MidiLearnEngine engine { host, store };
        RecordingListener listener;
        juce::ValueTree root { makeRoot() };

        void SetUp() override
        {
            // The store gets the tree before refreshFromStore so the engine's lookup starts from
            // it. The listener is added after both, so events from setup never reach it.
            store.setStateTree (root);
            engine.refreshFromStore();
            engine.addListener (&listener);
        }

        void TearDown() override
        {
            engine.removeListener (&listener);
        }

        // Selects the target, moves the controller and assigns it, as the overlay does with no conflict.
        void learn (const juce::String& target, int channel, int number)
        {
            engine.selectTarget (target);
            engine.handleMidiMessage (controller (channel, number, 100));
            engine.assignPendingMapping (true);
        }

        // The target that the controller drives now, or empty when it drives nothing.
        juce::String drivenBy (int channel, int number, int value = 127)
        {
            // The result "<consumed>" means the engine took the message, for example as a capture
            // during a selection, without applying a value. An empty result means the message
            // passed through.
            const auto before = host.numApplied;

            if (! engine.handleMidiMessage (controller (channel, number, value)))
                return {};

            return host.numApplied > before ? host.applied[host.numApplied - 1].targetID : juce::String ("<consumed>");
        }
    };
}

//==================================================================================================
TEST_F (MidiLearnEngineTest, LearnModeSwitchesOnceAndSwitchingOffDropsTheSelectionQuietly)
{
    engine.setLearnMode (true);
    // The repeated call checks that setting the same state sends no second learnModeChanged.
    engine.setLearnMode (true);
    engine.selectTarget ("master");
    engine.handleMidiMessage (controller (1, 7, 64));
    ASSERT_TRUE (engine.hasPendingMapping());

    // Switching off drops the target and the capture without a targetCleared event, as the
    // expected list shows.
    engine.setLearnMode (false);
    engine.setLearnMode (false);

    EXPECT_EQ (listener.events, juce::StringArray ({ "learnModeChanged on", "targetSelected master", "learnModeChanged off" }));
    EXPECT_FALSE (engine.isLearnModeActive());
    EXPECT_FALSE (engine.hasTarget());
    EXPECT_FALSE (engine.hasPendingMapping());
    EXPECT_EQ (engine.getPendingValue(), 0.0f);
}

TEST_F (MidiLearnEngineTest, SelectingFromOffSwitchesLearnModeOnFirst)
{
    engine.selectTarget ("master");

    EXPECT_EQ (listener.events, juce::StringArray ({ "learnModeChanged on", "targetSelected master" }));
    EXPECT_TRUE (engine.isLearnModeActive());
    EXPECT_EQ (engine.getTarget(), "master");
}

TEST_F (MidiLearnEngineTest, RefusedIdLeavesTheEarlierSelectionAndCapture)
{
    engine.selectTarget ("master");
    engine.handleMidiMessage (controller (2, 11, 5));

    // The unknown id fails isMidiLearnTarget in the fake host, and the empty id is refused too.
    // Neither touches the target or the capture, so only the two earlier events are recorded.
    for (const auto* refused : { "no_such_parameter", "" })
        engine.selectTarget (refused);

    EXPECT_EQ (engine.getTarget(), "master");
    EXPECT_EQ (engine.getPendingMapping(), cc ("master", 2, 11));
    EXPECT_EQ (listener.events.size(), 2);
}

TEST_F (MidiLearnEngineTest, ClearTargetIsQuietWithoutTargetAndCancelAlwaysTells)
{
    engine.setLearnMode (true);
    // With no target, clearTarget records nothing, while cancelTarget still sends targetCleared,
    // hence one targetCleared before the selection.
    engine.clearTarget();
    engine.cancelTarget();
    engine.selectTarget ("master");
    engine.clearTarget();

    EXPECT_EQ (listener.events, juce::StringArray ({ "learnModeChanged on", "targetCleared", "targetSelected master", "targetCleared" }));
    EXPECT_TRUE (engine.isLearnModeActive());
}

TEST_F (MidiLearnEngineTest, ControllerValuesAreNormalised)
{
    struct Case
    {
        int value;
        float expected;
    };

    // 64 maps to 64/127, about 0.504 rather than 0.5, because the divisor is 127.
    const Case cases[] = { { 0, 0.0f }, { 64, 64.0f / 127.0f }, { 127, 1.0f } };

    store.setMapping (cc ("master", 1, 7), false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Each pass captures on a source that no mapping uses. It then cancels, so the mapped
        // controller on channel 1 drives master again.
        engine.selectTarget ("tape_speed");
        EXPECT_TRUE (engine.handleMidiMessage (controller (3, 9, c.value)));
        EXPECT_FLOAT_EQ (engine.getPendingValue(), c.expected);

        engine.cancelTarget();
        ASSERT_EQ (drivenBy (1, 7, c.value), "master");
        EXPECT_FLOAT_EQ (host.applied[host.numApplied - 1].value, c.expected);
    }
}

TEST_F (MidiLearnEngineTest, SelectedTargetCapturesEveryControllerAndLetsNotesPass)
{
    store.setMapping (cc ("master", 1, 7), false);
    engine.selectTarget ("tape_speed");

    // Notes and pitch wheel return false, so the caller keeps them, and they start no capture.
    EXPECT_FALSE (engine.handleMidiMessage (juce::MidiMessage::noteOn (1, 60, 0.8f)));
    EXPECT_FALSE (engine.handleMidiMessage (juce::MidiMessage::pitchWheel (1, 9000)));
    EXPECT_FALSE (engine.hasPendingMapping());

    // The mapped controller answers the selection and moves nothing.
    EXPECT_TRUE (engine.handleMidiMessage (controller (1, 7, 90)));
    EXPECT_EQ (host.numApplied, 0u);

    // The last controller moved wins.
    EXPECT_TRUE (engine.handleMidiMessage (controller (16, 127, 30)));
    EXPECT_EQ (engine.getPendingMapping(), cc ("tape_speed", 16, 127));
    EXPECT_FLOAT_EQ (engine.getPendingValue(), 30.0f / 127.0f);
}

TEST_F (MidiLearnEngineTest, NewSelectionDropsTheEarlierCapture)
{
    engine.selectTarget ("tape_speed");
    engine.handleMidiMessage (controller (1, 7, 90));
    engine.selectTarget ("master");

    EXPECT_FALSE (engine.hasPendingMapping());
    EXPECT_FALSE (engine.getPendingMapping().has_value());
    EXPECT_EQ (engine.getPendingValue(), 0.0f);

    engine.handleMidiMessage (controller (1, 8, 90));
    EXPECT_EQ (engine.getPendingMapping(), cc ("master", 1, 8));
}

TEST_F (MidiLearnEngineTest, OnlyLearnedControllersOnTheirOwnChannelDriveTargets)
{
    store.setMapping (cc ("master", 2, 7), false);
    store.setMapping ({ "tape_speed", MidiSourceType::note, 2, 60 }, false);
    store.setMapping ({ "dropouts", MidiSourceType::pitchBend, 2, 0 }, false);

    struct Case
    {
        juce::MidiMessage message;
        const char* drives;
    };

    // The cases cover the wrong channel and the wrong number. They also cover a note and a pitch
    // wheel on channel 2 whose mappings exist in the store, yet the engine is expected to drive
    // nothing from them.
    const Case cases[] = {
        { controller (2, 7, 127),                      "master" },
        { controller (1, 7, 127),                      "" },
        { controller (3, 7, 127),                      "" },
        { controller (2, 8, 127),                      "" },
        { juce::MidiMessage::noteOn (2, 60, 1.0f),     "" },
        { juce::MidiMessage::noteOn (2, 7, 1.0f),      "" },
        { juce::MidiMessage::pitchWheel (2, 16383),    "" },
    };

    // Learn mode on without a target: learned controllers keep working.
    engine.setLearnMode (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.getDescription());
        const auto before = host.numApplied;
        const auto consumed = engine.handleMidiMessage (c.message);
        // The value applied first for this message, at index before, names the target it drove.
        const auto driven = host.numApplied > before ? host.applied[before].targetID : juce::String();

        EXPECT_EQ (driven, juce::String (c.drives));
        // A message counts as consumed exactly when it drove a target.
        EXPECT_EQ (consumed, driven.isNotEmpty());
    }
}

TEST_F (MidiLearnEngineTest, ConflictsAreOtherTargetsOnTheSameSource)
{
    store.setMapping (cc ("master", 1, 7), false);
    store.setMapping (cc ("tape_speed", 1, 9), false);
    engine.selectTarget ("tape_speed");
    // Before any capture there is nothing to conflict with.
    EXPECT_FALSE (engine.findConflictingMapping().has_value());

    engine.handleMidiMessage (controller (1, 7, 1));
    // Controller 7 on channel 1 already drives master, another target, so that mapping is the
    // conflict.
    EXPECT_EQ (engine.findConflictingMapping(), cc ("master", 1, 7));

    engine.handleMidiMessage (controller (2, 7, 1));
    // Channel 2 is a different source, so the same controller number on it is no conflict.
    EXPECT_FALSE (engine.findConflictingMapping().has_value());

    engine.handleMidiMessage (controller (1, 9, 1));
    // A source already mapped to the selected target itself is not a conflict.
    EXPECT_FALSE (engine.findConflictingMapping().has_value());

    // A hand-made state where the selected target comes first on the source: the other one is still
    // the conflict, or overwriting would leave two targets on the controller.
    store.setMapping (cc ("dropouts", 1, 9), false);
    EXPECT_EQ (engine.findConflictingMapping(), cc ("dropouts", 1, 9));
}

TEST_F (MidiLearnEngineTest, AssignStoresReplacesAndEndsTheSelection)
{
    learn ("tape_speed", 1, 7);
    learn ("tape_speed", 4, 21);

    // Learning the same target twice replaces its mapping and leaves one entry. Each assignment
    // calls midiMappingsChanged once.
    EXPECT_EQ (store.getMappings(), std::vector<MidiMapping> { cc ("tape_speed", 4, 21) });
    EXPECT_EQ (host.mappingsChanged, 2);
    EXPECT_EQ (listener.events, juce::StringArray ({ "learnModeChanged on", "targetSelected tape_speed",
                                                     "mappingAssigned tape_speed CC 7 / Ch 1", "targetSelected tape_speed",
                                                     "mappingAssigned tape_speed CC 21 / Ch 4" }));
    EXPECT_TRUE (engine.isLearnModeActive());
    EXPECT_FALSE (engine.hasTarget());
    EXPECT_FALSE (engine.hasPendingMapping());
    EXPECT_EQ (undo.getUndoDescription(), "Set MIDI Mapping");

    EXPECT_EQ (drivenBy (4, 21), "tape_speed");
    // After the replacement, the old controller drives nothing.
    EXPECT_EQ (drivenBy (1, 7), "");
}

TEST_F (MidiLearnEngineTest, AssigningWithoutACaptureChangesNothing)
{
    // With no target or no capture, assign and overwrite write nothing and leave no undo step, and
    // the selection stays.
    engine.assignPendingMapping (true);
    engine.selectTarget ("master");
    engine.assignPendingMapping (true);
    engine.overwriteConflictingMapping (true);

    EXPECT_TRUE (store.getMappings().empty());
    EXPECT_EQ (host.mappingsChanged, 0);
    EXPECT_EQ (engine.getTarget(), "master");
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (MidiLearnEngineTest, OverwriteIsTwoUndoStepsAndTheControllerFollowsThem)
{
    learn ("master", 1, 7);
    learn ("tape_speed", 1, 9);

    engine.selectTarget ("tape_speed");
    engine.handleMidiMessage (controller (1, 7, 1));
    ASSERT_TRUE (engine.findConflictingMapping().has_value());
    // The overwrite clears master's mapping and then sets tape_speed on the captured source. That
    // gives two undo steps, "Clear MIDI Mapping" and then "Set MIDI Mapping".
    engine.overwriteConflictingMapping (true);

    EXPECT_EQ (store.getMappings(), std::vector<MidiMapping> { cc ("tape_speed", 1, 7) });
    EXPECT_EQ (drivenBy (1, 7), "tape_speed");
    EXPECT_EQ (drivenBy (1, 9), "");

    EXPECT_EQ (undo.getUndoDescription(), "Set MIDI Mapping");
    // The first undo reverts the set, so tape_speed goes back to controller 9. Controller 7, still
    // cleared from master, drives nothing.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (store.findMappingForTarget ("tape_speed"), cc ("tape_speed", 1, 9));
    EXPECT_FALSE (store.findMappingForTarget ("master").has_value());
    EXPECT_EQ (drivenBy (1, 9), "tape_speed");
    EXPECT_EQ (drivenBy (1, 7), "");

    EXPECT_EQ (undo.getUndoDescription(), "Clear MIDI Mapping");
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (store.findMappingForTarget ("master"), cc ("master", 1, 7));
    EXPECT_EQ (drivenBy (1, 7), "master");

    // Redoing both steps reapplies the clear and then the set, in order.
    ASSERT_TRUE (undo.redo());
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (drivenBy (1, 7), "tape_speed");
}

TEST_F (MidiLearnEngineTest, TheLaterOfTwoMappingsOnOneControllerDrivesItsTarget)
{
    // The mapping nodes are edited in the tree with no refreshFromStore call, so the engine is
    // expected to follow tree changes by itself. Of two nodes on one source, the later one wins.
    root.appendChild (juce::ValueTree ("MidiMappings"), nullptr);
    store.getMappingsNode().appendChild (juce::ValueTree ("Map", { { "parameterID", "master" }, { "sourceType", "cc" }, { "channel", 1 }, { "number", 7 } }), nullptr);
    store.getMappingsNode().appendChild (juce::ValueTree ("Map", { { "parameterID", "dropouts" }, { "sourceType", "cc" }, { "channel", 1 }, { "number", 7 } }), nullptr);

    EXPECT_EQ (drivenBy (1, 7), "dropouts");
}

TEST_F (MidiLearnEngineTest, ALoadedStateDrivesItsTargetsAtOnce)
{
    // As a host state load does: a whole new tree, the processor points the store at it.
    juce::ValueTree loaded ("Spoolwick");
    juce::ValueTree mappings ("MidiMappings");
    // Channel and number are strings here, as a loaded state may hold them, and are still expected
    // to be read as numbers.
    mappings.appendChild (juce::ValueTree ("Map", { { "parameterID", "master" }, { "sourceType", "cc" }, { "channel", "5" }, { "number", "70" } }), nullptr);
    mappings.appendChild (juce::ValueTree ("Map", { { "parameterID", "locator_set_1" }, { "sourceType", "cc" }, { "channel", "5" }, { "number", "71" } }), nullptr);
    loaded.appendChild (mappings, nullptr);

    // A mapping learned before the load must stop working once the store moves to the new tree.
    learn ("tape_speed", 1, 7);
    store.setStateTree (loaded);
    engine.refreshFromStore();

    EXPECT_EQ (drivenBy (5, 70), "master");
    EXPECT_EQ (drivenBy (5, 71), "locator_set_1");
    EXPECT_EQ (drivenBy (1, 7), "");

    // As a patch load does: the previous mappings are put back whole.
    const auto previous = store.getMappingsTreeCopy();
    store.setStateTree (makeRoot());
    store.replaceMappings (previous, false);
    engine.refreshFromStore();
    EXPECT_EQ (drivenBy (5, 70), "master");
}

TEST_F (MidiLearnEngineTest, ClearingMappingsStopsTheirControllers)
{
    learn ("master", 1, 7);
    learn ("tape_speed", 1, 9);
    engine.selectTarget ("dropouts");
    // Counters and events are reset so only the effects of the clear calls are counted.
    host.mappingsChanged = 0;
    listener.events.clear();

    engine.clearMapping ("master", true);
    EXPECT_EQ (host.mappingsChanged, 1);
    EXPECT_EQ (engine.getTarget(), "dropouts");
    EXPECT_EQ (undo.getUndoDescription(), "Clear MIDI Mapping");
    // Clearing one mapping keeps the selection and sends no listener event.
    EXPECT_TRUE (listener.events.isEmpty());

    engine.cancelTarget();
    EXPECT_EQ (drivenBy (1, 7), "");
    EXPECT_EQ (drivenBy (1, 9), "tape_speed");
    engine.clearAllMappings (true);
    EXPECT_EQ (drivenBy (1, 9), "");
    EXPECT_EQ (host.mappingsChanged, 2);
    EXPECT_EQ (undo.getUndoDescription(), "Clear All MIDI Mappings");
    // targetCleared comes from the cancelTarget call above, and allMappingsCleared from
    // clearAllMappings.
    EXPECT_EQ (listener.events, juce::StringArray ({ "targetCleared", "allMappingsCleared" }));

    // One undo brings back every mapping that clearAllMappings removed.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (drivenBy (1, 9), "tape_speed");
}

TEST_F (MidiLearnEngineTest, DescriptionsOfTargets)
{
    learn ("master", 1, 7);

    EXPECT_EQ (engine.getMappingDescription ("master"), "CC 7 / Ch 1");
    EXPECT_EQ (engine.getMappingDescription ("tape_speed"), "No MIDI mapping");
    EXPECT_EQ (engine.getMappingForParameter ("master"), cc ("master", 1, 7));
    EXPECT_FALSE (engine.getMappingForParameter ("tape_speed").has_value());
}

TEST_F (MidiLearnEngineTest, AListenerRemovedDuringACallbackIsNotCalled)
{
    struct Remover : RecordingListener
    {
        void learnModeChanged (bool isActive) override
        {
            RecordingListener::learnModeChanged (isActive);
            // The removal happens inside the callback, before second's turn comes, so second must
            // never be called.
            engine->removeListener (other);
        }

        MidiLearnEngine* engine = nullptr;
        MidiLearnEngine::Listener* other = nullptr;
    };

    engine.removeListener (&listener);
    Remover remover;
    RecordingListener second;
    remover.engine = &engine;
    remover.other = &second;
    // The framework's list calls the last one added first.
    engine.addListener (&second);
    engine.addListener (&remover);

    engine.setLearnMode (true);
    engine.removeListener (&remover);

    EXPECT_EQ (remover.events.size(), 1);
    EXPECT_TRUE (second.events.isEmpty());
}

TEST_F (MidiLearnEngineTest, TheAudioThreadPathAllocatesNothing)
{
    learn ("master", 1, 7);
    engine.selectTarget ("tape_speed");

    const auto mapped = controller (1, 7, 100);
    const auto unmapped = controller (1, 8, 100);
    const auto note = juce::MidiMessage::noteOn (1, 60, 1.0f);

    {
        // The counter covers only this scope: a capture for the selected target and a note here,
        // and a lookup hit, a miss and a note in the next scope.
        const AllocationCounter allocations;
        engine.handleMidiMessage (mapped);
        engine.handleMidiMessage (note);
        EXPECT_EQ (allocations.getCount(), 0u);
    }

    engine.cancelTarget();

    {
        const AllocationCounter allocations;
        engine.handleMidiMessage (mapped);
        engine.handleMidiMessage (unmapped);
        engine.handleMidiMessage (note);
        EXPECT_EQ (allocations.getCount(), 0u);
    }

    EXPECT_EQ (host.applied[host.numApplied - 1].targetID, "master");
}

TEST_F (MidiLearnEngineTest, MalformedControllerMessagesAreLeftAlone)
{
    learn ("master", 1, 7);

    // A controller number above 127 can only come from broken host data; it must index nothing.
    const juce::uint8 broken[] = { 0xb0, 0x87, 0x40 };
    const juce::MidiMessage message (broken, 3);
    // The engine returns false, so the message passes on. This holds both outside and inside a
    // selection.
    EXPECT_FALSE (engine.handleMidiMessage (message));

    engine.selectTarget ("tape_speed");
    EXPECT_FALSE (engine.handleMidiMessage (message));
    EXPECT_FALSE (engine.hasPendingMapping());

    // A value byte above 127 counts as full scale.
    const juce::uint8 loud[] = { 0xb0, 0x07, 0xff };
    EXPECT_TRUE (engine.handleMidiMessage (juce::MidiMessage (loud, 3)));
    EXPECT_EQ (engine.getPendingValue(), 1.0f);
}

// The audio thread reads the lookup while the message thread keeps replacing it; every value must
// reach a target that was mapped, never a freed or half-built entry.
TEST_F (MidiLearnEngineTest, LookupSwapsWhileTheAudioThreadReads)
{
    struct CountingHost : MidiLearnEngineHost
    {
        bool isMidiLearnTarget (const juce::String&) override { return true; }
        void applyMidiLearnValue (const juce::String& id, float) override
        {
            if (id == "master" || id == "tape_speed")
                ++good;
            else
                ++bad;
        }
        void midiMappingsChanged() override {}

        // The counters are atomic because applyMidiLearnValue runs on the audio thread while the
        // test thread reads them after join.
        std::atomic<int> good { 0 }, bad { 0 };
    };

    CountingHost countingHost;
    // A separate store, engine and host that accepts every id, so the fixture's mappings and
    // FakeHost play no part.
    MidiMappingStore ownStore (nullptr);
    auto ownRoot = makeRoot();
    ownStore.setStateTree (ownRoot);
    MidiLearnEngine ownEngine (countingHost, ownStore);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        const auto message = controller (1, 7, 64);

        while (! stop.load())
            ownEngine.handleMidiMessage (message);
    });

    constexpr int edits = 2000;

    for (int i = 0; i < edits; ++i)
    {
        // Each pass maps controller 7 on channel 1 to one of two targets and then clears
        // everything. The audio thread may therefore see master, tape_speed or no mapping, and any
        // other id counts as bad.
        ownStore.setMapping (cc ((i % 2) == 0 ? "master" : "tape_speed", 1, 7), false);
        ownStore.clearAllMappings (false);
    }

    // stop is set only after all 2000 pairs of edits, and join waits for the audio thread's last
    // call before the count is read.
    stop.store (true);
    audio.join();

    EXPECT_EQ (countingHost.bad.load(), 0);
}
