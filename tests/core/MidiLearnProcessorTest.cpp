/*
 * Drives a prepared ReelhouseAudioProcessor with host state, short MIDI blocks and direct calls.
 * The tests check that mappings move their targets, and that a set-locator press becomes one undo
 * step made off the audio thread without allocating. They also cover how learn targets are named,
 * how learn mode treats the views and the save overlay, and that a mapping learned before a patch
 * load can still be undone. Each test starts from a cleared test root and waits for the content
 * library. The helpers run one block per event, the way a host calls the audio path.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    class MidiLearnProcessorTest : public ::testing::Test
    {
    protected:
        // Clearing the test root first keeps files from earlier runs out of the new instance. The
        // content library must be ready before any test body runs, so a failed wait stops the test
        // here.
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            processor->prepareToPlay (48000.0, 512);
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (*processor));
        }

        // Wraps the XML text in the host's binary state format through the support helper, then
        // hands it to setStateInformation, the same entry a host uses when it restores a session.
        void applyHostState (const juce::String& xmlText)
        {
            const auto block = ProcessorTestSupport::hostState (xmlText);
            processor->setStateInformation (block.getData(), (int) block.getSize());
        }

        // Runs one 64-sample block with a single channel-1 controller event at sample 0. The
        // buffer gets the larger of the input and output channel counts, because processBlock uses
        // one buffer for both.
        void sendController (int number, int value)
        {
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
            processor->processBlock (buffer, midi);
        }

        // Runs one block with the note-on at sample 0 and its note-off at sample 1, so press and
        // release land in the same block. The velocity is fixed at 100.
        void sendNote (int number)
        {
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, number), 1);
            processor->processBlock (buffer, midi);
        }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
    };
}

TEST_F (MidiLearnProcessorTest, MappingsInAHostStateDriveTheirTargetsAtOnce)
{
    applyHostState (R"(<Reelhouse stateFormatVersion="2"><MidiMappings>
        <Map parameterID="wow" sourceType="cc" channel="1" number="20"/>
        <Map parameterID="locator_set_2" sourceType="cc" channel="1" number="21"/>
      </MidiMappings></Reelhouse>)");

    // 127 is the top of the controller range, so the learned parameter goes to its normalised
    // maximum of 1.
    sendController (20, 127);
    EXPECT_FLOAT_EQ (processor->getParameterState().getParameter ("wow")->getValue(), 1.0f);

    // A set-locator controller stores the tape position once per press, as one undo step.
    sendNote (38);
    // The note and the hundred blocks after it move the tape away from its start, so storing the
    // position later gives a value the check below can tell from zero.
    for (int i = 0; i < 100; ++i)
        sendController (1, 0);
    // Settling the changes made so far and then clearing the history leaves the history empty, so
    // only the press can add a step.
    processor->getParameterState().copyState();
    processor->getUndoManager().clearUndoHistory();
    // Two 127 values and then a 0 make one press, held across two blocks and then released. The
    // test expects one step, so the repeated high value must not store the position again.
    sendController (21, 127);
    sendController (21, 127);
    sendController (21, 0);
    // The step is made on the message thread, so messages are pumped until it appears. The 50
    // extra pumps give any further, unwanted step time to show up before the list is compared.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return processor->getUndoManager().canUndo(); }));
    TestSupport::pumpMessages (50);
    EXPECT_EQ (processor->getUndoManager().getUndoDescriptions(), juce::StringArray ("Set Locator 2"));
    auto* position = processor->getParameterState().getParameter ("locator_pos_2");
    // The stored locator, converted back from its normalised value, must match the tape position
    // within 0.01. The position must also be past 0.05, so the check cannot pass with both still
    // at zero.
    EXPECT_NEAR (position->convertFrom0to1 (position->getValue()), processor->getTapeTransport().getTapePosition(), 0.01);
    EXPECT_GT (processor->getTapeTransport().getTapePosition(), 0.05);
    ASSERT_TRUE (processor->getUndoManager().undo());
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (MidiLearnProcessorTest, TargetsHaveNames)
{
    // An id that is not a target comes back unchanged as its own name, as the last case shows.
    struct Case { const char* id; const char* name; };
    for (const auto& c : { Case { "locator_set_3", "Set Locator 3" }, Case { "return_to_zero", "Return to Zero" },
                           Case { "level_3", "Channel 3 Level" }, Case { "nothing_here", "nothing_here" } })
        EXPECT_EQ (processor->getMidiLearnTargetName (c.id), c.name) << c.id;

    // These ids have no named case above but are still accepted as targets; an unknown id is not.
    EXPECT_TRUE (processor->isMidiLearnTarget ("locator_state_1"));
    EXPECT_TRUE (processor->isMidiLearnTarget ("rec_enabled_4"));
    EXPECT_FALSE (processor->isMidiLearnTarget ("nothing_here"));
}

TEST_F (MidiLearnProcessorTest, LearnModeClearsTheViewsButNotOverTheSaveDialog)
{
    // While the save overlay is open, turning learn mode on is refused and the mode stays off.
    processor->showOverlay (EditorView::saveCassette);
    processor->setMidiLearnMode (true);
    EXPECT_FALSE (processor->isMidiLearnModeActive());

    processor->closeOverlay (EditorView::saveCassette);
    processor->showView (EditorView::tapeEditor);
    processor->setVirtualKeyboardVisible (true);
    // With the overlay closed, learn mode turns on, and doing so clears both the current view and
    // the virtual keyboard.
    processor->setMidiLearnMode (true);

    EXPECT_TRUE (processor->isMidiLearnModeActive());
    EXPECT_EQ (processor->getCurrentView(), EditorView::none);
    EXPECT_FALSE (processor->isVirtualKeyboardVisible());

    processor->setMidiLearnMode (false);
    EXPECT_FALSE (processor->isMidiLearnModeActive());
}

// The press arrives on the audio thread; the undo step is made on the message thread, and getting
// it there takes no allocation (and no message post) on the audio thread.
TEST_F (MidiLearnProcessorTest, ASetLocatorPressAllocatesNothingOnTheAudioThread)
{
    // The tape moves first, so that storing its position changes the locators.
    sendNote (38);
    for (int i = 0; i < 100; ++i)
        sendController (1, 0);
    processor->getParameterState().copyState();
    processor->getUndoManager().clearUndoHistory();

    // The ids are built before counting starts, because constructing a juce::String can allocate.
    const juce::String setTwo ("locator_set_2"), setThree ("locator_set_3");
    {
        // The counter covers only these three calls: a press, its release, and a press on another
        // locator must together allocate nothing. The setup above and the message-thread work
        // afterwards are not counted.
        const AllocationCounter allocations;
        processor->applyMidiLearnValue (setTwo, 1.0f);
        processor->applyMidiLearnValue (setTwo, 0.0f);
        processor->applyMidiLearnValue (setThree, 1.0f);
        EXPECT_EQ (allocations.getCount(), 0u);
    }

    // Both steps arrive later from the message thread. They are listed newest first, and the
    // release between the two presses adds no step.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return processor->getUndoManager().getUndoDescriptions().size() >= 2; }));
    processor->getParameterState().copyState();
    EXPECT_EQ (processor->getUndoManager().getUndoDescriptions(), juce::StringArray ({ "Set Locator 3", "Set Locator 2" }));
}

// A patch load keeps the mappings in force on the node they live in, so a mapping learned before
// the load can still be undone after the load's own step, and its controller stops with it.
TEST_F (MidiLearnProcessorTest, AMappingLearnedBeforeAPatchLoadStillUndoes)
{
    auto& engine = processor->getMidiLearnEngine();
    auto& undo = processor->getUndoManager();
    processor->getParameterState().copyState();
    undo.clearUndoHistory();

    // Selecting a target and then sending a controller leaves the engine a pending mapping from
    // controller 20. assignPendingMapping(true) commits it, recorded as the Set MIDI Mapping step.
    engine.selectTarget ("wow");
    sendController (20, 64);
    engine.assignPendingMapping (true);

    const juce::String patchText (R"(<Reelhouse stateFormatVersion="2"><MidiMappings>
        <Map parameterID="dropouts" sourceType="cc" channel="1" number="5"/></MidiMappings></Reelhouse>)");
    // The stream reads the patch text where it lies, without keeping its own copy, so patchText
    // must outlive it.
    juce::MemoryInputStream patch (patchText.toRawUTF8(), patchText.getNumBytesAsUTF8(), false);
    // The patch carries its own mapping for dropouts. Yet after the load the learned wow mapping
    // on controller 20 remains and dropouts has none.
    ASSERT_EQ (processor->loadPatch (patch, "Other", {}, 2, true, {}).status, StateFormatResult::applicable);
    ASSERT_EQ (engine.getMappingForParameter ("wow")->number, 20);
    EXPECT_FALSE (engine.getMappingForParameter ("dropouts").has_value());

    processor->getParameterState().copyState();
    // The load and the mapping are separate steps, newest first. Undoing both removes the wow
    // mapping even though the load came after it.
    ASSERT_EQ (undo.getUndoDescriptions(), juce::StringArray ({ "Load Patch", "Set MIDI Mapping" }));
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (engine.getMappingForParameter ("wow").has_value());

    auto* wow = processor->getParameterState().getParameter ("wow");
    const auto before = wow->getValue();
    // Sends the end of the range opposite wow's current value, so a mapping still in force would
    // have to change it. An unchanged value shows controller 20 no longer drives wow.
    sendController (20, before > 0.5f ? 0 : 127);
    EXPECT_EQ (wow->getValue(), before);
}
