#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/**
    What the windows ask of the desktop: open a web link in the user's browser, show a file or a
    folder in the file manager, and move a file to the trash.

    Links and paths come from outside (pack manifests, the catalogue, the user's preferences), so
    nothing here goes through a shell: the framework's own calls on Linux paste the text into a
    "/bin/sh -c" command line, where "$(...)" or a backtick would run. The opener ("xdg-open") is
    started as a child process with the link or path as one argument of its own. Only http and
    https links are opened. The trash is the freedesktop one: the file is moved into its "files"
    folder after its record was written into "info", so the file manager can put it back.

    The windows reach the unit through getInstance(); tests put a fake of their own in its place
    with ScopedReplacement. All functions may be called from any thread and never block on the
    launched program.
*/
class DesktopServices
{
public:
    /** The system's unit: the opener program (found on the PATH when it has no folder) and the
        trash folder to use. */
    explicit DesktopServices (juce::String openerProgram = "xdg-open", juce::File trashFolder = {});
    virtual ~DesktopServices();

    /** Opens an http or https link in the user's default browser; false, and nothing started, for
        any other link or when the opener could not be started. Any thread. */
    virtual bool openLink (const juce::URL& link);

    /** Shows the folder that holds the file in the file manager; false when that folder is missing
        or the opener could not be started. Any thread. */
    virtual bool showInFolder (const juce::File& file);

    /** Opens the folder in the file manager; false when it is not a folder or the opener could
        not be started. Any thread. */
    virtual bool openFolder (const juce::File& folder);

    /** Moves the file (or folder) into the trash, creating the trash folders when missing; false,
        and the file left in place, when it does not exist or could not be moved. Any thread. */
    virtual bool moveToTrash (const juce::File& file);

    /** True for an http or https link with a host and without control characters: the
        only links handed to the browser. Any thread. */
    static bool isOpenableLink (const juce::URL& link);

    /** The unit in use: the system's, or the one a test put in place. Any thread. */
    static DesktopServices& getInstance();

    /** Puts another unit in place of the system's for as long as it lives (tests). */
    class ScopedReplacement
    {
    public:
        explicit ScopedReplacement (DesktopServices& replacement);
        ~ScopedReplacement();

    private:
        DesktopServices* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedReplacement)
    };

private:
    bool launch (const juce::String& argument);
    juce::File getTrashFolder() const;

    const juce::String openerProgram;
    const juce::File trashFolder;

    // Started openers, kept until they have ended so that each is reaped.
    juce::CriticalSection launchLock;
    std::vector<std::unique_ptr<juce::ChildProcess>> launched;

    JUCE_DECLARE_NON_COPYABLE (DesktopServices)
};
