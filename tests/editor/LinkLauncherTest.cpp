#include "editor/LinkLauncher.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A stand-in for xdg-open, first on PATH, that appends its argument count and
// arguments (NUL-separated) to a record file. Every test runs in a fresh HOME.
class RecordingOpener : public ::testing::Test
{
protected:
    RecordingOpener()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> \"" + record.getFullPathName() + "\"\n", false, false, "\n");
        script.setExecutePermission (true);

        oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~RecordingOpener() override
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // The argument lists of every start so far, waiting until there are at least `count`.
    std::vector<juce::StringArray> starts (size_t count)
    {
        std::vector<juce::StringArray> result;

        for (int attempt = 0; attempt < 500; ++attempt)
        {
            result.clear();
            juce::MemoryBlock data;
            record.loadFileAsData (data);

            juce::StringArray fields;
            const auto* text = static_cast<const char*> (data.getData());
            for (size_t begin = 0, i = 0; i < data.getSize(); ++i)
                if (text[i] == '\0')
                {
                    fields.add (juce::String::fromUTF8 (text + begin, (int) (i - begin)));
                    begin = i + 1;
                }

            for (int i = 0; i < fields.size();)
            {
                const auto n = fields[i].getIntValue();
                juce::StringArray args;
                for (int k = 0; k < n; ++k)
                    args.add (fields[i + 1 + k]);
                result.push_back (args);
                i += 1 + n;
            }

            if (result.size() >= count)
                break;

            juce::Thread::sleep (10);
        }

        return result;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("opener");
    juce::File record = folder.getChildFile ("record");
    juce::File marker = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("ran");
    juce::String oldPath;
};
} // namespace

//==============================================================================
TEST_F (RecordingOpener, OnlySafeWebAddressesStartTheOpenerAsOneArgument)
{
    const auto m = marker.getFullPathName();
    struct Row
    {
        juce::String address;
        bool accepted;
    };
    const Row rows[] = {
        { "http://example.invalid", true },
        { "https://example.invalid/path?a=1&b=2#top", true },
        { "HTTPS://Example.invalid:8443/x", true },
        { "https://[::1]:8080/", true },
        { "https://example.invalid/a;touch" + m + "&b|c>d", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.invalid/", false },
        { "https://", false },
        { "https:///path", false },
        { "https://:80/", false },
        { "https://user@example.invalid/", false },
        { "mailto:someone@example.invalid", false },
        { "example.invalid/no-scheme", false },
        { "https://example.invalid/$(touch " + m + ")", false },
        { "https://example.invalid/`touch " + m + "`", false },
        { "https://example.invalid/\"; touch " + m + "; \"", false },
        { "https://example.invalid/'x'", false },
        { "https://example.invalid/a\\b", false },
        { "https://example.invalid/a b", false },
        { "https://example.invalid/a\tb", false },
        { "https://example.invalid/a\nb", false },
        { "https://exa mple.invalid/", false },
        { "https://example.invalid/" + juce::String::repeatedString ("x", LinkLauncher::maximumAddressLength), false },
        { "", false },
    };

    std::vector<juce::String> expected;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address.substring (0, 80));
        EXPECT_EQ (LinkLauncher::isSafeWebAddress (row.address), row.accepted);
        EXPECT_EQ (LinkLauncher::openWebAddress (row.address), row.accepted);

        if (row.accepted)
        {
            expected.push_back (row.address);
            // One at a time, so the record keeps the order.
            ASSERT_EQ (starts (expected.size()).size(), expected.size());
        }
    }

    const auto recorded = starts (expected.size());
    ASSERT_EQ (recorded.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ (recorded[i].size(), 1);
        EXPECT_EQ (recorded[i][0], expected[i]);
    }

    juce::Thread::sleep (100);
    EXPECT_FALSE (marker.exists());
}

TEST (LinkLauncher, LongestAcceptedAddressIsTheLimit)
{
    const juce::String base ("https://example.invalid/");
    const auto longest = base + juce::String::repeatedString ("x", LinkLauncher::maximumAddressLength - base.length());

    EXPECT_TRUE (LinkLauncher::isSafeWebAddress (longest));
    EXPECT_FALSE (LinkLauncher::isSafeWebAddress (longest + "x"));
}

TEST_F (RecordingOpener, UrlsAreCheckedAsTheBrowserWouldGetThem)
{
    EXPECT_TRUE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/manual")));
    EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/$(touch " + marker.getFullPathName() + ")")));
    EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL()));

    const auto recorded = starts (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0], juce::StringArray { "https://example.invalid/manual" });
}

TEST_F (RecordingOpener, FoldersOpenAsOneArgumentWithoutAShell)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto odd = home.getChildFile ("Presets $(touch " + marker.getFullPathName() + ") \"x\"");
    ASSERT_TRUE (odd.createDirectory());

    EXPECT_TRUE (LinkLauncher::openFolder (odd));
    ASSERT_EQ (starts (1).size(), 1u);
    EXPECT_FALSE (LinkLauncher::openFolder (home.getChildFile ("missing")));
    EXPECT_FALSE (LinkLauncher::openFolder (record));

    const auto recorded = starts (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0], juce::StringArray { odd.getFullPathName() });

    juce::Thread::sleep (100);
    EXPECT_FALSE (marker.exists());
}
