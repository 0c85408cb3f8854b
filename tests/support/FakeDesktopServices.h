#pragma once

#include "platform/DesktopServices.h"
#include <juce_core/juce_core.h>
#include <vector>

/** A desktop that records what the windows ask of it and starts nothing; trashing moves nothing
    and answers as the test chose. Put in place for as long as it lives. */
class FakeDesktopServices : public DesktopServices
{
public:
    bool openLink (const juce::URL& link) override
    {
        if (! isOpenableLink (link))
            return false;
        openedLinks.push_back (link.toString (true));
        return true;
    }

    bool showInFolder (const juce::File& file) override { shownFiles.push_back (file); return true; }
    bool openFolder (const juce::File& folder) override { openedFolders.push_back (folder); return true; }

    bool moveToTrash (const juce::File& file) override
    {
        trashRequests.push_back (file);
        if (! trashSucceeds)
            return false;
        return file.deleteFile();
    }

    bool trashSucceeds = true;
    std::vector<juce::String> openedLinks;
    std::vector<juce::File> shownFiles, openedFolders, trashRequests;

private:
    DesktopServices::ScopedReplacement inPlace { *this };
};
