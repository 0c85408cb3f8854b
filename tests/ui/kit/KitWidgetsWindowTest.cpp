/*
 * Builds a board of the kit's knobs, faders, buttons and keyboard on a real processor's
 * parameters, shows it as a desktop window, and drives it with mouse events sent through the
 * window's peer. WidgetBoard places six knobs, a level fader and four buttons for each of four
 * tracks, and acts as the faders' handler, recording which tracks were touched and released. The
 * fixture creates the processor, editor services and gesture log before the board, and releases
 * the board first, so every widget's parameter and edit history outlive it. One test checks host
 * gestures and undo steps after real drags; the other writes a PNG snapshot.
 */
#include "ui/kit/ContentWrapper.h"
#include "ui/kit/DesktopInput.h"
#include "ui/kit/GUIAssets.h"
#include "ui/kit/ParameterInteractionController.h"
#include "ui/kit/THButton.h"
#include "ui/kit/THKnob.h"
#include "ui/kit/TrackLevelFader.h"
#include "ui/kit/VirtualKeyboard.h"
#include "ui/editor/EditorServices.h"
#include "core/ParamIDs.h"
#include "core/ReelhouseAudioProcessor.h"
#include "KitTestSupport.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>
#include <array>
#include <optional>

// The widgets on the real processor's parameters, in a desktop window, laid over the instrument
// face's own background where the editor will place them: four track strips and the keyboard.
// The mouse goes through the window's peer, as the window system's events do.
namespace
{
    // The level fader's snap value; the first test expects level_1 to start exactly here.
    constexpr float minus3dB = 0.7079449892044067f;
    // Pixels of vertical drag that cross a knob's whole range, so 75 pixels moves it by 0.5.
    constexpr int knobSensitivity = 150;
    // Pixels of cap travel for a fader's whole range, so 30 pixels of drag is 0.3 of the position.
    constexpr int faderTravel = 100;
    // Horizontal pitch of the track strips; starting at x 20, track 4 begins at 356 and all four
    // fit inside the 470-pixel face.
    constexpr int stripWidth = 112;
    constexpr int faceWidth = 470, faceHeight = 545;
    constexpr int keyboardHeight = 80;

    // One row of knobs: the prefix, numbered by track, names the parameter, image names the
    // filmstrip, and top is the row's y on the face.
    struct StripLayout
    {
        const char* parameterPrefix;
        const char* image;
        float top;
    };

    // The order here is the row index that knob(track, row) takes: 0 is drive and 5 is pan.
    const StripLayout knobRows[] {
        { "drive_",         "RedKnob_127frames.png",   63.0f },
        { "high_eq_",       "WhiteKnob_127frames.png", 125.0f },
        { "low_eq_",        "WhiteKnob_127frames.png", 180.0f },
        { "delay_amount_",  "BlueKnob_127frames.png",  240.0f },
        { "reverb_amount_", "BlueKnob_127frames.png",  295.0f },
        { "pan_",           "WhiteKnob_127frames.png", 355.0f },
    };

    // Any of the processor's parameters by ID, the tree's and the direct ones alike.
    juce::RangedAudioParameter& findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        // Walks the flat parameter list and returns the first ranged parameter whose ID matches;
        // parameters that aren't ranged are skipped.
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        // An unknown ID throws, so a misspelt ID fails the test with that ID in the message.
        throw std::runtime_error (("no parameter " + id).toStdString());
    }

    Filmstrip filmstrip (const juce::String& name)
    {
        const auto image = GUIAssets::getImage (name);
        // The frame count is the number at the start of the text after the last underscore:
        // RedKnob_127frames.png gives 127 and AF_Grey2_4frames.png gives 4.
        const auto frames = name.fromLastOccurrenceOf ("_", false, false).getIntValue();
        // A name whose tail reads as no positive number falls back to three frames.
        return { image, frames > 0 ? frames : 3 };
    }

    // The face's background under a ContentWrapper, so bubbles have a home, with every control of
    // the four track strips bound to the processor, and the keyboard under them.
    class WidgetBoard : public ContentWrapper,
                        public TrackLevelFaderHandler
    {
    public:
        // Each track adds its six knobs, then its fader, then its four buttons, so every vector
        // fills in track order, which is what the index arithmetic in the accessors below relies
        // on.
        WidgetBoard (ReelhouseAudioProcessor& processor, EditHistory& history)
            : panel (GUIAssets::getImage ("Panel.png"))
        {
            // Looks up the prefix numbered for a track; it throws if the processor has no such
            // parameter.
            const auto parameter = [&processor] (const juce::String& prefix, int track) -> juce::RangedAudioParameter&
            {
                return findParameter (processor, ParamIDs::numbered (prefix, track));
            };

            for (int track = 1; track <= 4; ++track)
            {
                // The strip's left edge: 20, 132, 244 and 356 for tracks 1 to 4.
                const auto x0 = 20.0f + (float) (stripWidth * (track - 1));

                for (const auto& row : knobRows)
                {
                    // Knobs get the shared edit history, which is how the first test's knob drag
                    // becomes the "Change Channel 1 Drive" undo step.
                    auto& knob = *knobs.emplace_back (std::make_unique<THKnob> (filmstrip (row.image), parameter (row.parameterPrefix, track), &history));
                    knob.dragSensitivity = knobSensitivity;
                    knob.showPopupOnClick = knob.showPopupOnHover = true;
                    // Only the pan row snaps, at the middle of its range.
                    if (juce::String (row.parameterPrefix) == ParamIDs::pan)
                        knob.addSnapValue (0.5);
                    knob.setTopLeftPosition (juce::Point<float> (x0 + 33.0f, row.top).toInt());
                    addAndMakeVisible (knob);
                }

                auto& level = parameter (ParamIDs::level, track);
                // Each track's level gets its own interaction controller, kept in the board's
                // array at the track's index.
                controllers[(size_t) track - 1] = std::make_unique<ParameterInteractionController> (level);
                // The board passes itself as the handler, so the fader's touches and releases land
                // in the vectors below.
                auto& fader = *faders.emplace_back (std::make_unique<TrackLevelFader> (
                    track, THFader::Cap { GUIAssets::getImage ("BlackFaderCap.png"), 0, 0 }, level, faderTravel,
                    &history, this, controllers[(size_t) track - 1].get()));
                fader.addSnapValue (minus3dB);
                fader.setPopupOptions (true, true, 2000);
                fader.setTopLeftPosition ((int) x0 + 37, 405);
                addAndMakeVisible (fader);

                // Per track the buttons go arm, solo, mute, auto fader, which is the index
                // button(track, index) takes: index 2 is mute.
                addButton ("ARM_4frames.png", parameter (ParamIDs::recEnabled, track), { x0 + 70.0f, 10.0f });
                addButton ("SoloButton_3frames.png", parameter (ParamIDs::solo, track), { x0 + 76.0f, 422.0f });
                addButton ("MuteButton_3frames.png", parameter (ParamIDs::mute, track), { x0 + 76.0f, 457.0f });
                addButton ("AF_Grey2_4frames.png", parameter (ParamIDs::autoFader, track), { x0 + 76.0f, 495.0f });
            }

            // The keyboard sits right under the face, which makes the board 470 by 625.
            keyboard.setBounds (0, faceHeight, faceWidth, keyboardHeight);
            addAndMakeVisible (keyboard);
            setSize (faceWidth, faceHeight + keyboardHeight);
        }

        void paint (juce::Graphics& g) override
        {
            // The dark fill also shows behind the keyboard strip, which the panel doesn't cover.
            g.fillAll (juce::Colour (0xff161616));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // The source rectangle is twice the face in each direction, so the panel is drawn
            // scaled down by half, with high-quality resampling.
            g.drawImage (panel, 0, 0, faceWidth, faceHeight, 0, 0, faceWidth * 2, faceHeight * 2);
        }

        // Each touch and release records its track number so the tests can compare lists.
        void trackLevelFaderTouched (int track, juce::ModifierKeys) override { touches.push_back (track); }
        void trackLevelFaderReleased (int track) override                   { releases.push_back (track); }
        void trackLevelFaderModifiersChanged (int, juce::ModifierKeys) override {}

        // Six knobs per track, with row following knobRows; the track is counted from 1 and the
        // row from 0.
        THKnob& knob (int track, int row) { return *knobs[(size_t) ((track - 1) * 6 + row)]; }
        TrackLevelFader& fader (int track) { return *faders[(size_t) track - 1]; }
        THButton& button (int track, int index) { return *buttons[(size_t) ((track - 1) * 4 + index)]; }

        // Public so the tests can press a note on it and release it.
        VirtualKeyboard keyboard;
        std::vector<int> touches, releases;

    private:
        void addButton (const juce::String& image, juce::RangedAudioParameter& parameter, juce::Point<float> topLeft)
        {
            auto& button = *buttons.emplace_back (std::make_unique<THButton> (filmstrip (image), &parameter, nullptr));
            button.setTopLeftPosition (topLeft.toInt());
            addAndMakeVisible (button);
        }

        const juce::Image panel;
        std::vector<std::unique_ptr<THKnob>> knobs;
        // Declared before faders, so the faders are destroyed first and never outlive the
        // controllers they point to.
        std::array<std::unique_ptr<ParameterInteractionController>, 4> controllers;
        std::vector<std::unique_ptr<TrackLevelFader>> faders;
        std::vector<std::unique_ptr<THButton>> buttons;
    };

    class KitWidgetsWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();

            UiTestSupport::useBuiltArtwork (resources);

            // The processor comes first because the services and the gesture log are both built on
            // it.
            processor = std::make_unique<ReelhouseAudioProcessor>();
            services = std::make_unique<EditorServices> (*processor);
            gestures = std::make_unique<KitTestSupport::GestureLog> (*processor);

            // Parameter values still on their way into the state tree belong to no test edit.
            processor->getParameterState().copyState();
            processor->getUndoManager().clearUndoHistory();

            // The board is built last, after the undo history is cleared, so only the tests' own
            // actions add steps.
            board = std::make_unique<WidgetBoard> (*processor, *services);
            board->setTopLeftPosition (20, 20);
            // Putting it on the desktop gives it the peer that mouse() sends events through.
            board->addToDesktop (0);
            board->setVisible (true);
        }

        void TearDown() override
        {
            // The board goes first because its widgets hold the processor's parameters and the
            // services' edit history.
            board.reset();
            gestures.reset();
            services.reset();
            processor.reset();
            // The global modifier state is shared between tests, so it is cleared here.
            juce::ModifierKeys::currentModifiers = {};
        }

        // A mouse event through the window's peer, at a point of the board.
        void mouse (juce::Point<float> position, bool buttonDown)
        {
            auto* peer = board->getPeer();
            ASSERT_NE (peer, nullptr);
            // Only the left button is ever down; a release is an event with no buttons held.
            const auto buttons = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
            // Each event is 50 ms later than the one before, so the timestamps always rise.
            eventTime += 50;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
        }

        // Moves to the point, presses, drags in steps of 5 pixels by the offset and lets go.
        void dragBy (juce::Component& target, juce::Point<float> from, juce::Point<float> offset)
        {
            // The from point is in the target's coordinates and becomes a board point, since the
            // peer takes board coordinates.
            const auto start = board->getLocalPoint (&target, from);
            mouse (start, false);
            // The pointer moves to the point before pressing, as a real mouse would.
            mouse (start, true);

            // The step count is the distance over 5, with at least one step: a 75-pixel drag takes
            // 15 steps and a 30-pixel drag takes 6.
            const auto steps = juce::jmax (1, juce::roundToInt (offset.getDistanceFromOrigin() / 5.0f));
            for (int i = 1; i <= steps; ++i)
                mouse (start + offset * ((float) i / (float) steps), true);

            mouse (start + offset, false);
        }

        juce::RangedAudioParameter& parameter (const juce::String& id) { return findParameter (*processor, id); }

        void writeSnapshot()
        {
            // Rendered at scale 2.0, so the PNG is 940 by 1250 pixels.
            const auto image = board->createComponentSnapshot (board->getLocalBounds(), true, 2.0f);
            const auto file = juce::File (SPOOLWICK_SNAPSHOT_FOLDER).getChildFile ("kit-widgets.png");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // FileOutputStream appends to an existing file, so the old snapshot is deleted first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }

        // As the first member it is constructed before, and destroyed after, everything else in
        // the fixture.
        const DesktopInput::ScopedHardwareOff noPointerWarp;
        std::optional<UiTestSupport::ScopedResourceFolder> resources;
        std::unique_ptr<ReelhouseAudioProcessor> processor;
        std::unique_ptr<EditorServices> services;
        std::unique_ptr<KitTestSupport::GestureLog> gestures;
        std::unique_ptr<WidgetBoard> board;
        // Event times start from the wall clock and move only through mouse().
        juce::int64 eventTime = juce::Time::currentTimeMillis();
    };
}

TEST_F (KitWidgetsWindowTest, DragsAKnobAndAFaderOfTheProcessorAsOneStepEach)
{
    auto& drive = parameter ("drive_1");
    auto& level = parameter ("level_1");
    // The drive starts at a quarter of its range and the level at the fader's snap value.
    ASSERT_FLOAT_EQ (drive.getValue(), 0.25f);
    ASSERT_NEAR (level.getValue(), minus3dB, 1e-6f);

    auto& knob = board->knob (1, 0);
    dragBy (knob, knob.getLocalBounds().getCentre().toFloat(), { 0.0f, -75.0f });
    EXPECT_NEAR (drive.getValue(), 0.75f, 1e-4f) << "75 of 150 pixels up is half the range";

    // The fader right after, before the parameter state's timer could record the knob's change:
    // the cap is picked up and moved down 30 pixels from the middle of its -3 dB dead zone.
    auto& fader = board->fader (1).getFader();
    dragBy (fader, fader.getCapBounds().getCentre().toFloat(), { 0.0f, 30.0f });
    // The press lands mid-zone at position minus3dB + 0.05; 30 of the 100 pixels takes 0.3 off,
    // which lands below the zone, where position and value agree.
    EXPECT_NEAR (level.getValue(), minus3dB + 0.05f - 0.3f, 1e-4f);
    // The handler hears one touch and one release for the whole drag, not one per move event.
    EXPECT_EQ (board->touches, std::vector<int> { 1 });
    EXPECT_EQ (board->releases, std::vector<int> { 1 });

    // Each control opened and closed exactly one host gesture, and the log found no begin without
    // its end.
    EXPECT_EQ (gestures->begins (drive), 1);
    EXPECT_EQ (gestures->ends (drive), 1);
    EXPECT_EQ (gestures->begins (level), 1);
    EXPECT_EQ (gestures->ends (level), 1);
    EXPECT_EQ (gestures->mismatches(), 0);

    // Flushing the state tree records the knob's pending change; undo descriptions list the newest
    // step first.
    processor->getParameterState().copyState();
    EXPECT_EQ (processor->getUndoManager().getUndoDescriptions(),
               juce::StringArray ("Change Channel 1 Level", "Change Channel 1 Drive"));

    // One undo restores only the level, proving the two drags were not merged.
    processor->getUndoManager().undo();
    EXPECT_NEAR (level.getValue(), minus3dB, 1e-6f);
    EXPECT_NEAR (drive.getValue(), 0.75f, 1e-4f) << "each drag is its own step";
    processor->getUndoManager().undo();
    EXPECT_FLOAT_EQ (drive.getValue(), 0.25f);
}

TEST_F (KitWidgetsWindowTest, WritesASnapshotOfTheWidgets)
{
    // Some controls moved through the mouse, some set as a session would have them.
    auto& pan = board->knob (2, 5);
    dragBy (pan, pan.getLocalBounds().getCentre().toFloat(), { 0.0f, -40.0f });
    auto& fader = board->fader (3).getFader();
    dragBy (fader, fader.getCapBounds().getCentre().toFloat(), { 0.0f, -15.0f });
    // getBounds is already in board coordinates, so the centre goes straight to mouse() with no
    // conversion.
    const auto mute = board->button (4, 2).getBounds().getCentre().toFloat();
    // A move, a press and a release at one point make one click, which the next line expects to
    // have switched mute on.
    mouse (mute, false);
    mouse (mute, true);
    mouse (mute, false);
    EXPECT_EQ (parameter ("mute_4").getValue(), 1.0f);

    for (const auto& [id, value] : { std::pair { "drive_1", 0.3f }, { "high_eq_1", 0.62f }, { "low_eq_3", 0.35f },
                                     { "delay_amount_2", 0.4f }, { "reverb_amount_4", 0.7f }, { "level_2", 0.62f },
                                     { "level_4", 0.45f }, { "solo_3", 1.0f }, { "rec_enabled_1", 1.0f }, { "auto_fader_2", 1.0f } })
        parameter (id).setValueNotifyingHost (value);

    // The board point (100, 615) is (100, 70) inside the keyboard, whose top is at y 545.
    board->keyboard.sourcePressed (0, board->keyboard.getLocalPoint (board.get(), juce::Point<float> (100.0f, (float) faceHeight + 70.0f)));

    // The widgets repaint from their timers.
    TestSupport::pumpMessages (100);
    writeSnapshot();
    // The held note is released after the snapshot so it doesn't outlast the test.
    board->keyboard.releaseAllNotes();
}
