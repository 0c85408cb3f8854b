/*
 * Supports every fuzz target. initialise builds a sandbox folder under /tmp with a unique name,
 * points the root variable, HOME and TMPDIR inside it, makes the fuzzer's thread the framework's
 * message thread, and can write the target's seeds and exit. One processor is built lazily and
 * shared by all inputs, so playAndCheck clears its undo history and waits for track loads before
 * rendering. After each input, checkAfterInput aborts if anything other than the path to the root
 * appeared in the outer folders, then deletes scratch.
 */
#include "FuzzSupport.h"
#include "platform/PlatformPaths.h"
#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
    // The sandbox: base/outer/climb/root. An archive entry or a path in a state that climbs out of
    // the root by up to three levels lands in a folder that must hold nothing else.
    const char* const outerNames[] = { "outer", "climb" };

    // Set by initialise(); getRoot and checkAfterInput build their paths from it, so they need
    // initialise to have run first.
    juce::File sandboxBase;
    // Empty until initialise() stores the target's maker; makeSeeds then returns no seeds.
    FuzzSupport::SeedMaker seedMaker;

    // Level 0 is the base, 1 is base/outer and 2 is base/outer/climb, so outerFolder (2) plus
    // "root" gives getRoot(); outerNames has two entries, so level must not exceed 2.
    juce::File outerFolder (int level)
    {
        auto folder = sandboxBase;
        for (int i = 0; i < level; ++i)
            folder = folder.getChildFile (outerNames[i]);
        return folder;
    }

    // The prefix check limits the recursive delete to a folder named by initialise.
    void removeSandbox()
    {
        if (sandboxBase.getFullPathName().contains ("spoolwick-fuzz-"))
            sandboxBase.deleteRecursively();
    }

    // The folder is created before it is exported, so code that reads the variable finds an
    // existing directory.
    void setVariable (const char* name, const juce::File& folder)
    {
        folder.createDirectory();
        setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    }
}

void FuzzSupport::initialise (const SeedMaker& makeTargetSeeds)
{
    seedMaker = makeTargetSeeds;
    // The process id and a random 64-bit hex suffix keep fuzzer processes that run at the same
    // time from sharing a sandbox.
    sandboxBase = juce::File ("/tmp").getChildFile ("spoolwick-fuzz-" + juce::String ((int) getpid()) + "-"
                                                    + juce::String::toHexString (juce::Random().nextInt64()));
    // Creating root also creates base, outer and climb as its parents, so each outer level starts
    // with exactly the one child that checkAfterInput expects.
    getRoot().createDirectory();
    std::atexit (removeSandbox);

    // These are set before the framework starts and before any processor exists, so user folders
    // and temporary files resolve inside the root.
    setVariable (PlatformPaths::rootVariable, getRoot());
    setVariable ("HOME", getRoot().getChildFile ("home"));
    setVariable ("TMPDIR", getRoot().getChildFile ("tmp"));

    // The framework's message thread is the fuzzer's thread, as the tests have it; the framework
    // lives until the process ends.
    juce::initialiseJuce_GUI();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // Seeds are built only after the sandbox and framework are ready, because makers call
    // getProcessor(); files are named seed-000, seed-001 and so on, and the exit below runs the
    // atexit cleanup.
    if (const auto* seedFolder = std::getenv ("SPOOLWICK_FUZZ_WRITE_SEEDS"))
    {
        const juce::File folder (seedFolder);
        folder.createDirectory();
        int index = 0;
        for (const auto& seed : FuzzSupport::makeSeeds())
            folder.getChildFile ("seed-" + juce::String (index++).paddedLeft ('0', 3)).replaceWithData (seed.getData(), seed.getSize());
        std::printf ("%d seeds written to %s\n", index, seedFolder);
        std::exit (0);
    }
}

std::vector<juce::MemoryBlock> FuzzSupport::makeSeeds()
{
    return seedMaker != nullptr ? seedMaker() : std::vector<juce::MemoryBlock>();
}

juce::File FuzzSupport::getRoot()
{
    return outerFolder (2).getChildFile ("root");
}

juce::File FuzzSupport::getScratchFolder()
{
    // The folder is created on each call because checkAfterInput deletes it after every input.
    auto folder = getRoot().getChildFile ("scratch");
    folder.createDirectory();
    return folder;
}

void FuzzSupport::require (bool condition, const char* what)
{
    if (condition)
        return;

    // The flush gets the message out before abort ends the process.
    std::fprintf (stderr, "FUZZ CHECK FAILED: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

void FuzzSupport::checkAfterInput()
{
    // For levels 0 and 1 the only allowed child is the next outer folder, and for level 2 it is
    // root; a file written to root/../x lands beside root in climb, so this check fails.
    for (int level = 0; level <= 2; ++level)
    {
        const auto children = outerFolder (level).findChildFiles (juce::File::findFilesAndDirectories, false);
        const auto expected = level < 2 ? outerFolder (level + 1) : getRoot();
        require (children.size() == 1 && children[0] == expected, "something was written outside the sandbox's root");
    }

    // Scratch is emptied only after the sandbox check has passed.
    getRoot().getChildFile ("scratch").deleteRecursively();
}

ReelhouseAudioProcessor& FuzzSupport::getProcessor()
{
    // Made once on the first call and never deleted; the message loop is pumped for up to 60000 ms
    // until the pack registry is ready and not scanning, so no input races its first scan.
    static auto* processor = []
    {
        auto* made = new ReelhouseAudioProcessor();
        made->prepareToPlay (44100.0, 512);
        TestSupport::pumpMessagesUntil ([made]
        {
            auto* registry = made->getCrateKitRegistry();
            return registry->isReady() && ! registry->isScanning();
        }, 60000);
        return made;
    }();

    return *processor;
}

void FuzzSupport::waitForTrackLoads (ReelhouseAudioProcessor& processor, int timeoutMs)
{
    TestSupport::pumpMessagesUntil ([&processor]
    {
        for (int track = 1; track <= 4; ++track)
            if (processor.getTrack (track)->isLoadingSample())
                return false;
        return true;
    }, timeoutMs);
}

void FuzzSupport::renderAndCheck (ReelhouseAudioProcessor& processor, int numBlocks)
{
    // The buffer gets the larger of the input and output channel counts, because processBlock
    // works in place.
    juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 512);

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::MidiBuffer midi;
        // Only the first block carries the play key and a note at sample 16; later blocks run with
        // an empty MIDI buffer.
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);   // the play key
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 16);
        }

        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                require (std::isfinite (buffer.getSample (channel, i)), "an output sample is not finite");
    }

    // The note is released and the stop key pressed, so the shared processor starts the next input
    // stopped with no held note; this block's output is not checked.
    juce::MidiBuffer stop;
    stop.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    stop.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 1);   // the stop key
    buffer.clear();
    processor.processBlock (buffer, stop);
}

void FuzzSupport::playAndCheck (ReelhouseAudioProcessor& processor)
{
    processor.getUndoManager().clearUndoHistory();
    waitForTrackLoads (processor);
    renderAndCheck (processor);
    checkAfterInput();
}

juce::MemoryBlock FuzzSupport::hostStateBlock (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

juce::MemoryBlock FuzzSupport::bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
