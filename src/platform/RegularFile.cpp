#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace
{
    // Reads an open descriptor of a regular file; closes it when destroyed.
    class DescriptorInputStream final : public juce::InputStream
    {
    public:
        DescriptorInputStream (int descriptorToOwn, juce::int64 sizeInBytes)
            : descriptor (descriptorToOwn), size (sizeInBytes) {}

        ~DescriptorInputStream() override   { ::close (descriptor); }

        juce::int64 getTotalLength() override   { return size; }
        juce::int64 getPosition() override      { return position; }
        bool isExhausted() override             { return position >= size; }

        int read (void* destination, int maxBytes) override
        {
            // Never past the size the file had when it was opened: a file that grows while it is
            // read, or a kernel file that reports no size, cannot keep a reader waiting.
            const auto wanted = juce::jmin ((juce::int64) maxBytes, size - position);

            if (wanted <= 0)
                return 0;

            for (;;)
            {
                const auto got = ::read (descriptor, destination, (size_t) wanted);

                if (got >= 0)
                {
                    position += got;
                    return (int) got;
                }

                if (errno != EINTR)
                    return 0;
            }
        }

        bool setPosition (juce::int64 newPosition) override
        {
            newPosition = juce::jlimit ((juce::int64) 0, size, newPosition);

            if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
                return false;

            position = newPosition;
            return true;
        }

    private:
        const int descriptor;
        const juce::int64 size;
        juce::int64 position = 0;
    };
}

namespace
{
    // The kernel's own file systems show their files as regular files, though reading one may
    // block (/proc/kmsg) or never end.
    bool isOrdinary (const struct stat& info, const struct statfs& fileSystem)
    {
        const auto type = (unsigned long) fileSystem.f_type;
        return S_ISREG (info.st_mode) && type != PROC_SUPER_MAGIC && type != SYSFS_MAGIC
               && type != DEBUGFS_MAGIC && type != TRACEFS_MAGIC;
    }
}

bool RegularFile::isRegularFile (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};
    struct statfs fileSystem {};
    return file.getFullPathName().isNotEmpty() && ::stat (path, &info) == 0 && ::statfs (path, &fileSystem) == 0
           && isOrdinary (info, fileSystem);
}

std::unique_ptr<juce::InputStream> RegularFile::openForReading (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return nullptr;

    // Without O_NONBLOCK, opening a FIFO waits for a writer; O_NOCTTY keeps a terminal device from
    // becoming ours.
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return nullptr;

    struct stat info {};
    struct statfs fileSystem {};
    const auto flags = ::fcntl (descriptor, F_GETFL);

    if (::fstat (descriptor, &info) != 0 || ::fstatfs (descriptor, &fileSystem) != 0 || ! isOrdinary (info, fileSystem) || flags < 0
        || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close (descriptor);
        return nullptr;
    }

    return std::make_unique<DescriptorInputStream> (descriptor, (juce::int64) info.st_size);
}
