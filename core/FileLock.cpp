#include "core/FileLock.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace
{
constexpr int retryIntervalMs = 10;
}

#if JUCE_WINDOWS
FileLock::FileLock (const juce::File& lockFile, int timeoutMs)
{
    handle = CreateFileW (lockFile.getFullPathName().toWideCharPointer(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        handle = nullptr;
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);

    for (;;)
    {
        OVERLAPPED start {};

        if (LockFileEx (handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
        {
            locked = true;
            return;
        }

        if (GetLastError() != ERROR_LOCK_VIOLATION || juce::Time::getMillisecondCounterHiRes() >= deadline)
            return;

        juce::Thread::sleep (retryIntervalMs);
    }
}

FileLock::~FileLock()
{
    if (handle == nullptr)
        return;

    if (locked)
    {
        OVERLAPPED start {};
        UnlockFileEx (handle, 0, 1, 0, &start);
    }

    CloseHandle (handle);
}
#else
// flock, not fcntl: its locks belong to the open file, so two threads of one process
// exclude each other as two processes do, and closing another descriptor of the same
// file does not drop the lock.
FileLock::FileLock (const juce::File& lockFile, int timeoutMs)
{
    // Opened without blocking: whatever lies at that path, this must not wait in open().
    do
        descriptor = ::open (lockFile.getFullPathName().toRawUTF8(),
                             O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }

        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK || juce::Time::getMillisecondCounterHiRes() >= deadline)
            return;

        juce::Thread::sleep (retryIntervalMs);
    }
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}
#endif
