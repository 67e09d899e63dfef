/*
 * Reads only regular files, with a size cap, and tells them apart from other things at a path. On
 * Windows it relies on JUCE's file queries and stream. Elsewhere it uses POSIX stat, open, fstat
 * and read. There, exists and isSomethingElse share statusOf, which follows links. read checks the
 * path, opens it, checks the open descriptor again, then reads into a buffer that grows to at most
 * maxBytes + 1 bytes, so a file that grew past the cap is refused.
 */
#include "presets/RegularFile.h"

#if JUCE_WINDOWS

namespace RegularFile
{
    bool exists (const juce::File& file) { return file.existsAsFile(); }

    bool isSomethingElse (const juce::File& file) { return file.isDirectory(); }

    std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes)
    {
        // The size is checked before opening; the read below checks again, since the file may
        // change in between.
        if (! file.existsAsFile() || file.getSize() > maxBytes)
            return std::nullopt;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return std::nullopt;

        juce::MemoryBlock data;
        // Asking for one byte past the cap means a file that grew beyond maxBytes comes back
        // longer than maxBytes and is refused.
        in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
        if ((juce::int64) data.getSize() > maxBytes || in.getStatus().failed())
            return std::nullopt;
        return data;
    }
}

#else

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    std::optional<struct stat> statusOf (const juce::File& file)
    {
        struct stat status {};
        // An empty File, or a failed stat, gives nothing, so both exists and isSomethingElse are
        // false when nothing stands at the path.
        if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return std::nullopt;
        return status;
    }

    // Closes the descriptor however the read ends.
    struct Descriptor
    {
        explicit Descriptor (int descriptor) : fd (descriptor) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }
        const int fd;
    };
}

namespace RegularFile
{
    bool exists (const juce::File& file)
    {
        const auto status = statusOf (file);
        return status.has_value() && S_ISREG (status->st_mode);
    }

    bool isSomethingElse (const juce::File& file)
    {
        const auto status = statusOf (file);
        return status.has_value() && ! S_ISREG (status->st_mode);
    }

    std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes)
    {
        // The path is checked before it is opened, so no device is ever opened; O_NONBLOCK
        // keeps a pipe swapped in after the check from blocking the open, and the descriptor
        // is checked again once open.
        const auto before = statusOf (file);
        if (! before.has_value() || ! S_ISREG (before->st_mode) || before->st_size > maxBytes)
            return std::nullopt;

        const Descriptor descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (descriptor.fd < 0 || ::fstat (descriptor.fd, &opened) != 0 || ! S_ISREG (opened.st_mode)
            || opened.st_size > maxBytes)
            return std::nullopt;

        // One byte past the cap tells a file that grew since the check.
        juce::MemoryBlock data ((size_t) opened.st_size + 1);
        size_t size = 0;
        for (;;)
        {
            // When the buffer is full but the read has not ended, the file is larger than it was
            // when checked. With st_size 10 and maxBytes 100, the buffer holds 11; once 11 bytes
            // are read it grows to 23, and never beyond 101.
            if (size == data.getSize())
            {
                if ((juce::int64) size > maxBytes)
                    return std::nullopt;
                data.setSize (std::min ((size_t) maxBytes + 1, size * 2 + 1));
            }

            const auto got = ::read (descriptor.fd, static_cast<char*> (data.getData()) + size, data.getSize() - size);
            if (got == 0)
                break;
            if (got < 0)
            {
                // A read interrupted by a signal is retried rather than treated as a failure.
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            size += (size_t) got;
        }

        // Reached at end of file; a file that filled the last growth step to maxBytes + 1 is still
        // refused here.
        if ((juce::int64) size > maxBytes)
            return std::nullopt;
        data.setSize (size);
        return data;
    }
}

#endif
