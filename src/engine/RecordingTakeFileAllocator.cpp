#include "RecordingTakeFileAllocator.h"
#include "platform/PlatformPaths.h"
#include "base/SharedInstance.h"

#include <optional>

namespace
{
    const juce::String productFolderName { "Spoolwick" };
    const juce::String recordingsFolderName { "Recordings" };
    // Kept as plain text: formatting converts the format string in place, so one shared String
    // formatted from several threads at once would be written by all of them.
    constexpr const char* dayFolderFormat = "%Y-%m-%d";
    const juce::String takePrefix { "Take " };
    const juce::String takeExtension { ".flac" };
    const juce::String takeSearchPattern { "Take *.flac" };

    constexpr int maxAllocationTries = 1000;

    // Take numbers beyond this are not ours (a hand-named file): counting on from them would run
    // the counter out of range.
    constexpr juce::int64 largestTakeNumber = 1000000000;

    // The decimal digits at the end of the name, negative when a "-" precedes them, 0 when the
    // name ends in no digit; nullopt when the number is too large to be a take's.
    std::optional<int> trailingNumber (const juce::String& name)
    {
        int end = name.length();
        int start = end;
        while (start > 0 && juce::CharacterFunctions::isDigit (name[start - 1]))
            --start;

        if (start == end)
            return 0;

        juce::int64 value = 0;
        for (int i = start; i < end; ++i)
        {
            value = value * 10 + (name[i] - '0');
            if (value > largestTakeNumber)
                return std::nullopt;
        }

        if (start > 0 && name[start - 1] == '-')
            value = -value;

        return (int) value;
    }
}

RecordingTakeFileAllocator::RecordingTakeFileAllocator() = default;

std::shared_ptr<RecordingTakeFileAllocator> RecordingTakeFileAllocator::getInstance()
{
    return SharedInstance<RecordingTakeFileAllocator>::get();
}

juce::File RecordingTakeFileAllocator::getRecordingsFolder()
{
    return PlatformPaths::getUserMusicFolder().getChildFile (productFolderName).getChildFile (recordingsFolderName);
}

juce::File RecordingTakeFileAllocator::getDayFolder()
{
    return getRecordingsFolder().getChildFile (juce::Time::getCurrentTime().formatted (dayFolderFormat));
}

int RecordingTakeFileAllocator::findHighestTakeNumber()
{
    int highest = 0;

    // Not following links: a link that points back up the tree would make the walk endless, and a
    // take is never a link. Folders that cannot be read simply yield nothing.
    for (const auto& entry : juce::RangedDirectoryIterator (getRecordingsFolder(), true, takeSearchPattern,
                                                            juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto name = entry.getFile().getFileNameWithoutExtension();
        if (! name.startsWith (takePrefix))
            continue;

        if (const auto number = trailingNumber (name))
            highest = juce::jmax (highest, *number);
    }

    return highest;
}

void RecordingTakeFileAllocator::prepare()
{
    if (nextTakeNumber.load() > 0)
        return;

    const juce::ScopedLock lock (seedLock);
    if (nextTakeNumber.load() < 1)
        nextTakeNumber.store (findHighestTakeNumber() + 1);
}

int RecordingTakeFileAllocator::nextNumber()
{
    prepare();
    return nextTakeNumber.fetch_add (1);
}

RecordingTakeFileAllocator::TakeFile RecordingTakeFileAllocator::allocate()
{
    prepare();

    // Another caller may create the day folder at the same moment, which makes this attempt report
    // a failure although the folder is there: what counts is that it exists afterwards.
    const auto dayFolder = getDayFolder();
    dayFolder.createDirectory();
    if (! dayFolder.isDirectory())
        return {};

    for (int attempt = 0; attempt < maxAllocationTries; ++attempt)
    {
        const auto number = nextNumber();
        const auto file = dayFolder.getChildFile (takePrefix + juce::String (number) + takeExtension);

        // A dangling link counts as taken: creating through it would write somewhere else.
        if (file.exists() || file.isSymbolicLink())
            continue;

        if (file.create().wasOk() && file.existsAsFile())
            return { file, number };
    }

    return {};
}
