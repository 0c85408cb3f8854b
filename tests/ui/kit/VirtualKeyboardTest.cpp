/*
 * Tests the on-screen keyboard: the key layout for the default range starting at note 48, a hit
 * test in which black keys win, and note-on and note-off reporting per input source. A press count
 * per note makes a note held by several sources sound once and end with its last holder. It also
 * checks the glissando order, and that destruction or a change of range releases every held note.
 * The listener records events and velocities in order. onWhite gives a point that only a white key
 * covers, so presses there never hit a black key.
 */
#include "ui/kit/VirtualKeyboard.h"
#include "KitTestSupport.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace KitTestSupport;

namespace
{
    struct NoteLog : public VirtualKeyboard::Listener
    {
        void noteOn (int note, float velocity) override
        {
            events.push_back ("on " + std::to_string (note));
            velocities.push_back (velocity);
        }

        void noteOff (int note) override { events.push_back ("off " + std::to_string (note)); }

        std::vector<std::string> events;
        std::vector<float> velocities;
    };

    class VirtualKeyboardTest : public ::testing::Test
    {
    protected:
        VirtualKeyboardTest()
        {
            // 880 / 22 white keys gives 40 each.
            keyboard->setSize (880, 100);   // white keys 40 wide, black keys 24.8 by 60
            keyboard->addListener (&log);
        }

        // The centre of the lower half of the key of that note, where only the white key lies.
        juce::Point<float> onWhite (int note) const
        {
            for (const auto& key : keyboard->getWhiteKeys())
                if (key.note == note)
                    return { key.x + key.width / 2.0f, key.y + key.height * 0.8f };
            ADD_FAILURE() << "no white key " << note;
            return {};
        }

        NoteLog log;
        std::unique_ptr<VirtualKeyboard> keyboard = std::make_unique<VirtualKeyboard>();
    };
}

TEST_F (VirtualKeyboardTest, LaysOutThreeOctavesAndOneNote)
{
    // Three octaves of 7 white keys plus the top C give 22, and three octaves of 5 black keys give
    // 15.
    ASSERT_EQ (keyboard->getWhiteKeys().size(), 22u);
    ASSERT_EQ (keyboard->getBlackKeys().size(), 15u);
    EXPECT_EQ (keyboard->getWhiteKeys().front().note, 48);
    EXPECT_EQ (keyboard->getWhiteKeys().back().note, 84);
    EXPECT_EQ (keyboard->getWhiteKeys()[1].getBounds(), juce::Rectangle<float> (40.0f, 0.0f, 40.0f, 100.0f));

    // C sharp sits on the line between C and D.
    const auto& cSharp = keyboard->getBlackKeys().front();
    EXPECT_EQ (cSharp.note, 49);
    // Centred at 40, the line between the first and second white keys.
    EXPECT_FLOAT_EQ (cSharp.x + cSharp.width / 2.0f, 40.0f);
    EXPECT_FLOAT_EQ (cSharp.height, 60.0f);

    // The last F sharp of the second octave: boundary 7 + 4 white keys in.
    const auto& fSharp = keyboard->getBlackKeys()[7];
    EXPECT_EQ (fSharp.note, 66);
    // Eleven boundaries in, at 11 × 40 = 440.
    EXPECT_FLOAT_EQ (fSharp.x + fSharp.width / 2.0f, 11.0f * 40.0f);
}

TEST_F (VirtualKeyboardTest, BlackKeysWinTheHitTest)
{
    // Over the top half of the C-D line both keys lie; the black one plays.
    EXPECT_EQ (keyboard->getNoteAt ({ 40.0f, 10.0f }), 49);
    // The black key spans 40 ± 12.4, from 27.6 to 52.4, so x 30 is still inside it.
    EXPECT_EQ (keyboard->getNoteAt ({ 30.0f, 10.0f }), 49) << "the black key's left part over C";
    EXPECT_EQ (keyboard->getNoteAt ({ 20.0f, 10.0f }), 48);
    EXPECT_EQ (keyboard->getNoteAt ({ 40.0f, 70.0f }), 50) << "below the black key, D's left edge";
    // x 880 and y 100 are the far edges, and the hit test treats them as outside every key.
    EXPECT_EQ (keyboard->getNoteAt ({ 880.0f, 50.0f }), std::nullopt) << "right edges belong to no key";
    EXPECT_EQ (keyboard->getNoteAt ({ 10.0f, 100.0f }), std::nullopt);

    press (*keyboard, { 40.0f, 10.0f });
    release (*keyboard, { 40.0f, 10.0f });
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 49", "off 49" }));
}

TEST_F (VirtualKeyboardTest, ANoteHeldByTwoSourcesSoundsOnceAndEndsWithTheLast)
{
    keyboard->sourcePressed (0, onWhite (60));
    keyboard->sourcePressed (1, onWhite (60));
    // Both sources are counted, but only one note-on was sent.
    EXPECT_EQ (keyboard->getPressCount (60), 2);

    keyboard->sourceReleased (0);
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 60" }));
    keyboard->sourceReleased (1);
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 60", "off 60" }));
    EXPECT_EQ (keyboard->getPressCount (60), 0);

    // A second release of source 1 holds nothing and must not produce a second off.
    keyboard->sourceReleased (1);
    EXPECT_EQ (log.events.size(), 2u) << "a source that holds nothing releases nothing";
}

TEST_F (VirtualKeyboardTest, GlissandoStartsTheNewNoteBeforeEndingTheOld)
{
    press (*keyboard, onWhite (48));
    drag (*keyboard, onWhite (50));
    drag (*keyboard, onWhite (52));
    // Dragging below the keyboard keeps the last note held rather than ending it.
    drag (*keyboard, { onWhite (52).x, 150.0f });
    EXPECT_EQ (keyboard->getPressCount (52), 1) << "below the keys the note keeps sounding";
    release (*keyboard, { onWhite (52).x, 150.0f });

    // Each new note starts before the previous one ends, so the sound never breaks.
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 48", "on 50", "off 48", "on 52", "off 50", "off 52" }));
    // Mouse presses play at full velocity.
    EXPECT_EQ (log.velocities, (std::vector<float> { 1.0f, 1.0f, 1.0f }));
}

TEST_F (VirtualKeyboardTest, APressOfASourceThatHoldsANoteReleasesItFirst)
{
    keyboard->sourcePressed (0, onWhite (48));
    keyboard->sourcePressed (0, onWhite (55));
    // A press outside the keys still releases the note this source held, and plays nothing.
    keyboard->sourcePressed (0, { 10.0f, 150.0f });

    EXPECT_EQ (log.events, (std::vector<std::string> { "on 48", "off 48", "on 55", "off 55" }));
}

TEST_F (VirtualKeyboardTest, DestroyingItEndsEveryHeldNote)
{
    keyboard->sourcePressed (0, onWhite (48));
    keyboard->sourcePressed (1, onWhite (84));
    keyboard->sourcePressed (2, onWhite (84));

    keyboard.reset();
    // Note 84, held by two sources, gives one on and one off; the offs come for 48 and then 84.
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 48", "on 84", "off 48", "off 84" }));
}

TEST_F (VirtualKeyboardTest, ChangingTheRangeReleasesAllAndLaysOutAgain)
{
    keyboard->sourcePressed (0, onWhite (48));
    keyboard->setNumOctaves (1);
    EXPECT_EQ (log.events, (std::vector<std::string> { "on 48", "off 48" }));
    EXPECT_EQ (keyboard->getWhiteKeys().size(), 8u);

    keyboard->setLowestNote (200);
    // A lowest note above 127 is clamped to 127.
    EXPECT_EQ (keyboard->getLowestNote(), 127);
    // From note 127 up only one white key fits.
    EXPECT_EQ (keyboard->getWhiteKeys().size(), 1u) << "the keys stop at note 127";
    EXPECT_TRUE (keyboard->getBlackKeys().empty());
}
