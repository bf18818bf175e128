#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  The settings file's format: the framework's XML properties file (a
    PROPERTIES root with one VALUE element per key, the value in its "val"
    attribute or, when the value is itself XML, as its child element), so that
    files written by either side read in the other.

    The file is read with the program's own XML reader: the framework's parser
    crashes or hangs on a damaged file, and it reads this one in every
    constructor. Neither operation locks; the caller holds the settings lock.
*/
class SettingsFile
{
public:
    /** Our settings file holds four short values; anything far larger is not one. */
    static constexpr size_t maxFileBytes = 1 << 20;

    /** The keys and values in the file; nothing when it is missing, not a regular file, too large
        or not such a document. Any thread. */
    static std::optional<juce::StringPairArray> read (const juce::File& file);

    /** Writes the values beside the file and then replaces it, so that a failed write leaves the old
        file whole. False when the write failed. Any thread. */
    static bool write (const juce::File& file, const juce::StringPairArray& values);
};
