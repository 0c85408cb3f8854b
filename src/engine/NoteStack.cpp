/*
 * Keeps per-note velocities and the press order of held notes in step: a press enters the order
 * only when the note's stored velocity was below 1, a release removes it, and getCurrentNote falls
 * back to the last pressed note when none is held.
 */
#include "NoteStack.h"

#include <algorithm>

void NoteOrder::push (int note)
{
    if (count < (int) notes.size())
        notes[(size_t) count++] = note;
}

bool NoteOrder::remove (int note)
{
    const auto end = notes.begin() + count;
    const auto found = std::find (notes.begin(), end, note);

    if (found == end)
        return false;

    std::move (found + 1, end, found);
    --count;
    return true;
}

int NoteOrder::top() const
{
    return count > 0 ? notes[(size_t) count - 1] : -1;
}

NoteStack::NoteStack() = default;

void NoteStack::setNote (int note, int newVelocity)
{
    if (! isValidNote (note))
        return;

    auto& stored = velocity[(size_t) note];

    if (newVelocity < 1)
    {
        order.remove (note);
        stored = newVelocity;
        return;
    }

    lastNote = note;

    // A repeated press finds a velocity of 1 or more here and keeps its place in the order.
    if (stored < 1)
        order.push (note);

    stored = newVelocity;
}

void NoteStack::clear()
{
    velocity.fill (0);
    order.clear();
}

int NoteStack::getCurrentNote() const
{
    return order.count > 0 ? order.top() : lastNote;
}

bool NoteStack::isNoteOn (int note) const
{
    return isValidNote (note) && velocity[(size_t) note] > 0;
}

int NoteStack::getVelocity (int note) const
{
    return isValidNote (note) ? velocity[(size_t) note] : 0;
}
