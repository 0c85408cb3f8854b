/*
 * Tests how the processor saves and restores sessions from host state blocks, from patch streams
 * and from cassette archives. Before each test the fixture clears the test root, builds a new
 * processor and waits for its content library. Its helpers read a parameter in real units and find
 * a track's Sample node in the session tree. Threading tests use HostThread to run host calls on a
 * thread of their own while the message thread either pumps its loop or stands still in a join.
 * Witness listeners record whether callbacks ran with the message thread locked or on it, and
 * HeldScan stalls the pack registry's scan. The last section feeds hostile XML, oversized input
 * and a FIFO, and checks that each is refused as a whole.
 */
#include "core/ReelhouseAudioProcessor.h"
#include "support/ProcessorTestSupport.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>
#include <sys/stat.h>

namespace
{
    // Counts UI notifications so tests can check how often each one fired. Tests register it by
    // pointer and remove it before it leaves scope.
    struct CountingUIListener : ReelhouseAudioProcessor::UIListener
    {
        void unsupportedPluginStateChanged() override { ++unsupportedCalls; }
        void cassetteArtworkChanged() override { ++artworkCalls; }
        int unsupportedCalls = 0, artworkCalls = 0;
    };

    class SessionStateTest : public ::testing::Test
    {
    protected:
        // The test root is cleared before the processor is constructed, so files an earlier test
        // wrote there are gone before the new instance starts.
        void SetUp() override
        {
            TestSupport::clearTestRoot();
            processor = std::make_unique<ReelhouseAudioProcessor>();
            waitForTheLibrary (*processor);
        }

        // Host states that arrive before the pack registry's first scan wait for it; these tests
        // are about what happens once it is ready.
        static void waitForTheLibrary (ReelhouseAudioProcessor& p)
        {
            // ASSERT_TRUE in a void helper only returns from this helper on failure; the calling
            // test goes on, with the failure recorded.
            ASSERT_TRUE (ProcessorTestSupport::waitForContentLibrary (p));
        }

        // A host state block as the framework writes it, around the given XML text.
        static juce::MemoryBlock hostState (const juce::String& xmlText) { return ProcessorTestSupport::hostState (xmlText); }

        // Hands over the block's bytes and size as a host would; the size is cast to int to match
        // setStateInformation.
        void setState (const juce::MemoryBlock& block)
        {
            processor->setStateInformation (block.getData(), (int) block.getSize());
        }

        juce::MemoryBlock getState()
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            return block;
        }

        // getValue is normalised to 0..1 and convertFrom0to1 maps it into the parameter's own
        // range, so a bus choice reads as 2.0 rather than a fraction. The id must name an existing
        // parameter, because the pointer is used without a check.
        float value (const char* id)
        {
            auto* parameter = processor->getParameterState().getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        // Walks Tracks, then the Track whose number matches, then Sample. If any step is missing
        // the result is an invalid tree, whose properties read as empty vars rather than throwing.
        juce::ValueTree sample (int track)
        {
            return processor->getParameterState().state.getChildWithName ("Tracks")
                       .getChildWithProperty ("number", track).getChildWithName ("Sample");
        }

        std::unique_ptr<ReelhouseAudioProcessor> processor;
    };
}

// A restore applies the saved values but adds no undo step. After one save and restore cycle, a
// session reproduces exactly.
TEST_F (SessionStateTest, SavedStateRestoresIntoANewInstance)
{
    processor->getParameterState().getParameter ("wow")->setValueNotifyingHost (0.9f);
    processor->getParameterState().getParameter ("level_3")->setValueNotifyingHost (0.25f);
    const auto saved = getState();

    ReelhouseAudioProcessor other;
    waitForTheLibrary (other);
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_NEAR (other.getParameterState().getParameter ("wow")->getValue(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (other.getParameterState().getParameter ("level_3")->getValue(), 0.25f, 1.0e-6f);

    // A restore from the host is not an edit, so the undo history stays empty.
    EXPECT_FALSE (other.getUndoManager().canUndo());

    // Applying fills in what the clips left unsaid; from then on a session survives save and
    // restore byte for byte.
    juce::MemoryBlock restored;
    // Saves the restored instance, restores that into a third and saves again; the two saves must
    // match byte for byte.
    other.getStateInformation (restored);
    ReelhouseAudioProcessor third;
    waitForTheLibrary (third);
    third.setStateInformation (restored.getData(), (int) restored.getSize());
    juce::MemoryBlock again;
    third.getStateInformation (again);
    EXPECT_EQ (again, restored);
}

// A state with no version attribute is read as the current format.
TEST_F (SessionStateTest, StateWithoutVersionAppliesAndSavesAsVersionTwo)
{
    setState (hostState (R"(<Reelhouse Name="Old Song"><PARAM id="wow" value="0.75"/></Reelhouse>)"));

    EXPECT_FLOAT_EQ (value ("wow"), 0.75f);
    EXPECT_EQ (processor->getProgramName (0), "Old Song");
    // getState is called twice, but both temporaries live to the end of the full expression, so
    // the data pointer stays valid while it is parsed.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (getState().getData(), (int) getState().getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("stateFormatVersion"), 2);
    // The test sets no tape mode, so it checks what the missing attribute defaults to.
    EXPECT_FALSE (processor->isLinearTapeMode());   // a missing tape mode means the looped tape
}

// A state from a newer format is not applied. Its bytes are kept so that a host saving now gets
// back exactly what it gave.
TEST_F (SessionStateTest, NewerFormatIsKeptByteForByteUntilACurrentStateArrives)
{
    CountingUIListener listener;
    processor->addUIListener (&listener);
    const auto newer = hostState (R"(<Reelhouse stateFormatVersion="3" Name="Future"><PARAM id="wow" value="0.1"/><Mystery/></Reelhouse>)");

    setState (newer);

    EXPECT_EQ (getState(), newer);
    EXPECT_TRUE (processor->isPluginStateUnsupported());
    EXPECT_EQ (processor->getUnsupportedStateFormatVersion(), 3);
    // The listener counts transitions: one on entering the unsupported state here, and a second
    // when a current state clears it.
    EXPECT_EQ (listener.unsupportedCalls, 1);
    // 0.5 is wow's default in a fresh instance, the same baseline that other tests compare
    // against.
    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);   // the session is untouched

    setState (hostState (R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.2"/></Reelhouse>)"));

    EXPECT_FALSE (processor->isPluginStateUnsupported());
    EXPECT_EQ (processor->getUnsupportedStateFormatVersion(), 0);
    EXPECT_EQ (listener.unsupportedCalls, 2);
    EXPECT_FLOAT_EQ (value ("wow"), 0.2f);
    EXPECT_NE (getState(), newer);
    processor->removeUIListener (&listener);
}

// Version 0, a foreign root tag and bytes that are not a state at all are each dropped without
// touching parameters or raising the unsupported flag.
TEST_F (SessionStateTest, InvalidStatesAreIgnored)
{
    for (auto* text : { R"(<Reelhouse stateFormatVersion="0"><PARAM id="wow" value="0.1"/></Reelhouse>)",
                        R"(<Other><PARAM id="wow" value="0.1"/></Other>)" })
        setState (hostState (text));

    const char garbage[] = "not a state at all";
    // sizeof counts the terminating nul, so 19 bytes are passed for the 18-character text.
    processor->setStateInformation (garbage, sizeof (garbage));

    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
    EXPECT_FALSE (processor->isPluginStateUnsupported());
}

// Moving output_bus_2 to normalised 0 first lets the test see the restore reset it. The restore
// puts output 2 on bus 2, and output index 1 names output 2.
TEST_F (SessionStateTest, HostStateWithoutRoutingPutsEachOutputOnItsOwnBus)
{
    processor->getParameterState().getParameter ("output_bus_2")->setValueNotifyingHost (0.0f);
    setState (hostState (R"(<Reelhouse stateFormatVersion="2"/>)"));

    EXPECT_FLOAT_EQ (value ("output_bus_2"), 2.0f);
    EXPECT_FLOAT_EQ (value ("output_mode_7"), 1.0f);
    EXPECT_EQ (processor->getOutputAssignmentText (1), "Output 2 L/R");
}

TEST_F (SessionStateTest, APatchLeavesTheRoutingAlone)
{
    // The patch asks for output_bus_1 = 5, but this load leaves routing as it was, so the bus
    // stays at 1 while wow still takes 0.3.
    const auto xml = juce::parseXML (R"(<Reelhouse stateFormatVersion="2"><PARAM id="output_bus_1" value="5"/><PARAM id="wow" value="0.3"/></Reelhouse>)");
    // The returned result names the status and the format version that was read.
    const auto result = processor->loadStateFromXml (xml.get(), 1, false, {}, "Patch Name");

    EXPECT_EQ (result, (StateFormatResult { StateFormatResult::applicable, 2 }));
    EXPECT_FLOAT_EQ (value ("output_bus_1"), 1.0f);
    EXPECT_FLOAT_EQ (value ("wow"), 0.3f);
    EXPECT_EQ (processor->getProgramName (0), "Patch Name");
}

TEST_F (SessionStateTest, CassetteLocationsAreRewrittenAgainstTheCassette)
{
    const auto xml = juce::parseXML (R"(<Reelhouse stateFormatVersion="2">
        <Tracks>
          <Track number="1"><Sample location="patch://old/Samples/Kick.wav"/></Track>
          <Track number="2"><Sample location="file://"/></Track>
        </Tracks>
        <Artwork location="patch://old/Artwork.png"/>
      </Reelhouse>)");

    processor->loadStateFromXml (xml.get(), 1, false, "/home/x/My.cassette", {});

    EXPECT_EQ (sample (1)["location"].toString(), "patch://home/x/My.cassette/Kick.wav");
    EXPECT_EQ (sample (2)["location"].toString(), "");
    EXPECT_EQ (processor->getParameterState().state.getChildWithName ("Artwork")["location"].toString(),
               "patch:///home/x/My.cassette/Artwork.png");
    EXPECT_EQ ((double) sample (1)["fadeInCurve"], 0.5);
    EXPECT_FALSE ((bool) sample (1)["reversed"]);
}

// Non-finite numbers are dropped one by one rather than refusing the state: wow and flutter keep
// their defaults of 0.5 and 0.4 while drift takes 0.25. The sample's start falls back to 0 and
// pitch to 1, and the finite end of 4 is kept.
TEST_F (SessionStateTest, NumbersThatAreNotFiniteNeverArrive)
{
    setState (hostState (R"(<Reelhouse stateFormatVersion="2">
        <PARAM id="wow" value="nan"/><PARAM id="flutter" value="inf"/><PARAM id="drift" value="0.25"/>
        <Tracks><Track number="1"><Sample location="" start="nan" end="4" pitch="-inf"/></Track></Tracks>
      </Reelhouse>)"));

    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
    EXPECT_FLOAT_EQ (value ("flutter"), 0.4f);
    EXPECT_FLOAT_EQ (value ("drift"), 0.25f);
    EXPECT_EQ ((double) sample (1)["start"], 0.0);
    EXPECT_EQ ((double) sample (1)["pitch"], 1.0);
    EXPECT_EQ ((double) sample (1)["end"], 4.0);
}

TEST_F (SessionStateTest, LoadedMappingsReplaceTheSessionsWhole)
{
    auto& state = processor->getParameterState().state;
    juce::ValueTree existing ("MidiMappings");
    // Seeds one mapping before the restore so the test can tell replacement from merging.
    existing.appendChild (juce::ValueTree ("Map", { { "target", "wow" }, { "number", 1 } }), nullptr);
    state.appendChild (existing, nullptr);

    setState (hostState (R"(<Reelhouse stateFormatVersion="2"><MidiMappings>
        <Map target="level_1" number="7"/><Map target="level_2" number="8"/><Map target="pan_1" number="9"/>
      </MidiMappings></Reelhouse>)"));

    const auto mappings = state.getChildWithName ("MidiMappings");
    // Only the three loaded mappings remain, in file order; the seeded wow mapping is gone.
    ASSERT_EQ (mappings.getNumChildren(), 3);
    EXPECT_EQ (mappings.getChild (0)["target"].toString(), "level_1");
    EXPECT_EQ (mappings.getChild (2)["target"].toString(), "pan_1");
}

TEST_F (SessionStateTest, ArtworkChangesReachTheWindows)
{
    CountingUIListener listener;
    processor->addUIListener (&listener);
    // Changing the Artwork node's location property notifies the UI listener once, before
    // setProperty returns.
    processor->getParameterState().state.getChildWithName ("Artwork").setProperty ("location", "preset://3", nullptr);
    EXPECT_EQ (listener.artworkCalls, 1);
    processor->removeUIListener (&listener);
}

namespace
{
    // A host's call on a thread of its own; the message thread keeps running its loop meanwhile,
    // as a plug-in's message thread does, unless told to stand still.
    struct HostThread
    {
        // The thread starts inside the constructor, so this is already in use while being built.
        // The flag is set only after the call has returned. The destructor joins without pumping
        // messages, so leaving the scope holds the message thread until the call ends.
        explicit HostThread (std::function<void()> call) : thread ([this, call] { call(); returned.store (true); }) {}
        ~HostThread() { thread.join(); }

        // Runs the message loop until the host call has returned, and passes back what
        // pumpMessagesUntil reports, so a timeout shows up as false.
        bool waitWhilePumpingMessages() { return TestSupport::pumpMessagesUntil ([this] { return returned.load(); }); }

        // Declared before thread so it is initialised before the thread's lambda can store to it.
        std::atomic<bool> returned { false };
        std::thread thread;
    };

    // The pack registry's next scan, held on its first pack file until released; whatever
    // happens, the scan ends and the registry forgets the hold when this goes.
    struct HeldScan
    {
        // The hook is installed before rescan so the scan stops on its first pack file. It signals
        // reading and then waits up to 20 seconds for release. Held.cratekit makes sure the user
        // folder has a file to stop on.
        explicit HeldScan (CrateKitRegistry& registryToHold) : registry (registryToHold)
        {
            registry.setScanHookForTesting ([this] (const juce::File&) { reading.signal(); released.wait (20000); });
            registry.ensureUserCrateKitFolderExists();
            registry.getUserCrateKitFolder().getChildFile ("Held.cratekit").create();
            registry.rescan();
        }

        // Releases first so the scan can finish, pumps until the registry is ready and idle, then
        // clears the hook so that later scans neither block nor call into this destroyed object.
        ~HeldScan()
        {
            release();
            TestSupport::pumpMessagesUntil ([this] { return registry.isReady() && ! registry.isScanning(); }, 20000);
            registry.setScanHookForTesting ({});
        }

        // Waits up to 10 seconds for the scan to reach the held file; false means it never did.
        bool waitUntilHeld() { return reading.wait (10000); }
        void release() { released.signal(); }

        CrateKitRegistry& registry;
        juce::WaitableEvent reading, released;
    };

    struct MessageThreadWitness : ReelhouseAudioProcessor::PatchLoadingListener
    {
        void patchLoadingFinished() override
        {
            ++calls;
            // Once a call arrives without the lock, the && keeps the flag false for good.
            allWithMessageThreadHeld = allWithMessageThreadHeld && juce::MessageManager::existsAndIsLockedByCurrentThread();
        }

        int calls = 0;
        bool allWithMessageThreadHeld = true;
    };

    // Whether a state was ever applied on the message thread itself, rather than on a caller that
    // holds it.
    struct ApplyingThreadWitness : ReelhouseAudioProcessor::PatchLoadingListener
    {
        void patchLoadingFinished() override
        {
            ++calls;
            // The counters are atomic because the callback may run on a thread other than the one
            // that checks them.
            allOnTheMessageThread = allOnTheMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        std::atomic<int> calls { 0 };
        std::atomic<bool> allOnTheMessageThread { true };
    };
}

// The host thread sets and reads back state while the message thread pumps. Everything it reads
// right after setState already reflects the new session.
TEST_F (SessionStateTest, StateFromAnotherThreadIsInForceWhenTheCallReturns)
{
    processor->prepareToPlay (44100.0, 512);
    MessageThreadWitness witness;
    processor->addPatchLoadingListener (&witness);
    const auto state = hostState (R"(<Reelhouse stateFormatVersion="2" Name="Late Song"><PARAM id="wow" value="0.8"/></Reelhouse>)");

    float wowOnReturn = 0.0f;
    juce::String nameOnReturn;
    juce::MemoryBlock stateOnReturn;
    {
        HostThread host ([&]
        {
            setState (state);
            wowOnReturn = value ("wow");
            nameOnReturn = processor->getProgramName (0);
            stateOnReturn = getState();
        });
        // Pumping lets the host call finish; the join at the end of the scope then returns at
        // once.
        EXPECT_TRUE (host.waitWhilePumpingMessages());
    }

    EXPECT_FLOAT_EQ (wowOnReturn, 0.8f);
    EXPECT_EQ (nameOnReturn, "Late Song");
    // The saved block is serialised from the applied tree, so it differs from the bytes the host
    // sent.
    EXPECT_NE (stateOnReturn, state);   // the applied tree, no longer the parked bytes
    const auto xml = juce::AudioProcessor::getXmlFromBinary (stateOnReturn.getData(), (int) stateOnReturn.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Name"), "Late Song");

    // The tree's listeners ran while the message thread stood still.
    EXPECT_GE (witness.calls, 1);
    EXPECT_TRUE (witness.allWithMessageThreadHeld);
    processor->removePatchLoadingListener (&witness);
}

TEST_F (SessionStateTest, AnOversizedStateIsRefusedWithoutWaitingForTheMessageThread)
{
    // Each PARAM element is 29 bytes, so 600000 copies make about 17.4 million bytes, above 16 MiB
    // (16,777,216).
    const auto oversized = hostState ("<Reelhouse stateFormatVersion=\"2\">"
                                      + juce::String::repeatedString ("<PARAM id=\"wow\" value=\"0.9\"/>", 600000)
                                      + "</Reelhouse>");
    ASSERT_GT (oversized.getSize(), (size_t) 16 * 1024 * 1024);

    // The message thread stands still in the join: a call that waited for it would park the bytes,
    // and the host would be given them back as this instance's state.
    {
        // The destructor joins straight away, so the message thread never pumps: setState must
        // return without it.
        HostThread host ([&] { setState (oversized); });
    }

    // The saved state is the instance's own tree under a Reelhouse root, not the refused bytes,
    // and wow is unchanged.
    const auto saved = getState();
    EXPECT_NE (saved, oversized);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Reelhouse"));
    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
}

TEST_F (SessionStateTest, SavingOnAHostThreadWritesTheTreeWithTheMessageThreadHeld)
{
    // Prepares the processor before the threaded calls, as the other threading tests do.
    processor->prepareToPlay (44100.0, 512);

    // Copying the state first writes the parameters' latest values into the session tree, which
    // belongs to the message thread: a host thread that saves must do that with it held.
    struct TreeWitness : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            ++changes;
            allSafe = allSafe && juce::MessageManager::existsAndIsLockedByCurrentThread();
        }

        std::atomic<int> changes { 0 };
        std::atomic<bool> allSafe { true };
    } witness;

    // The listener watches the session tree, so it sees the moment the parameter's new value is
    // written into it.
    auto tree = processor->getParameterState().state;
    tree.addListener (&witness);

    juce::MemoryBlock saved;
    {
        HostThread host ([&]
        {
            // The value is changed on the host thread, so the tree only learns of it when getState
            // copies the parameters over.
            processor->getParameterState().getParameter ("wow")->setValueNotifyingHost (0.9f);
            saved = getState();
        });
        EXPECT_TRUE (host.waitWhilePumpingMessages());
    }

    tree.removeListener (&witness);
    EXPECT_GE (witness.changes.load(), 1) << "the new value went into the tree as the state was copied";
    EXPECT_TRUE (witness.allSafe.load());

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* wow = xml->getChildByAttribute ("id", "wow");
    ASSERT_NE (wow, nullptr);
    auto* parameter = processor->getParameterState().getParameter ("wow");
    // The saved value is in parameter units, so it is compared with 0.9 converted from normalised,
    // within 1e-4.
    EXPECT_NEAR (wow->getDoubleAttribute ("value"), parameter->convertFrom0to1 (0.9f), 1.0e-4);
}

TEST_F (SessionStateTest, AMessageThreadThatWaitsForTheHostGetsTheStateLater)
{
    processor->prepareToPlay (44100.0, 512);
    const auto state = hostState (R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.8"/></Reelhouse>)");

    // The message thread waits for the host's thread without running its loop: the host's call
    // gives up waiting for it instead of hanging, and the state waits its turn.
    float wowOnReturn = 0.0f;
    // A plain std::thread joined at once: the message thread waits without pumping, so setState
    // has to give up waiting for it and return.
    std::thread host ([&] { setState (state); wowOnReturn = value ("wow"); });
    host.join();

    // On return the state is not applied yet, so wow still reads its default 0.5.
    EXPECT_FLOAT_EQ (wowOnReturn, 0.5f);
    EXPECT_EQ (getState(), state);   // handed back unchanged while it waits
    // Once the message loop runs, the parked state is applied and wow reaches 0.8.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return std::abs (value ("wow") - 0.8f) < 1.0e-6f; }));
}

// A state restored on a thread that has just processed audio is applied later on the message
// thread, not under its lock.
TEST_F (SessionStateTest, TheAudioThreadNeverWaitsForTheMessageThread)
{
    processor->prepareToPlay (44100.0, 512);
    const auto state = hostState (R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.8"/></Reelhouse>)");

    ApplyingThreadWitness witness;
    processor->addPatchLoadingListener (&witness);

    // A host that restores a state from its audio thread, between two blocks, while the message
    // thread runs its loop: the state is parked for the message thread rather than applied on the
    // audio thread under the message thread's lock. (Whether the message thread has already taken
    // it when the call returns is up to the scheduler.)
    {
        HostThread audio ([&]
        {
            // One 512-sample block over every output channel, matching the size given to
            // prepareToPlay.
            juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 512);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            setState (state);
        });
        EXPECT_TRUE (audio.waitWhilePumpingMessages());
    }

    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return std::abs (value ("wow") - 0.8f) < 1.0e-6f; }));
    EXPECT_GE (witness.calls.load(), 1);
    // Every patchLoadingFinished call must have run on the message thread itself.
    EXPECT_TRUE (witness.allOnTheMessageThread.load());
    processor->removePatchLoadingListener (&witness);
}

// While the registry's scan is held, parameters apply at once but the name and sample locations
// wait. getState hands back the raw bytes until the scan ends and the rest is applied.
TEST_F (SessionStateTest, AStateThatArrivesDuringAScanShowsItsParametersAtOnce)
{
    processor->prepareToPlay (44100.0, 512);
    HeldScan scan (*processor->getCrateKitRegistry());
    ASSERT_TRUE (scan.waitUntilHeld());

    const auto state = hostState (R"(<Reelhouse stateFormatVersion="2" Name="Early"><PARAM id="wow" value="0.8"/>)"
                                  R"(<Tracks><Track number="1"><Sample location="file:/nowhere/Kick.wav" end="2"/></Track></Tracks></Reelhouse>)");
    setState (state);

    EXPECT_FLOAT_EQ (value ("wow"), 0.8f);
    // Until the rest is applied, saving returns the parked bytes, so nothing is lost if the host
    // saves now.
    EXPECT_EQ (getState(), state);   // the rest waits for the library, handed back unchanged
    EXPECT_EQ (processor->getProgramName (0), "Untitled");
    EXPECT_EQ (sample (1)["location"].toString(), "");

    scan.release();
    // After release, pumps for up to 20 seconds until the held part arrives and the name reads
    // Early.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return processor->getProgramName (0) == "Early"; }, 20000));
    EXPECT_FLOAT_EQ (value ("wow"), 0.8f);
    EXPECT_EQ (sample (1)["location"].toString(), "file:/nowhere/Kick.wav");
    // The delayed apply counts as part of the restore, so it leaves nothing to undo.
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (SessionStateTest, AnUnnamedSessionIsCalledUntitled)
{
    EXPECT_EQ (processor->getProgramName (0), "Untitled");

    setState (hostState (R"(<Reelhouse stateFormatVersion="2" Name="Named"/>)"));
    EXPECT_EQ (processor->getProgramName (0), "Named");

    // A later state without a name clears the earlier Named; it does not keep it.
    setState (hostState (R"(<Reelhouse stateFormatVersion="2"/>)"));
    EXPECT_EQ (processor->getProgramName (0), "Untitled");
    EXPECT_EQ (processor->getParameterState().state["Name"].toString(), "");   // the saved session keeps no name
}

//==================================================================================================
namespace
{
    // Implements both listener interfaces so one object can count load start and finish and record
    // a refused patch version.
    struct PatchListener : ReelhouseAudioProcessor::PatchLoadingListener, ReelhouseAudioProcessor::UIListener
    {
        void patchLoadingStarted() override { ++started; }
        void patchLoadingFinished() override { ++finished; }
        void unsupportedPatchVersionEncountered (int version) override { refusedVersion = version; }
        int started = 0, finished = 0, refusedVersion = 0;
    };

    // The stream wraps the caller's text without copying it, so the text must outlive the call.
    // The fixed name, base, type 2 and path are what later checks read back through the patch
    // location getters.
    StateFormatResult loadPatchText (ReelhouseAudioProcessor& processor, const char* text, bool undoable)
    {
        juce::MemoryInputStream stream (text, std::strlen (text), false);
        return processor.loadPatch (stream, "Tape Pad", "com.example.pack", 2, undoable, "Pads/Tape Pad.spool");
    }
}

// An undoable patch load is a single undo step. It sets parameters, the name and the patch
// location, but keeps the session's routing and MIDI mappings.
TEST_F (SessionStateTest, PatchLoadIsOneUndoStepThatKeepsRoutingAndMappings)
{
    PatchListener listener;
    processor->addPatchLoadingListener (&listener);
    auto& state = processor->getParameterState().state;
    juce::ValueTree mappings ("MidiMappings");
    mappings.appendChild (juce::ValueTree ("Map", { { "target", "wow" } }), nullptr);
    state.appendChild (mappings, nullptr);
    // This edit comes before the load, so undoing the load must leave it in place; the patch's own
    // value of 2 is ignored.
    processor->getParameterState().getParameter ("output_mode_3")->setValueNotifyingHost (0.0f);

    const auto result = loadPatchText (*processor, R"(<Reelhouse stateFormatVersion="2" tapeLengthMode="1">
        <PARAM id="wow" value="0.9"/><PARAM id="output_mode_3" value="2"/>
        <MidiMappings><Map target="pan_1"/></MidiMappings></Reelhouse>)", true);

    EXPECT_EQ (result.status, StateFormatResult::applicable);
    EXPECT_FLOAT_EQ (value ("wow"), 0.9f);
    EXPECT_FLOAT_EQ (value ("output_mode_3"), 0.0f);
    EXPECT_EQ (processor->getProgramName (0), "Tape Pad");
    EXPECT_EQ (processor->getPatchLocationType(), 2);
    EXPECT_EQ (processor->getPatchLocationBase(), "com.example.pack");
    EXPECT_EQ (processor->getPatchLocationPath(), "Pads/Tape Pad.spool");
    EXPECT_EQ (state.getChildWithName ("MidiMappings").getChild (0)["target"].toString(), "wow");
    EXPECT_EQ (listener.started, 1);
    // Finished may fire more than once per load, so only a lower bound is checked, while started
    // must fire exactly once.
    EXPECT_GE (listener.finished, 1);

    auto& undo = processor->getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Load Patch");
    // One undo reverses the whole load: wow returns to 0.5 and the name to Untitled.
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
    EXPECT_EQ (processor->getProgramName (0), "Untitled");
    EXPECT_FLOAT_EQ (value ("output_mode_3"), 0.0f);   // the earlier edit is not part of the load
    EXPECT_NE (undo.getUndoDescription(), "Load Patch");
    processor->removePatchLoadingListener (&listener);
}

// A newer patch version is refused and reported to UI listeners, a truncated document is invalid,
// and neither sets a patch location.
TEST_F (SessionStateTest, PatchesOfANewerFormatOrBrokenPatchesChangeNothing)
{
    PatchListener listener;
    processor->addUIListener (&listener);

    EXPECT_EQ (loadPatchText (*processor, "<Reelhouse stateFormatVersion=\"4\"/>", true),
               (StateFormatResult { StateFormatResult::newerFormat, 4 }));
    EXPECT_EQ (listener.refusedVersion, 4);
    EXPECT_EQ (loadPatchText (*processor, "<Reel", true).status, StateFormatResult::invalid);
    EXPECT_EQ (processor->getPatchLocationType(), 0);

    // While a newer host state is kept, no patch loads at all.
    setState (hostState (R"(<Reelhouse stateFormatVersion="5"/>)"));
    EXPECT_EQ (loadPatchText (*processor, R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.1"/></Reelhouse>)", true),
               (StateFormatResult { StateFormatResult::newerFormat, 5 }));
    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
    processor->removeUIListener (&listener);
}

//==================================================================================================
namespace
{
    // Builds a zip under the test root with each entry stored uncompressed; the builder owns the
    // streams it is given, and each stream keeps its own copy of the text. FileOutputStream opens
    // an existing file at its end, so the position is reset and the file truncated before writing.
    juce::File writeCassette (const juce::String& name, const std::vector<std::pair<const char*, const char*>>& entries)
    {
        const auto file = TestSupport::getTestRoot().getChildFile (name);
        juce::ZipFile::Builder builder;
        for (auto& [entryName, text] : entries)
            builder.addEntry (new juce::MemoryInputStream (text, std::strlen (text), true), 0, entryName, juce::Time());
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        builder.writeToStream (out, nullptr);
        return file;
    }

    constexpr const char* cassettePatch = R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.7"/></Reelhouse>)";
}

// A cassette opens only if it holds exactly one entry ending in lowercase .spool, at any folder
// depth. The session is named after the cassette file, not the entry.
TEST_F (SessionStateTest, CassettesOpenByTheirOnePatch)
{
    struct Case { const char* name; std::vector<std::pair<const char*, const char*>> entries; int status; };
    const std::vector<Case> cases {
        { "Two.cassette", { { "A.spool", cassettePatch }, { "B.spool", cassettePatch } }, StateFormatResult::invalid },
        { "Upper.cassette", { { "Patch.SPOOL", cassettePatch } }, StateFormatResult::invalid },
        { "None.cassette", { { "Samples/Kick.wav", "RIFF" } }, StateFormatResult::invalid },
        { "Nested.cassette", { { "Deep/Folder/Other Name.spool", cassettePatch } }, StateFormatResult::applicable },
    };

    // The cases run in order and only the last one loads, so the checks below see that cassette
    // alone.
    for (const auto& c : cases)
    {
        EXPECT_EQ (processor->loadCassette (writeCassette (c.name, c.entries)).status, c.status) << c.name;
    }

    EXPECT_FLOAT_EQ (value ("wow"), 0.7f);
    EXPECT_EQ (processor->getProgramName (0), "Nested");
    EXPECT_EQ (processor->getPatchLocationType(), 1);
    // The base is the cassette's full path, and location type 1 marks a cassette load.
    EXPECT_EQ (processor->getPatchLocationBase(), TestSupport::getTestRoot().getChildFile ("Nested.cassette").getFullPathName());
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Load Patch");
}

TEST_F (SessionStateTest, MissingOrBrokenCassettesAreInvalid)
{
    const auto notAnArchive = TestSupport::getTestRoot().getChildFile ("Broken.cassette");
    notAnArchive.replaceWithText ("this is not a zip archive");

    EXPECT_EQ (processor->loadCassette (TestSupport::getTestRoot().getChildFile ("Missing.cassette")).status, StateFormatResult::invalid);
    EXPECT_EQ (processor->loadCassette (notAnArchive).status, StateFormatResult::invalid);
    // An explicit name overrides the one taken from the cassette's file name.
    EXPECT_EQ (processor->loadCassette (writeCassette ("Named.cassette", { { "Patch.spool", cassettePatch } }), juce::String ("Given")).status,
               StateFormatResult::applicable);
    EXPECT_EQ (processor->getProgramName (0), "Given");
}

//==================================================================================================
// Hostile states, patches and cassettes: each is refused as a whole and changes nothing.
namespace
{
    // The framework's wrapping of a state around text that its own parser must never see.
    juce::MemoryBlock rawHostState (const juce::String& text)
    {
        // A fixed header value, then the UTF-8 byte count, the text and a trailing zero byte.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Builds one of the hostile XML texts named in hostileKinds; any other kind yields an empty
    // string. The entity case would expand to 1000 × 50000 = 50 million characters.
    juce::String hostileDocument (const char* kind)
    {
        const juce::String kindName (kind);
        juce::MemoryOutputStream text;

        if (kindName == "deep")
            text << "<Reelhouse>" << juce::String::repeatedString ("<a>", 30000) << juce::String::repeatedString ("</a>", 30000)
                 << "</Reelhouse>";
        else if (kindName == "selfReferencingEntity")
            text << "<!DOCTYPE Reelhouse [ <!ENTITY e \"&e;\"> ]><Reelhouse name=\"&e;\"/>";
        else if (kindName == "entityUsedManyTimes")
            text << "<!DOCTYPE Reelhouse [ <!ENTITY e \"" << juce::String::repeatedString ("x", 1000) << "\"> ]><Reelhouse>"
                 << juce::String::repeatedString ("&e;", 50000) << "</Reelhouse>";
        else if (kindName == "manyAttributes")
        {
            text << "<Reelhouse";
            for (int i = 0; i < 300000; ++i)
                text << " a" << i << "=\"0\"";
            text << "/>";
        }
        else if (kindName == "manyElements")
            text << "<Reelhouse>" << juce::String::repeatedString ("<PARAM id=\"x\" value=\"0\"/>", 20000) << "</Reelhouse>";

        return text.toUTF8();
    }

    const char* const hostileKinds[] = { "deep", "selfReferencingEntity", "entityUsedManyTimes", "manyAttributes", "manyElements" };
}

// Each hostile document, wrapped as a host state, leaves wow at its default and does not mark the
// state unsupported.
TEST_F (SessionStateTest, HostileHostStatesChangeNothing)
{
    for (const auto* kind : hostileKinds)
    {
        SCOPED_TRACE (kind);
        setState (rawHostState (hostileDocument (kind)));
        EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
        EXPECT_FALSE (processor->isPluginStateUnsupported());
    }

    // The instance still takes a good state afterwards.
    setState (rawHostState (R"(<Reelhouse stateFormatVersion="2"><PARAM id="wow" value="0.25"/></Reelhouse>)"));
    EXPECT_FLOAT_EQ (value ("wow"), 0.25f);
}

// The same hostile texts, loaded as patches or inside cassettes, are each reported invalid.
TEST_F (SessionStateTest, HostilePatchesAndCassettesAreInvalid)
{
    for (const auto* kind : hostileKinds)
    {
        SCOPED_TRACE (kind);
        const auto text = hostileDocument (kind);
        EXPECT_EQ (loadPatchText (*processor, text.toRawUTF8(), true).status, StateFormatResult::invalid);
        EXPECT_EQ (processor->loadCassette (writeCassette (juce::String (kind) + ".cassette", { { "Patch.spool", text.toRawUTF8() } })).status,
                   StateFormatResult::invalid);
    }

    // A patch larger than any state is not read to its end.
    const auto padded = juce::String (cassettePatch) + juce::String::repeatedString (" ", 17 * 1024 * 1024);
    // The 17 MiB of padding puts it past the 16 MiB bound that host states are held to in an
    // earlier test.
    EXPECT_EQ (loadPatchText (*processor, padded.toRawUTF8(), true).status, StateFormatResult::invalid);

    // A FIFO named like a cassette would block the message thread until a writer came.
    const auto fifo = TestSupport::getTestRoot().getChildFile ("Pipe.cassette");
    // mkfifo returns 0 on success; the FIFO has no writer, so any blocking open would hang here.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (processor->loadCassette (fifo).status, StateFormatResult::invalid);

    EXPECT_FLOAT_EQ (value ("wow"), 0.5f);
    // Although every load asked to be undoable, none of them left an undo step.
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}
