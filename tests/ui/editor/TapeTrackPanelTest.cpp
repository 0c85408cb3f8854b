/*
 * The fixture's audio only moves when a test calls processOneBlock or one of the wait helpers, so
 * every load and every change of recording state is pumped by hand with the message loop turning
 * between blocks. Strips are reached by 1-based track number, and one fixture is built per test,
 * so no state carries over. Later tests depend on the transport calls made earlier in the same
 * test, such as arming before record and play, or cancelling a recording before waiting for loads.
 */
#include "TrackStripTestSupport.h"
#include "core/EditorView.h"
#include <thread>

// The four track strips of the face over a real processor: their file drops, the arm key's light,
// blink and tooltip, and clicks on their bare parts.
namespace
{
    class TapeTrackPanelTest : public TrackStripTest
    {
    protected:
        // The track number is 1-based, as the loops over 1 to 4 show.
        TapeTrackPanel& panel (int track) { return face->getTrackPanel (track); }

        /** Runs audio until track 1 records. */
        bool startRecordingTrackOne()
        {
            // The order is arm, then record, then play; the lambda runs a block on each turn and
            // stops once track 1 reports recording, or gives up at the limit and returns false.
            processor->setRecordEnabled (1, true);
            processor->getTapeTransport().toggleRecord (true);
            processor->getTapeTransport().play (true);
            return TestSupport::pumpMessagesUntil ([this] { processOneBlock(); return processor->isTrackRecording (1); }, 20000);
        }
    };
}

TEST_F (TapeTrackPanelTest, TheFourStripsStandSideBySideOnTheFace)
{
    for (int track = 1; track <= 4; ++track)
    {
        // Each strip is 112 wide with no gap between strips, starting 20 in: track 1 sits at x 20,
        // track 4 at 20 + 112 × 3 = 356.
        EXPECT_EQ (panel (track).getBounds(), juce::Rectangle<int> (20 + 112 * (track - 1), 0, 112, 550));
        EXPECT_EQ (panel (track).getSampleNameDisplay().getBounds(), juce::Rectangle<int> (7, 36, 91, 14));
        EXPECT_EQ (panel (track).getInputSelector().getBounds(), juce::Rectangle<int> (2, 10, 34, 22));
        // The drop overlay covers the whole strip, so the drag highlight spans all of it.
        EXPECT_EQ (panel (track).getDropOverlay().getBounds(), panel (track).getLocalBounds());
    }
    // These positions are checked on strip 2 only and are relative to the strip.
    EXPECT_EQ (panel (2).getArmButton().getPosition(), juce::Point<int> (70, 10));
    EXPECT_EQ (panel (2).getPanKnob().getPosition(), juce::Point<int> (33, 355));
    EXPECT_EQ (panel (2).getDriveMeter().getBounds(), juce::Rectangle<int> (88, 60, 8, 8));
}

TEST_F (TapeTrackPanelTest, OnlyOneAudioFileOnAnIdleTrackIsTakenAsADrop)
{
    // The upper-case extension shows that the extension check ignores case.
    const auto wav = writeTone ("Drops/Loud.WAV").getFullPathName();
    const auto aiff = TestSupport::getTestRoot().getChildFile ("Drops/Soft.Aiff");
    // The file holds plain text yet is expected to be taken, so the strip judges a drop by the
    // file name's ending, here in mixed case.
    aiff.replaceWithText ("only the ending is looked at");
    const auto text = TestSupport::getTestRoot().getChildFile ("Drops/notes.txt");
    text.replaceWithText ("text");
    // A directory whose name ends in .wav must be refused, so a name alone is not enough.
    const auto folder = TestSupport::getTestRoot().getChildFile ("Drops/Kit.wav");
    folder.createDirectory();

    struct Drop
    {
        const char* name;
        juce::StringArray files;
        bool taken;
    };

    // Only a single existing audio file is taken; the cassette file is never created, and an empty
    // list is refused.
    const Drop drops[] {
        { "one WAV", { wav }, true },
        { "one Aiff", { aiff.getFullPathName() }, true },
        { "two files", { wav, aiff.getFullPathName() }, false },
        { "a folder", { folder.getFullPathName() }, false },
        { "a text file", { text.getFullPathName() }, false },
        { "a cassette", { TestSupport::getTestRoot().getChildFile ("Mix.cassette").getFullPathName() }, false },
        { "nothing", {}, false },
    };

    // Track 3 is idle here, since nothing has started recording yet.
    for (const auto& drop : drops)
        EXPECT_EQ (panel (3).isInterestedInFileDrag (drop.files), drop.taken) << drop.name;

    ASSERT_TRUE (startRecordingTrackOne());
    EXPECT_FALSE (panel (1).isInterestedInFileDrag ({ wav })) << "the track records";
    EXPECT_TRUE (panel (2).isInterestedInFileDrag ({ wav })) << "another track may take it";

    // The drop is forced even though the strip refused it. Recording is cancelled and loads are
    // awaited before checking, so any load the drop had started would have finished.
    panel (1).filesDropped ({ wav }, 5, 5);
    processor->getTapeTransport().cancelRecording();
    ASSERT_TRUE (waitForLoads());
    EXPECT_NE (processor->getTrack (1)->getSampleLocation().path, wav) << "a drop on a recording track loads nothing";
}

TEST_F (TapeTrackPanelTest, ADropLoadsTheFileAsOneUndoStepAndClearsTheHighlight)
{
    const auto wav = writeTone ("Drops/Loud.WAV");
    auto& strip = panel (2);

    // Entering lights the overlay and leaving clears it.
    strip.fileDragEnter ({ wav.getFullPathName() }, 5, 5);
    EXPECT_TRUE (strip.getDropOverlay().isDragOver());
    strip.fileDragExit ({ wav.getFullPathName() });
    EXPECT_FALSE (strip.getDropOverlay().isDragOver());

    strip.fileDragEnter ({ wav.getFullPathName() }, 5, 5);
    // The drop alone clears the highlight, with no exit call.
    strip.filesDropped ({ wav.getFullPathName() }, 5, 5);
    EXPECT_FALSE (strip.getDropOverlay().isDragOver());
    // The load finishes only while audio blocks run, which waitForSample does.
    ASSERT_TRUE (waitForSample (2, wav.getFullPathName()));

    const auto& location = processor->getTrack (2)->getSampleLocation();
    EXPECT_EQ (location.kind, SampleLocation::file);
    // An empty base means the location keeps the whole path with nothing to resolve it against.
    EXPECT_TRUE (location.base.isEmpty());
    EXPECT_EQ (location.modificationTime, wav.getLastModificationTime().toMilliseconds());
    // Exactly one undo step, so loading is not split into several edits.
    EXPECT_EQ (undoSteps(), juce::StringArray { "Load Sample" });
}

TEST_F (TapeTrackPanelTest, TheArmKeyTogglesTheArmAndSaysWhatItWillDo)
{
    auto& arm = panel (1).getArmButton();
    // The tooltip names what the next click will do, not the current state.
    EXPECT_EQ (arm.tooltipText, "Arm Track 1 for Recording");
    EXPECT_FALSE (arm.getToggleState());

    click (arm);
    EXPECT_TRUE (processor->isRecordEnabled (1));
    EXPECT_TRUE (arm.getToggleState());
    EXPECT_EQ (arm.tooltipText, "Disarm Track 1");
    EXPECT_TRUE (undoSteps().isEmpty()) << "arming is no edit of the session";

    click (arm);
    EXPECT_FALSE (processor->isRecordEnabled (1));
    EXPECT_FALSE (arm.getToggleState());
    EXPECT_EQ (arm.tooltipText, "Arm Track 1 for Recording");
}

TEST_F (TapeTrackPanelTest, AnArmChangeOnAnotherThreadReachesTheKeyOnTheMessageThread)
{
    // The automation thread is joined before waiting, so the parameter has already changed; the
    // key only catches up once the message loop runs.
    std::thread automation ([this] { set ("rec_enabled_3", 1.0f); });
    automation.join();

    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return panel (3).getArmButton().tooltipText == "Disarm Track 3"; }));
    EXPECT_TRUE (panel (3).getArmButton().getToggleState());
}

TEST_F (TapeTrackPanelTest, WithRecordOnAndNoTrackArmedEveryArmKeyBlinksUntilOneIsArmed)
{
    auto& blinker = face->getBlinker();
    processor->getTapeTransport().toggleRecord (true);
    // Waits for both the warning and the lit half of the blink, so the checks below see a known
    // phase.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return blinker.hasNoArmedTrackWarning() && blinker.isLitPhase(); }));

    // The lit rule: armed, or warned in the lit half of the blink.
    for (int track = 1; track <= 4; ++track)
        EXPECT_TRUE (panel (track).getArmButton().getToggleState()) << track;

    // In the dark half every key goes out, since none is armed.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! blinker.isLitPhase(); }));
    for (int track = 1; track <= 4; ++track)
        EXPECT_FALSE (panel (track).getArmButton().getToggleState()) << track;

    // Arming track 2 ends the warning, leaving only its own key lit.
    click (panel (2).getArmButton());
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! blinker.hasNoArmedTrackWarning(); }));
    EXPECT_TRUE (panel (2).getArmButton().getToggleState());
    for (int track : { 1, 3, 4 })
        EXPECT_FALSE (panel (track).getArmButton().getToggleState()) << track;

    // Leaves the transport out of record at the end of the test.
    processor->getTapeTransport().cancelRecording();
}

TEST_F (TapeTrackPanelTest, AClickOnABarePartOfAStripActsOnTheFace)
{
    // The assign-outputs page is shown first, so the test can see the click close it.
    processor->showView (EditorView::assignOutputs);
    ASSERT_EQ (processor->getCurrentView(), EditorView::assignOutputs);

    // Below the shown page, which takes the clicks above it.
    mouse (panel (4), { 5.0f, 530.0f }, false);
    mouse (panel (4), { 5.0f, 530.0f }, true);
    mouse (panel (4), { 5.0f, 530.0f }, false);
    // The click on the strip's bare part, 20 above its 550 bottom, has closed the page.
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
}
