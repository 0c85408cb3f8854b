#pragma once

#include <array>

/** The held notes in the order they were pressed, oldest first; at most 128. */
struct NoteOrder
{
    /** Appends a note; ignored when 128 are held. */
    void push (int note);

    /** Removes the oldest occurrence of the note, moving later entries down; true when found. */
    bool remove (int note);

    /** The newest entry, or -1 when empty. */
    int top() const;

    /** Forgets every entry. */
    void clear()                                    { count = 0; }

    int count = 0;
    std::array<int, 128> notes {};
};

/**
    The keys that play the tape at pitch: which are held, in which order they were pressed, and the
    last one pressed. The newest held key sets the pitch; releasing it returns the pitch to the key
    pressed before it (last-note priority), and with no key held the last key pressed stays.

    Used only on the audio thread; allocates nothing.
*/
class NoteStack
{
public:
    NoteStack();

    /** Presses (velocity 1 or more) or releases (below 1) a MIDI note 0 to 127; other notes are
        ignored. A repeated press of a held note updates its velocity and keeps its place. */
    void setNote (int note, int velocity);

    /** Releases every note; the last pressed note stays. */
    void clear();

    /** The number of held notes. */
    int getNumHeldNotes() const                     { return order.count; }

    /** The newest held note, or the last pressed note when none is held. */
    int getCurrentNote() const;

    /** True while the note is held. */
    bool isNoteOn (int note) const;

    /** The stored velocity of the note (0 when released or out of range). */
    int getVelocity (int note) const;

private:
    static bool isValidNote (int note)              { return note >= 0 && note < 128; }

    std::array<int, 128> velocity {};
    NoteOrder order;
    int lastNote = 0;
};
