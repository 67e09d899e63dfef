#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Entries a hostile or unusual user folder can hold in place of a file.
namespace UnusualFiles
{
    inline bool makePipe (const juce::File& file)
    {
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    // A listening Unix socket bound at the path; the entry stays after the socket is closed.
    inline bool makeSocket (const juce::File& file)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName();
        if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            return false;
        std::strcpy (address.sun_path, path.toRawUTF8());

        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        if (fd >= 0)
            ::close (fd);
        return bound;
    }

    inline bool makeLink (const juce::String& target, const juce::File& link)
    {
        return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
    }

    inline bool isPipe (const juce::File& file)
    {
        struct stat status {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO (status.st_mode);
    }
}

// Keeps a read blocked on a named pipe from hanging the test: after a grace period it opens each
// pipe for writing and closes it again, which a blocked reader sees as the end of the file. The
// test then fails on releasedAReader() instead of hanging.
class PipeWatchdog
{
public:
    explicit PipeWatchdog (std::vector<juce::File> pipesToWatch, std::chrono::seconds grace = std::chrono::seconds (10))
        : pipes (std::move (pipesToWatch)), thread ([this, grace] { run (grace); })
    {
    }

    ~PipeWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wakeUp.notify_all();
        thread.join();
    }

    bool releasedAReader() const { return released; }

private:
    void run (std::chrono::seconds grace)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (wakeUp.wait_for (lock, grace, [this] { return stopping; }))
            return;

        while (! wakeUp.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping; }))
        {
            for (const auto& pipe : pipes)
            {
                // Opening for writing without blocking succeeds only while someone reads.
                const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                {
                    released = true;
                    ::close (fd);
                }
            }
        }
    }

    const std::vector<juce::File> pipes;
    std::atomic<bool> released { false };
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool stopping = false;
    std::thread thread;
};
