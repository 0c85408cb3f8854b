#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/**
    What a CrateKitDownloadManager needs from its owner: where to install downloads, and a word
    after each installation. The processor implements it, so the library never depends on the
    processor.
*/
class CrateKitDownloadHandler
{
public:
    virtual ~CrateKitDownloadHandler() = default;

    /** The folder to install a download into, or nothing when none can be given. Called on the
        download worker thread at the start of every job. */
    virtual std::optional<juce::File> getCrateKitInstallFolder() = 0;

    /** A download was installed as this file. Message thread, once per file, in installation order. */
    virtual void crateKitDownloadInstalled (const juce::File& installedFile) = 0;
};
