/*
 * Tests MidiMappingStore alone against plain ValueTrees and a juce::UndoManager. It covers
 * description texts and source type names, and how the store writes, finds, clears and replaces
 * Map children under a MidiMappings node. It also covers which edits open undo transactions and
 * under what names, how children written from outside are checked, and when listeners fire. The
 * fixture points the store at a fresh root with an empty MidiMappings node and then clears the
 * history, so each test starts with no mappings and nothing to undo. Giving the store another
 * state tree moves its watching to that tree.
 */
#include "core/MidiMappingStore.h"
#include <gtest/gtest.h>

namespace
{
    // Shorthand for a controller mapping, built in the field order target, source type, channel,
    // number.
    MidiMapping cc (const juce::String& target, int channel, int number)
    {
        return { target, MidiSourceType::cc, channel, number };
    }

    // Builds a Map child from var values, so tests can store text, wrong type names and
    // out-of-range numbers that the store must check.
    juce::ValueTree makeMap (const juce::String& target, const juce::var& type, const juce::var& channel, const juce::var& number)
    {
        return juce::ValueTree ("Map", { { "parameterID", target }, { "sourceType", type }, { "channel", channel }, { "number", number } });
    }

    // A root like the processor's: some parameter nodes and a "MidiMappings" node with the given children.
    juce::ValueTree makeRoot (std::initializer_list<juce::ValueTree> maps)
    {
        // The PARAM child lets tests show that writes elsewhere in the root do not reach the store
        // or its listeners.
        juce::ValueTree root ("Spoolwick");
        root.appendChild (juce::ValueTree ("PARAM", { { "id", "tape_speed" }, { "value", 0.5 } }), nullptr);
        juce::ValueTree mappings ("MidiMappings");

        for (const auto& map : maps)
            mappings.appendChild (map, nullptr);

        root.appendChild (mappings, nullptr);
        return root;
    }

    // The name of the step that the next undoable change joins: shows whether an edit opened a
    // transaction even when it performed nothing.
    juce::String nameOfTheNextStep (juce::UndoManager& undo, juce::ValueTree root)
    {
        // The probe write goes through the undo manager without starting a transaction, so it
        // joins the open one and getUndoDescription reports that transaction's name. Had an edit
        // opened a transaction, even an empty one, its name would show instead of the test's own.
        root.setProperty ("probe", (int) root["probe"] + 1, &undo);
        return undo.getUndoDescription();
    }

    struct CountingListener : MidiMappingStore::Listener
    {
        // Counts change notifications so tests can check that each change is reported once and
        // that non-changes are not reported.
        void midiMappingStoreChanged() override { ++count; }
        int count = 0;
    };

    class MidiMappingStoreTest : public ::testing::Test
    {
    protected:
        juce::UndoManager undo;
        // Declared after undo so that the manager exists when the store takes its address; members
        // are built in declaration order.
        MidiMappingStore store { &undo };
        juce::ValueTree root { makeRoot ({}) };

        void SetUp() override
        {
            // Clearing the history after attaching keeps any write the store makes on attach out
            // of the tests' counts.
            store.setStateTree (root);
            undo.clearUndoHistory();
        }
    };
}

//==================================================================================================
TEST (MidiMappingDescription, LongAndShortTextsOfEverySourceType)
{
    struct Case
    {
        MidiMapping mapping;
        const char* longText;
        const char* shortText;
    };

    // Note names put 60 at C3, so 0 is C-2 and 127 is G8. A number past 127 gives an empty note
    // name inside both texts, and the unknown type value 7 gives empty texts.
    const Case cases[] = {
        { cc ("a", 1, 7),                               "CC 7 / Ch 1",        "CC7 (1)" },
        { { "a", MidiSourceType::note, 2, 68 },         "Note G#3 / Ch 2",    "G#3 (2)" },
        { { "a", MidiSourceType::note, 10, 60 },        "Note C3 / Ch 10",    "C3 (10)" },
        { { "a", MidiSourceType::note, 1, 0 },          "Note C-2 / Ch 1",    "C-2 (1)" },
        { { "a", MidiSourceType::note, 1, 127 },        "Note G8 / Ch 1",     "G8 (1)" },
        { { "a", MidiSourceType::note, 1, 200 },        "Note  / Ch 1",       " (1)" },
        { { "a", MidiSourceType::pitchBend, 16, 0 },    "Pitch Bend / Ch 16", "PB (16)" },
        { { "a", 7, 1, 7 },                             "",                   "" },
    };

    for (const auto& c : cases)
    {
        // Labels each failure with the case's long text, so a failing row can be found.
        SCOPED_TRACE (c.longText);
        EXPECT_EQ (getMidiMappingDescription (c.mapping), juce::String (c.longText));
        EXPECT_EQ (getMidiMappingShortDescription (c.mapping), juce::String (c.shortText));
    }
}

TEST (MidiMappingStoreNames, SourceTypeNamesAreExactAndCaseSensitive)
{
    EXPECT_EQ (MidiMappingStore::sourceTypeFromString ("cc"), MidiSourceType::cc);
    EXPECT_EQ (MidiMappingStore::sourceTypeFromString ("note"), MidiSourceType::note);
    EXPECT_EQ (MidiMappingStore::sourceTypeFromString ("pitchBend"), MidiSourceType::pitchBend);

    // Only the exact spellings parse. Changed case, a leading space, empty text and a number all
    // give no type.
    for (const auto* name : { "CC", "Note", "pitchbend", "", " cc", "0" })
        EXPECT_FALSE (MidiMappingStore::sourceTypeFromString (name).has_value()) << name;

    EXPECT_EQ (MidiMappingStore::sourceTypeToString (MidiSourceType::cc), "cc");
    EXPECT_EQ (MidiMappingStore::sourceTypeToString (MidiSourceType::note), "note");
    EXPECT_EQ (MidiMappingStore::sourceTypeToString (MidiSourceType::pitchBend), "pitchBend");
    // In the other direction, any value outside the three known types, above or below, is written
    // as cc.
    EXPECT_EQ (MidiMappingStore::sourceTypeToString (9), "cc");
    EXPECT_EQ (MidiMappingStore::sourceTypeToString (-1), "cc");
}

//==================================================================================================
TEST (MidiMappingStoreWithoutTree, ReadsFindNothingAndWritesChangeNothing)
{
    juce::UndoManager undo;
    MidiMappingStore store (&undo);

    // With no state tree set, every edit is ignored and records nothing.
    store.setMapping (cc ("tape_speed", 1, 7), true);
    store.clearMapping ("tape_speed", true);
    store.clearAllMappings (true);
    store.replaceMappings (juce::ValueTree ("MidiMappings"), true);

    EXPECT_TRUE (store.getMappings().empty());
    EXPECT_FALSE (store.getMappingsNode().isValid());
    // There is no tree to put a new node in, so none is created; the copy is still an empty node
    // of the right type.
    EXPECT_FALSE (store.getOrCreateMappingsNode().isValid());
    EXPECT_EQ (store.getMappingsTreeCopy().getType().toString(), "MidiMappings");
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (MidiMappingStoreTest, SetMappingWritesOneMapChildAndReplacesItInPlace)
{
    // A second set for tape_speed rewrites its existing child in place, so tape_speed stays first
    // even though master came in between.
    store.setMapping (cc ("tape_speed", 1, 7), true);
    store.setMapping ({ "master", MidiSourceType::note, 10, 60 }, true);
    store.setMapping (cc ("tape_speed", 3, 21), true);

    const auto mappings = store.getMappingsNode();
    ASSERT_EQ (mappings.getNumChildren(), 2);

    const auto first = mappings.getChild (0);
    // Each child holds exactly four properties in a fixed order, with the source type written as
    // its name.
    ASSERT_EQ (first.getNumProperties(), 4);
    EXPECT_EQ (first.getPropertyName (0).toString(), "parameterID");
    EXPECT_EQ (first.getPropertyName (1).toString(), "sourceType");
    EXPECT_EQ (first.getPropertyName (2).toString(), "channel");
    EXPECT_EQ (first.getPropertyName (3).toString(), "number");
    EXPECT_EQ (first["sourceType"].toString(), "cc");
    EXPECT_EQ (mappings.getChild (1)["sourceType"].toString(), "note");

    const std::vector<MidiMapping> expected { cc ("tape_speed", 3, 21), { "master", MidiSourceType::note, 10, 60 } };
    EXPECT_EQ (store.getMappings(), expected);

    EXPECT_EQ (undo.getUndoDescription(), "Set MIDI Mapping");
    // One undo takes back only the last set and restores the first values, so each set is its own
    // step.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (store.findMappingForTarget ("tape_speed"), cc ("tape_speed", 1, 7));
}

TEST_F (MidiMappingStoreTest, SettingTheSameMappingAgainOpensNoTransaction)
{
    store.setMapping (cc ("tape_speed", 1, 7), true);
    undo.beginNewTransaction ("Before");
    // The repeat matches what is already stored, so it must open no transaction; the probe then
    // still joins the test's "Before" step.
    store.setMapping (cc ("tape_speed", 1, 7), true);

    EXPECT_EQ (nameOfTheNextStep (undo, root), "Before");
}

TEST_F (MidiMappingStoreTest, MappingsThatCannotBeMatchedAreRefused)
{
    // An empty target, a channel outside 1 to 16 and a number outside 0 to 127 are each refused
    // with no write and no undo step.
    for (const auto& mapping : { cc ("", 1, 7), cc ("tape_speed", 0, 7), cc ("tape_speed", 17, 7),
                                 cc ("tape_speed", 1, -1), cc ("tape_speed", 1, 128) })
        store.setMapping (mapping, true);

    EXPECT_EQ (store.getMappingsNode().getNumChildren(), 0);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (MidiMappingStoreTest, UndoingTheFirstSetLeavesTheCreatedNodeEmpty)
{
    // With the node removed, the first set has to create it. Undo takes back only the child, so
    // the node stays, now empty.
    root.removeChild (root.getChildWithName ("MidiMappings"), nullptr);
    store.setMapping (cc ("tape_speed", 1, 7), true);
    ASSERT_TRUE (undo.undo());

    EXPECT_TRUE (store.getMappingsNode().isValid());
    EXPECT_EQ (store.getMappingsNode().getNumChildren(), 0);
}

TEST_F (MidiMappingStoreTest, NotUndoableEditsLeaveTheHistoryAlone)
{
    // With false, each kind of edit acts without recording, so the history stays empty.
    store.setMapping (cc ("tape_speed", 1, 7), false);
    store.clearMapping ("tape_speed", false);
    store.setMapping (cc ("tape_speed", 1, 7), false);
    store.clearAllMappings (false);
    store.replaceMappings (juce::ValueTree ("MidiMappings"), false);

    EXPECT_FALSE (undo.canUndo());
}

TEST_F (MidiMappingStoreTest, TwoMapChildrenForOneTarget)
{
    // A tree loaded with two children for one target: reads use the first of them.
    root = makeRoot ({ makeMap ("tape_speed", "cc", 1, 7), makeMap ("tape_speed", "cc", 2, 8) });
    store.setStateTree (root);

    EXPECT_EQ (store.findMappingForTarget ("tape_speed"), cc ("tape_speed", 1, 7));

    // The set rewrites only the first child, leaving the second child's channel 2 alone.
    store.setMapping (cc ("tape_speed", 5, 50), true);
    EXPECT_EQ (store.getMappingsNode().getChild (0)["channel"].toString(), "5");
    EXPECT_EQ (store.getMappingsNode().getChild (1)["channel"].toString(), "2");

    store.clearMapping ("tape_speed", true);
    ASSERT_EQ (store.getMappingsNode().getNumChildren(), 1);
    EXPECT_EQ (store.getMappings(), std::vector<MidiMapping> { cc ("tape_speed", 5, 50) });
    EXPECT_EQ (undo.getUndoDescription(), "Clear MIDI Mapping");
}

TEST_F (MidiMappingStoreTest, ChildrenFromOutsideAreCheckedBeforeUse)
{
    struct Case
    {
        const char* why;
        juce::ValueTree child;
    };

    // Each broken child leaves the store with no mappings to read, yet the child stays in the
    // node. A type must be one of the exact names, and channel and number must be present, finite
    // and in range. The child must also be of type Map.
    const Case broken[] = {
        { "upper-case type",   makeMap ("tape_speed", "CC", 1, 7) },
        { "unknown type",      makeMap ("tape_speed", "aftertouch", 1, 7) },
        { "empty target",      makeMap ("", "cc", 1, 7) },
        { "channel 0",         makeMap ("tape_speed", "cc", 0, 7) },
        { "channel 17",        makeMap ("tape_speed", "cc", 17, 7) },
        { "channel NaN",       makeMap ("tape_speed", "cc", "nan", 7) },
        { "huge channel",      makeMap ("tape_speed", "cc", 1.0e300, 7) },
        { "number 128",        makeMap ("tape_speed", "cc", 1, 128) },
        { "number -1",         makeMap ("tape_speed", "cc", 1, -1) },
        { "number infinite",   makeMap ("tape_speed", "cc", 1, "inf") },
        { "missing channel",   juce::ValueTree ("Map", { { "parameterID", "tape_speed" }, { "sourceType", "cc" }, { "number", 7 } }) },
        { "other child type",  juce::ValueTree ("Mapping", { { "parameterID", "tape_speed" }, { "sourceType", "cc" }, { "channel", 1 }, { "number", 7 } }) },
    };

    for (const auto& c : broken)
    {
        SCOPED_TRACE (c.why);
        // createCopy gives each new root its own child, since a ValueTree child can have only one
        // parent.
        root = makeRoot ({ c.child.createCopy() });
        store.setStateTree (root);

        EXPECT_TRUE (store.getMappings().empty());
        EXPECT_FALSE (store.findMappingForTarget ("tape_speed").has_value());
        EXPECT_EQ (store.getMappingsNode().getNumChildren(), 1);
    }

    // Properties read back from XML are strings; a missing number reads as 0.
    root = makeRoot ({ makeMap ("master", "note", "3", "64"),
                       juce::ValueTree ("Map", { { "parameterID", "dropouts" }, { "sourceType", "pitchBend" }, { "channel", 16 } }) });
    store.setStateTree (root);
    // The text "3" and "64" are read as numbers, and the pitch-bend child with no number reads as
    // number 0.
    const std::vector<MidiMapping> expected { { "master", MidiSourceType::note, 3, 64 }, { "dropouts", MidiSourceType::pitchBend, 16, 0 } };
    EXPECT_EQ (store.getMappings(), expected);
}

TEST_F (MidiMappingStoreTest, FindMappingForSourceMatchesTypeChannelAndNumber)
{
    // All three mappings share channel 4 and number 7, and a source lookup must match type,
    // channel and number together. For the two cc mappings on the same source, tape_speed, set
    // first, is the one found.
    store.setMapping (cc ("tape_speed", 4, 7), false);
    store.setMapping ({ "master", MidiSourceType::note, 4, 7 }, false);
    store.setMapping (cc ("dropouts", 4, 7), false);

    EXPECT_EQ (store.findMappingForSource (MidiSourceType::cc, 4, 7), cc ("tape_speed", 4, 7));
    EXPECT_EQ (store.findMappingForSource (MidiSourceType::note, 4, 7)->parameterID, "master");
    EXPECT_FALSE (store.findMappingForSource (MidiSourceType::cc, 3, 7).has_value());
    EXPECT_FALSE (store.findMappingForSource (MidiSourceType::cc, 5, 7).has_value());
    EXPECT_FALSE (store.findMappingForSource (MidiSourceType::cc, 4, 8).has_value());
    EXPECT_FALSE (store.findMappingForSource (MidiSourceType::pitchBend, 4, 7).has_value());
}

TEST_F (MidiMappingStoreTest, ClearingNothingOpensNoTransaction)
{
    // Clearing an unmapped target, clearing an empty node and clearing once the node is gone each
    // do nothing and open no transaction.
    undo.beginNewTransaction ("Before");

    store.clearMapping ("tape_speed", true);
    store.clearAllMappings (true);
    root.removeChild (root.getChildWithName ("MidiMappings"), nullptr);
    store.clearMapping ("tape_speed", true);
    store.clearAllMappings (true);

    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (nameOfTheNextStep (undo, root), "Before");
}

TEST_F (MidiMappingStoreTest, ClearAllIsOneStepThatUndoRestoresInOrder)
{
    // The mappings go in without undo, so the clear-all is the only step in the history.
    store.setMapping (cc ("tape_speed", 1, 7), false);
    store.setMapping (cc ("master", 1, 8), false);
    store.setMapping (cc ("dropouts", 1, 9), false);
    const auto before = store.getMappings();

    store.clearAllMappings (true);
    EXPECT_TRUE (store.getMappingsNode().isValid());
    EXPECT_EQ (store.getMappingsNode().getNumChildren(), 0);
    EXPECT_EQ (undo.getUndoDescription(), "Clear All MIDI Mappings");

    // One undo brings back all three children in their original order.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (store.getMappings(), before);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (MidiMappingStoreTest, TreeCopyIsDeepAndReplaceRewritesTheFirstNodeInPlace)
{
    // A copy of an empty node has no children.
    EXPECT_EQ (store.getMappingsTreeCopy().getNumChildren(), 0);

    store.setMapping (cc ("tape_speed", 1, 7), false);
    const auto copy = store.getMappingsTreeCopy();
    store.setMapping (cc ("tape_speed", 2, 9), false);
    // The copy keeps channel 1 after the store writes channel 2, so it shares nothing with the
    // tree.
    EXPECT_EQ (copy.getChild (0)["channel"].toString(), "1");

    // A hand-made state with two nodes: the first (which every read uses) takes the mappings and
    // the second goes, or it would hold mappings that nothing can edit.
    const juce::ValueTree first ("MidiMappings");
    // A second MidiMappings node is put first in the root, so the store's earlier node now comes
    // second.
    root.addChild (first, 0, nullptr);
    root.appendChild (juce::ValueTree ("Tracks"), nullptr);

    // Replace writes the copy's children into the first node, keeps that same node object in place
    // and removes the other MidiMappings node.
    store.replaceMappings (copy, true);
    EXPECT_EQ (undo.getUndoDescription(), "Replace MIDI Mappings");
    EXPECT_EQ (root.getChild (0), first);
    EXPECT_EQ (store.getMappingsNode(), first);
    EXPECT_EQ (store.getMappings(), std::vector<MidiMapping> { cc ("tape_speed", 1, 7) });

    int nodes = 0;
    for (const auto& child : root)
        nodes += child.hasType ("MidiMappings") ? 1 : 0;
    EXPECT_EQ (nodes, 1);

    store.setMapping (cc ("tape_speed", 3, 3), false);
    // Later edits to the tree still leave the copy untouched.
    EXPECT_EQ (copy.getChild (0)["channel"].toString(), "1");
}

TEST_F (MidiMappingStoreTest, ReplacingWithAnEmptyOrForeignNodeEmptiesTheNode)
{
    const auto node = store.getOrCreateMappingsNode();

    // An empty node, an invalid tree and a node of another type each empty the existing node,
    // which stays the same object.
    for (const auto& replacement : { juce::ValueTree ("MidiMappings"), juce::ValueTree(), juce::ValueTree ("Tracks") })
    {
        store.setMapping (cc ("tape_speed", 1, 7), false);
        store.replaceMappings (replacement, false);

        EXPECT_EQ (store.getMappingsNode(), node);
        EXPECT_EQ (node.getNumChildren(), 0);
        EXPECT_TRUE (store.getMappings().empty());
    }
}

// A replacement after earlier edits (as a patch load does) leaves the earlier steps acting on the
// node in the tree: undoing them changes what is read.
TEST_F (MidiMappingStoreTest, EarlierStepsStillUndoAfterAReplacement)
{
    store.setMapping (cc ("tape_speed", 1, 7), true);
    store.setMapping (cc ("wow", 1, 8), true);
    const auto kept = store.getMappingsTreeCopy();

    // The replacement is not recorded and rewrites the same node, so the two set steps before it
    // still act on that node. Undoing them removes wow, then tape_speed.
    store.replaceMappings (kept, false);
    ASSERT_EQ (store.getMappings().size(), 2u);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (store.getMappings(), std::vector<MidiMapping> { cc ("tape_speed", 1, 7) });
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (store.getMappings().empty());
}

TEST (MidiMappingStoreTransactions, TheOwnersStarterOpensEveryTransaction)
{
    juce::UndoManager undo;
    juce::StringArray opened;
    // The starter passed at construction is called with the step name for each recorded edit, in
    // place of the store opening the transaction itself. The set passed false never reaches it.
    MidiMappingStore store (&undo, [&] (const juce::String& name)
    {
        opened.add (name);
        undo.beginNewTransaction (name);
    });

    auto root = makeRoot ({});
    store.setStateTree (root);

    store.setMapping (cc ("tape_speed", 1, 7), true);
    store.setMapping (cc ("master", 1, 8), false);
    store.clearMapping ("tape_speed", true);
    store.clearAllMappings (true);
    store.replaceMappings (juce::ValueTree ("MidiMappings"), true);

    EXPECT_EQ (opened, juce::StringArray ({ "Set MIDI Mapping", "Clear MIDI Mapping", "Clear All MIDI Mappings", "Replace MIDI Mappings" }));
}

TEST (MidiMappingStoreTransactions, WithoutAnUndoManagerNothingIsUndoable)
{
    // With a null undo manager, edits still apply; they just have no history to go into.
    MidiMappingStore store (nullptr);
    auto root = makeRoot ({});
    store.setStateTree (root);

    store.setMapping (cc ("tape_speed", 1, 7), true);
    EXPECT_EQ (store.getMappings().size(), 1u);
    store.clearMapping ("tape_speed", true);
    EXPECT_TRUE (store.getMappings().empty());
}

TEST_F (MidiMappingStoreTest, ListenersHearEveryChangeOfTheMappingsOnce)
{
    CountingListener listener;
    store.addListener (&listener);

    // A new mapping and a changed mapping each notify once.
    store.setMapping (cc ("tape_speed", 1, 7), true);
    EXPECT_EQ (listener.count, 1);

    store.setMapping (cc ("tape_speed", 2, 8), true);
    EXPECT_EQ (listener.count, 2);

    // A repeat of the stored mapping, a clear of an unmapped target and writes to other parts of
    // the root change no mapping and notify no one.
    store.setMapping (cc ("tape_speed", 2, 8), true);
    store.clearMapping ("master", true);
    root.getChild (0).setProperty ("value", 0.25, nullptr);
    root.setProperty ("Name", "Other", nullptr);
    EXPECT_EQ (listener.count, 2);

    // Undo and redo write the node without the store; the listener hears them all the same.
    ASSERT_TRUE (undo.undo());
    // Undo restores both channel and number, so the count may rise by more than one.
    EXPECT_GT (listener.count, 2);
    EXPECT_EQ (store.findMappingForTarget ("tape_speed"), cc ("tape_speed", 1, 7));

    const auto beforeOutside = listener.count;
    // Adding a child directly and removing the whole node each notify once, as does pointing the
    // store at another tree.
    store.getMappingsNode().appendChild (makeMap ("master", "cc", 1, 1), nullptr);
    EXPECT_EQ (listener.count, beforeOutside + 1);
    root.removeChild (root.getChildWithName ("MidiMappings"), nullptr);
    EXPECT_EQ (listener.count, beforeOutside + 2);

    store.setStateTree (makeRoot ({}));
    EXPECT_EQ (listener.count, beforeOutside + 3);

    // The old tree is no longer watched.
    root.appendChild (juce::ValueTree ("MidiMappings"), nullptr);
    EXPECT_EQ (listener.count, beforeOutside + 3);

    // The listener lives on the stack, so it is removed before it goes out of scope.
    store.removeListener (&listener);
}
