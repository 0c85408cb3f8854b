#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <map>
#include <optional>
#include <vector>

/**
    The on-screen piano keyboard under the instrument face: notes 48 to 84 by default, played by the
    mouse or several touches, one note per mouse source, with glissando by dragging. Each note keeps
    a count of the sources holding it, so a note held twice sounds once and ends when the last
    source lets go. Listeners hear every start and end, always with velocity 1.

    Message thread; listeners are called synchronously from the mouse handlers.
*/
class VirtualKeyboard : public juce::Component
{
public:
    /** Hears the notes the keyboard starts and ends. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void noteOn (int note, float velocity) = 0;
        virtual void noteOff (int note) = 0;
    };

    /** A key: its note and its rectangle in local coordinates. */
    struct Key
    {
        int note = 0;
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

        juce::Rectangle<float> getBounds() const noexcept { return { x, y, width, height }; }
    };

    VirtualKeyboard();

    /** Releases every held note (listeners hear each end) before it goes. */
    ~VirtualKeyboard() override;

    /** Adds a listener (once). */
    void addListener (Listener* listener);

    /** Removes a listener. */
    void removeListener (Listener* listener);

    /** The first note (clamped to 0..127, pitch class 0 in this interface); a change releases all
        notes and lays the keys out again. */
    void setLowestNote (int note);
    int getLowestNote() const noexcept { return lowestNote; }

    /** The number of octaves (at least 1); the keys run one note beyond them. A change releases all
        notes and lays the keys out again. */
    void setNumOctaves (int octaves);
    int getNumOctaves() const noexcept { return numOctaves; }

    /** The keys as laid out. */
    const std::vector<Key>& getWhiteKeys() const noexcept { return whiteKeys; }
    const std::vector<Key>& getBlackKeys() const noexcept { return blackKeys; }

    /** The note of the key at a local point: a black key wins where it covers a white one. */
    std::optional<int> getNoteAt (juce::Point<float> position) const;

    /** How many sources hold the note (0 to 127). */
    int getPressCount (int note) const;

    /** Releases every held note and forgets every source. */
    void releaseAllNotes();

    // The pointer protocol, by mouse source; the mouse handlers call these with the event's source.

    /** A source pressed at a point: it lets go of the note it held and plays the key there. */
    void sourcePressed (int sourceIndex, juce::Point<float> position);

    /** A source moved to a point: onto another key it plays that one first, then lets go of its
        old one; off the keys it keeps its note. */
    void sourceMoved (int sourceIndex, juce::Point<float> position);

    /** A source let go: its note ends unless another source holds it. */
    void sourceReleased (int sourceIndex);

    // Component -------------------------------------------------------------------------------

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setRange (int newLowestNote, int newNumOctaves);
    void layOutKeys();
    void pressNote (int note);
    void releaseNote (int note);
    void drawKeys (juce::Graphics& g, const std::vector<Key>& keys, juce::Colour fill, juce::Colour pressedFill,
                   juce::Colour outline, juce::Colour pressedOutline) const;

    std::vector<Key> whiteKeys;
    std::vector<Key> blackKeys;
    std::array<int, 128> pressCount {};
    std::map<int, int> sourceNotes;
    juce::ListenerList<Listener> listeners;
    juce::Image shadowImage;
    int lowestNote = 48;
    int numOctaves = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualKeyboard)
};
