/*
 * Checks NoteStack's last-note priority: the current note is the newest one still held, or the
 * last one pressed once nothing is held. A repeated press keeps its place and updates its
 * velocity. A table of press sequences drives one parameterised test, and separate tests cover
 * velocity, holding all 128 notes, and the NoteOrder list, whose remove takes the oldest
 * occurrence and closes the gap.
 */
#include "engine/NoteStack.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace
{
    struct Press
    {
        int note;
        int velocity;   // below 1 releases; -1 as note clears the stack
    };

    struct NoteStackCase
    {
        const char* name;
        std::vector<Press> presses;
        int expectedCurrent;
        int expectedHeld;
    };

    // Test names in listings read as the case name, not as bytes.
    void PrintTo (const NoteStackCase& c, std::ostream* os)   { *os << c.name; }

    // A row entry with this note becomes a clear() call, so -1 never reaches setNote through the
    // table.
    constexpr int clearAll = -1;

    // Each row gives a press sequence, then the expected current note and the expected number of
    // held notes. In RepeatedPressKeepsItsPlace, 60 pressed again stays below 64, so releasing 64
    // returns to 60 with one note held. In OutOfRangeNotesAreIgnored, 128 and -3 change nothing.
    const NoteStackCase noteStackCases[] = {
        { "ReleasingNewestReturnsToEarlier",   { { 60, 100 }, { 64, 100 }, { 64, 0 } },                 60, 1 },
        { "NothingHeldKeepsLastPressed",       { { 60, 100 }, { 64, 100 }, { 64, 0 }, { 60, 0 } },      64, 0 },
        { "ReleasingOlderKeepsNewest",         { { 60, 100 }, { 64, 100 }, { 60, 0 } },                 64, 1 },
        { "ClearKeepsLastPressed",             { { 67, 90 }, { clearAll, 0 } },                          67, 0 },
        { "VelocityZeroReleases",              { { 50, 80 }, { 55, 80 }, { 55, 0 } },                    50, 1 },
        { "RepeatedPressKeepsItsPlace",        { { 60, 100 }, { 64, 100 }, { 60, 30 }, { 64, 0 } },      60, 1 },
        { "RepeatedPressIsNotCountedTwice",    { { 60, 100 }, { 60, 100 }, { 60, 0 } },                  60, 0 },
        { "ReleaseOfUnheldNoteChangesNothing", { { 72, 100 }, { 48, 0 } },                               72, 1 },
        { "OutOfRangeNotesAreIgnored",         { { 70, 100 }, { 128, 100 }, { -3, 100 } },                70, 1 },
        { "ThreeDeepLastNotePriority",         { { 48, 1 }, { 52, 1 }, { 55, 1 }, { 52, 0 }, { 55, 0 } }, 48, 1 },
    };

    class NoteStackOrder : public ::testing::TestWithParam<NoteStackCase> {};
}

TEST_P (NoteStackOrder, FollowsLastNotePriority)
{
    NoteStack stack;
    for (const auto& press : GetParam().presses)
    {
        if (press.note == clearAll)
            stack.clear();
        else
            stack.setNote (press.note, press.velocity);
    }

    EXPECT_EQ (stack.getCurrentNote(), GetParam().expectedCurrent);
    EXPECT_EQ (stack.getNumHeldNotes(), GetParam().expectedHeld);
}

// Test names come from the case names, so each name has to stay a valid gtest identifier made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P (Sequences, NoteStackOrder, ::testing::ValuesIn (noteStackCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// A second press of a held note replaces its velocity; after release the note is off and its
// velocity reads 0.
TEST (NoteStack, RepeatedPressUpdatesVelocity)
{
    NoteStack stack;
    stack.setNote (60, 100);
    stack.setNote (60, 30);

    EXPECT_TRUE (stack.isNoteOn (60));
    EXPECT_EQ (stack.getVelocity (60), 30);

    stack.setNote (60, 0);
    EXPECT_FALSE (stack.isNoteOn (60));
    EXPECT_EQ (stack.getVelocity (60), 0);
}

TEST (NoteStack, AllNotesCanBeHeldAtOnce)
{
    NoteStack stack;
    // Velocity 1 is the lowest that presses, since anything below 1 releases.
    for (int note = 0; note < 128; ++note)
        stack.setNote (note, 1);

    EXPECT_EQ (stack.getNumHeldNotes(), 128);
    // Notes were pressed in order 0 to 127, so 127 is the newest and current.
    EXPECT_EQ (stack.getCurrentNote(), 127);

    stack.clear();
    EXPECT_EQ (stack.getNumHeldNotes(), 0);
    EXPECT_FALSE (stack.isNoteOn (5));
}

TEST (NoteOrder, RemoveTakesOldestOccurrenceAndCloses)
{
    NoteOrder order;
    // 2 is pushed twice. remove(2) takes the copy at index 1 and shifts the rest down to 1, 3, 2,
    // leaving the later 2 on top.
    for (const auto note : { 1, 2, 3, 2 })
        order.push (note);

    EXPECT_TRUE (order.remove (2));
    ASSERT_EQ (order.count, 3);
    EXPECT_EQ (order.notes[0], 1);
    EXPECT_EQ (order.notes[1], 3);
    EXPECT_EQ (order.notes[2], 2);
    EXPECT_EQ (order.top(), 2);

    // An absent note reports false; after clear, top gives -1 for an empty list.
    EXPECT_FALSE (order.remove (9));
    order.clear();
    EXPECT_EQ (order.top(), -1);
}

TEST (NoteOrder, PushBeyondCapacityIsIgnored)
{
    NoteOrder order;
    // The 130 pushes give 0 to 127 and then 0 and 1 again. Those last two find the list full at
    // 128 and are dropped, so 127 stays on top.
    for (int i = 0; i < 130; ++i)
        order.push (i % 128);

    EXPECT_EQ (order.count, 128);
    EXPECT_EQ (order.top(), 127);
}
