/*
 * Checks ClipState's round trip through a "Sample" ValueTree: fromValueTree reads properties with
 * fallbacks, applyTo writes them back, and the equality operators compare the fields the tests
 * set. It also drives the two undoable replace actions through a juce::UndoManager.
 */
#include "core/ClipState.h"
#include <gtest/gtest.h>

TEST (ClipState, MissingAndBrokenPropertiesTakeTheDefaults)
{
    // "pitch" holds text that is not a number and most fields are absent, so defaults are expected
    // for them, while the present "location" and "end" are still read.
    juce::ValueTree sample ("Sample", { { "location", "file://home/a.wav" }, { "end", 4.0 }, { "pitch", "nan" } });
    const auto state = ClipState::fromValueTree (sample);

    EXPECT_EQ (state.location.path, "/home/a.wav");
    EXPECT_EQ (state.end, 4.0f);
    EXPECT_EQ (state.pitch, 1.0f);
    EXPECT_EQ (state.fadeInCurve, 0.5f);
    EXPECT_FALSE (state.reversed);
}

TEST (ClipState, WrittenStateReadsBackEqual)
{
    ClipState state;
    state.location = SampleLocation::fromString ("pack://id/Pads/Warm");
    state.start = 1.5f;
    state.end = 9.25f;
    state.offset = -0.5f;
    state.sourceLoopEnd = 3.0f;
    state.reversed = true;
    state.pitch = 0.5f;
    state.displayNameOverride = "Warm Pad";

    juce::ValueTree sample ("Sample");
    state.applyTo (sample, nullptr);
    // Reading the tree back must give an equal state, so any field that applyTo skips would fail
    // here.
    EXPECT_EQ (ClipState::fromValueTree (sample), state);

    auto changed = state;
    changed.fadeOutCurve = 0.75f;
    EXPECT_NE (changed, state);
}

TEST (ClipState, ActionsSwapOneOrSeveralNodesAsOneStep)
{
    juce::UndoManager undo;
    juce::ValueTree first ("Sample"), second ("Sample");
    ClipState empty, loaded;
    loaded.location = SampleLocation::fromString ("file://a.wav");
    loaded.end = 2.0f;

    undo.beginNewTransaction ("Record Audio");
    // Both nodes change in one perform call inside one transaction, so the single undo below must
    // restore both.
    undo.perform (new ReplaceMultipleClipStatesAction ({ { first, empty, loaded }, { second, empty, loaded } }));
    EXPECT_EQ (ClipState::fromValueTree (second), loaded);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (ClipState::fromValueTree (first), empty);
    EXPECT_EQ (ClipState::fromValueTree (second), empty);

    undo.beginNewTransaction ("Load Sample");
    undo.perform (new ReplaceClipStateAction (first, empty, loaded));
    EXPECT_EQ (ClipState::fromValueTree (first), loaded);
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (ClipState::fromValueTree (first), empty);
}
