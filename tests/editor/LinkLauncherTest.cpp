#include "editor/LinkLauncher.h"
#include "tests/editor/RecordingOpener.h"

#include <gtest/gtest.h>

namespace
{
class Links : public ::testing::Test
{
protected:
    std::vector<juce::StringArray> starts (size_t count) { return opener.starts (count); }

    RecordingOpener opener;
    const juce::File& marker = opener.marker;
    const juce::File& record = opener.record;
};
} // namespace

//==============================================================================
TEST_F (Links, OnlySafeWebAddressesStartTheOpenerAsOneArgument)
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

TEST_F (Links, UrlsAreCheckedAsTheBrowserWouldGetThem)
{
    EXPECT_TRUE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/manual")));
    EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/$(touch " + marker.getFullPathName() + ")")));
    EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL()));

    const auto recorded = starts (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0], juce::StringArray { "https://example.invalid/manual" });
}

TEST_F (Links, FoldersOpenAsOneArgumentWithoutAShell)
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
