/*
 * Lays out white and black key rectangles from the lowest note, the octave count and the component
 * size, and maps pointer positions to notes. Each mouse source holds at most one note in
 * sourceNotes. pressCount tracks how many sources hold each note, and listeners hear noteOn only
 * on a note's first press and noteOff only when its count returns to zero. Changing the range,
 * releasing everything or destroying the keyboard clears all sources and sends noteOff for each
 * held note. Painting reads pressCount to draw pressed keys.
 */
#include "VirtualKeyboard.h"
#include "GUIAssets.h"

namespace
{
    constexpr int notesPerOctave = 12;
    constexpr int whiteKeysPerOctave = 7;
    constexpr int highestNote = 127;
    constexpr float velocity = 1.0f;

    constexpr float blackKeyWidthShare = 0.62f;    // of a white key's width
    constexpr float blackKeyHeightShare = 0.6f;    // of the keyboard's height

    constexpr float outlineThickness = 1.0f;
    constexpr float shadowOpacity = 0.67f;

    const juce::String shadowImageName { "KeyShadow.png" };

    bool isWhite (int note)
    {
        // Notes passed here are never negative, because the lowest note is clamped to 0 and
        // higher.
        switch (note % notesPerOctave)
        {
            case 0: case 2: case 4: case 5: case 7: case 9: case 11: return true;
            default: return false;
        }
    }

    // How many white keys to the right of its octave's first white key a black key is centred.
    int blackKeyBoundary (int pitchClass)
    {
        // Values are white-key offsets from the octave's C. C# (1) sits on the C–D edge at 1, and
        // F# (6) on the F–G edge at 4. The default handles A# (10), which sits on the A–B edge at
        // 6.
        switch (pitchClass)
        {
            case 1:  return 1;
            case 3:  return 2;
            case 6:  return 4;
            case 8:  return 5;
            default: return 6;
        }
    }

    bool keyContains (const VirtualKeyboard::Key& key, juce::Point<float> p)
    {
        // Left and top edges belong to the key, right and bottom ones to its neighbours.
        return p.x >= key.x && p.x < key.x + key.width && p.y >= key.y && p.y < key.y + key.height;
    }
}

VirtualKeyboard::VirtualKeyboard()
    : shadowImage (GUIAssets::getImage (shadowImageName))
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setInterceptsMouseClicks (true, true);
    layOutKeys();
}

VirtualKeyboard::~VirtualKeyboard()
{
    releaseAllNotes();
}

void VirtualKeyboard::addListener (Listener* listener)    { listeners.add (listener); }
void VirtualKeyboard::removeListener (Listener* listener) { listeners.remove (listener); }

void VirtualKeyboard::setLowestNote (int note)
{
    // Clamping happens here, so setRange receives a valid note.
    setRange (juce::jlimit (0, highestNote, note), numOctaves);
}

void VirtualKeyboard::setNumOctaves (int octaves)
{
    setRange (lowestNote, juce::jmax (1, octaves));
}

void VirtualKeyboard::setRange (int newLowestNote, int newNumOctaves)
{
    // Setting the same range again leaves held notes sounding.
    if (newLowestNote == lowestNote && newNumOctaves == numOctaves)
        return;

    // Held notes would lose their keys: they end first.
    releaseAllNotes();
    lowestNote = newLowestNote;
    numOctaves = newNumOctaves;
    layOutKeys();
    repaint();
}

void VirtualKeyboard::resized()
{
    layOutKeys();
}

void VirtualKeyboard::layOutKeys()
{
    whiteKeys.clear();
    blackKeys.clear();

    const auto area = getLocalBounds().toFloat();
    // A component with no area has no keys, so getNoteAt finds nothing and no mouse event plays a
    // note.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The extra white key is the top note one past the last octave. For example, 3 octaves across
    // 440 px gives 22 keys, each 20 px wide, and black keys 12.4 px wide.
    const auto whiteWidth = area.getWidth() / (float) (numOctaves * whiteKeysPerOctave + 1);
    const auto blackWidth = blackKeyWidthShare * whiteWidth;
    const auto blackHeight = blackKeyHeightShare * area.getHeight();
    // With the defaults this gives 48 + 36 = 84. Near the top of the range the last key is cut at
    // 127.
    const auto lastNote = juce::jmin (highestNote, lowestNote + numOctaves * notesPerOctave);

    for (int note = lowestNote; note <= lastNote; ++note)
    {
        if (isWhite (note))
        {
            const auto index = (float) whiteKeys.size();
            whiteKeys.push_back ({ note, area.getX() + index * whiteWidth, area.getY(), whiteWidth, area.getHeight() });
        }
        else
        {
            // The octave is counted from the lowest note's octave. For example, with a lowest note
            // of 48, note 61 gives octave 1 and boundary 7 + 1 = 8, so its key is centred at 160
            // px and starts at x = 153.8.
            const auto octave = note / notesPerOctave - lowestNote / notesPerOctave;
            const auto boundary = (float) (octave * whiteKeysPerOctave + blackKeyBoundary (note % notesPerOctave));
            blackKeys.push_back ({ note, area.getX() + boundary * whiteWidth - blackWidth / 2.0f, area.getY(), blackWidth, blackHeight });
        }
    }
}

std::optional<int> VirtualKeyboard::getNoteAt (juce::Point<float> position) const
{
    // Black keys are tested first because they lie over white keys.
    for (const auto* keys : { &blackKeys, &whiteKeys })
        for (const auto& key : *keys)
            if (keyContains (key, position))
                return key.note;

    return std::nullopt;
}

int VirtualKeyboard::getPressCount (int note) const
{
    // Notes outside 0 to 127 report a count of 0 instead of indexing past the array.
    return juce::isPositiveAndBelow (note, (int) pressCount.size()) ? pressCount[(size_t) note] : 0;
}

//==================================================================================================
void VirtualKeyboard::pressNote (int note)
{
    if (! juce::isPositiveAndBelow (note, (int) pressCount.size()))
        return;

    // The post-increment compares the old count, so only the first source to hold a note starts
    // it.
    if (pressCount[(size_t) note]++ == 0)
        listeners.call ([note] (Listener& l) { l.noteOn (note, velocity); });

    repaint();
}

void VirtualKeyboard::releaseNote (int note)
{
    // This check also guards the index: out-of-range notes, and notes nobody holds, return here,
    // so counts never go negative.
    if (getPressCount (note) == 0)
        return;

    if (--pressCount[(size_t) note] == 0)
        listeners.call ([note] (Listener& l) { l.noteOff (note); });

    repaint();
}

void VirtualKeyboard::releaseAllNotes()
{
    // Sources are forgotten first, so their later moves and releases find nothing and send no
    // second noteOff.
    sourceNotes.clear();

    for (int note = 0; note < (int) pressCount.size(); ++note)
    {
        if (pressCount[(size_t) note] > 0)
        {
            // The count drops straight to zero however many sources held the note, so each note
            // gets exactly one noteOff.
            pressCount[(size_t) note] = 0;
            listeners.call ([note] (Listener& l) { l.noteOff (note); });
        }
    }

    repaint();
}

void VirtualKeyboard::sourcePressed (int sourceIndex, juce::Point<float> position)
{
    const auto note = getNoteAt (position);

    // A source that presses again first lets go of its old note. Pressing the same key again
    // therefore ends and restarts that note when no other source holds it.
    if (const auto held = sourceNotes.find (sourceIndex); held != sourceNotes.end())
    {
        const auto heldNote = held->second;
        sourceNotes.erase (held);
        releaseNote (heldNote);
    }

    // A press outside every key leaves the source holding nothing, so its drags play nothing.
    if (note.has_value())
    {
        sourceNotes[sourceIndex] = *note;
        pressNote (*note);
    }
}

void VirtualKeyboard::sourceMoved (int sourceIndex, juce::Point<float> position)
{
    const auto held = sourceNotes.find (sourceIndex);
    if (held == sourceNotes.end())
        return;

    const auto note = getNoteAt (position);
    // Moving off the keys, or within the same key, keeps the held note.
    if (! note.has_value() || *note == held->second)
        return;

    // The new note starts before the old one ends, so a glissando never leaves a gap.
    const auto oldNote = held->second;
    // The map is updated before the listener calls, so a listener sees the source already on its
    // new note.
    held->second = *note;
    pressNote (*note);
    releaseNote (oldNote);
}

void VirtualKeyboard::sourceReleased (int sourceIndex)
{
    const auto held = sourceNotes.find (sourceIndex);
    if (held == sourceNotes.end())
        return;

    const auto note = held->second;
    sourceNotes.erase (held);
    releaseNote (note);
}

void VirtualKeyboard::mouseDown (const juce::MouseEvent& e)  { sourcePressed (e.source.getIndex(), e.position); }
void VirtualKeyboard::mouseDrag (const juce::MouseEvent& e)  { sourceMoved (e.source.getIndex(), e.position); }
// An exit goes through the move path, so the held note stays unless the exit point is on another
// key.
void VirtualKeyboard::mouseExit (const juce::MouseEvent& e)  { sourceMoved (e.source.getIndex(), e.position); }
void VirtualKeyboard::mouseUp (const juce::MouseEvent& e)    { sourceReleased (e.source.getIndex()); }

//==================================================================================================
void VirtualKeyboard::drawKeys (juce::Graphics& g, const std::vector<Key>& keys, juce::Colour fill, juce::Colour pressedFill,
                                juce::Colour outline, juce::Colour pressedOutline) const
{
    // Pressed state is read from the counts, so a note held by any source draws pressed.
    for (const auto& key : keys)
    {
        const auto pressed = getPressCount (key.note) > 0;
        const auto bounds = key.getBounds();

        g.setColour (pressed ? pressedFill : fill);
        g.fillRect (bounds);
        g.setColour (pressed ? pressedOutline : outline);
        g.drawRect (bounds, outlineThickness);
    }
}

void VirtualKeyboard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);

    // White keys are drawn first so that black keys cover them.
    drawKeys (g, whiteKeys, juce::Colour (176, 176, 176), juce::Colour (150, 150, 150),
              juce::Colours::black.withAlpha (0.45f), juce::Colours::black.withAlpha (0.45f));
    drawKeys (g, blackKeys, juce::Colour (19, 19, 19), juce::Colour (70, 70, 70),
              juce::Colours::white.withAlpha (0.12f), juce::Colours::white.withAlpha (0.25f));

    if (shadowImage.isValid())
    {
        g.setOpacity (shadowOpacity);
        // The shadow is stretched across the full width along the top edge, at half the image's
        // pixel height.
        g.drawImage (shadowImage, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) (shadowImage.getHeight() / 2)),
                     juce::RectanglePlacement::stretchToFit);
    }
}
