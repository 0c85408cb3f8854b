#pragma once

#include "core/ReelhouseAudioProcessor.h"
#include "support/TestSupport.h"

/** Helpers for the tests that drive a whole processor. */
namespace ProcessorTestSupport
{
    /** Runs the message loop until the processor's pack registry has finished its scan; host
        states that arrive before then wait for it. True when it finished in time. */
    inline bool waitForContentLibrary (ReelhouseAudioProcessor& processor)
    {
        return TestSupport::pumpMessagesUntil ([&processor]
        {
            auto* registry = processor.getCrateKitRegistry();
            return registry->isReady() && ! registry->isScanning();
        }, 20000);
    }

    /** A host state block as the framework writes it, around the given XML text. */
    inline juce::MemoryBlock hostState (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }
}
