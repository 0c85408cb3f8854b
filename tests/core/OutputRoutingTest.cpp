/*
 * Checks how ReelhouseAudioProcessor routes its seven logical outputs onto seven stereo output
 * buses and reads record input from four stereo input buses. Each output has a packed bus-and-type
 * assignment that the output_bus and output_mode parameters rewrite. routeLogicalOutput adds an
 * output's block into the host buffer at its assigned channels, and copyRecordInput fills a track
 * input from a chosen bus and mode. The tests also cover record arming, stored defaults for new
 * instances and keeping routing out of undo.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    class OutputRoutingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            enableAllBuses();
        }

        // Builds a layout of four stereo input buses and seven stereo output buses, with at most
        // one of each disabled by index; -1 disables none. The processor must accept the layout,
        // or the test stops.
        void enableAllBuses (int disabledOutput = -1, int disabledInput = -1)
        {
            juce::AudioProcessor::BusesLayout layout;
            for (int i = 0; i < 4; ++i)
                layout.inputBuses.add (i == disabledInput ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::stereo());
            for (int i = 0; i < 7; ++i)
                layout.outputBuses.add (i == disabledOutput ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::stereo());
            ASSERT_TRUE (processor->setBusesLayout (layout));
        }

        // Takes a value in the parameter's own range and converts it to normalised form before
        // setting it, so tests can write bus numbers and mode values directly.
        void setParameter (const juce::String& id, float value)
        {
            auto* parameter = processor->getParameterState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        static juce::AudioBuffer<float> constantSource (float left, float right)
        {
            juce::AudioBuffer<float> source (2, 32);
            juce::FloatVectorOperations::fill (source.getWritePointer (0), left, 32);
            juce::FloatVectorOperations::fill (source.getWritePointer (1), right, 32);
            return source;
        }

        // Sized like processBlock's buffer and zeroed, so anything read back was written by the
        // routing under test.
        juce::AudioBuffer<float> emptyHostBuffer() const
        {
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), 32);
            buffer.clear();
            return buffer;
        }

        // Finds a bus channel's index in the host buffer and reads its first sample; the sources
        // are constant, so one sample stands for the block.
        float outputSample (const juce::AudioBuffer<float>& buffer, int bus, int channel) const
        {
            return buffer.getSample (processor->getChannelIndexInProcessBlockBuffer (false, bus, channel), 0);
        }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
    };

    struct CountingUIListener : ReelhouseAudioProcessor::UIListener
    {
        void recordEnabledChanged() override { ++calls; }
        int calls = 0;
    };
}

TEST_F (OutputRoutingTest, EachOutputStartsOnItsOwnBus)
{
    for (int output = 0; output < 7; ++output)
    {
        // Out of the box, output n goes to bus n as a stereo pair, named counting from 1. An index
        // past the last output reads as None with a packed value of 0.
        const auto assignment = OutputAssignment::unpack (processor->getOutputAssignment (output));
        EXPECT_EQ (assignment, (OutputAssignment { output, OutputAssignment::stereoPair }));
        EXPECT_EQ (processor->getOutputAssignmentText (output), "Output " + juce::String (output + 1) + " L/R");
    }
    EXPECT_EQ (processor->getOutputAssignmentText (7), "None");
    EXPECT_EQ (processor->getOutputAssignment (7), 0u);
}

TEST_F (OutputRoutingTest, ParametersRewriteTheTable)
{
    // Bus parameters count from 1 while the assignment counts from 0, so bus 5 becomes index 4.
    // Mode 3 gives the right channel and mode 0 gives none.
    setParameter ("output_bus_4", 5.0f);
    setParameter ("output_mode_4", 3.0f);
    EXPECT_EQ (OutputAssignment::unpack (processor->getOutputAssignment (3)), (OutputAssignment { 4, OutputAssignment::rightChannel }));
    EXPECT_EQ (processor->getOutputAssignmentText (3), "Output 5 Right");

    setParameter ("output_mode_2", 0.0f);
    EXPECT_EQ (OutputAssignment::unpack (processor->getOutputAssignment (1)).type, OutputAssignment::none);
    EXPECT_EQ (processor->getOutputAssignmentText (1), "None");
}

TEST_F (OutputRoutingTest, OutputsOnOneBusAddUp)
{
    setParameter ("output_bus_7", 1.0f);   // reverb onto the main bus
    auto buffer = emptyHostBuffer();

    // Outputs 1 and 7 both land on the first bus, and their samples add: 0.25 + 0.125 = 0.375 on
    // the left and 0.5 - 0.5 = 0 on the right. Bus 7, now unused, stays silent.
    processor->routeLogicalOutput (buffer, 0, constantSource (0.25f, 0.5f), 32);
    processor->routeLogicalOutput (buffer, 6, constantSource (0.125f, -0.5f), 32);

    EXPECT_FLOAT_EQ (outputSample (buffer, 0, 0), 0.375f);
    EXPECT_FLOAT_EQ (outputSample (buffer, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ (outputSample (buffer, 6, 0), 0.0f);
}

TEST_F (OutputRoutingTest, ALeftAssignmentCarriesTheMonoSum)
{
    // Output 3 moved to bus 4 in mode 2 puts the mean of its channels on that bus's left, (0.2 +
    // 0.6) / 2 = 0.4, and leaves its right at 0.
    setParameter ("output_bus_3", 4.0f);
    setParameter ("output_mode_3", 2.0f);
    auto buffer = emptyHostBuffer();

    processor->routeLogicalOutput (buffer, 2, constantSource (0.2f, 0.6f), 32);

    EXPECT_FLOAT_EQ (outputSample (buffer, 3, 0), 0.4f);
    EXPECT_FLOAT_EQ (outputSample (buffer, 3, 1), 0.0f);
}

TEST_F (OutputRoutingTest, ADisabledBusStaysSilentAndKeepsItsAssignment)
{
    // With output bus 6 disabled, routing to it writes nothing, yet its assignment text still
    // names it.
    enableAllBuses (5);
    auto buffer = emptyHostBuffer();

    processor->routeLogicalOutput (buffer, 5, constantSource (1.0f, 1.0f), 32);

    EXPECT_FALSE (processor->isOutputBusAvailable (5));
    EXPECT_TRUE (processor->isOutputBusAvailable (4));
    EXPECT_EQ (processor->getOutputAssignmentText (5), "Output 6 L/R");
    EXPECT_EQ (buffer.getMagnitude (0, 32), 0.0f);
}

TEST_F (OutputRoutingTest, RecordInputFollowsBusAndMode)
{
    auto host = emptyHostBuffer();
    // The left and right channels of input bus 2 in the host buffer are filled with 0.3 and -0.7.
    const auto first = processor->getChannelIndexInProcessBlockBuffer (true, 2, 0);
    juce::FloatVectorOperations::fill (host.getWritePointer (first), 0.3f, 32);
    juce::FloatVectorOperations::fill (host.getWritePointer (first + 1), -0.7f, 32);

    struct Case { int bus, mode; float left, right; };
    // Mode 0 copies both channels, mode 1 the left to both, and mode 2 the right to both. Bus -1
    // and bus 4, past the four input buses, give silence. The 9.0 at sample 0 must be overwritten,
    // so the copy replaces rather than adds.
    for (const auto& c : { Case { 2, 0, 0.3f, -0.7f }, Case { 2, 1, 0.3f, 0.3f }, Case { 2, 2, -0.7f, -0.7f },
                           Case { -1, 0, 0.0f, 0.0f }, Case { 4, 0, 0.0f, 0.0f } })
    {
        juce::AudioBuffer<float> input (2, 32);
        input.clear();
        input.setSample (0, 0, 9.0f);
        processor->copyRecordInput (input, host, c.bus, c.mode, 0, 32);
        EXPECT_FLOAT_EQ (input.getSample (0, 5), c.left) << c.bus << " " << c.mode;
        EXPECT_FLOAT_EQ (input.getSample (1, 5), c.right) << c.bus << " " << c.mode;
        EXPECT_FLOAT_EQ (input.getSample (0, 0), c.left);
    }

    // With input bus 2 disabled, reading from it gives silence.
    enableAllBuses (-1, 2);
    juce::AudioBuffer<float> input (2, 32);
    processor->copyRecordInput (input, emptyHostBuffer(), 2, 0, 0, 32);
    EXPECT_EQ (input.getMagnitude (0, 32), 0.0f);
    EXPECT_FALSE (processor->isInputBusAvailable (3));
    EXPECT_TRUE (processor->isInputBusAvailable (1));
    EXPECT_FALSE (processor->isInputBusAvailable (5));
}

TEST_F (OutputRoutingTest, ArmingGoesThroughTheParameterAndTellsTheWindows)
{
    CountingUIListener listener;
    processor->addUIListener (&listener);

    // This call notifies no window, while each toggle below notifies once.
    processor->setRecordEnabled (5, true);
    EXPECT_EQ (listener.calls, 0);

    processor->toggleRecordEnabled (2);
    EXPECT_TRUE (processor->isRecordEnabled (2));
    processor->toggleRecordEnabled (2);
    EXPECT_FALSE (processor->isRecordEnabled (2));
    EXPECT_EQ (listener.calls, 2);

    // Setting a track to the state it already has notifies no one, and arming leaves nothing to
    // undo.
    processor->setRecordEnabled (3, false);   // already off
    EXPECT_EQ (listener.calls, 2);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    processor->removeUIListener (&listener);
}

TEST_F (OutputRoutingTest, DefaultsAreStoredForNewInstances)
{
    setParameter ("output_bus_2", 1.0f);
    setParameter ("output_mode_2", 2.0f);
    // Storing the defaults makes a new instance start with output 2 on bus index 0, left channel,
    // while untouched outputs keep their own bus.
    processor->storeOutputAssignmentsAsDefaults();

    ReelhouseAudioProcessor next;
    EXPECT_EQ (OutputAssignment::unpack (next.getOutputAssignment (1)), (OutputAssignment { 0, OutputAssignment::leftChannel }));
    EXPECT_EQ (OutputAssignment::unpack (next.getOutputAssignment (6)), (OutputAssignment { 6, OutputAssignment::stereoPair }));
}

// Routing is the instance's set-up: a change joins no undo step, so undoing the user's last edit
// leaves the routing alone and the routing change itself cannot be undone.
TEST_F (OutputRoutingTest, RoutingChangesStayOutOfTheUndoHistory)
{
    auto& state = processor->getParameterState();
    auto& undo = processor->getUndoManager();
    state.copyState();
    undo.clearUndoHistory();

    // An undoable edit is already open when the routing changes, so the test shows that routing
    // stays out of even an open step.
    processor->beginUndoableEdit ("Change Wow");
    setParameter ("wow", 0.7f);

    processor->setRoutingParameter (*processor->getOutputBusParameter (1), 5.0f);
    processor->setRoutingParameter (*processor->getOutputModeParameter (1), (float) OutputAssignment::rightChannel);
    state.copyState();

    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Change Wow"));
    EXPECT_EQ (OutputAssignment::unpack (processor->getOutputAssignment (1)), (OutputAssignment { 4, OutputAssignment::rightChannel }));
    // The routing value still reaches the state tree, so it is saved with the state even though it
    // is not in the history.
    EXPECT_EQ ((float) state.state.getChildWithProperty ("id", "output_bus_2")["value"], 5.0f);

    ASSERT_TRUE (undo.undo());
    state.copyState();
    // Undo reverts wow but leaves the routing as it was, and nothing is left to undo.
    EXPECT_NE (state.getParameter ("wow")->convertFrom0to1 (state.getParameter ("wow")->getValue()), 0.7f);
    EXPECT_EQ (OutputAssignment::unpack (processor->getOutputAssignment (1)), (OutputAssignment { 4, OutputAssignment::rightChannel }));
    EXPECT_FALSE (undo.canUndo());
}
