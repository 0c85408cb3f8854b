#include "DesktopServices.h"
#include "PlatformPaths.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::atomic<DesktopServices*> replacement { nullptr };

    // The freedesktop trash keeps folders private to the user.
    constexpr int trashFolderPermissions = 0700;
    constexpr int trashInfoPermissions = 0600;
    constexpr int maxTrashNameAttempts = 10000;

    // Characters a trash record keeps as they are; every other byte is percent-encoded, as the
    // trash specification asks for its "Path" key.
    bool isKeptInTrashPath (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    }

    juce::String encodeTrashPath (const juce::String& path)
    {
        juce::String encoded;
        for (auto* p = path.toRawUTF8(); *p != 0; ++p)
        {
            if (isKeptInTrashPath (*p))
                encoded << juce::String::charToString ((juce::juce_wchar) (unsigned char) *p);
            else
                encoded << "%" << juce::String::toHexString ((int) (unsigned char) *p).paddedLeft ('0', 2).toUpperCase();
        }
        return encoded;
    }

    bool makePrivateFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        if (! folder.getParentDirectory().createDirectory())
            return false;

        return ::mkdir (folder.getFullPathName().toRawUTF8(), trashFolderPermissions) == 0 || folder.isDirectory();
    }

    // Writes the record as a new file; false when a file of that name exists (another trashed file
    // holds the name) or it could not be written.
    bool writeNewFile (const juce::File& file, const juce::String& text)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, trashInfoPermissions);
        if (fd < 0)
            return false;

        const auto bytes = text.toStdString();
        const auto written = ::write (fd, bytes.data(), bytes.size());
        const auto closed = ::close (fd) == 0;
        if (written != (ssize_t) bytes.size() || ! closed)
        {
            file.deleteFile();
            return false;
        }
        return true;
    }
}

DesktopServices::DesktopServices (juce::String opener, juce::File trash)
    : openerProgram (std::move (opener)),
      trashFolder (std::move (trash))
{
}

DesktopServices::~DesktopServices() = default;

bool DesktopServices::isOpenableLink (const juce::URL& link)
{
    const auto text = link.toString (true);
    if (text.isEmpty() || link.getDomain().isEmpty())
        return false;

    for (auto c : text)
        if (c < ' ' || c == 0x7f)
            return false;

    const auto scheme = link.getScheme().toLowerCase();
    return scheme == "http" || scheme == "https";
}

bool DesktopServices::openLink (const juce::URL& link)
{
    return isOpenableLink (link) && launch (link.toString (true));
}

bool DesktopServices::showInFolder (const juce::File& file)
{
    // The file managers have no common way to select a file that works without a session bus, so
    // the folder that holds it is opened.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return file != juce::File() && folder.isDirectory() && launch (folder.getFullPathName());
}

bool DesktopServices::openFolder (const juce::File& folder)
{
    return folder.isDirectory() && launch (folder.getFullPathName());
}

bool DesktopServices::launch (const juce::String& argument)
{
    // The argument is a full path or an http(s) link, so the opener never takes it for an option.
    jassert (argument.startsWithChar ('/') || argument.startsWithIgnoreCase ("http"));

    const juce::ScopedLock sl (launchLock);
    launched.erase (std::remove_if (launched.begin(), launched.end(), [] (auto& process) { return ! process->isRunning(); }),
                    launched.end());

    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (juce::StringArray { openerProgram, argument }, 0))
        return false;

    launched.push_back (std::move (process));
    return true;
}

juce::File DesktopServices::getTrashFolder() const
{
    return trashFolder != juce::File() ? trashFolder : PlatformPaths::getTrashFolder();
}

bool DesktopServices::moveToTrash (const juce::File& file)
{
    if (file == juce::File() || ! (file.exists() || file.isSymbolicLink()))
        return false;

    const auto trash = getTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");
    if (! makePrivateFolder (trash) || ! makePrivateFolder (filesFolder) || ! makePrivateFolder (infoFolder))
        return false;

    const auto record = "[Trash Info]\nPath=" + encodeTrashPath (file.getFullPathName())
                        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    // The record's name is taken first, as a new file, so that two trashings at once never pick
    // the same name.
    for (int attempt = 1; attempt <= maxTrashNameAttempts; ++attempt)
    {
        const auto name = attempt == 1 ? file.getFileName()
                                       : file.getFileNameWithoutExtension() + " " + juce::String (attempt) + file.getFileExtension();
        const auto info = infoFolder.getChildFile (name + ".trashinfo");
        const auto target = filesFolder.getChildFile (name);
        if (target.exists() || target.isSymbolicLink() || ! writeNewFile (info, record))
        {
            if (info.exists() || target.exists())
                continue;
            return false;
        }

        // A rename never copies: a file on another file system than the trash stays where it is,
        // and the caller offers to show it instead.
        if (::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        info.deleteFile();
        return false;
    }

    return false;
}

DesktopServices& DesktopServices::getInstance()
{
    if (auto* replaced = replacement.load())
        return *replaced;

    static DesktopServices system;
    return system;
}

DesktopServices::ScopedReplacement::ScopedReplacement (DesktopServices& replacementUnit)
    : previous (replacement.exchange (&replacementUnit))
{
}

DesktopServices::ScopedReplacement::~ScopedReplacement()
{
    replacement.store (previous);
}
