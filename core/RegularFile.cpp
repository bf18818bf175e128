#include "core/RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#if JUCE_WINDOWS
// No pipe or device can lie among ordinary paths there; a folder is all that is refused.
std::optional<juce::MemoryBlock> RegularFile::read (const juce::File& file, size_t maxBytes)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;

    if (in.readIntoMemoryBlock (bytes, (juce::pointer_sized_int) maxBytes + 1) > maxBytes)
        return {};

    return bytes;
}
#else
std::optional<juce::MemoryBlock> RegularFile::read (const juce::File& file, size_t maxBytes)
{
    // Without O_NONBLOCK a pipe would hold open() until a writer comes.
    int descriptor;

    do
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return {};

    const juce::ScopeGuard closeOnReturn { [descriptor] { ::close (descriptor); } };

    struct stat status {};

    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode) || status.st_size < 0
        || (juce::uint64) status.st_size > maxBytes)
        return {};

    // Read to the end rather than to the size seen: the file may still be growing.
    juce::MemoryBlock bytes ((size_t) status.st_size + 1);
    size_t filled = 0;

    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if (filled > maxBytes)
                return {};

            bytes.setSize (juce::jmin (maxBytes + 1, filled * 2 + 256));
        }

        const auto got = ::read (descriptor, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return {};

        if (got == 0)
            break;

        filled += (size_t) got;
    }

    if (filled > maxBytes)
        return {};

    bytes.setSize (filled);
    return bytes;
}
#endif
