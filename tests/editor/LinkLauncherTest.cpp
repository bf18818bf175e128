/*
 * Calls LinkLauncher with a recording opener in place of the desktop's and checks which addresses
 * and folders reach it, and as what arguments. The Links fixture owns that opener; starts()
 * returns one argument list for each recorded start. Several inputs contain a command that would
 * create the marker file, so a marker that does not exist shows that no shell read them. The two
 * tests outside the fixture check the length limit and the result when no opener can be run.
 */
#include "editor/LinkLauncher.h"
#include "tests/editor/RecordingOpener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace
{
class Links : public ::testing::Test
{
protected:
    std::vector<juce::StringArray> starts (size_t count) { return opener.starts (count); }

    RecordingOpener opener;
    // Both references point into opener, which therefore has to be declared before them.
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
    // The scheme may be in any letter case, but a host is required and a user name before it is
    // refused. The characters ; & | and > pass, since they reach the opener as plain text within
    // its one argument. A single quote, a backslash, a space, a tab or a newline makes the address
    // unacceptable.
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
        // Opening must agree with the check: true for an accepted address and false, with nothing
        // started, for a refused one.
        EXPECT_EQ (LinkLauncher::openWebAddress (row.address), row.accepted);

        if (row.accepted)
        {
            expected.push_back (row.address);
            // One at a time, so the record keeps the order.
            ASSERT_EQ (starts (expected.size()).size(), expected.size());
        }
    }

    // The refused rows all come after the last accepted one, so only this second read can show
    // that none of them started the opener.
    const auto recorded = starts (expected.size());
    ASSERT_EQ (recorded.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ (recorded[i].size(), 1);
        EXPECT_EQ (recorded[i][0], expected[i]);
    }

    // A shell would have run the command before the opener it started recorded anything.
    EXPECT_FALSE (marker.exists());
}

TEST (LinkLauncher, LongestAcceptedAddressIsTheLimit)
{
    const juce::String base ("https://example.invalid/");
    // Taking off the base's 24 characters makes the whole address exactly maximumAddressLength
    // long, so one more "x" is the first length refused.
    const auto longest = base + juce::String::repeatedString ("x", LinkLauncher::maximumAddressLength - base.length());

    EXPECT_TRUE (LinkLauncher::isSafeWebAddress (longest));
    EXPECT_FALSE (LinkLauncher::isSafeWebAddress (longest + "x"));
}

TEST_F (Links, UrlsAreCheckedAsTheBrowserWouldGetThem)
{
    EXPECT_TRUE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/manual")));
    EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/$(touch " + marker.getFullPathName() + ")")));
    EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL()));

    // Three calls but one record: the refused URL and the empty one must not have started
    // anything.
    const auto recorded = starts (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0], juce::StringArray { "https://example.invalid/manual" });
}

TEST_F (Links, FoldersOpenAsOneArgumentWithoutAShell)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The marker's path brings slashes into the name, so this is a chain of nested folders, which
    // createDirectory() makes in one go. Unlike a web address, a folder may have spaces, quotes
    // and $( ) in its name.
    const auto odd = home.getChildFile ("Presets $(touch " + marker.getFullPathName() + ") \"x\"");
    ASSERT_TRUE (odd.createDirectory());

    EXPECT_TRUE (LinkLauncher::openFolder (odd));
    ASSERT_EQ (starts (1).size(), 1u);
    // Only an existing folder is opened: a missing path is refused, and so is the record.
    EXPECT_FALSE (LinkLauncher::openFolder (home.getChildFile ("missing")));
    EXPECT_FALSE (LinkLauncher::openFolder (record));

    const auto recorded = starts (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0], juce::StringArray { odd.getFullPathName() });

    // A shell would have run the command before the opener it started recorded anything.
    EXPECT_FALSE (marker.exists());
}

TEST_F (Links, FinishedOpenersAreNotLeftBehind)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (LinkLauncher::openWebAddress ("https://example.invalid/first"));
    ASSERT_TRUE (LinkLauncher::openFolder (folder));
    ASSERT_EQ (starts (2).size(), 2u);

    // Both openers have run; once none of this process's children is still running,
    // there must be none at all, not one waiting to be reaped.
    pid_t waited = 0;
    int error = 0;
    // Waits up to ten seconds, in steps of 10 ms, for the openers to end.
    for (int ms = 0; ms < 10000; ms += 10)
    {
        // With WNOHANG, 0 means that children are still running, a process id that one had ended
        // without being reaped, and -1 with ECHILD that there are none. The loop goes on only for
        // 0.
        waited = ::waitpid (-1, nullptr, WNOHANG);
        // Saved at once, before another call can overwrite it.
        error = errno;

        if (waited != 0)
            break;

        juce::Thread::sleep (10);
    }

    EXPECT_EQ (waited, -1) << "an ended opener stayed a child of the host";
    EXPECT_EQ (error, ECHILD);
}

TEST (LinkLauncher, ReportsFailureWhenNoOpenerCanRun)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto notExecutable = home.getChildFile ("plain");
    ASSERT_TRUE (notExecutable.createDirectory());
    // Written as an ordinary file without execute permission, so it is found on the path but
    // cannot be started.
    ASSERT_TRUE (notExecutable.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\n"));

    struct Row
    {
        const char* name;
        juce::File pathFolder;
    };
    const Row rows[] = {
        { "no opener on the path", home.getChildFile ("empty") },
        { "opener that cannot be executed", notExecutable },
    };

    // Copied into a string, because the pointer from getenv() may no longer be valid after
    // setenv().
    const std::string oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ASSERT_TRUE (row.pathFolder.createDirectory());
        // The path now holds this one folder, so an opener installed on the system cannot be
        // found.
        setenv ("PATH", row.pathFolder.getFullPathName().toRawUTF8(), 1);

        // All three ways of opening must report that the program could not be started, not just
        // that an attempt was made.
        EXPECT_FALSE (LinkLauncher::openWebAddress ("https://example.invalid/manual"));
        EXPECT_FALSE (LinkLauncher::openWebAddress (juce::URL ("https://example.invalid/manual")));
        EXPECT_FALSE (LinkLauncher::openFolder (home));
    }

    // The environment belongs to the whole process, so later tests need the old path back.
    setenv ("PATH", oldPath.c_str(), 1);
}
