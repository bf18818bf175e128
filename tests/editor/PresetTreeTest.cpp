/*
 * Builds real folders, files and links under the home directory, scans them with PresetTree::scan
 * and compares the result, mostly as one line of text from describe. The first tests cover what is
 * listed and in which order, then come links and special files, and last the caps on depth,
 * entries and reading. The cap tests take their sizes from PresetTree's constants, so they follow
 * when a cap changes. Wherever something is cut short, the tests also check which folder carries
 * moreNotShown.
 */
#include "editor/PresetTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// "A(x) c(y) | a Z": listed sub-folders with their contents in brackets, then the
// presets; "+" at the end when a cap cut the folder short.
juce::String describe (const PresetTree& tree)
{
    juce::StringArray parts;

    // Recursion gives each sub-folder its own bracket, so a "+" inside the brackets belongs to
    // that folder and not to its parent.
    for (const auto& sub : tree.subfolders)
        parts.add (sub.folder.getFileName() + "(" + describe (sub) + ")");

    juce::StringArray presets;
    for (const auto& preset : tree.presets)
        presets.add (preset.getFileNameWithoutExtension());

    // The bar stands only between the two kinds: a folder with sub-folders alone gives "k(one)",
    // one with presets alone gives "top".
    if (! parts.isEmpty() && ! presets.isEmpty())
        parts.add ("|");

    parts.addArray (presets);

    if (tree.moreNotShown)
        parts.add ("+");

    return parts.joinIntoString (" ");
}

class PresetTreeTest : public ::testing::Test
{
protected:
    PresetTreeTest() { root.createDirectory(); }
    // Passing false keeps the deletion from following links, so a link back to the root or to a
    // device is removed itself and its target is left alone.
    ~PresetTreeTest() override { root.deleteRecursively (false); }

    void addFiles (const juce::StringArray& relativePaths)
    {
        for (const auto& path : relativePaths)
        {
            auto file = root.getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("<Pellomir2/>"));
        }
    }

    // Empty files, many at once.
    void addEmpty (const juce::String& folder, const juce::String& prefix, const juce::String& suffix, int count)
    {
        const auto dir = root.getChildFile (folder);
        ASSERT_TRUE (dir.createDirectory());

        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (dir.getChildFile (prefix + juce::String (i).paddedLeft ('0', 5) + suffix).create());
    }

    void link (const juce::File& target, const juce::String& relativePath)
    {
        // The target comes first and need not exist, which is how a dangling link can be made.
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), root.getChildFile (relativePath).getFullPathName().toRawUTF8()), 0);
    }

    juce::File root { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Presets") };
};
} // namespace

TEST_F (PresetTreeTest, ListsFoldersWithPresetsThenPresetsInCaseInsensitiveOrder)
{
    struct Case
    {
        const char* name;
        juce::StringArray files;
        const char* expected;
    };

    // A folder is listed only when it holds a preset directly: "b" has just a text file and is
    // dropped, and "outer" is dropped although "inner" below it has one. A file called ".preset"
    // has no name before the dot, so it keeps its whole name. The last case shows that a folder's
    // name ending in ".preset" does not make it a preset.
    const Case cases[] {
        { "empty folder", {}, "" },
        { "mixed case", { "Z.preset", "a.preset", "b/readme.txt", "A/one.preset", "c/two.preset" }, "A(one) c(two) | a Z" },
        { "presets only further down", { "outer/inner/deep.preset", "top.preset" }, "top" },
        { "nested with a file beside", { "x/y/inner.preset", "x/own.preset" }, "x(y(inner) | own)" },
        { "sub-folders but no own presets", { "k/one.preset" }, "k(one)" },
        { "names with dots", { "Male.Vox/a.b.preset", "Male.Vox/.preset" }, "Male.Vox(.preset a.b)" },
        { "other files and folders named like presets", { "notes.txt", "folder.preset/x.txt", "p.preset" }, "p" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from an empty root, or files of the case before would show up in the
        // listing.
        root.deleteRecursively (false);
        root.createDirectory();
        addFiles (c.files);
        EXPECT_EQ (describe (PresetTree::scan (root)), c.expected);
    }
}

TEST_F (PresetTreeTest, MissingFolderGivesAnEmptyTree)
{
    const auto tree = PresetTree::scan (root.getChildFile ("absent"));
    EXPECT_TRUE (tree.subfolders.empty());
    EXPECT_TRUE (tree.presets.isEmpty());
}

TEST_F (PresetTreeTest, LinkedFoldersAreNotEntered)
{
    addFiles ({ "own.preset", "sub/inner.preset" });
    // Two of these links lead back up, so following them would list the same folders again at each
    // level; the third would list "sub" twice.
    link (root, "loop");
    link (root, "sub/back");
    link (root.getChildFile ("sub"), "sideways");

    EXPECT_EQ (describe (PresetTree::scan (root)), "sub(inner) | own");
}

TEST_F (PresetTreeTest, OnlyRegularFilesAreListed)
{
    // A link counts as what it points to: the device and the missing target are left out, while
    // the link to a real preset is listed under its own name.
    addFiles ({ "real.preset" });
    link (juce::File ("/dev/zero"), "zero.preset");
    link (root.getChildFile ("absent.preset"), "dangling.preset");
    link (root.getChildFile ("real.preset"), "alias.preset");

    EXPECT_EQ (describe (PresetTree::scan (root)), "alias real");
}

TEST_F (PresetTreeTest, NestingDepthIsCappedAndSaysSo)
{
    // Builds d1/, d1/d2/ and so on, four levels past the cap, with a preset in each so that no
    // level is dropped for being empty.
    juce::String path;
    for (int level = 1; level <= PresetTree::maxDepth + 4; ++level)
    {
        path << "d" << level << "/";
        addFiles ({ path + "p.preset" });
    }

    const auto tree = PresetTree::scan (root);
    // The root counts as depth 1, so a cap of 3 would show d1 and d2 and mark d2 as cut short.
    // Levels above the last must not carry the mark.
    int depth = 1;
    const auto* level = &tree;
    for (; ! level->subfolders.empty(); level = &level->subfolders.front())
    {
        EXPECT_FALSE (level->moreNotShown) << "at depth " << depth;
        ++depth;
    }

    EXPECT_EQ (depth, PresetTree::maxDepth);
    EXPECT_TRUE (level->moreNotShown);
}

// Only what the menu lists counts, after sorting: other files, however many, hide nothing.
TEST_F (PresetTreeTest, EntriesThatAreNotListedDoNotCountAgainstTheCaps)
{
    // The crowded folder sorts before "Vocals", so if its sound files used up entries, the later
    // folder would be the one to lose its preset.
    addEmpty ("A-archive", "take", ".wav", PresetTree::maxEntries + 1000);
    addEmpty ("A-archive/renders", "mix", ".wav", 200);
    addFiles ({ "A-archive/Archived.preset", "Vocals/Soft.preset", "Top.preset" });

    EXPECT_EQ (describe (PresetTree::scan (root)), "A-archive(Archived) Vocals(Soft) | Top");
}

// A folder far beyond any preset menu (a sample library, say) stops the scan
// instead of being read to its end at every opening of the menu.
TEST_F (PresetTreeTest, ReadingStopsAtItsBudgetAndSaysSo)
{
    // The sound files alone use up the reading budget, so the presets on top of them push the
    // total past it.
    addEmpty ("Library", "sample", ".wav", PresetTree::maxEntriesRead);
    addFiles ({ "Library/Kept.preset", "Top.preset" });

    // The disk's order decides whether the library's preset was read before the stop.
    const auto listed = describe (PresetTree::scan (root));
    // If the library's preset was not read, the library is not listed and the mark falls to the
    // root; otherwise the library carries it.
    EXPECT_TRUE (listed == "Top +" || listed == "Library(Kept +) | Top") << listed;
}

TEST_F (PresetTreeTest, CrowdedFolderShowsItsFirstEntriesInOrderAndSaysSo)
{
    const auto perFolder = PresetTree::maxEntriesPerFolder;
    const auto many = root.getChildFile ("many");
    ASSERT_TRUE (many.createDirectory());

    // Created in reverse, so that the disk's order is not the menu's.
    for (int i = perFolder + 2; --i >= 0;)
        ASSERT_TRUE (many.getChildFile ("p" + juce::String (i).paddedLeft ('0', 5) + ".preset").create());

    addFiles ({ "beside/own.preset" });

    const auto tree = PresetTree::scan (root);
    ASSERT_EQ (tree.subfolders.size(), 2u);
    EXPECT_EQ (describe (tree.subfolders[0]), "own");
    EXPECT_FALSE (tree.moreNotShown);

    const auto& crowded = tree.subfolders[1];
    // Indices run from 0 to perFolder + 1, so the last two presets in sorted order are the ones
    // left out.
    ASSERT_EQ (crowded.presets.size(), perFolder);
    EXPECT_EQ (crowded.presets.getFirst().getFileName(), "p00000.preset");
    EXPECT_EQ (crowded.presets.getLast().getFileName(), "p" + juce::String (perFolder - 1).paddedLeft ('0', 5) + ".preset");
    EXPECT_TRUE (crowded.moreNotShown);
}

// The whole tree lists at most maxEntries entries: the folders met first, shallower first, keep theirs.
TEST_F (PresetTreeTest, WholeTreeIsCappedAndSaysWhere)
{
    // One folder more than the cap can fill. With caps of 1000 in all and 300 per folder, say,
    // there are 4 folders: they take 4 entries themselves, 996 remain, and the folders show 300,
    // 300, 300 and 96 presets, the last one marked.
    const auto perFolder = PresetTree::maxEntriesPerFolder;
    const auto fullFolders = PresetTree::maxEntries / perFolder + 1;

    for (int f = 0; f < fullFolders; ++f)
        addEmpty ("f" + juce::String (f), "p", ".preset", perFolder);

    const auto tree = PresetTree::scan (root);
    ASSERT_EQ ((int) tree.subfolders.size(), fullFolders);
    EXPECT_FALSE (tree.moreNotShown);

    // The top level takes its entries first; the folders then fill up in menu order.
    auto left = PresetTree::maxEntries - fullFolders;
    for (const auto& sub : tree.subfolders)
    {
        SCOPED_TRACE (sub.folder.getFileName());
        const auto expected = juce::jmin (perFolder, left);
        EXPECT_EQ (sub.presets.size(), expected);
        EXPECT_EQ (sub.moreNotShown, expected < perFolder);
        left -= expected;
    }
}
