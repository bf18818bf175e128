#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  Reads files that the user or another program may have put anywhere
    (presets, the settings file). Only a regular file is read: a named pipe, a
    device or a folder at the path, or a link to one, is refused without
    waiting, since opening a pipe for reading would block until a writer comes.
    The check is made on the opened file, so a file swapped for a pipe after a
    folder scan is refused too.
*/
class RegularFile
{
public:
    /** The whole file, or nothing when it is not a regular file, cannot be read or is larger than maxBytes. Any thread. */
    static std::optional<juce::MemoryBlock> read (const juce::File& file, size_t maxBytes);
};
