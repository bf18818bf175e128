#include "editor/PresetTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// "A(x) c(y) | a Z": listed sub-folders with their contents in brackets, then the presets.
juce::String describe (const PresetTree& tree)
{
    juce::StringArray parts;

    for (const auto& sub : tree.subfolders)
        parts.add (sub.folder.getFileName() + "(" + describe (sub) + ")");

    juce::StringArray presets;
    for (const auto& preset : tree.presets)
        presets.add (preset.getFileNameWithoutExtension());

    if (! parts.isEmpty() && ! presets.isEmpty())
        parts.add ("|");

    parts.addArray (presets);
    return parts.joinIntoString (" ");
}

class PresetTreeTest : public ::testing::Test
{
protected:
    PresetTreeTest() { root.createDirectory(); }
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

    void link (const juce::File& target, const juce::String& relativePath)
    {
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
    link (root, "loop");
    link (root, "sub/back");
    link (root.getChildFile ("sub"), "sideways");

    EXPECT_EQ (describe (PresetTree::scan (root)), "sub(inner) | own");
}

TEST_F (PresetTreeTest, OnlyRegularFilesAreListed)
{
    addFiles ({ "real.preset" });
    link (juce::File ("/dev/zero"), "zero.preset");
    link (root.getChildFile ("absent.preset"), "dangling.preset");
    link (root.getChildFile ("real.preset"), "alias.preset");

    EXPECT_EQ (describe (PresetTree::scan (root)), "alias real");
}

TEST_F (PresetTreeTest, NestingDepthIsCapped)
{
    juce::String path;
    for (int level = 1; level <= PresetTree::maxDepth + 4; ++level)
    {
        path << "d" << level << "/";
        addFiles ({ path + "p.preset" });
    }

    const auto tree = PresetTree::scan (root);
    int depth = 1;
    for (const auto* level = &tree; ! level->subfolders.empty(); level = &level->subfolders.front())
        ++depth;

    EXPECT_EQ (depth, PresetTree::maxDepth);
}

TEST_F (PresetTreeTest, NumberOfEntriesReadIsCapped)
{
    for (int i = 0; i < PresetTree::maxEntries + 50; ++i)
        ASSERT_TRUE (root.getChildFile ("p" + juce::String (i) + ".preset").create());

    EXPECT_EQ (PresetTree::scan (root).presets.size(), PresetTree::maxEntries);
}
