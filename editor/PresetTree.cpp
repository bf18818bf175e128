#include "editor/PresetTree.h"

#include "core/StateManager.h"

#include <deque>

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

// What one folder could list, sorted; everything else in it is passed over
// uncounted by the menu's caps, but every entry read spends the scan's budget.
struct FolderContents
{
    juce::Array<juce::File> subfolders;
    juce::Array<juce::File> presets;
    bool cut = false;
};

FolderContents read (const juce::File& folder, int& entriesToRead)
{
    FolderContents contents;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (--entriesToRead < 0)
        {
            contents.cut = true;
            break;
        }

        const auto& file = entry.getFile();

        if (entry.isDirectory())
        {
            if (! file.isSymbolicLink())
                contents.subfolders.add (file);
        }
        else if (isPresetFileName (file.getFileName()) && isRegularFile (file))
        {
            contents.presets.add (file);
        }
    }

    CaseInsensitivePathOrder order;
    contents.subfolders.sort (order);
    contents.presets.sort (order);
    return contents;
}

struct PendingFolder
{
    PresetTree* tree;
    FolderContents contents;
    int depth;
};
} // namespace

PresetTree PresetTree::scan (const juce::File& folder)
{
    PresetTree root;
    root.folder = folder;

    // Folder by folder, shallower first, so that a deep or crowded corner of the
    // tree cannot take the room of the folders beside it.
    auto entriesLeft = maxEntries;
    auto entriesToRead = maxEntriesRead;
    std::deque<PendingFolder> pending;
    pending.push_back ({ &root, read (folder, entriesToRead), 1 });

    while (! pending.empty())
    {
        auto [tree, contents, depth] = std::move (pending.front());
        pending.pop_front();
        tree->moreNotShown = contents.cut;

        const auto room = juce::jmin (maxEntriesPerFolder, entriesLeft);
        std::vector<std::pair<juce::File, FolderContents>> listed;

        for (const auto& subfolder : contents.subfolders)
        {
            auto inner = read (subfolder, entriesToRead);

            // The budget ran out in there: what it held, and what comes after it, is not known.
            if (inner.cut && inner.presets.isEmpty())
            {
                tree->moreNotShown = true;
                break;
            }

            // A folder with presets only further down is not listed.
            if (inner.presets.isEmpty())
                continue;

            if (depth >= maxDepth || (int) listed.size() >= room)
            {
                tree->moreNotShown = true;
                break;
            }

            listed.emplace_back (subfolder, std::move (inner));
        }

        // Reserved once, so the addresses handed on below stay valid.
        tree->subfolders.reserve (listed.size());

        for (auto& [subfolder, inner] : listed)
        {
            tree->subfolders.push_back ({});
            auto& child = tree->subfolders.back();
            child.folder = subfolder;
            pending.push_back ({ &child, std::move (inner), depth + 1 });
        }

        const auto presetRoom = room - (int) listed.size();
        const auto shown = juce::jmin (presetRoom, contents.presets.size());
        tree->presets.addArray (contents.presets, 0, shown);

        if (shown < contents.presets.size())
            tree->moreNotShown = true;

        entriesLeft -= (int) listed.size() + shown;
    }

    return root;
}
