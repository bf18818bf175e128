#pragma once

#include <juce_core/juce_core.h>

/*  An exclusive lock on a file, shared with other processes and with other
    threads of this one, held from construction to destruction.

    Unlike the framework's inter-process lock it lives wherever the caller puts
    it (the settings lock lies in the user's own settings folder, not in a
    folder that every user of the machine shares) and it never waits for ever:
    a process that holds it and hangs must not stall everyone else. The lock
    file is created when it is missing and left in place afterwards.
*/
class FileLock
{
public:
    /** Tries for up to timeoutMs to lock the file; 0 tries once. Any thread. */
    FileLock (const juce::File& lockFile, int timeoutMs);

    /** Releases the lock when it was taken. */
    ~FileLock();

    /** False when the lock was held elsewhere for the whole time-out, or the file could not be opened. */
    bool isLocked() const noexcept { return locked; }

private:
   #if JUCE_WINDOWS
    void* handle = nullptr;
   #else
    int descriptor = -1;
   #endif
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
