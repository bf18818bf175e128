#include "editor/PresetTree.h"

#include "core/StateManager.h"

#include <sys/stat.h>

namespace
{
struct CaseInsensitivePathOrder
{
    // The framework sorts case-sensitively on Linux.
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    }
};

// stat follows links, so a link to a device or a folder is not a regular file.
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

PresetTree scanFolder (const juce::File& folder, int depth, int& entriesLeft)
{
    PresetTree tree;
    tree.folder = folder;

    juce::Array<juce::File> subfolders;
    const auto caseSensitive = juce::File::areFileNamesCaseSensitive();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (--entriesLeft < 0)
            break;

        const auto& file = entry.getFile();

        if (entry.isDirectory())
        {
            if (! file.isSymbolicLink())
                subfolders.add (file);
        }
        else if (file.getFileName().matchesWildcard (presetFileWildcard, ! caseSensitive) && isRegularFile (file))
        {
            tree.presets.add (file);
        }
    }

    CaseInsensitivePathOrder order;
    subfolders.sort (order);
    tree.presets.sort (order);

    // Only a listed folder's own sub-folders are looked into.
    if (depth > 1 && tree.presets.isEmpty())
        return tree;

    if (depth < PresetTree::maxDepth)
        for (const auto& subfolder : subfolders)
        {
            auto child = scanFolder (subfolder, depth + 1, entriesLeft);

            // A folder with presets only further down is not listed.
            if (! child.presets.isEmpty())
                tree.subfolders.push_back (std::move (child));
        }

    return tree;
}
} // namespace

PresetTree PresetTree::scan (const juce::File& folder)
{
    auto entriesLeft = maxEntries;
    return scanFolder (folder, 1, entriesLeft);
}
