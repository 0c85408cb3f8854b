#include "ui/editor/FaceTestSupport.h"
#include "ui/tapeeditor/TapeEditor.h"
#include "ui/tapeeditor/TapeTrackControls.h"
#include "ui/tapeeditor/TimelineMaths.h"
#include "base/Preferences.h"
#include "engine/ClipData.h"
#include "engine/SampleLocation.h"
#include "engine/TapeTrack.h"
#include "engine/TapeTransport.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestSupport.h"
#include <cmath>
#include <thread>

// The tape editor page on the face of a real processor, driven through the window's peer.
namespace
{
    class TapeEditorWindowTest : public FaceWindowTest
    {
    protected:
        void SetUp() override
        {
            FaceWindowTest::SetUp();
            Preferences::getInstance()->setSnapToObjects (true);
            processor->prepareToPlay (44100.0, 512);
            // The session starts once the content library is ready; tests begin after that.
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
            TestSupport::pumpMessages (20);
        }

        /** Shows the tape editor on a new face and waits for its first zoom. */
        void openPage()
        {
            processor->showView (EditorView::tapeEditor);
            openFace();
            page = &face->getTapeEditor();
            ASSERT_TRUE (page->isShowing());
            TestSupport::pumpMessages (50);
            ASSERT_GT (page->getPixelsPerSecond(), 0.0f);
            clearHistory();
        }

        void processBlocks (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 512);
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);
            }
        }

        /** A tone of that length on the track, loaded as the user would. */
        bool loadTone (int track, double seconds)
        {
            const auto tone = AudioFixtures::sine (1, (int) (seconds * 44100.0), 44100.0, 220.0, 0.5f);
            const auto file = AudioFixtures::write (AudioFixtures::Format::wav, "Tone" + juce::String (track), tone, 44100.0);
            processor->loadSample (track, SampleLocation::fromFile (file));
            auto* target = processor->getTrack (track);
            return TestSupport::pumpMessagesUntil ([&] { processBlocks (1); return ! target->isLoadingSample(); }, 10000)
                   && (TestSupport::pumpMessages (50), true);
        }

        /** Presses at a point of the target, moves by the steps (one drag event each) and lets go. */
        void drag (juce::Component& target, juce::Point<float> from, std::initializer_list<juce::Point<float>> steps,
                   const std::function<void()>& whileHeld = {}, juce::ModifierKeys modifiers = {})
        {
            mouse (target, from, false, -1, modifiers);
            mouse (target, from, true, -1, modifiers);
            auto at = from;
            for (auto step : steps)
            {
                at += step;
                mouse (target, at, true, -1, modifiers);
            }
            if (whileHeld)
                whileHeld();
            mouse (target, at, false, -1, modifiers);
        }

        bool waitForAnimation()
        {
            return TestSupport::pumpMessagesUntil ([this] { return ! page->isAnimating(); }, 5000);
        }

        ClipState clip (int track) const { return ClipState::fromValueTree (processor->getClipNode (track)); }

        TapeEditor* page = nullptr;
    };
}

TEST_F (TapeEditorWindowTest, OnlyTheUpperPartTakesTheMouse)
{
    openPage();
    EXPECT_TRUE (page->hitTest (300, 404));
    EXPECT_FALSE (page->hitTest (300, 405));

    // A point below the line belongs to the face under the page.
    auto* under = face->getComponentAt (300, 420);
    EXPECT_TRUE (under != page && ! page->isParentOf (under));
    EXPECT_TRUE (page->isParentOf (face->getComponentAt (300, 200)));
}

TEST_F (TapeEditorWindowTest, ALocatorDragIsOneUndoStep)
{
    openPage();
    auto& pane = page->getTimeLine();
    auto& locator = pane.getLocator (1);
    const auto pps = page->getPixelsPerSecond();
    const auto before = locator.getSeconds();
    // Inside the flag, clear of the play head's head just below it.
    const juce::Point<float> flag ((float) locator.getFlagX() + 4.0f, 15.0f + 3.0f);

    bool hintShown = false;
    drag (pane, flag, { { 20.0f, 0.0f }, { 40.0f, 0.0f }, { 40.0f, 0.0f } }, [&]
    {
        hintShown = page->getHintLine().isVisible() && page->getHintLine().label == "POSITION"
                    && ! page->getLocatorDisplay().isVisible();
    });

    EXPECT_TRUE (hintShown);
    EXPECT_FALSE (page->getHintLine().isVisible());
    EXPECT_TRUE (page->getLocatorDisplay().isVisible());
    EXPECT_NEAR (locator.getSeconds(), before + 100.0f / pps, 0.01f);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Change Locator 1 Position"));

    processor->getUndoManager().undo();
    EXPECT_NEAR (locator.getSeconds(), before, 0.01f);
}

TEST_F (TapeEditorWindowTest, LocatorsSnapToClipEndsUnlessCommandIsHeld)
{
    ASSERT_TRUE (loadTone (1, 2.0));
    openPage();
    set ("locator_pos_1", 1.0f / 900.0f);
    TestSupport::pumpMessages (20);
    auto& pane = page->getTimeLine();
    auto& locator = pane.getLocator (1);
    const auto pps = page->getPixelsPerSecond();
    const auto clipEnd = processor->getTrack (1)->getEnd();
    // To 5 pixels past the clip's end.
    const auto distance = (clipEnd - locator.getSeconds()) * pps + 5.0f;

    struct Case { juce::ModifierKeys modifiers; float expected; };
    const Case cases[] = { { {}, clipEnd }, { juce::ModifierKeys::commandModifier, clipEnd + 5.0f / pps } };

    for (const auto& c : cases)
    {
        set ("locator_pos_1", 1.0f / 900.0f);
        TestSupport::pumpMessages (20);
        drag (pane, { (float) locator.getFlagX() + 4.0f, 18.0f }, { { distance, 0.0f } }, {}, c.modifiers);
        EXPECT_NEAR (locator.getSeconds(), c.expected, 0.01f) << c.modifiers.getRawFlags();
    }
}

TEST_F (TapeEditorWindowTest, LocatorKeysShowTheirParametersAndSendTheTape)
{
    openPage();
    auto& keys = page->getLocatorDisplay();
    auto& transport = processor->getTapeTransport();

    set ("locator_state_2", 1.0f);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return keys.getKey (2).getToggleState(); }));
    set ("locator_state_2", 0.0f);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! keys.getKey (2).getToggleState(); }));

    // RTZ sends the running tape to its start at the press.
    transport.locatorTriggered (5.0f);
    transport.play (true);
    processBlocks (20);
    ASSERT_TRUE (transport.isTapeRunning());
    ASSERT_GT (transport.getTapePosition(), 4.0);
    press (keys.getKey (0));
    processBlocks (1);
    EXPECT_LT (transport.getTapePosition(), 0.1);
    release (keys.getKey (0));
}

TEST_F (TapeEditorWindowTest, DraggingTheTapeEndIsOneStepThatLeavesLinearMode)
{
    openPage();
    processor->setTapeLengthMode (1, false);
    ASSERT_TRUE (processor->isLinearTapeMode());
    auto& pane = page->getTimeLine();
    const auto pps = page->getPixelsPerSecond();
    const auto length = processor->getTapeTransport().getTapeLength();
    const juce::Point<float> flag (pane.getEndMarker().getMarkerX() - 3.0f, 16.5f);

    drag (pane, flag, { { -30.0f, 0.0f }, { -30.0f, 0.0f } });
    processBlocks (1);

    EXPECT_EQ (undoSteps(), juce::StringArray ("Change Tape Length"));
    EXPECT_FALSE (processor->isLinearTapeMode());
    EXPECT_NEAR (processor->getTapeTransport().getTapeLength(), length - 60.0f / pps, 0.02f);

    EXPECT_TRUE (processor->getUndoManager().undo());
    processBlocks (1);
    EXPECT_TRUE (processor->isLinearTapeMode());
    EXPECT_NEAR (processor->getTapeTransport().getTapeLength(), length, 0.02f);
}

TEST_F (TapeEditorWindowTest, ThePlayHeadReleaseJumpsTheTransport)
{
    openPage();
    auto& pane = page->getTimeLine();
    auto& head = pane.getPlayHead();
    const auto pps = page->getPixelsPerSecond();
    ASSERT_NEAR (processor->getTapeTransport().getTapePosition(), 0.0, 1e-6);

    // A press on the strip at 2 s, moved right by 30 pixels.
    const juce::Point<float> onStrip (15.0f + 2.0f * pps, 25.0f);
    drag (pane, onStrip, { { 10.0f, 0.0f }, { 20.0f, 0.0f } });

    const auto target = 2.0f + 30.0f / pps;
    // Until the transport moves, the head stays where it was let go.
    head.tick();
    EXPECT_NEAR (head.getX(), target * pps + 15.0f, 1.0f);

    processBlocks (1);
    EXPECT_NEAR (processor->getTapeTransport().getTapePosition(), target, 0.01);
    head.tick();
    EXPECT_NEAR (head.getX(), (float) processor->getTapeTransport().getTapePosition() * pps + 15.0f, 1.0f);
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TapeEditorWindowTest, InAndOutAnimateToTheirTargets)
{
    processor->setTapeLengthMode (0, false);
    processBlocks (1);
    openPage();
    ASSERT_FALSE (processor->getTapeTransport().isLinearTape());
    const auto width = page->getViewport().getWidth();
    const auto loop = processor->getTapeTransport().getTapeLength();

    click (page->getZoomInButton());
    EXPECT_TRUE (page->isAnimating());
    ASSERT_TRUE (waitForAnimation());
    EXPECT_NEAR (page->getVisibleDuration(), 1.0f, 0.01f);

    // On a looped tape OUT first fits the content, then shows the whole 900 s.
    click (page->getZoomOutButton());
    ASSERT_TRUE (waitForAnimation());
    EXPECT_NEAR (page->getVisibleDuration(), TimelineMaths::visibleSecondsToFit (loop, width), 0.05f);
    EXPECT_EQ (page->getViewport().getViewPositionX(), 0);

    click (page->getZoomOutButton());
    ASSERT_TRUE (waitForAnimation());
    EXPECT_NEAR (page->getVisibleDuration(), TimelineMaths::visibleSecondsToFit (900.0f, width), 0.5f);

    click (page->getZoomOutButton());
    ASSERT_TRUE (waitForAnimation());
    EXPECT_NEAR (page->getVisibleDuration(), TimelineMaths::visibleSecondsToFit (loop, width), 0.05f);
}

TEST_F (TapeEditorWindowTest, TheScrollBarsLateReportOfTheAnimationDoesNotStopIt)
{
    openPage();
    click (page->getZoomInButton());
    // The animation's own view moves reach the scroll bar's listeners from the message queue;
    // the animation must run to its end regardless.
    ASSERT_TRUE (waitForAnimation());
    EXPECT_NEAR (page->getVisibleDuration(), 1.0f, 0.01f);

    // A real scroll by the user ends a running animation.
    click (page->getZoomOutButton());
    ASSERT_TRUE (page->isAnimating());
    page->getViewport().getHorizontalScrollBar().setCurrentRangeStart (page->getViewport().getViewPositionX() + 37.0);
    TestSupport::pumpMessages (20);
    EXPECT_FALSE (page->isAnimating());
}

TEST_F (TapeEditorWindowTest, APitchDragIsOneRepitchStep)
{
    ASSERT_TRUE (loadTone (1, 2.0));
    openPage();
    auto& pitch = page->getTrackControls (1).getPitchWidget();
    const juce::Point<float> semitoneBox (pitch.getWidth() / 2.0f - 14.0f, 20.0f);

    float during = 0.0f;
    drag (pitch, semitoneBox, { { 0.0f, -4.0f }, { 0.0f, -4.0f } }, [&] { during = pitch.getShownSemitones(); });

    EXPECT_FLOAT_EQ (during, 2.0f);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Repitch Track"));
    EXPECT_NEAR (clip (1).pitch, std::pow (2.0f, 2.0f / 12.0f), 1e-4f);
    TestSupport::pumpMessages (20);
    EXPECT_FLOAT_EQ (pitch.getShownSemitones(), 2.0f);
    EXPECT_EQ (pitch.getValueText(), "Track 1 Pitch: +2.00");

    // A command-click on the semitone box resets the pitch, as a step of its own.
    mouse (pitch, semitoneBox, true, -1, juce::ModifierKeys::commandModifier);
    mouse (pitch, semitoneBox, false, -1, juce::ModifierKeys::commandModifier);
    EXPECT_NEAR (clip (1).pitch, 1.0f, 1e-6f);
    EXPECT_EQ (undoSteps().size(), 2);
}

TEST_F (TapeEditorWindowTest, RevReversesTheClip)
{
    ASSERT_TRUE (loadTone (2, 2.0));
    openPage();
    auto& rev = page->getTrackControls (2).getReverseButton();
    ASSERT_FALSE (clip (2).reversed);

    click (rev);
    EXPECT_TRUE (clip (2).reversed);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Reverse Clip"));
}

TEST_F (TapeEditorWindowTest, TheArmKeyArmsItsTrack)
{
    openPage();
    auto& arm = page->getTrackControls (3).getArmButton();
    ASSERT_FALSE (processor->isRecordEnabled (3));

    press (arm);
    release (arm);
    EXPECT_TRUE (processor->isRecordEnabled (3));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return arm.getToggleState(); }));
}

TEST_F (TapeEditorWindowTest, TheHintLineShowsTheDraggedTime)
{
    openPage();
    page->setHint (true, "Duration");
    page->setHintTime (65.25f);
    EXPECT_EQ (page->getHintLine().label, "DURATION");
    EXPECT_TRUE (page->getHintLine().isVisible());
    EXPECT_FALSE (page->getLocatorDisplay().isVisible());
    EXPECT_EQ (TimelineMaths::formatTime (page->getHintLine().seconds), "1:05.25");
}

TEST_F (TapeEditorWindowTest, DragsOnTheRulerPanSidewaysAndZoomUpAndDown)
{
    openPage();
    auto& pane = page->getTimeLine();
    auto& viewport = page->getViewport();

    // Zoomed in, away from the start, so there is room to pan both ways.
    page->zoomAroundPoint (15, 8.0f);
    viewport.setViewPosition (400, 0);
    const auto pps = page->getPixelsPerSecond();
    const auto viewX = viewport.getViewPositionX();

    // Sideways: the content follows the pointer. (Points are the viewport's, which stays put.)
    const juce::Point<float> onRuler (300.0f, 10.0f);
    ASSERT_EQ (face->getComponentAt (face->getLocalPoint (&viewport, onRuler.roundToInt())), &pane);
    drag (viewport, onRuler, { { -20.0f, 0.0f }, { -20.0f, 0.0f } });
    EXPECT_EQ (viewport.getViewPositionX(), viewX + 40);
    EXPECT_FLOAT_EQ (page->getPixelsPerSecond(), pps);

    // Upwards: zooms out about the pressed time, which keeps its place in the view.
    const auto pressedTime = ((float) viewport.getViewPositionX() + 300.0f - 15.0f) / page->getPixelsPerSecond();
    const auto onScreen = 300.0f;
    drag (viewport, onRuler, { { 0.0f, -5.0f }, { 0.0f, -5.0f } });
    const auto zoomedPps = page->getPixelsPerSecond();
    EXPECT_LT (zoomedPps, pps);
    EXPECT_NEAR (pressedTime * zoomedPps + 15.0f - (float) viewport.getViewPositionX(), onScreen, 2.0f);
}

TEST_F (TapeEditorWindowTest, ALongerTapeWidensTheZoomRangeAtOnce)
{
    openPage();
    processor->setTapeLengthMode (0, false);
    const auto before = page->getMaxVisibleDuration();
    auto& length = parameter ("tape_length");

    // Automation from another thread, in a burst.
    std::thread automation ([&]
    {
        for (int i = 1; i <= 50; ++i)
            length.setValueNotifyingHost (length.convertTo0to1 (before + 6.0f * (float) i));
    });
    automation.join();

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return page->getMaxVisibleDuration() >= before + 300.0f; }));
    EXPECT_GE (page->getContentDuration(), before + 300.0f - 1.0f);
}

TEST_F (TapeEditorWindowTest, AFirstTakeOnALinearTapeIsFollowedUntilTheUserZooms)
{
    // An empty linear tape: its first take grows as it records.
    processor->newCassette();
    processBlocks (2);
    openPage();
    processor->setRecordEnabled (1, true);
    auto& transport = processor->getTapeTransport();
    auto& head = page->getTimeLine().getPlayHead();
    const auto visibleBefore = page->getVisibleDuration();

    transport.toggleRecord (true);
    TestSupport::pumpMessages (30);
    transport.play (true);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { processBlocks (1); return transport.isRecording(); }));
    ASSERT_EQ (transport.getPassMode(), 1);

    // When the head reaches 80 % of the view, the view doubles its span in an animation that its
    // own scroll reports do not stop.
    // Bounded by the tape recorded rather than by the clock, so a slow machine only takes longer.
    const auto blocksToFillTheView = (int) (visibleBefore * 44100.0f / 512.0f) + 200;
    // The animation is looked for as soon as the head's tick may have started it: on a busy
    // machine a single pump of the message loop can see the whole animation through.
    for (int blocks = 0; blocks < blocksToFillTheView; blocks += 4)
    {
        processBlocks (4);
        head.tick();

        if (page->isAnimating())
            break;

        TestSupport::pumpMessages (5);
    }
    ASSERT_TRUE (page->isAnimating());
    EXPECT_TRUE (page->isFollowing());
    ASSERT_TRUE (waitForAnimation());
    EXPECT_GT (page->getVisibleDuration(), 1.5f * visibleBefore);
    EXPECT_TRUE (page->isFollowing());
    // The head is anchored at 65 % of the view, as far as the tape's start allows.
    const auto anchoredX = head.getX() - 0.65f * (float) page->getViewport().getViewWidth();
    EXPECT_NEAR ((float) page->getViewport().getViewPositionX(), juce::jmax (0.0f, anchoredX), 2.0f);

    // Zooming by hand ends following for the rest of the take.
    click (page->getZoomInButton());
    head.tick();
    EXPECT_FALSE (page->isFollowing());

    transport.toggleRecord (true);
    transport.setStopPressed (true);
    transport.setStopPressed (false);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { processBlocks (1); return ! processor->isAnyTrackRecording(); }, 30000));
}

TEST_F (TapeEditorWindowTest, Snapshot)
{
    ASSERT_TRUE (loadTone (1, 6.0));
    ASSERT_TRUE (loadTone (3, 3.5));
    openPage();
    processor->setRecordEnabled (2, true);
    set ("locator_pos_1", 1.5f / 900.0f);
    set ("locator_pos_2", 4.0f / 900.0f);
    set ("locator_pos_3", 8.25f / 900.0f);
    processor->getTapeTransport().locatorTriggered (2.5f);
    processBlocks (1);
    TestSupport::pumpMessages (100);
    EXPECT_TRUE (page->getTrackControls (2).getArmButton().getToggleState());

    EXPECT_TRUE (UiTestSupport::writeSnapshot (face->createComponentSnapshot (face->getLocalBounds(), true, 1.0f), "tape-editor.png"));
}
