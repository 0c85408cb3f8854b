/*
 * Tests the MIDI learn overlay at three levels. First come the static placement sums for the popup
 * and the mapping badge, and the popup's own layout. Next, a fixture puts an overlay over two
 * plain components on a real processor's learn engine and drives it through clicks, captured
 * controller messages, Escape and a conflict question held for the test to answer. Last, the face
 * window is driven with MIDI through processBlock as a host would send it. Undo descriptions are
 * counted, so each fixture first makes sure the undo history starts empty.
 */
#include "ui/editor/MidiLearnOverlay.h"
#include "FaceTestSupport.h"
#include "support/ProcessorTestSupport.h"

namespace
{
    using Popup = MidiLearnOverlay::MidiLearnPopup;

    // Channel defaults to 1, which is why every capture below reads "Ch 1" in the popup and "(1)"
    // on the badge.
    juce::MidiMessage controller (int number, int value, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    //==============================================================================================
    // An overlay over two plain controls, on a real processor's learn engine.
    class MidiLearnOverlayTest : public ::testing::Test
    {
    protected:
        // The processor is built before the overlay because the overlay is constructed from the
        // processor and its parameter state; TearDown destroys them in the reverse order.
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            overlay = std::make_unique<MidiLearnOverlay> (*processor, processor->getParameterState());

            holder.setSize (950, 650);
            holder.setVisible (true);
            for (auto* control : { &wowKnob, &speedKnob })
                holder.addAndMakeVisible (*control);
            wowKnob.setBounds (100, 100, 40, 40);
            speedKnob.setBounds (300, 100, 40, 40);
            holder.addAndMakeVisible (*overlay);
            overlay->setBounds (holder.getLocalBounds());

            // "no_such_control" has no component, so its frame stays hidden and selecting it is
            // refused. The frames test shows wow's two 4s give a frame 4 pixels narrower and
            // shorter than its 40 by 40 knob (100, 100, 36, 36).
            overlay->setTargets ({ { "wow", &wowKnob, 4, 4 }, { "tape_speed", &speedKnob, 0, 0 }, { "no_such_control", nullptr, 0, 0 } });
            // No message box ever opens: the options are kept for inspection and the answer
            // callback is held, so a test answers later by calling pendingAnswer (1 overwrites, 2
            // cancels, by the conflict tests' outcomes).
            overlay->alertLauncher = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> answer)
            {
                alerts.push_back (options);
                pendingAnswer = std::move (answer);
            };
            // Processor construction may leave steps behind, and the tests compare exact undo
            // description lists, so they start from none.
            processor->getUndoManager().clearUndoHistory();
        }

        void TearDown() override
        {
            overlay.reset();
            processor.reset();
        }

        MidiLearnEngine& engine() { return processor->getMidiLearnEngine(); }

        // Stores a controller mapping as a finished learn would, outside the undo history.
        void map (const juce::String& target, int number)
        {
            engine().selectTarget (target);
            engine().handleMidiMessage (controller (number, 64));
            engine().assignPendingMapping (false);
        }

        // Goes through the target's frame as a click would, so the overlay selects the target in
        // the engine and opens its popup.
        void open (const juce::String& target)
        {
            overlay->targetClicked (*overlay->findTargetComponent (target));
        }

        // The popup shows what the timer reads from the engine.
        bool popupShows (const juce::String& text)
        {
            // The popup is refreshed by the overlay's timer, not by the engine call itself, so the
            // message loop is pumped until the text appears or pumpMessagesUntil gives up.
            return TestSupport::pumpMessagesUntil ([&] { return overlay->getPopup().getState().mappingText == text; });
        }

        // Wow holds controller 20; the tape speed captures it and the user presses "Assign", which
        // asks first.
        void askAboutAConflict()
        {
            map ("wow", 20);
            open ("tape_speed");
            engine().handleMidiMessage (controller (20, 90));
            ASSERT_TRUE (popupShows ("CC 20 / Ch 1"));
            overlay->getPopup().getAssignButton().triggerClick();
            // Assign on a controller already held elsewhere only launches the question; the wait
            // ends once alertLauncher has stored its answer callback.
            TestSupport::pumpMessagesUntil ([&] { return pendingAnswer != nullptr; });
        }

        std::optional<MidiMapping> mappingOf (const juce::String& target) { return engine().getMappingForParameter (target); }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
        juce::Component holder, wowKnob, speedKnob;
        std::unique_ptr<MidiLearnOverlay> overlay;
        std::vector<juce::MessageBoxOptions> alerts;
        std::function<void (int)> pendingAnswer;
    };
}

//==================================================================================================
TEST (MidiLearnOverlayPlacement, PopupSitsBesideItsFrameInsideTheOverlay)
{
    struct Case { juce::Rectangle<int> frame; juce::Point<int> expected; };
    // Overlay 950 by 650, popup 190 by 92, 8 pixels from the frame, 4 from the edges. Frame (100,
    // 200, 40, 40) ends at 140, so 148. Frame (900, 600, 30, 30): right side would end at 1128, so
    // it goes left, 900 - 8 - 190 = 702, and y is held to 650 - 96 = 554. The last frame spans 150
    // to 750: left gives -48 and right ends past 950, so x is held at 4.
    const Case cases[] {
        { { 900, 600, 30, 30 }, { 702, 554 } },   // right edge: on the left; bottom: lifted to H - 96
        { { 0, 0, 30, 30 }, { 38, 4 } },          // top-left corner: 4 pixels inside
        { { 100, 200, 40, 40 }, { 148, 200 } },   // room on the right: 8 pixels beside
        { { 100, 0, 40, 40 }, { 148, 4 } },
        { { 60, 600, 20, 20 }, { 88, 554 } },
        { { 150, 300, 600, 20 }, { 4, 300 } },    // no room either side: never left of 4
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiLearnOverlay::getPopupBounds (c.frame, 950, 650), juce::Rectangle<int> (c.expected.x, c.expected.y, 190, 92))
            << c.frame.toString();
}

TEST (MidiLearnOverlayPlacement, BadgeSitsBelowItsFrameUnlessAnEdgeIsNear)
{
    struct Case { juce::Rectangle<int> frame; int textWidth; juce::Rectangle<int> expected; };
    // Badge is textWidth + 8 wide (38) and 16 high, 3 below the frame: 140 + 3 = 143. Frame bottom
    // 640 would end at 659, past 650 - 2, so it moves to 620 - 19 = 601. Right: 950 - 2 - 38 =
    // 910. The tall frame fits neither below nor above (0 - 19), so y is held at 2.
    const Case cases[] {
        { { 100, 100, 40, 40 }, 30, { 100, 143, 38, 16 } },   // below, left-aligned
        { { 100, 620, 40, 20 }, 30, { 100, 601, 38, 16 } },   // near the bottom: 19 above the top
        { { 930, 100, 20, 20 }, 30, { 910, 123, 38, 16 } },   // near the right: ends 2 inside
        { { 0, 0, 10, 10 }, 30, { 2, 13, 38, 16 } },          // never above or left of 2
        { { 100, 0, 40, 630 }, 30, { 100, 2, 38, 16 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiLearnOverlay::getBadgeBounds (c.frame, c.textWidth, 950, 650), c.expected) << c.frame.toString();
}

TEST (MidiLearnPopupLayout, ButtonsSitWhereTheyAreDrawn)
{
    Popup popup;
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 190, 92));
    // The close button keeps 6 pixels to the right edge: 169 + 15 = 184 = 190 - 6.
    EXPECT_EQ (popup.getCloseButton().getBounds(), juce::Rectangle<int> (169, 6, 15, 15));
    EXPECT_EQ (popup.getAssignButton().getBounds(), juce::Rectangle<int> (6, 64, 56, 20));
    EXPECT_EQ (popup.getCancelButton().getBounds(), juce::Rectangle<int> (68, 64, 58, 20));
    EXPECT_EQ (popup.getClearButton().getBounds(), juce::Rectangle<int> (132, 64, 50, 20));

    // Triggering on mouse down and taking no focus keeps the popup's buttons from pulling keyboard
    // focus away from the editor.
    for (auto* button : { &popup.getCloseButton(), &popup.getAssignButton(), &popup.getCancelButton(), &popup.getClearButton() })
    {
        EXPECT_TRUE (button->getTriggeredOnMouseDown());
        EXPECT_FALSE (button->getWantsKeyboardFocus());
    }
}

// The value track is 174 pixels long: nothing is filled at 0, all of it at 1.
TEST (MidiLearnPopupLayout, ValueFillFollowsTheCapturedValue)
{
    Popup popup;
    // Paints a snapshot at full scale with the given captured value and tests one pixel of row 53,
    // inside the value track, for the fill's blue.
    const auto blueAt = [&popup] (float value, int x)
    {
        popup.setState ({ "wow", "Wow", "CC 7 / Ch 1", true, false, value });
        const auto image = popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f);
        const auto pixel = image.getPixelAt (x, 53);
        return pixel.getBlue() > 150 && pixel.getRed() < 60;
    };

    EXPECT_FALSE (blueAt (0.0f, 12));
    EXPECT_TRUE (blueAt (1.0f, 12));
    EXPECT_TRUE (blueAt (1.0f, 178));
    // Half of 174 is 87 pixels; with fill at x 12 for value 1 and still at 178, the half fill ends
    // between x 90 and 100.
    EXPECT_TRUE (blueAt (0.5f, 90));
    EXPECT_FALSE (blueAt (0.5f, 100));
}

//==================================================================================================
TEST_F (MidiLearnOverlayTest, FramesFollowTheirControlsAndHiddenOnesAreHidden)
{
    // Frames are placed only when updateTargetBounds runs, so it is called before any bounds are
    // read.
    overlay->updateTargetBounds();
    EXPECT_EQ (overlay->findTargetComponent ("wow")->getBounds(), juce::Rectangle<int> (100, 100, 36, 36));
    EXPECT_EQ (overlay->findTargetComponent ("tape_speed")->getBounds(), juce::Rectangle<int> (300, 100, 40, 40));
    EXPECT_FALSE (overlay->findTargetComponent ("no_such_control")->isVisible());

    // A selected control that disappears loses the selection at the next refresh.
    open ("tape_speed");
    ASSERT_EQ (engine().getTarget(), "tape_speed");
    speedKnob.setVisible (false);
    overlay->updateTargetBounds();
    // Hiding the knob alone changes nothing until both the bounds refresh and the hidden-target
    // check run, in that order.
    overlay->cancelTargetIfHidden();
    EXPECT_FALSE (overlay->findTargetComponent ("tape_speed")->isVisible());
    EXPECT_FALSE (engine().hasTarget());
}

TEST_F (MidiLearnOverlayTest, PopupShowsWhatIsStoredAndWhatIsCaptured)
{
    struct Case
    {
        const char* name;
        int stored;    // controller number, or -1 for none
        int captured;  // controller number, or -1 for none
        const char* text;
        bool canAssign, hasAssigned;
    };

    // A capture equal to the stored mapping reads as assigned and cannot be assigned again; Clear
    // is enabled whenever something is stored.
    const Case cases[] {
        { "none", -1, -1, "Move a MIDI controller...", false, false },
        { "pending equals assigned", 7, 7, "CC 7 / Ch 1  (Assigned)", false, true },
        { "pending differs", 7, 9, "CC 9 / Ch 1", true, true },
        { "assigned only", 7, -1, "CC 7 / Ch 1  (Assigned)", false, true },
        { "pending only", -1, 9, "CC 9 / Ch 1", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // clearAllMappings (false) resets each case outside the undo history, so cases don't see
        // each other's mappings.
        engine().clearAllMappings (false);
        if (c.stored >= 0)
            map ("wow", c.stored);

        open ("wow");
        auto& popup = overlay->getPopup();
        EXPECT_TRUE (popup.isVisible());
        EXPECT_EQ (popup.getState().targetName, processor->getMidiLearnTargetName ("wow"));

        if (c.captured >= 0)
            engine().handleMidiMessage (controller (c.captured, 127));

        // The capture shows up at the timer's next tick; with an equal stored mapping only its
        // value tells.
        const auto expectedValue = c.captured >= 0 ? 1.0f : 0.0f;
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&]
        {
            return popup.getState().mappingText == c.text && popup.getState().pendingValue == expectedValue;
        }));
        EXPECT_EQ (popup.getState().canAssign, c.canAssign);
        EXPECT_EQ (popup.getAssignButton().isEnabled(), c.canAssign);
        EXPECT_EQ (popup.getClearButton().isEnabled(), c.hasAssigned);
        // Wow's frame ends at 100 + 36 = 136, so the popup sits at 136 + 8 = 144, at the frame's
        // top.
        EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (144, 100, 190, 92));

        // Escape closes the popup and drops the selection, so the next case opens it afresh.
        EXPECT_TRUE (overlay->handleEscapeKey());
    }
}

TEST_F (MidiLearnOverlayTest, EscapeCancelsTheSelectionThenLeavesTheRestToTheEditor)
{
    processor->setMidiLearnMode (true);
    open ("wow");
    ASSERT_TRUE (engine().hasTarget());

    // The first Escape only cancels the selection; learn mode stays on and the second Escape
    // returns false to let the editor handle it.
    EXPECT_TRUE (overlay->handleEscapeKey());
    EXPECT_FALSE (engine().hasTarget());
    EXPECT_FALSE (overlay->getPopup().isVisible());
    EXPECT_TRUE (processor->isMidiLearnModeActive());

    EXPECT_FALSE (overlay->handleEscapeKey());

    // A refused target still opens the popup, which never captures; Escape just closes it.
    open ("no_such_control");
    EXPECT_TRUE (overlay->getPopup().isVisible());
    EXPECT_FALSE (engine().hasTarget());
    // With no target selected, the controller message is not captured, so Assign stays disabled.
    engine().handleMidiMessage (controller (5, 10));
    EXPECT_FALSE (overlay->getPopup().getAssignButton().isEnabled());
    EXPECT_TRUE (overlay->handleEscapeKey());
    EXPECT_FALSE (overlay->getPopup().isVisible());
    EXPECT_FALSE (overlay->handleEscapeKey());
}

TEST_F (MidiLearnOverlayTest, AssignStoresTheCaptureAsOneStepAndShowsItsBadge)
{
    open ("tape_speed");
    engine().handleMidiMessage (controller (7, 100));
    ASSERT_TRUE (popupShows ("CC 7 / Ch 1"));

    overlay->getPopup().getAssignButton().triggerClick();
    // Assign may complete through the message loop, so the mapping is awaited before it is
    // checked.
    TestSupport::pumpMessagesUntil ([&] { return mappingOf ("tape_speed").has_value(); });

    ASSERT_TRUE (mappingOf ("tape_speed").has_value());
    EXPECT_EQ (mappingOf ("tape_speed")->number, 7);
    EXPECT_FALSE (overlay->getPopup().isVisible());
    // The whole assignment is recorded as a single undoable step.
    EXPECT_EQ (processor->getUndoManager().getUndoDescriptions(), juce::StringArray ("Set MIDI Mapping"));

    auto* frame = overlay->findTargetComponent ("tape_speed");
    EXPECT_TRUE (frame->hasMappingShown());
    // The badge uses the short form "CC7 (1)", where the popup writes "CC 7 / Ch 1".
    EXPECT_EQ (frame->getMappingText(), "CC7 (1)");
    EXPECT_FALSE (frame->isSelected());
}

TEST_F (MidiLearnOverlayTest, ClearRemovesTheBadgeAtOnce)
{
    map ("wow", 20);
    // map writes straight into the engine, so the overlay is told to re-read mappings before its
    // badge can show.
    overlay->refreshTargetMappings();
    ASSERT_TRUE (overlay->findTargetComponent ("wow")->hasMappingShown());

    open ("wow");
    ASSERT_TRUE (overlay->getPopup().getClearButton().isEnabled());
    overlay->getPopup().getClearButton().triggerClick();
    TestSupport::pumpMessagesUntil ([&] { return ! mappingOf ("wow").has_value(); });

    EXPECT_FALSE (mappingOf ("wow").has_value());
    EXPECT_FALSE (overlay->findTargetComponent ("wow")->hasMappingShown());
    EXPECT_FALSE (overlay->getPopup().isVisible());
    EXPECT_FALSE (engine().hasTarget());
    EXPECT_EQ (processor->getUndoManager().getUndoDescriptions(), juce::StringArray ("Clear MIDI Mapping"));
}

TEST_F (MidiLearnOverlayTest, AConflictAsksFirstAndCancelKeepsEverything)
{
    askAboutAConflict();
    ASSERT_EQ (alerts.size(), 1u);

    const auto& question = alerts.front();
    EXPECT_EQ (question.getTitle(), "MIDI Learn Conflict");
    // The question names the controller and the other control's display name, as
    // getMidiLearnTargetName gives it.
    EXPECT_EQ (question.getMessage(), "CC 20 / Ch 1 is already assigned to:\n" + processor->getMidiLearnTargetName ("wow")
                                          + "\n\nOverwrite the old mapping?");
    EXPECT_EQ (question.getIconType(), juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (question.getNumButtons(), 2);
    EXPECT_EQ (question.getButtonText (0), "Overwrite");
    EXPECT_EQ (question.getButtonText (1), "Cancel");

    // Cancel keeps both mappings, the capture and the open popup, so the user can still assign
    // again, and records nothing to undo.
    pendingAnswer (2);
    EXPECT_EQ (mappingOf ("wow")->number, 20);
    EXPECT_FALSE (mappingOf ("tape_speed").has_value());
    EXPECT_TRUE (overlay->getPopup().isVisible());
    EXPECT_EQ (overlay->getPopup().getState().mappingText, "CC 20 / Ch 1");
    EXPECT_TRUE (overlay->getPopup().getAssignButton().isEnabled());
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (MidiLearnOverlayTest, OverwriteMovesTheControllerInTwoUndoSteps)
{
    askAboutAConflict();
    ASSERT_NE (pendingAnswer, nullptr);

    // Overwrite clears wow's mapping and sets tape speed's as two separate steps; undo
    // descriptions list the newest first.
    pendingAnswer (1);
    EXPECT_FALSE (mappingOf ("wow").has_value());
    ASSERT_TRUE (mappingOf ("tape_speed").has_value());
    EXPECT_EQ (mappingOf ("tape_speed")->number, 20);
    EXPECT_FALSE (overlay->getPopup().isVisible());
    EXPECT_FALSE (overlay->findTargetComponent ("wow")->hasMappingShown());
    EXPECT_EQ (overlay->findTargetComponent ("tape_speed")->getMappingText(), "CC20 (1)");

    auto& undo = processor->getUndoManager();
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ({ "Set MIDI Mapping", "Clear MIDI Mapping" }));
    // The first undo removes tape speed's mapping, leaving neither; only the second brings wow's
    // controller 20 back.
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (mappingOf ("tape_speed").has_value());
    EXPECT_FALSE (mappingOf ("wow").has_value());
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (mappingOf ("wow")->number, 20);
    EXPECT_FALSE (mappingOf ("tape_speed").has_value());
}

TEST_F (MidiLearnOverlayTest, AnAnswerAfterTheOverlayIsGoneDoesNothing)
{
    askAboutAConflict();
    ASSERT_NE (pendingAnswer, nullptr);

    // The held callback outlives the overlay; answering after the overlay is destroyed must leave
    // both mappings as they were.
    overlay.reset();
    pendingAnswer (1);
    EXPECT_EQ (mappingOf ("wow")->number, 20);
    EXPECT_FALSE (mappingOf ("tape_speed").has_value());
}

//==================================================================================================
namespace
{
    class MidiLearnFaceTest : public FaceWindowTest
    {
    protected:
        void prepare()
        {
            // The processor must be prepared before the content library can load and processBlock
            // can run.
            processor->prepareToPlay (48000.0, 512);
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));

            // The first-start patch loads next and its step is cleared shortly after; the tests
            // count undo steps, so they begin once that is over.
            ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this]
            {
                return processor->getParameterState().state["Name"].toString().isNotEmpty() && ! processor->isUndoClearPending();
            }));
        }

        // One block through the processor, as a host hands it MIDI.
        void sendController (int number, int value)
        {
            // The buffer has as many channels as the wider of input and output and 64 samples; the
            // controller sits at sample 0.
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 64);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (controller (number, value), 0);
            processor->processBlock (buffer, midi);
        }

        // Looks the frame up through the face's own overlay, so it is the one the window actually
        // draws and clicks reach.
        MidiLearnOverlay::MidiLearnTargetComponent& frameOf (const juce::String& targetID)
        {
            auto* frame = face->getMidiLearnOverlay().findTargetComponent (targetID);
            EXPECT_NE (frame, nullptr) << targetID;
            return *frame;
        }
    };
}

TEST_F (MidiLearnFaceTest, ControllerSevenLearnedOnTheTapeSpeedKnobMovesIt)
{
    prepare();
    openFace();
    auto& overlay = face->getMidiLearnOverlay();

    processor->setMidiLearnMode (true);
    ASSERT_TRUE (overlay.isShowing());
    auto& frame = frameOf ("tape_speed");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return frame.isShowing(); }));
    // getTargetComponents keeps the order the face registered its targets, and tape speed's frame
    // is first.
    EXPECT_EQ (&frame, overlay.getTargetComponents().front().get()) << "the front panel's big knob comes first";

    // The click lands on the learn frame, not on the knob under it.
    const auto speedBefore = parameter ("tape_speed").getValue();
    click (frame);
    EXPECT_EQ (processor->getMidiLearnEngine().getTarget(), "tape_speed");
    EXPECT_TRUE (frame.isSelected());
    EXPECT_EQ (parameter ("tape_speed").getValue(), speedBefore);
    auto& popup = overlay.getPopup();
    ASSERT_TRUE (popup.isShowing());
    EXPECT_EQ (popup.getState().mappingText, "Move a MIDI controller...");

    sendController (7, 100);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return popup.getState().mappingText == "CC 7 / Ch 1"; }));
    // The popup shows the captured value scaled to 0..1: 100 / 127 is about 0.7874.
    EXPECT_NEAR (popup.getState().pendingValue, 100.0f / 127.0f, 1.0e-6f);
    EXPECT_EQ (parameter ("tape_speed").getValue(), speedBefore) << "a captured controller drives nothing";

    click (popup.getAssignButton());
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (frame.getMappingText(), "CC7 (1)");
    EXPECT_EQ (undoSteps(), juce::StringArray ("Set MIDI Mapping"));

    sendController (7, 0);
    // Once assigned, controller 7 drives the parameter directly: 0 gives 0 and 127 gives 1.
    EXPECT_EQ (parameter ("tape_speed").getValue(), 0.0f);
    sendController (7, 127);
    EXPECT_EQ (parameter ("tape_speed").getValue(), 1.0f);
    sendController (7, 64);
    // 64 / 127 is 0.50394, checked to within 1e-4.
    EXPECT_NEAR (parameter ("tape_speed").getValue(), 0.5039f, 1.0e-4f);

    // Two Escapes: nothing is open now, so the first already leaves it to the editor.
    EXPECT_FALSE (face->handleEscapeKey());
}

TEST_F (MidiLearnFaceTest, WritesTheLearnSnapshot)
{
    prepare();
    openFace();
    auto& overlay = face->getMidiLearnOverlay();
    auto& engine = processor->getMidiLearnEngine();

    // A few learned controls for the badges, then the popup of the delay level with a capture.
    for (const auto& [target, number] : { std::pair { "tape_speed", 7 }, std::pair { "wobble", 21 }, std::pair { "delay_feedback", 22 },
                                          std::pair { "master_level", 11 }, std::pair { "level_1", 1 } })
    {
        // Each mapping is learned the same way as the fixture's map, but the controller goes
        // through processBlock and assignPendingMapping (false) keeps it off the undo history.
        engine.selectTarget (target);
        sendController (number, 64);
        engine.assignPendingMapping (false);
    }

    // Selecting switched the engine's learn mode on behind the window's back; the window follows
    // the processor's switch.
    processor->setMidiLearnMode (false);
    processor->setMidiLearnMode (true);
    auto& frame = frameOf ("delay_level");
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return frame.isShowing(); }));
    click (frame);
    // Controller 12 at 90 is captured but not assigned, so the popup shows it as pending in the
    // picture.
    sendController (12, 90);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return overlay.getPopup().getState().mappingText == "CC 12 / Ch 1"; }));
    // The pointer rests on a mapped control, for the picture; the shared display's own pointer may
    // move it on, so nothing is asserted about it.
    mouse (frameOf ("wobble"), { 5.0f, 5.0f }, false);

    writeSnapshot ("midi-learn.png");
}
