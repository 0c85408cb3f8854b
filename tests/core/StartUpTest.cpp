/*
 * Tests how a freshly constructed processor starts up with the built-in pack. The fixture clears
 * the test root and points the resources variable at the factory folder. Each test then prepares
 * the processor and pumps messages until the content library settles. The tests check that a fresh
 * instance loads the default patch without leaving an undo step, and that a host state given
 * before preparation, valid or not, keeps the default patch away. They also check that the shared
 * registry and take allocator live exactly as long as some processor holds them.
 */
#include "platform/PlatformPaths.h"
#include "base/SharedInstance.h"
#include "library/CrateKitRegistry.h"
#include "engine/RecordingTakeFileAllocator.h"
#include "core/ReelhouseAudioProcessor.h"
#include "ui/kit/GUIAssets.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

namespace
{
    // The start-up with the built-in pack the build wrote, as a fresh instance in a DAW sees it.
    class StartUpTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            // The third argument 1 makes setenv overwrite any value already in the environment, so
            // every test sees the same folder.
            setenv (PlatformPaths::resourcesVariable, SPOOLWICK_FACTORY_FOLDER_PATH, 1);
        }

        static juce::MemoryBlock hostState (const juce::String& xmlText) { return ProcessorTestSupport::hostState (xmlText); }
        static bool settle (ReelhouseAudioProcessor& processor) { return ProcessorTestSupport::waitForContentLibrary (processor); }
    };
}

TEST_F (StartUpTest, AFreshInstanceLoadsTheDefaultPatchWhichCannotBeUndone)
{
    ReelhouseAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (settle (processor));
    // Program name changes arrive through the message loop, so the test pumps until the default
    // patch's name appears instead of checking once.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return processor.getProgramName (0) == "Humvale"; }));

    EXPECT_EQ (processor.getPatchLocationType(), 2);
    EXPECT_EQ (processor.getPatchLocationBase(), "Spoolwick Presets");
    // Clearing the undo history happens later than the load, so the test waits up to 2000 ms for
    // the pending flag to drop before canUndo says anything about the load.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! processor.isUndoClearPending(); }, 2000));
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

TEST_F (StartUpTest, AnEarlyHostStateWaitsForTheLibraryAndKeepsTheDefaultPatchAway)
{
    ReelhouseAudioProcessor processor;
    const auto state = hostState (R"(<Reelhouse stateFormatVersion="2" Name="My Song"><PARAM id="wow" value="0.9"/></Reelhouse>)");
    // The state is set before prepareToPlay, while the library has not yet been prepared, as an
    // early host restore does.
    processor.setStateInformation (state.getData(), (int) state.getSize());

    // The host reads the parameters back at once, before the clips can be applied.
    EXPECT_NEAR (processor.getParameterState().getParameter ("wow")->getValue(), 0.9f, 1.0e-6f);

    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (settle (processor));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return processor.getProgramName (0) == "My Song"; }));
    // Extra pumping gives a late default-patch load the chance to overwrite the name, which the
    // checks below would then catch.
    TestSupport::pumpMessages (100);

    EXPECT_EQ (processor.getProgramName (0), "My Song");
    EXPECT_NEAR (processor.getParameterState().getParameter ("wow")->getValue(), 0.9f, 1.0e-6f);
}

TEST_F (StartUpTest, AnInvalidHostStateAlsoKeepsTheDefaultPatchAway)
{
    ReelhouseAudioProcessor processor;
    const auto state = hostState (R"(<Reelhouse stateFormatVersion="0"/>)");
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (settle (processor));
    // With no name to wait for, a fixed number of pump passes lets any deferred default-patch load
    // run before the name is checked.
    TestSupport::pumpMessages (200);

    // Untitled, not the default patch's name: the rejected state still keeps the default patch
    // from loading.
    EXPECT_EQ (processor.getProgramName (0), "Untitled");
}

TEST_F (StartUpTest, InstancesShareTheRegistryAndTheTakeAllocator)
{
    auto first = std::make_unique<ReelhouseAudioProcessor>();
    auto second = std::make_unique<ReelhouseAudioProcessor>();
    EXPECT_EQ (first->getCrateKitRegistry(), second->getCrateKitRegistry());

    first.reset();
    // The first reset leaves the second processor alive, so both shared objects must survive; they
    // go only once the last processor is destroyed.
    EXPECT_TRUE (SharedInstance<CrateKitRegistry>::exists());
    EXPECT_TRUE (SharedInstance<RecordingTakeFileAllocator>::exists());
    second.reset();
    EXPECT_FALSE (SharedInstance<CrateKitRegistry>::exists());
    EXPECT_FALSE (SharedInstance<RecordingTakeFileAllocator>::exists());
    // No editor was opened, and after both processors are gone no GUIAssets instance may remain
    // either.
    EXPECT_FALSE (SharedInstance<GUIAssets>::exists());
}
